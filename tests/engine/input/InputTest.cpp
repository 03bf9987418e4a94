/*
 * Checks how injected pointer and key events turn into per-frame input state. Injected events wait
 * in a queue until the world runs a frame, and the queries then describe that frame. A press and a
 * release are never merged into one frame, so a quick tap is spread over two. Input is reached
 * through static calls and shared between tests, so the fixture sets it up and installs it into a
 * new World each time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"

using namespace engine;

namespace {

// Fixes the screen at 1280 x 720, which the viewport conversions in the tests rely on.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::SetScreenSize(1280, 720);
        Input::SetRecorder(nullptr);
        Input::Install(world);
    }
    // The recorder may capture a test's local variables by reference, so it has to be dropped
    // before another test injects events.
    void TearDown() override {
        Input::SetRecorder(nullptr);
        Input::SetPointerOverUi(false);
    }
    void Frame() { world.Frame(1.0f / 60.0f); }

    // The three pointer answers as one value, so a whole frame, or a list of frames, can be
    // compared at once.
    struct Seen {
        bool down, held, up;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    static Seen Now() { return {Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp()}; }

    World world;
};

TEST_F(InputTest, EventsWaitForTheNextFrame) {
    Input::InjectPointerDown({10, 20});
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_EQ(Input::PendingEventCount(), 1);
    Frame();
    EXPECT_EQ(Now(), (Seen{true, true, false}));
    EXPECT_EQ(Input::PointerPosition(), Vec2(10, 20));
    Frame();
    EXPECT_EQ(Now(), (Seen{false, true, false}));  // held, no longer "down this frame"
}

// The release stays queued behind the press, and its position with it: the first frame reports x =
// 100, the second 105.
TEST_F(InputTest, TapWithinOneFrameIsSeenAsDownThenUp) {
    Input::InjectPointerDown({100, 100});
    Input::InjectPointerUp({105, 100});
    Frame();
    EXPECT_EQ(Now(), (Seen{true, true, false}));
    EXPECT_EQ(Input::PointerPosition(), Vec2(100, 100));
    Frame();
    EXPECT_EQ(Now(), (Seen{false, false, true}));
    EXPECT_EQ(Input::PointerPosition(), Vec2(105, 100));
    Frame();
    EXPECT_EQ(Now(), (Seen{false, false, false}));
}

// Three queued events need three frames, because each one flips the held state. The fourth frame
// shows that nothing is left over.
TEST_F(InputTest, ReleaseAndPressInOneFrameAreBothSeen) {
    Input::InjectPointerDown({1, 1});
    Frame();
    Input::InjectPointerUp({1, 1});
    Input::InjectPointerDown({50, 60});
    Input::InjectPointerUp({50, 60});
    std::vector<Seen> frames;
    for (int i = 0; i < 4; ++i) {
        Frame();
        frames.push_back(Now());
    }
    EXPECT_EQ(frames, (std::vector<Seen>{{false, false, true}, {true, true, false}, {false, false, true},
                                         {false, false, false}}));
}

// The jump from the hover at (10, 10) to the press at (100, 200) is not counted as a drag. The two
// moves after it fall into one frame and add up: (130, 180) minus (100, 200) is (30, -20).
TEST_F(InputTest, DeltaIsThisFramesMovementAndZeroOnThePress) {
    Input::InjectPointerMove({10, 10});  // hovering mouse
    Frame();
    Input::InjectPointerDown({100, 200});
    Frame();
    EXPECT_EQ(Input::PointerDelta(), Vec2(0, 0));
    Input::InjectPointerMove({110, 190});
    Input::InjectPointerMove({130, 180});
    Frame();
    EXPECT_EQ(Input::PointerPosition(), Vec2(130, 180));
    EXPECT_EQ(Input::PointerDelta(), Vec2(30, -20));
    Frame();
    EXPECT_EQ(Input::PointerDelta(), Vec2(0, 0));
    EXPECT_TRUE(Input::GetPointer());
    Input::InjectPointerUp({140, 180});
    Frame();
    EXPECT_EQ(Input::PointerDelta(), Vec2(10, 0));
    EXPECT_TRUE(Input::GetPointerUp());
}

TEST_F(InputTest, ViewportUnitsFollowTheScreenSize) {
    Input::SetScreenSize(800, 600);
    EXPECT_EQ(Input::ScreenWidth(), 800);
    EXPECT_EQ(Input::ScreenHeight(), 600);
    Input::InjectPointerDownViewport({0.5f, 0.25f});
    Frame();
    EXPECT_EQ(Input::PointerPosition(), Vec2(400, 150));
    EXPECT_EQ(Input::PointerViewportPosition(), Vec2(0.5f, 0.25f));
    // The window's y runs down from the top; ours runs up from the bottom.
    EXPECT_EQ(Input::WindowToPixels({10, 0}), Vec2(10, 600));
    EXPECT_EQ(Input::WindowToPixels({10, 600}), Vec2(10, 0));
    // Sizes below 1 are raised to 1, so dividing by the size stays possible.
    Input::SetScreenSize(0, -5);
    EXPECT_EQ(Input::ScreenWidth(), 1);
    EXPECT_EQ(Input::ScreenHeight(), 1);
}

// An event that does not change the held state still moves the pointer. It also does not use up a
// frame, which is why both presses are taken at once and the queue ends empty.
TEST_F(InputTest, RepeatedPressOrStrayReleaseOnlyMoves) {
    Input::InjectPointerUp({5, 5});  // nothing held
    Frame();
    EXPECT_EQ(Now(), (Seen{false, false, false}));
    EXPECT_EQ(Input::PointerPosition(), Vec2(5, 5));
    Input::InjectPointerDown({10, 10});
    Input::InjectPointerDown({20, 10});  // a second press while held
    Frame();
    EXPECT_EQ(Now(), (Seen{true, true, false}));
    EXPECT_EQ(Input::PointerPosition(), Vec2(20, 10));
    EXPECT_EQ(Input::PendingEventCount(), 0);
}

// One call injects both the press and the release, which are seen in consecutive frames like a
// tap.
TEST_F(InputTest, DebugKeyPressIsSeenOnceThenReleased) {
    Input::InjectDebugKey();
    Frame();
    EXPECT_TRUE(Input::GetDebugKeyDown());
    EXPECT_TRUE(Input::GetKey(Input::kDebugKey));
    Frame();
    EXPECT_FALSE(Input::GetDebugKeyDown());
    EXPECT_TRUE(Input::GetKeyUp(Input::kDebugKey));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(Input::kDebugKey));
    // Other keys are independent; int codes are the same keys.
    Input::InjectKeyDown(' ');
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_FALSE(Input::GetDebugKeyDown());
    Frame();
    EXPECT_TRUE(Input::GetKey(' '));
    EXPECT_FALSE(Input::GetKeyDown(' '));
}

// Consuming marks the whole gesture, not just the frame it was called in: the mark lasts through
// the frame of the release and is gone in the next.
TEST_F(InputTest, ConsumedPressStaysOverUiThroughItsRelease) {
    EXPECT_FALSE(Input::PointerOverUi());
    Input::InjectPointerDown({10, 10});
    Frame();
    Input::ConsumePointer();  // a button took it
    EXPECT_TRUE(Input::PointerOverUi());
    Frame();
    EXPECT_TRUE(Input::PointerOverUi());
    Input::InjectPointerUp({10, 10});
    Frame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_TRUE(Input::PointerOverUi());  // the release belongs to the button too
    Frame();
    EXPECT_FALSE(Input::PointerOverUi());
    Input::InjectPointerDown({10, 10});
    Frame();
    EXPECT_FALSE(Input::PointerOverUi());  // the next press is the game's
    Input::SetPointerOverUi(true);
    EXPECT_TRUE(Input::IsPointerOverUi());
    Input::SetPointerOverUi(false);
    EXPECT_FALSE(Input::IsPointerOverUi());
}

// Events are recorded when injected, not when a frame takes them, so the final release is in the
// log although no frame follows it. Thirty frames of 1/60 second put the press at 0.5 seconds and
// the release at 1.0.
TEST_F(InputTest, RecorderGetsEveryPointerEventWithUnscaledTime) {
    std::vector<PointerEvent> log;
    Input::SetRecorder([&](const PointerEvent& e) { log.push_back(e); });
    // With scaled time stopped, a recorder using it could not arrive at the times expected below.
    Time::timeScale = 0;  // recording time is real time
    world.RunFrames(30, 1.0f / 60.0f);
    Input::InjectPointerDown({1, 2});
    Input::InjectPointerMoveViewport({0.5f, 0.5f});
    world.RunFrames(30, 1.0f / 60.0f);
    Input::InjectPointerUp({3, 4});
    Input::InjectDebugKey();  // keys are not pointer events
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].type, PointerEventType::Down);
    EXPECT_EQ(log[0].position, Vec2(1, 2));
    EXPECT_NEAR(log[0].time, 0.5f, 1e-5f);
    EXPECT_EQ(log[0].frame, 30);
    EXPECT_EQ(log[1].type, PointerEventType::Move);
    EXPECT_EQ(log[1].position, Vec2(640, 360));
    EXPECT_EQ(log[2].type, PointerEventType::Up);
    EXPECT_NEAR(log[2].time, 1.0f, 1e-5f);
}

// Notes the frame number on which Update saw a press, so a late or repeated one would show in the
// list.
struct PressWatcher : Component {
    std::vector<int> pressFrames;
    void Update() override {
        if (Input::GetPointerDown()) pressFrames.push_back(Time::frameCount);
    }
};

// The input system has to run before components update. Otherwise the press would be noticed one
// frame late or missed.
TEST_F(InputTest, UpdateSeesInputOfItsOwnFrame) {
    auto* w = GameObject::Create("watcher")->AddComponent<PressWatcher>();
    Frame();
    Input::InjectPointerDown({1, 1});
    Frame();
    EXPECT_EQ(w->pressFrames, (std::vector<int>{Time::frameCount}));
    EXPECT_EQ(world.GetSystem<InputSystem>()->Order(), InputSystem::kOrder);
}

// SetUp has already installed once, so this is the second install into the same world. It must
// drop both the held press and the release still waiting in the queue.
TEST_F(InputTest, InstallIsIdempotentAndClearsState) {
    Input::InjectPointerDown({1, 1});
    Frame();
    Input::InjectPointerUp({1, 1});
    Input::Install(world);
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_EQ(Input::PendingEventCount(), 0);
    Input::InjectPointerDown({1, 1});
    Frame();
    EXPECT_TRUE(Input::GetPointerDown());  // one system latches: the press is not eaten twice
    Frame();
    EXPECT_FALSE(Input::GetPointerDown());
}

}  // namespace
