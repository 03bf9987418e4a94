/*
 * Checks raycasts, sphere casts and overlap tests against shapes whose distances can be worked out
 * by hand, mostly along +z from the origin. A query reads the scene as it stands: colliders moved,
 * resized or shown again turn up in the next query with no frame in between. An open QueryBatch is
 * the exception, since it catches up at its first query and then holds that picture until it
 * closes. The filters by layer mask and trigger setting are tested on both rays and overlaps, and
 * hits are often compared by object name.
 */
#include <functional>

#include "PhysicsFixture.hpp"

namespace physics_test {
namespace {

// A negative n takes the whole list; otherwise n must not exceed hits.size().
std::vector<std::string> Names(const std::vector<RaycastHit>& hits, int n = -1) {
    std::vector<std::string> out;
    for (int i = 0; i < (n < 0 ? static_cast<int>(hits.size()) : n); ++i) out.push_back(hits[i].gameObject()->Name());
    return out;
}

TEST_F(PhysicsTest, RaycastAllIsSortedAndTheLimitKeepsTheNearest) {
    // Created out of order so Bullet's own order is not the answer.
    for (float z : {15.0f, 5.0f, 25.0f, 10.0f, 20.0f}) Box("z" + std::to_string(int(z)), Vec3(0, 0, z));
    auto all = Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 200);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"z5", "z10", "z15", "z20", "z25"}));
    ASSERT_EQ(all.size(), 5u);
    // The box is 1 deep and centred at z = 5, so its near face is at 4.5 with a normal back
    // towards the ray.
    EXPECT_NEAR(all[0].distance, 4.5f, 1e-3f);
    EXPECT_NEAR(all[0].point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(all[0].normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(all[0].transform, all[0].collider->transform());

    // Five boxes lie on the ray but there is room for three; it must hold the nearest three, not
    // the first three found.
    RaycastHit buffer[3];
    int n = Physics::RaycastNonAlloc(Vec3(0), Vec3(0, 0, 1), std::span<RaycastHit>(buffer), 200.0f);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(Names(std::vector<RaycastHit>(buffer, buffer + 3)), (std::vector<std::string>{"z5", "z10", "z15"}));

    // This overload sizes the vector itself: it starts out empty and ends with the two hits the
    // limit allows.
    std::vector<RaycastHit> limited;
    EXPECT_EQ(Physics::RaycastNonAlloc(Vec3(0), Vec3(0, 0, 1), limited, 2, 200.0f), 2);
    EXPECT_EQ(Names(limited), (std::vector<std::string>{"z5", "z10"}));
    // The distance limit cuts the far ones.
    EXPECT_EQ(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 12).size(), 2u);
}

TEST_F(PhysicsTest, MeshColliderGivesOneHitPerCollider) {
    auto* m = Make<MeshCollider>("mesh", Vec3(0, 0, 5));
    m->shape = "Cube";
    auto* t = Make<MeshCollider>("tris", Vec3(0, 0, 10));
    // Two stacked quads facing the ray: the ray crosses both triangles sets.
    t->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
               {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    // Off the quads' diagonal, so the ray goes through the inside of one triangle in each quad and
    // not along a shared edge. It crosses tris at z = 10 and again at 11, yet only the nearer
    // crossing is reported.
    auto all = Physics::RaycastAll(Vec3(0.1f, 0.2f, 0), Vec3(0, 0, 1), 50);
    EXPECT_EQ(Names(all), (std::vector<std::string>{"mesh", "tris"}));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NEAR(all[1].distance, 10.0f, 1e-3f);
}

TEST_F(PhysicsTest, HiddenObjectsAndDisabledCollidersAreNeverHit) {
    auto* hidden = Box("hidden", Vec3(0, 0, 5));
    auto* disabled = Box("disabled", Vec3(0, 0, 10));
    // The child stays active itself; it is hidden only through its parent.
    auto* parent = GameObject::Create("parent");
    auto* child = Make<BoxCollider>("child", Vec3(0, 0, 12), parent->transform());
    Box("far", Vec3(0, 0, 15));
    hidden->gameObject()->SetActive(false);
    disabled->SetEnabled(false);
    parent->SetActive(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.gameObject()->Name(), "far");
    EXPECT_EQ(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100).size(), 1u);
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 5), 1).empty());

    // child at 12 now stands before far at 15. The disabled box at 10 is nearer still and must go
    // on being ignored.
    parent->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider, child);
    hidden->gameObject()->SetActive(true);
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider, hidden);
}

TEST_F(PhysicsTest, LayerMasksAndTheIgnoreRaycastLayer) {
    Box("ignored", Vec3(0, 0, 5))->gameObject()->layer = kIgnoreRaycastLayer;
    Box("enemy", Vec3(0, 0, 10))->gameObject()->layer = 8;
    Box("wall", Vec3(0, 0, 15));
    struct Case {
        int mask;
        std::vector<std::string> hits;
    };
    // 1 << n selects layer n alone. wall is never given a layer and is found under 1 << 0; no box
    // is on layer 3, so that mask must find nothing.
    for (const Case& c : std::vector<Case>{
             {Physics::DefaultRaycastLayers, {"enemy", "wall"}},
             {Physics::AllLayers, {"ignored", "enemy", "wall"}},
             {1 << 0, {"wall"}},
             {1 << 8, {"enemy"}},
             {1 << 3, {}},
         }) {
        EXPECT_EQ(Names(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100, c.mask)), c.hits) << "mask " << c.mask;
        RaycastHit hit;
        bool any = Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, c.mask);
        EXPECT_EQ(any, !c.hits.empty());
        if (any) {
            EXPECT_EQ(hit.gameObject()->Name(), c.hits.front());
        }
    }
    // The default mask of the other queries leaves the layer out too.
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 5), 0.6f).empty());
    // The same sphere finds the box once the mask includes its layer, so the empty result above
    // came from the mask and not from a miss.
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 5), 0.6f, Physics::AllLayers).size(), 1u);
}

// A body is tested by a query when any of its colliders is in the mask: the one in it is hit
// even behind one that is not.
TEST_F(PhysicsTest, AMaskPicksOneColliderOfABodyWhoseCollidersLieOnOtherLayers) {
    auto* figure = GameObject::Create("figure");
    figure->transform()->SetPosition(Vec3(0, 0, 10));
    figure->AddComponent<Rigidbody>()->isKinematic = true;
    Make<BoxCollider>("arm", Vec3(0, 0, 10), figure->transform());
    Make<BoxCollider>("head", Vec3(0, 0, 12), figure->transform())->gameObject()->layer = 8;
    EXPECT_EQ(Names(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100, 1 << 8)), (std::vector<std::string>{"head"}));
    EXPECT_EQ(Names(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100)), (std::vector<std::string>{"arm", "head"}));
    EXPECT_TRUE(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100, 1 << 3).empty());
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast(Vec3(0), 0.2f, Vec3(0, 0, 1), hit, 100, 1 << 8));
    EXPECT_EQ(hit.gameObject()->Name(), "head");
    EXPECT_FALSE(Physics::SphereCast(Vec3(0), 0.2f, Vec3(0, 0, 1), hit, 100, 1 << 3));
    // The sphere spans z = 9.8 to 12.2 and so touches both arm and head; the mask alone decides
    // that head is returned.
    auto inside = Physics::OverlapSphere(Vec3(0, 0, 11), 1.2f, 1 << 8);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0]->gameObject()->Name(), "head");
}

TEST_F(PhysicsTest, QueriesSkipTriggersUnlessAsked) {
    Box("trigger", Vec3(0, 0, 5))->isTrigger = true;
    Box("wall", Vec3(0, 0, 10));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.gameObject()->Name(), "wall");
    // The argument overrides the default for this one call; Ignore does the same further down,
    // once the static flag lets triggers through.
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.gameObject()->Name(), "trigger");
    EXPECT_TRUE(Physics::OverlapSphere(Vec3(0, 0, 5), 0.2f).empty());
    Physics::queriesHitTriggers = true;
    EXPECT_EQ(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100).size(), 2u);
    EXPECT_EQ(Physics::RaycastAll(Vec3(0), Vec3(0, 0, 1), 100, Physics::DefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore).size(),
              1u);
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 5), 0.2f).size(), 1u);
}

TEST_F(PhysicsTest, QueriesSeeStaticCollidersMovedByCode) {
    auto* b = Box("mover", Vec3(0, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    // No frame runs after the move, so the query itself has to pick it up.
    b->transform()->SetPosition(Vec3(0, 0, 30));
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
    b->size = Vec3(1, 1, 3);  // a changed field rebuilds the shape
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_NEAR(hit.distance, 28.5f, 1e-3f);
    // Scale multiplies size: depth 3 * 2 = 6, so the near face moves to 30 - 3 = 27.
    b->transform()->SetLocalScale(Vec3(1, 1, 2));
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_NEAR(hit.distance, 27.0f, 1e-3f);
}

TEST_F(PhysicsTest, HitsOnABodyNameTheChildColliderAndTheBody) {
    auto* root = GameObject::Create("enemy");
    auto* rb = root->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    // The children have no body of their own, so their colliders belong to the one on root.
    auto* torso = Make<CapsuleCollider>("torso", Vec3(0, 0, 5), root->transform());
    auto* head = Make<SphereCollider>("head", Vec3(0, 2, 5), root->transform());
    head->radius = 0.3f;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider, head);
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(head->attachedRigidbody(), rb);
    EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider, torso);
    EXPECT_NEAR(hit.distance, 4.5f, 5e-3f);  // capsules are solved iteratively
    // The kinematic body follows its transform.
    root->transform()->SetPosition(Vec3(0, 0, 10));
    ASSERT_TRUE(Physics::Raycast(Vec3(0, 2, 0), Vec3(0, 0, 1), hit, 100));
    EXPECT_EQ(hit.collider, head);
    EXPECT_NEAR(hit.distance, 14.7f, 1e-3f);
}

TEST_F(PhysicsTest, SphereCastHitsWhatTheRayMissesAndSkipsStartOverlaps) {
    // The casts start inside this capsule, which must not be reported as a hit.
    auto* start = Make<CapsuleCollider>("self", Vec3(0));
    Box("roof", Vec3(0.8f, 5, 0), Vec3(1, 0.2f, 1));  // off the ray line, within the radius
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Vec3(0), Vec3(0, 1, 0), hit, 10));
    ASSERT_TRUE(Physics::SphereCast(Vec3(0), 0.5f, Vec3(0, 1, 0), hit, 10));
    EXPECT_EQ(hit.gameObject()->Name(), "roof");
    // The roof's edge is 0.3 to the side of the path, so a sphere of radius 0.5 touches it when
    // its centre is sqrt(0.25 - 0.09) = 0.4 below the underside at 4.9, which is at 4.5.
    EXPECT_NEAR(hit.distance, 4.9f - std::sqrt(0.25f - 0.3f * 0.3f), 0.03f);
    EXPECT_NE(hit.collider, start);
    EXPECT_FALSE(Physics::SphereCast(Vec3(0), 0.5f, Vec3(0, 1, 0), hit, 3)) << "too short";
    EXPECT_FALSE(Physics::SphereCast(Vec3(0), 0.5f, Vec3(0, 1, 0), hit, 10, 1 << 5)) << "masked";
}

TEST_F(PhysicsTest, OverlapSphereAndBoxReturnTheCollidersInside) {
    Box("a", Vec3(0, 0, 0));
    Make<SphereCollider>("b", Vec3(2, 0, 0));
    Box("c", Vec3(6, 0, 0));
    auto names = [](std::vector<Collider*> v) {
        std::vector<std::string> out;
        for (Collider* c : v) out.push_back(c->gameObject()->Name());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Reaches from x = -0.2 to 2.2 and overlaps both; with radius 0.4 it spans 0.6 to 1.4 and
    // falls into the gap between a and b.
    EXPECT_EQ(names(Physics::OverlapSphere(Vec3(1, 0, 0), 1.2f)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(names(Physics::OverlapSphere(Vec3(1, 0, 0), 0.4f)), (std::vector<std::string>{}));
    // The box takes half extents, unlike size: 4 +- 1.6 spans 2.4 to 5.6, just past b's side at
    // 2.5 and c's at 5.5.
    EXPECT_EQ(names(Physics::OverlapBox(Vec3(4, 0, 0), Vec3(1.6f, 0.5f, 0.5f))), (std::vector<std::string>{"b", "c"}));
    // A thin box turned 90 degrees about Y no longer reaches along X.
    EXPECT_EQ(names(Physics::OverlapBox(Vec3(4, 0, 0), Vec3(1.6f, 0.2f, 0.2f), Math::Euler(0, 90, 0))),
              (std::vector<std::string>{}));
}

TEST_F(PhysicsTest, AQueryBatchCatchesUpOnceAndAfterItCloses) {
    auto* b = Box("mover", Vec3(0, 0, 5));
    RaycastHit hit;
    {
        Physics::QueryBatch batch;
        b->transform()->SetPosition(Vec3(0, 0, 10));  // before the batch's first query: seen
        ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
        EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
        {
            // Closing a nested batch must not end the outer one: the check after this block still
            // gets the old picture.
            Physics::QueryBatch inner;
            ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
            EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
        }
        // A move inside the batch waits for it to close (the caller promised none).
        b->transform()->SetPosition(Vec3(0, 0, 20));
        ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
        EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    }
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

// Every shape field is seen by the very next query, whichever word of it changed, and a
// field set back to its old value is seen too.
TEST_F(PhysicsTest, EveryChangedShapeFieldIsSeenByTheNextQuery) {
    struct Case {
        const char* what;
        std::function<Collider*()> make;  // a shape 10 ahead on the ray
        std::function<void(Collider*)> change;
        float distance;  // after the change; < 0: missed
    };
    auto box = [this]() -> Collider* { return Box("box", Vec3(0, 0, 10)); };
    auto sphere = [this]() -> Collider* { return Make<SphereCollider>("sphere", Vec3(0, 0, 10)); };
    auto capsule = [this]() -> Collider* {
        auto* c = Make<CapsuleCollider>("capsule", Vec3(0, 0, 10));
        c->direction = 2;  // along the ray: 1 to its near end
        return c;
    };
    // Worked from a centre at z = 10: depth 3 gives 10 - 1.5 = 8.5, and a centre at -2 gives 8 -
    // 0.5 = 7.5. The narrowed box spans x = 0.15 to 0.65, beside the ray. A wider capsule keeps
    // its length, so its end stays at 9; turned upright, only its radius of 0.5 faces the ray.
    const std::vector<Case> cases = {
        {"box depth", box, [](Collider* c) { static_cast<BoxCollider*>(c)->size.z = 3; }, 8.5f},
        {"box width", [this]() -> Collider* { return Box("box", Vec3(0.4f, 0, 10)); },
         [](Collider* c) { static_cast<BoxCollider*>(c)->size.x = 0.5f; }, -1},
        {"centre across", box, [](Collider* c) { c->center.x = 5; }, -1},
        {"centre along", box, [](Collider* c) { c->center.z = -2; }, 7.5f},
        {"trigger", box, [](Collider* c) { c->isTrigger = true; }, -1},
        {"sphere radius", sphere, [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 2; }, 8},
        {"capsule radius", capsule, [](Collider* c) { static_cast<CapsuleCollider*>(c)->radius = 0.9f; }, 9},
        {"capsule height", capsule, [](Collider* c) { static_cast<CapsuleCollider*>(c)->height = 4; }, 8},
        {"capsule direction", capsule, [](Collider* c) { static_cast<CapsuleCollider*>(c)->direction = 1; }, 9.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Collider* c = k.make();
        RaycastHit hit;
        auto distance = [&] { return Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100) ? hit.distance : -1.0f; };
        ASSERT_GT(distance(), 0);
        world.Frame(0.02f);  // the step's sync has seen the shape too
        k.change(c);
        EXPECT_NEAR(distance(), k.distance, 1e-3f);
        // The next step must keep the new shape and not bring back the old one.
        world.Frame(0.02f);
        EXPECT_NEAR(distance(), k.distance, 1e-3f) << "after a step";
        // Leaves the ray free for the next case, which builds its shape in the same place.
        DestroyImmediate(c->gameObject());
    }
    // Changed and set back: the old shape again.
    auto* b = Box("box", Vec3(0, 0, 10));
    RaycastHit hit;
    b->size.z = 3;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    // The first query has taken in depth 3, so going back to 1 is a change again even though 1 was
    // the starting value.
    b->size.z = 1;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    b->size.z = -0.0f;  // the same value as 0 in other bits: still a flat box at 10
    b->size.z = 0.0f;
    ASSERT_TRUE(Physics::Raycast(Vec3(0), Vec3(0, 0, 1), hit, 100));
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
}

}  // namespace
}  // namespace physics_test
