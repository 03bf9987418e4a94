/*
 * Drives trigger and collision callbacks through the physics step and checks which objects are
 * told, and how often. Objects that listen carry a Recorder, which appends one line per callback
 * to the log their fixture shares. A test moves, hides or destroys colliders, runs some frames so
 * the step can notice, and only then reads the log. Where two objects report the same contact the
 * lines are sorted first, so the tests do not depend on which side is called first.
 */
#include "PhysicsFixture.hpp"

namespace physics_test {
namespace {

struct Log {
    std::vector<std::string> calls;
};

// The callbacks use log without a null check, so it must be set before the first frame that could
// report a contact; Listen does that.
class Recorder : public Component {
public:
    Log* log = nullptr;
    void OnTriggerEnter(Collider& other) override { log->calls.push_back(Name() + " enter " + other.gameObject()->Name()); }
    void OnTriggerExit(Collider& other) override { log->calls.push_back(Name() + " exit " + other.gameObject()->Name()); }
    void OnCollisionEnter(const Collision& c) override { log->calls.push_back(Name() + " hit " + c.gameObject()->Name()); }
};

class TriggerTest : public PhysicsTest {
protected:
    // The name set here starts each line this recorder writes, which is how a test tells the two
    // sides of one contact apart.
    Recorder* Listen(GameObject* go) {
        auto* r = go->AddComponent<Recorder>();
        r->SetName(go->Name());
        r->log = &log;
        return r;
    }
    Log log;
};

TEST_F(TriggerTest, EnterAndLeaveOnceEachForAColliderMovedByCode) {
    auto* zone = Box("zone", Vec3(0), Vec3(4));
    zone->isTrigger = true;
    Listen(zone->gameObject());
    // The zone reaches from -2 to 2 on x, so the walker starts well outside and the first frames
    // must log nothing.
    auto* walker = Make<CapsuleCollider>("walker", Vec3(10, 0, 0));
    Listen(walker->gameObject());
    world.RunFrames(3);
    EXPECT_TRUE(log.calls.empty());

    walker->transform()->SetPosition(Vec3(1, 0, 0));
    world.RunFrames(5);
    std::sort(log.calls.begin(), log.calls.end());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"walker enter zone", "zone enter walker"}));
    log.calls.clear();

    // Moving about inside is no new entry.
    for (int i = 0; i < 5; ++i) {
        // x runs from 0 to 0.8, so the walker's centre stays inside the zone throughout.
        walker->transform()->SetPosition(Vec3(0.2f * i, 0, 0));
        world.Frame(1.0f / 60);
    }
    EXPECT_TRUE(log.calls.empty());

    walker->transform()->SetPosition(Vec3(20, 0, 0));
    world.RunFrames(5);
    std::sort(log.calls.begin(), log.calls.end());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"walker exit zone", "zone exit walker"}));
}

TEST_F(TriggerTest, ABodyChildColliderAlsoTellsTheBodyObject) {
    auto* zone = Box("zone", Vec3(0), Vec3(4));
    zone->isTrigger = true;
    auto* player = GameObject::Create("player");
    player->transform()->SetPosition(Vec3(10, 0, 0));
    player->AddComponent<Rigidbody>()->isKinematic = true;
    Listen(player);
    // The collider sits on the child and the player has none of its own, so the player's line can
    // only come from its being the body above the foot.
    auto* foot = Make<SphereCollider>("foot", Vec3(10, 0, 0), player->transform());
    Listen(foot->gameObject());
    world.RunFrames(2);
    player->transform()->SetPosition(Vec3(0, 0, 0));  // as a navigation agent moves it
    world.RunFrames(3);
    std::sort(log.calls.begin(), log.calls.end());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"foot enter zone", "player enter zone"}));
}

TEST_F(TriggerTest, HidingOrDestroyingInsideATriggerIsQuietAndSafe) {
    auto* zone = Box("zone", Vec3(0), Vec3(4));
    zone->isTrigger = true;
    Listen(zone->gameObject());
    auto* a = Box("a", Vec3(0));
    auto* b = Box("b", Vec3(1, 0, 0));
    world.RunFrames(2);
    // Only the zone listens: one line for a, one for b.
    EXPECT_EQ(log.calls.size(), 2u);
    log.calls.clear();

    a->gameObject()->SetActive(false);
    Destroy(b->gameObject());
    world.RunFrames(3);
    EXPECT_TRUE(log.calls.empty()) << "no leave call for a hidden or destroyed collider";

    a->gameObject()->SetActive(true);
    world.RunFrames(2);
    // The pair was dropped without a leave call, so showing a again counts as a fresh entry.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"zone enter a"}));
    // The trigger itself going away while occupied.
    DestroyImmediate(zone->gameObject());
    // Nothing is compared here: the frames just have to run through with a still standing where
    // the trigger was.
    world.RunFrames(2);
}

TEST_F(TriggerTest, DestroyingFromInsideAnEnterCallIsSafe) {
    // The other object is gone before the callback returns, so the step must not touch that
    // collider afterwards.
    struct Killer : Component {
        void OnTriggerEnter(Collider& other) override { DestroyImmediate(other.gameObject()); }
    };
    auto* zone = Box("zone", Vec3(0), Vec3(4));
    zone->isTrigger = true;
    zone->gameObject()->AddComponent<Killer>();
    Listen(Box("victim", Vec3(0))->gameObject());
    world.RunFrames(3);
    EXPECT_EQ(GameObject::Find("victim"), nullptr);
}

TEST_F(TriggerTest, CollisionEnterReachesBothObjectsOnce) {
    auto* floor = Box("floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    Listen(floor->gameObject());
    auto* ball = Make<SphereCollider>("ball", Vec3(0, 2, 0));
    ball->gameObject()->AddComponent<Rigidbody>();
    Listen(ball->gameObject());
    world.RunSeconds(2);
    std::sort(log.calls.begin(), log.calls.end());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"ball hit floor", "floor hit ball"}));
}

TEST_F(TriggerTest, IgnoredLayersNeitherCollideNorTrigger) {
    auto* floor = Box("floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    floor->gameObject()->layer = 10;
    auto* zone = Box("zone", Vec3(0, -3, 0), Vec3(4, 1, 4));
    zone->isTrigger = true;
    zone->gameObject()->layer = 11;
    Listen(zone->gameObject());
    auto* ball = Make<SphereCollider>("ball", Vec3(0, 1, 0));
    ball->gameObject()->layer = 9;
    ball->gameObject()->AddComponent<Rigidbody>();
    Physics::IgnoreLayerCollision(9, 10);
    Physics::IgnoreLayerCollision(11, 9);
    // Set as (9, 10) and asked as (10, 9): the order of the two layers must not matter.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
    world.RunSeconds(1.5f);
    // The zone's underside is at -3.5, so a ball below -4 has passed right through it, which gives
    // the empty log its meaning.
    EXPECT_LT(ball->transform()->Position().y, -4.0f) << "fell through the ignored floor";
    EXPECT_TRUE(log.calls.empty());
}

}  // namespace
}  // namespace physics_test
