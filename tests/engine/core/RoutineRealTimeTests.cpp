#include <gtest/gtest.h>

#include "engine_core/Component.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Routine.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"

namespace {

struct Host : engine::Component {};

// A routine that waits real time, then a condition, then real time again.
engine::Routine Chain(int& stage, const bool& ready) {
    stage = 1;
    co_await engine::RealSeconds(0.5f);
    stage = 2;
    co_await engine::Until([&] { return ready; });
    stage = 3;
    co_await engine::RealSeconds(0.25f);
    stage = 4;
}

// Real-time waits count the dt given to Frame, whatever the time scale.
TEST(RoutineRealTime, RealSecondsThenUntilResumesUnderFrames) {
    for (float scale : {1.0f, 0.0f, 0.2f}) {
        SCOPED_TRACE(scale);
        engine::World world;
        engine::Time::timeScale = scale;
        auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
        int stage = 0;
        bool ready = false;
        host->StartRoutine(Chain(stage, ready));
        EXPECT_EQ(stage, 1);
        world.RunSeconds(0.45f, 0.05f);
        EXPECT_EQ(stage, 1);
        world.RunSeconds(0.1f, 0.05f);
        EXPECT_EQ(stage, 2);
        world.RunFrames(10, 0.05f);
        EXPECT_EQ(stage, 2);
        ready = true;
        world.Frame(0.05f);
        EXPECT_EQ(stage, 3);
        world.RunSeconds(0.3f, 0.05f);
        EXPECT_EQ(stage, 4);
        EXPECT_EQ(world.RoutineCount(), 0u);
    }
}

// Started in one world after another world ran for a while: the new world's
// clock starts at zero and the wait still ends.
TEST(RoutineRealTime, SecondWorldStartsItsOwnClock) {
    { engine::World first; first.RunSeconds(3.0f); }
    engine::World world;
    auto* host = engine::GameObject::Create("Host")->AddComponent<Host>();
    int stage = 0;
    bool ready = true;
    host->StartRoutine(Chain(stage, ready));
    world.RunSeconds(1.0f, 0.05f);
    EXPECT_EQ(stage, 4);
}

}  // namespace
