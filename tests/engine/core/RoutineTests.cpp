/*
 * Runs coroutines on a Host component and lets World frames resume them. The routines append
 * numbers to the fixture's vector, so its contents show how far they got: a number is there once
 * the wait before it has ended. The tests cover time, frame and condition waits, nesting, the ways
 * a routine is stopped, and an exception thrown inside one. Delayed calls and work posted from
 * another thread are checked through the same vector.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"

using namespace engine;

namespace {

class Host : public Component {};

// Members are built in declaration order, so world already exists when host is created.
struct RoutineTest : ::testing::Test {
    World world;
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<int> marks;
};

// The coroutine keeps a copy of s but just a reference to out, so the vector must still exist
// whenever the routine resumes.
Routine WaitScaled(std::vector<int>& out, float s) {
    out.push_back(0);
    co_await Seconds(s);
    out.push_back(1);
}

Routine WaitReal(std::vector<int>& out, float s) {
    co_await RealSeconds(s);
    out.push_back(2);
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnce) {
    host->StartRoutine(WaitScaled(marks, 1.0f));
    EXPECT_EQ(marks, std::vector<int>{0});
}

TEST_F(RoutineTest, ScaledAndRealWaitsUnderChangedTimeScale) {
    Time::timeScale = 0.25f;
    host->StartRoutine(WaitScaled(marks, 0.5f));  // needs 2 s of real time at 0.25
    host->StartRoutine(WaitReal(marks, 0.5f));
    // At scale 0.25, 0.6 s of real time is 0.15 s scaled: the real wait of 0.5 is over and the
    // scaled one is not. After 1.9 s the scaled time is 0.475, still short; after 2.1 s it is
    // 0.525 and the wait ends.
    world.RunSeconds(0.6f, 0.05f);
    EXPECT_EQ(marks, (std::vector<int>{0, 2})) << "the real wait ends first";
    world.RunSeconds(1.3f, 0.05f);
    EXPECT_EQ(marks, (std::vector<int>{0, 2})) << "scaled wait still running at 1.9 s";
    world.RunSeconds(0.2f, 0.05f);
    EXPECT_EQ(marks, (std::vector<int>{0, 2, 1}));
}

TEST_F(RoutineTest, ScaledWaitNeverEndsWhileTimeIsFrozen) {
    Time::timeScale = 0;
    host->StartRoutine(WaitScaled(marks, 0.1f));
    world.RunSeconds(1.0f);
    // The one entry is the 0 written by StartRoutine before the first wait.
    EXPECT_EQ(marks.size(), 1u);
    Time::timeScale = 1;
    world.RunSeconds(0.2f);
    EXPECT_EQ(marks.size(), 2u);
}

Routine Frames(std::vector<int>& out) {
    for (int i = 0; i < 3; ++i) {
        out.push_back(Time::frameCount);
        co_await NextFrame();
    }
}

// The first Frame makes frameCount 1, and StartRoutine records it at once. The next two frames
// record 2 and 3, the one after ends the loop, and the fifth must add nothing.
TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    world.Frame(0.016f);
    host->StartRoutine(Frames(marks));
    world.RunFrames(5);
    EXPECT_EQ(marks, (std::vector<int>{1, 2, 3}));
}

Routine Child(std::vector<int>& out) {
    out.push_back(10);
    co_await NextFrame();
    out.push_back(11);
}
Routine Parent(std::vector<int>& out, bool& flag) {
    co_await Until([&] { return flag; });
    out.push_back(1);
    // The child begins in the same frame, so 1 and 10 appear together. When it finishes, the
    // parent goes on without waiting another frame, so 11 and 2 also appear together.
    co_await Child(out);
    out.push_back(2);
}

TEST_F(RoutineTest, UntilAndAwaitingAnotherRoutine) {
    bool flag = false;
    host->StartRoutine(Parent(marks, flag));
    world.RunFrames(3);
    EXPECT_TRUE(marks.empty());
    flag = true;
    world.Frame(0.016f);
    EXPECT_EQ(marks, (std::vector<int>{1, 10}));
    world.Frame(0.016f);
    EXPECT_EQ(marks, (std::vector<int>{1, 10, 11, 2}));
    EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(RoutineTest, KeepsRunningWhenComponentDisabledStopsWhenHidden) {
    host->SetEnabled(false);
    host->StartRoutine(WaitScaled(marks, 0.1f));
    world.RunSeconds(0.2f);
    EXPECT_EQ(marks, (std::vector<int>{0, 1})) << "disabled component keeps its routines";
    host->SetEnabled(true);
    host->StartRoutine(WaitScaled(marks, 0.1f));
    // Hidden and shown again with no Frame between, so the routine has to be dropped by the hiding
    // itself. The third entry, 0, was written when it started; its 1 never follows.
    host->gameObject()->SetActive(false);
    host->gameObject()->SetActive(true);
    world.RunSeconds(0.3f);
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 0})) << "hiding stops the routine for good";
}

TEST_F(RoutineTest, StopsWhenObjectDestroyed) {
    host->StartRoutine(WaitScaled(marks, 0.1f));
    Destroy(host->gameObject());
    world.RunSeconds(0.5f);
    EXPECT_EQ(marks, std::vector<int>{0});
    // The routine is removed along with its object, not left waiting in the world.
    EXPECT_EQ(world.RoutineCount(), 0u);
}

Routine StopsItself(Host* h, std::vector<int>& out) {
    out.push_back(0);
    co_await NextFrame();
    h->StopAllRoutines();
    out.push_back(1);  // runs on to the next wait, then is dropped
    co_await NextFrame();
    out.push_back(2);
}

TEST_F(RoutineTest, StopFromInsideEndsAtNextWait) {
    host->StartRoutine(StopsItself(host, marks));
    world.RunFrames(4);
    EXPECT_EQ(marks, (std::vector<int>{0, 1}));
}

TEST_F(RoutineTest, InvokeAndMainThreadQueue) {
    host->Invoke([&] { marks.push_back(7); }, 0.25f);
    std::thread t([&] { world.PostToMainThread([&] { marks.push_back(9); }); });
    // Joining first makes sure the work is queued before Frame. Frame then runs it on this thread,
    // so marks needs no lock. The 0.25 s call is still pending at 0.016 s and has run by 0.316 s.
    t.join();
    world.Frame(0.016f);
    EXPECT_EQ(marks, std::vector<int>{9});
    world.RunSeconds(0.3f);
    EXPECT_EQ(marks, (std::vector<int>{9, 7}));
}

Routine Throws() {
    // Waiting first means the throw happens while Frame resumes the routine, not inside
    // StartRoutine.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(RoutineTest, ExceptionStopsOnlyThatRoutine) {
    host->StartRoutine(Throws());
    host->StartRoutine(WaitScaled(marks, 0.1f));
    world.RunSeconds(0.3f);
    EXPECT_EQ(marks, (std::vector<int>{0, 1}));
    EXPECT_EQ(world.RoutineCount(), 0u);
}

}  // namespace
