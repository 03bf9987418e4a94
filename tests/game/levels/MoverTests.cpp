/*
 * Tests MoveTrigger, which drives an object along points given in its parent's space. Make builds
 * street, car, wheel and mover in one batch, and the tests then step the world at a fixed 1/60 s,
 * so distances and frame counts can be worked out by hand. They cover waiting for a trigger and
 * finishing with pingPong on and off.
 */
#include "LevelFixture.hpp"

using namespace engine;
using namespace game;

namespace {
struct MoverFixture : LevelFixture {
    GameObject* car = nullptr;
    Transform* wheel = nullptr;
    MoveTrigger* mover = nullptr;
    int reached = 0;
    // A car under a parent 10 units up the z axis, driven from (0,0,0) to (0,0,3) in its parent's space.
    void Make(bool pingPong, bool triggerOnStart) {
        world.BeginBatch();
        GameObject* street = GameObject::Create("Street");
        street->transform()->SetPosition(Vec3(0, 0, 10));
        car = GameObject::Create("Car", street->transform());
        // Off the route on purpose: finding the car at (0,0,0) later proves that the mover placed
        // it there.
        car->transform()->SetLocalPosition(Vec3(7, 7, 7));
        wheel = GameObject::Create("Wheel", car->transform())->transform();
        auto* go = GameObject::Create("Mover");
        mover = go->AddComponent<MoveTrigger>();
        mover->points = {Vec3(0, 0, 0), Vec3(0, 0, 3)};
        mover->movableObject = Ref<GameObject>(car);
        mover->speed = 6;
        mover->pingPong = pingPong;
        mover->triggerOnStart = triggerOnStart;
        mover->wheels = {Ref<Transform>(wheel)};
        mover->rotateAxis = Vec3(1, 0, 0);
        mover->rotateSpeed = 10;
        mover->onReachLastPoint.Add([this] { ++reached; });
        world.EndBatch();
    }
    Vec3 Local() const { return car->transform()->LocalPosition(); }
};
}  // namespace

TEST_F(MoverFixture, WaitsAtItsFirstPointUntilTriggered) {
    Make(true, false);
    EXPECT_EQ(Local(), Vec3(0, 0, 0)) << "placed at its first point when created";
    world.RunSeconds(1.0f, 1.0f / 60);
    EXPECT_EQ(Local(), Vec3(0, 0, 0));
    EXPECT_FALSE(mover->isTrigger);
}

TEST_F(MoverFixture, ReachesItsLastPointOnceAndStops) {
    struct Case {
        const char* name;
        bool pingPong;
        Vec3 end;
        int reached;
    };
    // With pingPong the car stays at the last point and the event fires once. Without it the car
    // returns to the first point and the event does not fire.
    for (Case c : {Case{"stays", true, Vec3(0, 0, 3), 1}, Case{"jumps back", false, Vec3(0, 0, 0), 0}}) {
        reached = 0;
        Make(c.pingPong, true);
        // 3 units at 6 units/s: there after 0.5 s, finished one frame later.
        world.RunFrames(29, 1.0f / 60);
        // 29 frames of 0.1 units make 2.9, just short of 3. The three further frames below leave
        // room to arrive and to finish.
        EXPECT_FALSE(mover->IsFinish()) << c.name;
        EXPECT_GT(Local().z, 2.5f) << c.name;
        EXPECT_NEAR(wheel->LocalEulerAngles().x, std::fmod(29 * 10.0f, 360.0f), 0.5f) << c.name << ": 10 degrees a frame";
        world.RunFrames(3, 1.0f / 60);
        EXPECT_TRUE(mover->IsFinish()) << c.name;
        EXPECT_FALSE(mover->isTrigger) << c.name;
        EXPECT_EQ(Local(), c.end) << c.name;
        EXPECT_EQ(reached, c.reached) << c.name;
        mover->Trigger();  // a finished mover ignores later triggers
        world.RunSeconds(1.0f, 1.0f / 60);
        EXPECT_EQ(Local(), c.end) << c.name;
        EXPECT_EQ(reached, c.reached) << c.name;
    }
}
