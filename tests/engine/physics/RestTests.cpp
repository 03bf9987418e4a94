// Bodies at rest: a sleeping body is skipped by the step's motion prediction, so it
// must still be where it lay for queries, stay put to the bit, and wake on a push or
// when something lands on it. Contacts: enter once per touch, again after parting.
#include <algorithm>

#include "PhysicsFixture.hpp"

namespace physics_test {
namespace {

class RestTest : public PhysicsTest {
protected:
    Rigidbody* Crate(const std::string& name, Vec3 pos) {
        auto* box = Box(name, pos, Vec3(1));
        return box->gameObject()->AddComponent<Rigidbody>();
    }
    // Runs until the body sleeps (false when it never does within the bound).
    bool RunUntilAsleep(Rigidbody* rb, float maxSeconds = 10) {
        for (float t = 0; t < maxSeconds; t += 0.02f) {
            world.Frame(0.02f);
            if (rb->IsSleeping()) return true;
        }
        return false;
    }
};

TEST_F(RestTest, ASleepingBodyAnswersRaysWhereItLiesAndDoesNotDrift) {
    Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Rigidbody* crate = Crate("crate", Vec3(0, 2, 0));
    ASSERT_TRUE(RunUntilAsleep(crate));
    const Vec3 rest = crate->transform()->Position();
    const Quat turn = crate->transform()->Rotation();
    EXPECT_NEAR(rest.y, 0.5f, 0.05f);
    world.RunSeconds(2);
    EXPECT_TRUE(crate->IsSleeping());
    EXPECT_EQ(crate->transform()->Position(), rest) << "a sleeping body moved";
    EXPECT_EQ(crate->transform()->Rotation(), turn);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), hit, 10));
    EXPECT_EQ(hit.gameObject()->Name(), "crate");
    EXPECT_NEAR(hit.point.y, rest.y + 0.5f, 0.02f);
    // From the side, too: its bounds are where it lies.
    ASSERT_TRUE(Physics::Raycast(Vec3(-5, rest.y, 0), Vec3(1, 0, 0), hit, 10));
    EXPECT_EQ(hit.gameObject()->Name(), "crate");
    EXPECT_NEAR(hit.point.x, rest.x - 0.5f, 0.02f);
}

TEST_F(RestTest, APushWakesASleepingBodyAndItMovesFromWhereItLay) {
    Box("floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    Rigidbody* crate = Crate("crate", Vec3(0, 2, 0));
    ASSERT_TRUE(RunUntilAsleep(crate));
    const Vec3 rest = crate->transform()->Position();
    crate->AddForce(Vec3(0, 6, 0), ForceMode::VelocityChange);
    EXPECT_FALSE(crate->IsSleeping());
    world.Frame(0.02f);
    world.Frame(0.02f);
    const Vec3 up = crate->transform()->Position();
    EXPECT_GT(up.y, rest.y + 0.1f) << "the push did not lift it";
    EXPECT_NEAR(up.x, rest.x, 0.01f);
    EXPECT_NEAR(up.z, rest.z, 0.01f);
    ASSERT_TRUE(RunUntilAsleep(crate));
    EXPECT_NEAR(crate->transform()->Position().y, 0.5f, 0.05f) << "landed where it lay";
}

TEST_F(RestTest, ABodyLandingOnASleepingOneWakesIt) {
    Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Rigidbody* bottom = Crate("bottom", Vec3(0, 0.5f, 0));
    ASSERT_TRUE(RunUntilAsleep(bottom));
    Rigidbody* top = Crate("top", Vec3(0.3f, 3, 0));
    bool woke = false;
    for (int i = 0; i < 100 && !woke; ++i) {
        world.Frame(0.02f);
        woke = !bottom->IsSleeping();
    }
    EXPECT_TRUE(woke) << "the lower crate slept through the landing";
    world.RunSeconds(4);
    EXPECT_NEAR(top->transform()->Position().y, 1.5f, 0.1f) << "the upper crate rests on the lower one";
}

// A kinematic body that stands still (the player in cover, a held prop) lets what lies
// on it sleep; moved again, it wakes what it touches and carries it along.
TEST_F(RestTest, ABodyRestingOnAStillKinematicOneSleepsAndWakesWhenItMoves) {
    Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    auto* ledge = Box("ledge", Vec3(0, 0.5f, 0), Vec3(3, 1, 3));
    auto* holder = ledge->gameObject()->AddComponent<Rigidbody>();
    holder->isKinematic = true;
    Rigidbody* crate = Crate("crate", Vec3(0, 1.6f, 0));
    ASSERT_TRUE(RunUntilAsleep(crate)) << "the crate never slept on the still kinematic ledge";
    EXPECT_NEAR(crate->transform()->Position().y, 1.5f, 0.05f);
    world.RunSeconds(1);
    EXPECT_TRUE(crate->IsSleeping());
    // The ledge rises: the crate wakes at once and goes up with it.
    bool woke = false;
    for (int i = 1; i <= 25; ++i) {
        ledge->transform()->SetPosition(Vec3(0, 0.5f + 0.02f * static_cast<float>(i), 0));
        world.Frame(0.02f);
        woke = woke || !crate->IsSleeping();
    }
    EXPECT_TRUE(woke) << "the moving ledge did not wake the crate";
    world.RunSeconds(1);
    EXPECT_NEAR(crate->transform()->Position().y, 2.0f, 0.06f) << "the crate was not carried up";
}

class Counter : public Component {
public:
    std::vector<std::string>* log = nullptr;
    bool destroyOther = false;
    void OnCollisionEnter(const Collision& c) override {
        log->push_back(gameObject()->Name() + " hit " + c.gameObject()->Name());
        if (destroyOther) engine::Destroy(c.gameObject());
    }
};

TEST_F(RestTest, AContactCallsEnterOncePerTouchAndAgainAfterParting) {
    std::vector<std::string> log;
    auto* floor = Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    floor->gameObject()->AddComponent<Counter>()->log = &log;
    Rigidbody* crate = Crate("crate", Vec3(0, 1, 0));
    world.RunSeconds(2);
    EXPECT_EQ(log, (std::vector<std::string>{"floor hit crate"}));
    crate->transform()->SetPosition(Vec3(3, 2, 0));  // lifted off: the touch ends
    world.RunSeconds(2);
    EXPECT_EQ(log, (std::vector<std::string>{"floor hit crate", "floor hit crate"}));
}

// The touching set is kept from step to step while it stays the same: a pair that parts
// while others keep touching must still leave it, so that touching again calls enter again.
TEST_F(RestTest, OnePairPartingWhileOthersKeepTouchingCallsEnterAgainOnlyForIt) {
    std::vector<std::string> log;
    auto* floor = Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    floor->gameObject()->AddComponent<Counter>()->log = &log;
    Rigidbody* a = Crate("a", Vec3(-3, 0.6f, 0));
    Rigidbody* b = Crate("b", Vec3(3, 0.6f, 0));
    world.RunSeconds(3);
    ASSERT_TRUE(a->IsSleeping() && b->IsSleeping());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"floor hit a", "floor hit b"}));
    log.clear();
    b->transform()->SetPosition(Vec3(3, 1.6f, 0));  // lifted off: that touch ends, a's stays
    world.Frame(0.02f);
    world.RunSeconds(2);
    EXPECT_EQ(log, (std::vector<std::string>{"floor hit b"}));
}

TEST_F(RestTest, DestroyingTheOtherSideFromAContactIsSafe) {
    std::vector<std::string> log;
    auto* floor = Box("floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    auto* counter = floor->gameObject()->AddComponent<Counter>();
    counter->log = &log;
    counter->destroyOther = true;
    for (int i = 0; i < 3; ++i) Crate("crate" + std::to_string(i), Vec3(float(i) * 2 - 2, 0.6f, 0));
    world.RunSeconds(1);
    EXPECT_EQ(log.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(GameObject::Find("crate" + std::to_string(i)), nullptr);
}

// A body that falls off the edge of the world never lands: once it is well below the
// lowest object it could ever meet (100 units under it) it sleeps where it is, and a
// teleport back brings it into the game again. Above that it falls on and lands as ever.
TEST_F(RestTest, ABodyFallenOffTheWorldSleepsBelowItsLowestObjectAndATeleportBringsItBack) {
    Box("floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));  // its underside, the lowest point: -1
    Rigidbody* crate = Crate("crate", Vec3(20, 5, 0));
    float lowestAwake = 1e9f;
    for (float t = 0; t < 10 && !crate->IsSleeping(); t += 0.02f) {
        lowestAwake = crate->transform()->Position().y;
        world.Frame(0.02f);
    }
    ASSERT_TRUE(crate->IsSleeping()) << "a body falling for good is still simulated at y "
                                     << crate->transform()->Position().y;
    const Vec3 out = crate->transform()->Position();
    // Its bounds (a frame's sweep taller than the box) cross the height a step or two later.
    EXPECT_GT(lowestAwake, -103.0f) << "it fell further than the rule lets it, awake";
    EXPECT_LT(out.y + 0.5f, -101.0f) << "it was stopped above the rule's height";
    EXPECT_GT(out.y, -104.0f) << "it was stopped long after it crossed the rule's height";
    EXPECT_EQ(crate->Velocity(), Vec3(0));
    world.RunSeconds(1);
    EXPECT_TRUE(crate->IsSleeping());
    EXPECT_EQ(crate->transform()->Position(), out) << "a body taken out of the simulation moved";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(20, -90, 0), Vec3(0, -1, 0), hit, 50)) << "a query misses it where it lies";
    EXPECT_EQ(hit.gameObject()->Name(), "crate");
    EXPECT_NEAR(hit.point.y, out.y + 0.5f, 0.02f);
    // Put back over the floor by the game, it is simulated again and lands there.
    crate->transform()->SetPosition(Vec3(0, 3, 0));
    world.RunSeconds(3);
    EXPECT_NEAR(crate->transform()->Position().y, 0.5f, 0.05f) << "the teleported body did not fall and land";
}

TEST_F(RestTest, ABodyAboveTheLowestObjectsRuleKeepsFallingAndLands) {
    Box("floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    Box("valley", Vec3(20, -160, 0), Vec3(10, 20, 10));  // top at -150, bottom at -170: the rule's height is -270
    Rigidbody* crate = Crate("crate", Vec3(20, 5, 0));
    bool sleptFalling = false;
    for (float t = 0; t < 10; t += 0.02f) {
        world.Frame(0.02f);
        sleptFalling |= crate->IsSleeping() && crate->transform()->Position().y > -149.4f;
        if (crate->IsSleeping() && crate->transform()->Position().y > -150.0f) break;
    }
    EXPECT_FALSE(sleptFalling) << "the body was stopped in the air";
    EXPECT_NEAR(crate->transform()->Position().y, -149.5f, 0.05f) << "it did not land on the lowest object";
    // A body moving up from below is not stopped either: it may still come back.
    Rigidbody* thrown = Crate("thrown", Vec3(-30, -300, 0));
    thrown->SetVelocity(Vec3(0, 80, 0));
    world.Frame(0.02f);
    world.Frame(0.02f);
    EXPECT_FALSE(thrown->IsSleeping()) << "a rising body far below was stopped";
    EXPECT_GT(thrown->transform()->Position().y, -300.0f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A body's child colliders are followed only when something between them and the body
// moved in its parent: a hand on an animated arm, not a brow on a turning head.
TEST_F(RestTest, ChildCollidersOnAMovedBodyAreWhereTheirTransformsSayAtEveryQuery) {
    GameObject* arm = GameObject::Create("arm");
    auto* rb = arm->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    arm->AddComponent<BoxCollider>()->size = Vec3(0.2f);
    GameObject* wrist = GameObject::Create("wrist", arm->transform());
    GameObject* hand = GameObject::Create("hand", wrist->transform());
    hand->AddComponent<BoxCollider>()->size = Vec3(0.4f);
    wrist->transform()->SetLocalPosition(Vec3(0, 0, 2));
    world.Frame(0.02f);
    auto handAt = [&](const Vec3& from, const Vec3& dir) {
        RaycastHit hit;
        bool got = Physics::Raycast(from, dir, hit, 20);
        return got && hit.gameObject() == hand ? hit.point : Vec3(1e9f);
    };
    // The body turns: the hand swings with it, without any step in between.
    arm->transform()->SetEulerAngles(Vec3(0, 90, 0));
    Vec3 p = handAt(Vec3(2, 5, 0), Vec3(0, -1, 0));
    EXPECT_NEAR(p.y, 0.2f, 0.02f) << "the hand did not follow the turned body";
    // The wrist moves in the arm: the hand comes along (a middle link changed).
    wrist->transform()->SetLocalPosition(Vec3(0, 0, 3));
    p = handAt(Vec3(3, 5, 0), Vec3(0, -1, 0));
    EXPECT_NEAR(p.y, 0.2f, 0.02f) << "the hand did not follow its wrist";
    EXPECT_EQ(handAt(Vec3(2, 5, 0), Vec3(0, -1, 0)), Vec3(1e9f)) << "the hand is still where it was";
    // The hand itself moves on the wrist, and then only the body moves again.
    hand->transform()->SetLocalPosition(Vec3(0, 1, 0));
    p = handAt(Vec3(3, 5, 0), Vec3(0, -1, 0));
    EXPECT_NEAR(p.y, 1.2f, 0.02f);
    arm->transform()->SetPosition(Vec3(0, 0, 5));
    world.Frame(0.02f);
    p = handAt(Vec3(3, 5, 5), Vec3(0, -1, 0));
    EXPECT_NEAR(p.y, 1.2f, 0.02f) << "the hand did not follow the moved body after a step";
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// A caller that skips a ray it no longer needs can keep the world exactly as the ray left
// it: SyncAsQueryWould catches up as the ray's own sync would. Where the world catches up
// matters: a new body takes its centre of mass from where its parts are at that moment, so
// a part moved afterwards makes it tumble another way.
Vec3 TumbleAfterBuilding(int syncKind) {
    World world;
    Physics::Install(world);
    Physics::gravity = Vec3(0, -9.81f, 0);
    auto* floor = GameObject::Create("floor")->AddComponent<BoxCollider>();
    floor->size = Vec3(40, 1, 40);
    floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
    world.Frame(0.02f);
    auto* body = GameObject::Create("body");
    body->transform()->SetPosition(Vec3(0, 3, 0));
    body->AddComponent<Rigidbody>();
    auto* arm = GameObject::Create("arm", body->transform());
    arm->AddComponent<BoxCollider>()->size = Vec3(2, 0.3f, 0.3f);
    auto* weight = GameObject::Create("weight", body->transform());
    weight->AddComponent<BoxCollider>()->size = Vec3(0.6f);
    weight->transform()->SetLocalPosition(Vec3(-0.8f, 0, 0));
    if (syncKind == 1) Physics::RaycastAll(Vec3(50, 5, 50), Vec3(0, -1, 0), 20);
    if (syncKind == 2) Physics::SyncAsQueryWould();
    weight->transform()->SetLocalPosition(Vec3(0.8f, 0, 0));  // moved before the first step
    for (int i = 0; i < 60; ++i) world.Frame(0.02f);
    return body->transform()->EulerAngles();
}

TEST(SyncAsQueryWouldTest, LeavesTheWorldAsTheSkippedRayWould) {
    const Vec3 withRay = TumbleAfterBuilding(1);
    EXPECT_EQ(TumbleAfterBuilding(2), withRay);
    EXPECT_NE(TumbleAfterBuilding(0), withRay) << "the catching-up in between made no difference here";
}

}  // namespace
}  // namespace physics_test
