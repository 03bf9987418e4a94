/*
 * Drives tweens through a World frame by frame and checks what they write, when they complete and
 * how they stop. The Tween calls hand work to a manager installed in the world, and nothing moves
 * until frames are run, so each test sets up its tweens, runs some time and then looks at values,
 * callbacks and the live count. Most tests use quarter-second steps, which binary floats hold
 * exactly, so a tween's end can be pinned to one frame. Later tests cover cancelling, destroyed
 * targets, frozen time and callbacks that change the set of tweens during a step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_tween/Tween.hpp"

using namespace engine;

namespace {

// Quarter-second frames add up exactly, so values at known times are exact.
constexpr float kStep = 0.25f;

class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the test body runs, so the tweens it starts find a manager in this
        // world.
        Tweens::Install(world);
        go = GameObject::Create("mover");
    }
    // Pass times that are multiples of the step, so that the run ends exactly where the
    // expectations are taken.
    void Run(float seconds, float dt = kStep) { world.RunSeconds(seconds, dt); }

    World world;
    GameObject* go = nullptr;
};

TEST_F(TweenTest, MoveLandsExactlyOnTargetAtDurationAndCompletesOnce) {
    int completed = 0;
    const Vec3 to(1.1f, -2.3f, 3.7f);
    int id = Tween::Move(go->transform(), to, 0.5f).OnComplete([&] { ++completed; }).Id();
    EXPECT_GT(id, 0);
    // The move lasts 0.5 s, or 30 frames of 1/60 s, so 15 frames reach the middle.
    world.RunFrames(15, 1.0f / 60.0f);
    Vec3 half = go->transform()->Position();
    EXPECT_NEAR(half.x, to.x / 2, 1e-4f);
    EXPECT_NEAR(half.y, to.y / 2, 1e-4f);
    EXPECT_TRUE(Tween::IsTweening(id));
    // 15 + 14 = 29 frames: one short of the end, so the target must not be reached and the
    // callback must not have run.
    world.RunFrames(14, 1.0f / 60.0f);
    EXPECT_NE(go->transform()->Position(), to);
    EXPECT_EQ(completed, 0);
    world.Frame(1.0f / 60.0f);  // the frame that adds up to 0.5 s
    // Compared exactly: the last step has to give the target itself, not a blend that rounds close
    // to it.
    EXPECT_EQ(go->transform()->Position(), to);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(Tween::IsTweening(id));
    // Extra frames show that a finished tween is gone and does not complete a second time.
    world.RunFrames(10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, TransformTweensReachTheirTargets) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    // With false the child keeps its local position, so it sits at the parent's x of 10 and the
    // local tweens can be told apart from world ones.
    go->transform()->SetParent(parent->transform(), false);
    Tween::MoveLocal(go->transform(), {0, 2, 0}, 1);
    Tween::Scale(go->transform(), {2, 2, 2}, 1);
    Tween::RotateLocal(go->transform(), {0, 90, 0}, 1);
    Run(0.5f);
    EXPECT_NEAR(go->transform()->LocalPosition().y, 1.0f, 1e-5f);
    // The scale starts at 1, so half way to 2 is 1.5.
    EXPECT_NEAR(go->transform()->LocalScale().x, 1.5f, 1e-5f);
    EXPECT_NEAR(go->transform()->LocalEulerAngles().y, 45.0f, 1e-3f);
    Run(0.5f);
    EXPECT_EQ(go->transform()->LocalPosition(), Vec3(0, 2, 0));
    EXPECT_NEAR(go->transform()->Position().x, 10.0f, 1e-5f);
    EXPECT_EQ(go->transform()->LocalScale(), Vec3(2, 2, 2));
    EXPECT_NEAR(go->transform()->LocalEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(TweenTest, RotateTurnsTheShortWayRound) {
    go->transform()->SetEulerAngles({0, 350, 0});
    // From 350 to 10 degrees is 20 degrees through 0 or 340 the other way. Half way along the
    // short path is 0, and rounding may put the yaw just above 0 or just below 360, so both are
    // accepted.
    Tween::Rotate(go->transform(), {0, 10, 0}, 1);
    Run(0.5f);
    float yaw = go->transform()->EulerAngles().y;
    EXPECT_TRUE(yaw < 1e-3f || yaw > 360 - 1e-3f) << yaw;  // through 0, not through 180
    Run(0.5f);
    EXPECT_NEAR(go->transform()->EulerAngles().y, 10.0f, 1e-3f);
}

TEST_F(TweenTest, EaseShapesTheValue) {
    // Here and in later tests -1 lies outside the tweened range, so a callback that never ran is
    // noticed.
    float v = -1;
    Tween::Value(0.0f, 10.0f, 1.0f, [&](float x) { v = x; }).SetEase(Ease::OutQuad);
    Run(0.5f);
    // OutQuad at 0.5 is 0.75, and 0.75 of the way from 0 to 10 is 7.5.
    EXPECT_FLOAT_EQ(v, 7.5f);
}

TEST_F(TweenTest, DelayHoldsTheStartAndTransformStartIsTakenWhenItEnds) {
    float v = -1;
    int calls = 0;
    // Counting the calls shows that the callback stays silent while the delay runs; v alone could
    // not tell, as the start value is 0 either way.
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x, ++calls; }).SetDelay(0.5f);
    Tween::Move(go->transform(), {0, 0, 4}, 1.0f).SetDelay(0.5f);
    Run(0.25f);
    go->transform()->SetPosition({2, 0, 0});  // moved while the tween waits
    Run(0.25f);
    EXPECT_EQ(calls, 1);  // the delay ended exactly on this frame: the start is shown
    EXPECT_EQ(v, 0.0f);
    Run(0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // The start was read as (2, 0, 0) when the delay ended, so half way to (0, 0, 4) is (1, 0, 2).
    // A start read at creation would give x = 0.
    EXPECT_NEAR(go->transform()->Position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(go->transform()->Position().z, 2.0f, 1e-5f);
    Run(0.5f);
    EXPECT_EQ(v, 1.0f);
}

TEST_F(TweenTest, DelayLeftoverCountsTowardsTheTween) {
    float v = -1;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetDelay(0.125f);
    world.Frame(0.25f);
    // The 0.25 s frame spends 0.125 s on the delay, and the other 0.125 s must move the tween.
    EXPECT_FLOAT_EQ(v, 0.125f);
}

TEST_F(TweenTest, EndlessPingPongGoesBackAndForth) {
    float v = -1;
    int completed = 0;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; })
        .SetLoops(-1, LoopType::PingPong)
        .OnComplete([&] { ++completed; });
    // (time, value) for three full cycles
    const std::pair<float, float> expected[] = {
        {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 1.0f}, {1.25f, 0.75f}, {1.5f, 0.5f},
        {1.75f, 0.25f}, {2.0f, 0.0f},  {2.25f, 0.25f}, {3.5f, 0.5f}, {4.75f, 0.75f}, {5.75f, 0.25f},
    };
    float t = 0;
    for (auto [at, value] : expected) {
        // Run takes a duration, so each entry advances by the gap from the one before.
        Run(at - t);
        t = at;
        EXPECT_NEAR(v, value, 1e-6f) << "at " << at;
    }
    EXPECT_EQ(completed, 0);
    // After another 100 s the endless tween must still be live, with its completion callback never
    // called.
    Run(100.0f, 0.5f);
    EXPECT_EQ(Tween::Count(), 1);
}

TEST_F(TweenTest, PingPongEaseIsMirroredOnTheWayBack) {
    float v = -1;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetEase(Ease::OutQuad).SetLoops(-1, LoopType::PingPong);
    Run(1.25f);  // a quarter into the way back shows the forward value at 0.75
    // The way back replays the eased curve in reverse, giving 0.9375. Easing the return leg afresh
    // would give 1 - 0.4375 = 0.5625 instead.
    EXPECT_FLOAT_EQ(v, Eases::Evaluate(Ease::OutQuad, 0.75f));
}

TEST_F(TweenTest, LongFrameOnEndlessLoopKeepsPhase) {
    float v = -1;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetLoops(-1, LoopType::PingPong).SetIgnoreTimeScale();
    // One frame spans many loops: seven whole legs go by, and 0.25 s into the eighth, a way back,
    // the value is 1 - 0.25 = 0.75. Unscaled time is used, and the whole step has to count.
    world.Frame(7.25f);  // 7 legs: now on a way back
    EXPECT_NEAR(v, 0.75f, 1e-5f);
}

// One row of the loop table. A Restart cycle lasts 1 s and rests on 1; a PingPong cycle is there
// and back, so it lasts 2 s and rests on 0.
struct LoopCase {
    int cycles;
    LoopType type;
    float endsAt;      // seconds
    float restsOn;     // final value
    float probeAt;     // a time inside
    float probeValue;
};

TEST_F(TweenTest, LoopCountsFinishOnTheLastCycle) {
    // For example, two PingPong cycles end at 4 s, and 2.75 s is 0.75 s into the second cycle's
    // forward leg, so the probe expects 0.75.
    const LoopCase cases[] = {
        {1, LoopType::Restart, 1, 1, 0.5f, 0.5f},
        {3, LoopType::Restart, 3, 1, 2.25f, 0.25f},
        {0, LoopType::Restart, 1, 1, 0.75f, 0.75f},  // 0 plays once
        {1, LoopType::PingPong, 2, 0, 1.5f, 0.5f},
        {2, LoopType::PingPong, 4, 0, 2.75f, 0.75f},
    };
    for (const LoopCase& c : cases) {
        // A fresh World for each row, so the tweens of one row cannot run on into the next; time
        // is advanced through w, not through the fixture's world.
        World w;
        float v = -1;
        int completed = 0;
        Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; })
            .SetLoops(c.cycles, c.type)
            .OnComplete([&] { ++completed; });
        w.RunSeconds(c.probeAt, kStep);
        EXPECT_NEAR(v, c.probeValue, 1e-6f) << c.cycles;
        // Stops one step before the end. For three Restart cycles that is 3 - 0.25 - 2.25 = 0.5 s
        // more, after which the single frame below must complete the tween.
        w.RunSeconds(c.endsAt - kStep - c.probeAt, kStep);
        EXPECT_EQ(completed, 0) << c.cycles;
        w.Frame(kStep);
        EXPECT_EQ(completed, 1) << c.cycles;
        EXPECT_EQ(v, c.restsOn) << c.cycles;
        w.RunFrames(8, kStep);
        EXPECT_EQ(completed, 1) << c.cycles;
    }
}

TEST_F(TweenTest, CancelByIdStopsWithoutCompleting) {
    float v = -1;
    bool completed = false;
    auto h = Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).OnComplete([&] { completed = true; });
    // Left alone as a control: cancelling one id must not stop another tween, which runs out
    // during the 1.5 s.
    int other = Tween::Value(0.0f, 1.0f, 1.0f, [](float) {}).Id();
    Run(0.5f);
    Tween::Cancel(h.Id());
    EXPECT_FALSE(Tween::IsTweening(h.Id()));
    EXPECT_FALSE(h.IsActive());
    Run(1.0f);
    // The value stays where the cancel found it; cancelling neither jumps to the end nor returns
    // to the start.
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(Tween::IsTweening(other));  // it finished on its own
    Tween::Cancel(-1);                        // "none" is harmless
    // A second cancel of the same id must do nothing.
    Tween::Cancel(h.Id());
}

TEST_F(TweenTest, CancelByTargetTouchesOnlyThatTarget) {
    GameObject* bystander = GameObject::Create("bystander");
    bool completed = false;
    Tween::Move(go->transform(), {5, 0, 0}, 1).OnComplete([&] { completed = true; });
    Tween::Scale(go->transform(), {3, 3, 3}, 1);
    // A custom tween counts as belonging to the target passed first, so it is cancelled along with
    // the move and the scale.
    Tween::Custom(go->transform(), 1, [](float) {});
    int spared = Tween::Move(bystander->transform(), {0, 5, 0}, 1).Id();
    EXPECT_TRUE(Tween::IsTweening(go->transform()));
    EXPECT_TRUE(Tween::IsTweening(go));  // the object counts for its components
    Run(0.5f);
    Tween::CancelAll(go->transform());
    EXPECT_FALSE(Tween::IsTweening(go->transform()));
    Run(1.0f);
    EXPECT_FALSE(completed);
    // Half of 5 was covered before the cancel, and the object stays there.
    EXPECT_NEAR(go->transform()->Position().x, 2.5f, 1e-5f);
    EXPECT_EQ(bystander->transform()->Position(), Vec3(0, 5, 0));
    EXPECT_FALSE(Tween::IsTweening(spared));
}

TEST_F(TweenTest, CancelByObjectCoversItsTransform) {
    Tween::Move(go->transform(), {5, 0, 0}, 1);
    // The tween was started on the transform but is cancelled through its game object, which
    // covers its components.
    Tween::CancelAll(go);
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, CancelAllStopsEverything) {
    int completed = 0;
    // A null value callback is accepted; these tweens just keep time and would complete after 1 s.
    for (int i = 0; i < 5; ++i) Tween::Value(0.0f, 1.0f, 1.0f, nullptr).OnComplete([&] { ++completed; });
    Tween::Move(go->transform(), {1, 1, 1}, 1).OnComplete([&] { ++completed; });
    Run(0.5f);
    Tween::CancelAll();
    EXPECT_EQ(Tween::Count(), 0);
    Run(1.0f);
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, DestroyedTargetIsDroppedSilently) {
    GameObject* owner = GameObject::Create("owner");
    int applies = 0;
    bool completed = false;
    // Three ways to tie a tween to an object: the transform it moves, the target given to Custom,
    // and SetTarget on a plain value tween. All three must end with the object.
    int moveId = Tween::Move(go->transform(), {5, 0, 0}, 1).OnComplete([&] { completed = true; }).Id();
    int customId = Tween::Custom(owner, 1, [&](float) { ++applies; }).OnComplete([&] { completed = true; }).Id();
    int boundId = Tween::Value(0.0f, 1.0f, 1.0f, [&](float) { ++applies; }).SetTarget(owner).Id();
    Run(0.5f);
    int before = applies;
    Destroy(go);
    Destroy(owner);
    world.Frame(kStep);  // destroys land at the end of this frame
    Run(1.0f);
    EXPECT_FALSE(completed);
    // Two tweens raise the counter, and each may run once more in the frame that carries out the
    // destroy.
    EXPECT_LE(applies, before + 2);  // at most the frame of the destroy call itself
    EXPECT_FALSE(Tween::IsTweening(moveId));
    EXPECT_FALSE(Tween::IsTweening(customId));
    EXPECT_FALSE(Tween::IsTweening(boundId));
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, UnscaledRunsWhileTimeIsFrozenAndScaledWaits) {
    // Frozen before the tweens start, so the scaled one gets no time at all during the first
    // second.
    Time::timeScale = 0;
    float scaled = -1, unscaled = -1;
    bool scaledDone = false, unscaledDone = false;
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { scaled = x; }).OnComplete([&] { scaledDone = true; });
    Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) { unscaled = x; })
        .SetIgnoreTimeScale()
        .OnComplete([&] { unscaledDone = true; });
    Run(0.5f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    // The start value is still handed to the callback with no time passed, which is why this is 0
    // and not -1.
    EXPECT_EQ(scaled, 0.0f);
    Run(0.5f);
    EXPECT_TRUE(unscaledDone);
    EXPECT_FALSE(scaledDone);
    Time::timeScale = 0.5f;
    // One real second at half scale gives the waiting tween 0.5 s, the first time it gets.
    Run(1.0f);
    EXPECT_FLOAT_EQ(scaled, 0.5f);  // half speed
}

TEST_F(TweenTest, CallbacksMayStartAndCancelTweens) {
    std::vector<std::string> order;
    int victim = Tween::Value(0.0f, 1.0f, 10.0f, [](float) {}).OnComplete([&] { order.push_back("victim"); }).Id();
    Tween::Move(go->transform(), {0, 1, 0}, 0.5f).OnComplete([&] {
        order.push_back("first");
        // This cancel and the new move below happen while the manager is stepping its tweens, so
        // that step must cope with its set changing under it.
        Tween::Cancel(victim);
        Tween::Move(go->transform(), {0, 1, 2}, 0.5f).OnComplete([&] { order.push_back("second"); });
    });
    Run(0.5f);
    EXPECT_EQ(go->transform()->Position(), Vec3(0, 1, 0));
    EXPECT_FALSE(Tween::IsTweening(victim));
    Run(0.5f);
    EXPECT_EQ(go->transform()->Position(), Vec3(0, 1, 2));
    // The victim would have lasted 10 s; its absence shows that a cancel from a callback also
    // suppresses completion.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

TEST_F(TweenTest, CancellingItselfOrAllFromCallbacksIsSafe) {
    bool completed = false;
    TweenHandle self;
    self = Tween::Value(0.0f, 1.0f, 1.0f, [&](float x) {
               if (x >= 0.5f) self.Cancel();
           }).OnComplete([&] { completed = true; });
    // Completes on the first quarter-second frame and clears every tween from inside the manager's
    // own step, well before the 2 s tweens below could end.
    Tween::Value(0.0f, 1.0f, 0.25f, nullptr).OnComplete([] { Tween::CancelAll(); });
    for (int i = 0; i < 3; ++i) Tween::Value(0.0f, 1.0f, 2.0f, nullptr);
    Run(2.0f);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, ColourAndVectorValuesInterpolate) {
    Color c;
    Vec3 p;
    Tween::Value(Color::White, Color::Red, 1.0f, [&](Color x) { c = x; });
    Tween::Value(Vec3(0, 0, 0), Vec3(2, 4, 6), 1.0f, [&](Vec3 x) { p = x; });
    Run(0.5f);
    // White to red lowers green from 1 to 0 while red stays at 1, so each channel is blended on
    // its own.
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_EQ(p, Vec3(1, 2, 3));
    Run(0.5f);
    EXPECT_EQ(c, Color::Red);
}

TEST_F(TweenTest, OnUpdateSeesEasedProgressAndHandleIdsAreDistinct) {
    std::vector<float> seen;
    // Both the target and the apply callback may be null; OnUpdate is then the one way to watch
    // the tween.
    auto a = Tween::Custom(nullptr, 1.0f, nullptr).SetEase(Ease::InQuad).OnUpdate([&](float e) { seen.push_back(e); });
    int b = Tween::Custom(nullptr, 1.0f, nullptr).Id();
    EXPECT_NE(a.Id(), b);
    Run(1.0f);
    // Four steps at 0.25, 0.5, 0.75 and 1 are squared by InQuad. The start value 0 is not
    // reported, since the first update comes after the first step.
    EXPECT_EQ(seen, (std::vector<float>{0.0625f, 0.25f, 0.5625f, 1.0f}));
}

TEST_F(TweenTest, ZeroDurationFinishesOnTheNextStep) {
    bool done = false;
    // With no duration there is nothing to divide the elapsed time by, so the tween has to go
    // straight to its end and still complete.
    Tween::Move(go->transform(), {1, 2, 3}, 0).OnComplete([&] { done = true; });
    world.Frame(kStep);
    EXPECT_TRUE(done);
    EXPECT_EQ(go->transform()->Position(), Vec3(1, 2, 3));
}

// Puts its object back at x = 100 every frame, to compete with a tween for the same transform.
struct LatePusher : Component {
    void LateUpdate() override { transform()->SetPosition({100, 0, 0}); }
};

TEST_F(TweenTest, TweensApplyAfterLateUpdate) {
    go->AddComponent<LatePusher>();
    Tween::Move(go->transform(), {0, 0, 8}, 1.0f);
    Run(0.5f);
    // The tween ran last and started from where LateUpdate put the object.
    EXPECT_EQ(go->transform()->Position().y, 0.0f);
    // Half way from (100, 0, 0) to (0, 0, 8) is (50, 0, 4). If LateUpdate ran after the tween, the
    // object would be back at x = 100 and z = 0.
    EXPECT_GT(go->transform()->Position().z, 0.0f);
    EXPECT_LT(go->transform()->Position().x, 100.0f);
}

TEST(TweenInstall, OneManagerPerWorld) {
    World world;
    // Install hands back the manager already in the world, so calling it again is harmless and the
    // addresses match.
    TweenSystem& a = Tweens::Install(world);
    TweenSystem& b = Tweens::Install(world);
    EXPECT_EQ(&a, &b);
    Tween::Value(0.0f, 1.0f, 1.0f, nullptr);
    EXPECT_EQ(&Tweens::Install(world), &a);
    // The tween started through the static call is counted by this same manager, and the later
    // Install did not drop it.
    EXPECT_EQ(a.Count(), 1);
}

}  // namespace
