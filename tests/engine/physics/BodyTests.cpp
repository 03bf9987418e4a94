/*
 * Steps the physics world and compares bodies with hand-worked motion: free fall, forces,
 * explosions, fixed-step changes, frozen and kinematic bodies, and a two-limb ragdoll. Bodies are
 * made through the fixture or by hand, fields are set on the components afterwards, and world
 * frames carry them into motion. Impulses show in Velocity() at once, while plain forces wait for
 * the next step, so some checks come before a frame and others after it.
 */
#include "PhysicsFixture.hpp"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, ABodyFallsUnderGravityAndLandsOnABox) {
    // size is the full extent here, so the floor's top lies at y = 0 and a ball of radius 0.5
    // comes to rest at 0.5.
    Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    auto* ball = Make<SphereCollider>("ball", Vec3(0, 5, 0));
    auto* rb = ball->gameObject()->AddComponent<Rigidbody>();
    world.RunSeconds(0.5f);
    float y = ball->transform()->Position().y;
    // Half a second of free fall is 0.5 * 9.81 * 0.25 = 1.23 units; the tolerance leaves room for
    // stepping.
    EXPECT_NEAR(y, 5 - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_LT(rb->Velocity().y, -4.0f);
    world.RunSeconds(3);
    EXPECT_NEAR(ball->transform()->Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(rb->Velocity()), 0.0f, 0.05f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expectedVx;  // mass 2, one fixed step of 0.02 s
    };
    // The same 4 gives 4 / 2 = 2 as an impulse, 4 as a velocity change, 0.04 as a force over one
    // step and 0.08 as an acceleration. Only the impulse and the force divide by mass.
    for (const Case& c : std::vector<Case>{{ForceMode::Impulse, 2.0f},
                                           {ForceMode::VelocityChange, 4.0f},
                                           {ForceMode::Force, 4.0f / 2 * 0.02f},
                                           {ForceMode::Acceleration, 4.0f * 0.02f}}) {
        auto* b = Make<SphereCollider>("b", Vec3(0, 0, 0));
        auto* rb = b->gameObject()->AddComponent<Rigidbody>();
        rb->mass = 2;
        rb->useGravity = false;
        rb->AddForce(Vec3(4, 0, 0), c.mode);
        world.Frame(0.02f);
        EXPECT_NEAR(rb->Velocity().x, c.expectedVx, 1e-3f) << "mode " << static_cast<int>(c.mode);
        // Clears the origin, where the next case puts its own sphere.
        DestroyImmediate(b->gameObject());
    }
}

TEST_F(PhysicsTest, ExplosionPushesAwayFallsOffAndLiftsWithTheUpwardModifier) {
    auto body = [&](Vec3 p) {
        auto* rb = Make<SphereCollider>("b", p)->gameObject()->AddComponent<Rigidbody>();
        rb->useGravity = false;
        return rb;
    };
    Rigidbody* flat = body(Vec3(3, 0, 0));
    Rigidbody* lifted = body(Vec3(-3, 0, 0));
    Rigidbody* far = body(Vec3(0, 0, 12));
    flat->AddExplosionForce(10, Vec3(0), 10, 0, ForceMode::Impulse);
    lifted->AddExplosionForce(10, Vec3(0), 10, 1.5f, ForceMode::Impulse);
    far->AddExplosionForce(10, Vec3(0), 10, 1.5f, ForceMode::Impulse);
    // Strength falls off linearly: at 3 of 10 units, 10 * 0.7 = 7.
    EXPECT_NEAR(flat->Velocity().x, 10 * (1 - 0.3f), 1e-3f);
    EXPECT_NEAR(flat->Velocity().y, 0, 1e-4f);
    Vec3 v = lifted->Velocity();
    EXPECT_LT(v.x, 0);
    EXPECT_NEAR(v.y / -v.x, 1.5f / 3.0f, 1e-3f) << "seen from 1.5 below the centre";
    // Still 7: the upward modifier tilts the push, but the falloff uses the real centre. From the
    // lowered one, 3.35 away, it would be about 6.65.
    EXPECT_NEAR(glm::length(v), 7.0f, 1e-3f);
    EXPECT_EQ(far->Velocity(), Vec3(0)) << "outside the radius";
    // Plain force mode acts over the next step.
    Rigidbody* forced = body(Vec3(0, 0, 2));
    // A radius of 0 means no falloff, so the full 1250 acts at a distance of 2.
    forced->AddExplosionForce(1250, Vec3(0), 0, 0);
    world.Frame(0.02f);
    EXPECT_NEAR(forced->Velocity().z, 1250 * 0.02f, 0.01f);
}

TEST_F(PhysicsTest, ChangingTheFixedStepTakesEffectAtOnce) {
    auto* rb = Make<SphereCollider>("b", Vec3(0, 100, 0))->gameObject()->AddComponent<Rigidbody>();
    // Without drag the speed is simply gravity times stepped time, which lets the checks below
    // count steps.
    rb->drag = 0;
    world.RunFrames(10, 0.02f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.2f, 1e-3f);
    Time::fixedDeltaTime = 0.04f;  // two frames per step now
    world.Frame(0.02f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.2f, 1e-3f) << "no step yet";
    world.Frame(0.02f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.24f, 1e-3f) << "one step of 0.04 s";
    Time::fixedDeltaTime = 0.01f;  // two steps per frame
    world.Frame(0.02f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.26f, 1e-3f);
    EXPECT_NEAR(rb->transform()->Position().y, 100 - 0.5f * 9.81f * 0.26f * 0.26f, 0.05f);
}

TEST_F(PhysicsTest, FrozenAxesAndKinematicBodiesStayPut) {
    auto* frozen = Make<SphereCollider>("f", Vec3(0, 10, 0))->gameObject()->AddComponent<Rigidbody>();
    frozen->constraints = RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation;
    auto* kin = Make<SphereCollider>("k", Vec3(5, 10, 0))->gameObject()->AddComponent<Rigidbody>();
    kin->isKinematic = true;
    world.RunSeconds(1);
    EXPECT_NEAR(frozen->transform()->Position().y, 10, 1e-4f);
    EXPECT_NEAR(kin->transform()->Position().y, 10, 1e-4f);
    kin->MovePosition(Vec3(5, 12, 0));
    world.Frame(0.02f);
    EXPECT_NEAR(kin->transform()->Position().y, 12, 1e-4f);
    kin->isKinematic = false;
    world.RunSeconds(0.5f);
    // Half a second of fall takes it from 12 to about 10.8.
    EXPECT_LT(kin->transform()->Position().y, 11.0f) << "falls once simulated";
}

// Two limbs: an upper part with a joint to a lower part hanging below it.
struct Rig {
    GameObject* root;
    Rigidbody* upper;
    Rigidbody* lower;
};
Rig MakeRig(Vec3 at) {
    Rig r;
    r.root = GameObject::Create("rig");
    r.root->transform()->SetPosition(at);
    auto* up = GameObject::Create("upper", r.root->transform());
    up->transform()->SetLocalPosition(Vec3(0, 0, 0));
    auto* c1 = up->AddComponent<CapsuleCollider>();
    c1->radius = 0.2f;
    c1->height = 1.0f;
    // With height 1 and this centre the capsule runs from the bone's origin down to y = -1, where
    // the lower limb begins.
    c1->center = Vec3(0, -0.5f, 0);
    r.upper = up->AddComponent<Rigidbody>();
    auto* low = GameObject::Create("lower", up->transform());
    low->transform()->SetLocalPosition(Vec3(0, -1, 0));
    auto* c2 = low->AddComponent<CapsuleCollider>();
    c2->radius = 0.2f;
    c2->height = 1.0f;
    c2->center = Vec3(0, -0.5f, 0);
    r.lower = low->AddComponent<Rigidbody>();
    auto* joint = low->AddComponent<CharacterJoint>();
    // The joint sits on the child and names its parent, so the upper body has to exist first.
    joint->connectedBody = r.upper;
    joint->axis = Vec3(0, 1, 0);
    joint->swingAxis = Vec3(1, 0, 0);
    // Starts out kinematic, held by its transforms until a test turns simulation on.
    Ragdoll::SetSimulated(r.root, false);
    return r;
}

TEST_F(PhysicsTest, RagdollFollowsItsAnimationWhenKinematicAndFallsWhenSimulated) {
    Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Rig rig = MakeRig(Vec3(0, 5, 0));
    world.RunSeconds(0.5f);
    EXPECT_FALSE(Ragdoll::IsSimulated(rig.root));
    EXPECT_NEAR(rig.upper->transform()->Position().y, 5, 1e-4f) << "held by the animation";
    EXPECT_TRUE(rig.lower->GetComponent<CharacterJoint>()->IsBuilt());
    // The animation poses the bones; the bodies follow (queries see them there).
    rig.upper->transform()->SetLocalEulerAngles(Vec3(0, 0, 90));
    world.Frame(1.0f / 60);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(1.5f, 10, 0), Vec3(0, -1, 0), hit, 20));
    EXPECT_EQ(hit.collider->gameObject()->Name(), "lower");
    // Turning the upper limb 90 degrees about Z swings the lower one's origin to x = 1, and its
    // centre another 0.5 out.
    EXPECT_NEAR(rig.lower->WorldCenterOfMass().x, 1.5f, 1e-3f);
    rig.upper->transform()->SetLocalEulerAngles(Vec3(0, 0, 30));  // leaning, so it topples

    Ragdoll::SetSimulated(rig.root, true);
    EXPECT_TRUE(Ragdoll::IsSimulated(rig.root));
    EXPECT_EQ(rig.lower->collisionDetectionMode, CollisionDetectionMode::Continuous);
    world.RunSeconds(3);
    float upperY = rig.upper->transform()->Position().y;
    EXPECT_LT(upperY, 1.0f) << "fell to the floor";
    // The joint holds the lower limb at the upper one's end.
    Vec3 end = rig.upper->transform()->TransformPoint(Vec3(0, -1, 0));
    EXPECT_LT(glm::length(end - rig.lower->transform()->Position()), 0.1f);
    EXPECT_GT(rig.lower->transform()->Position().y, -0.1f) << "on the floor, not through it";
}

}  // namespace
}  // namespace physics_test
