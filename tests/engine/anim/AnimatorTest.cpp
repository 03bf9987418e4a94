/*
 * Drives an animator with clips of constant poses and checks the state it is in, how its time and
 * triggers advance, and what it writes to the bones. Most tests set parameters on a controller
 * parsed from JSON and then call Evaluate, which takes the transitions and poses the transforms;
 * one test goes through world frames instead. Clips are found by name in a shared library, so they
 * are registered before a controller that names them is parsed. A controller built in code skips
 * that check, and its names may turn up later.
 */
#include <gtest/gtest.h>

#include "engine_anim/Animator.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Types.hpp"

using namespace engine;

namespace {

// Two constant poses so blends have exact expected values.
void RegisterTestClips() {
    // The fields are name, length in seconds, whether it loops, and the function that fills the
    // pose. This one leaves the pose untouched, so the bones stay at rest.
    AnimationLibrary::Register({"test_rest", 1.0f, true, [](float, Pose&) {}});
    AnimationLibrary::Register({"test_kick", 1.0f, true, [](float, Pose& p) {
                                    // The turn is about a single axis, so a blend from rest at
                                    // weight w has an angle of exactly 80 * w degrees. The hips
                                    // offset is added to their rest position and not put in its
                                    // place.
                                    p[HumanBone::UpperLegL].rotation = Math::Euler(-80, 0, 0);
                                    p[HumanBone::Hips].offset = Vec3(0, -0.4f, 0);
                                }});
    AnimationLibrary::Register({"test_once", 0.5f, false, [](float, Pose&) {}});
}

// Transitions with duration 0 finish in the step that starts them; only Idle to Cover fades, over
// 0.5 s. Shoot leaves by exit time alone, Die has no way out, and Kind is used by no condition, so
// setting it must change nothing.
const char* kController = R"({
  "parameters": [
    {"name": "Forward", "type": "float"},
    {"name": "Cover", "type": "bool"},
    {"name": "Fire", "type": "trigger"},
    {"name": "Dead", "type": "trigger"},
    {"name": "Kind", "type": "int", "default": 2}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "clip": "test_rest"},
    {"name": "Run", "clip": "test_kick", "speed": 2},
    {"name": "Cover", "clip": "test_kick"},
    {"name": "Shoot", "clip": "test_once"},
    {"name": "Die", "clip": "test_once"}
  ],
  "transitions": [
    {"from": "Idle", "to": "Run", "duration": 0, "conditions": [{"parameter": "Forward", "mode": "Greater", "threshold": 0.5}]},
    {"from": "Run", "to": "Idle", "duration": 0, "conditions": [{"parameter": "Forward", "mode": "Less", "threshold": 0.5}]},
    {"from": "Idle", "to": "Cover", "duration": 0.5, "conditions": [{"parameter": "Cover", "mode": "If"}]},
    {"from": "Cover", "to": "Idle", "duration": 0, "conditions": [{"parameter": "Cover", "mode": "IfNot"}]},
    {"from": "Idle", "to": "Shoot", "duration": 0, "conditions": [{"parameter": "Fire", "mode": "If"}]},
    {"from": "Shoot", "to": "Idle", "duration": 0, "hasExitTime": true, "exitTime": 1.0}
  ],
  "anyStateTransitions": [
    {"to": "Die", "duration": 0, "conditions": [{"parameter": "Dead", "mode": "If"}]}
  ]
})";

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        RegisterTestClips();
        go = GameObject::Create("character");
        leg = GameObject::Create("upperLeg.L", go->transform())->transform();
        hips = GameObject::Create("hips", go->transform())->transform();
        // With a rest height of 1, the full kick pose puts the hips at 0.6 and half of it at 0.8.
        hips->SetLocalPosition({0, 1, 0});
        animator = go->AddComponent<Animator>();
        animator->SetController(AnimatorController::Parse(kController, "test.json"));
    }
    // Calls Evaluate directly, outside the world's frame, so the animator gets exactly this dt.
    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) animator->Evaluate(dt);
    }
    World world;
    GameObject* go = nullptr;
    Transform* leg = nullptr;
    Transform* hips = nullptr;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, DampedFloatFollowsSmoothDamp) {
    float value = 0, velocity = 0;
    const float dts[] = {1 / 60.0f, 1 / 30.0f, 0.05f, 1 / 60.0f};
    for (int i = 0; i < 80; ++i) {
        float dt = dts[i % 4];
        animator->SetFloat("Forward", 1.0f, 0.1f, dt);
        value = Math::SmoothDamp(value, 1.0f, velocity, 0.1f, dt);
        ASSERT_FLOAT_EQ(animator->GetFloat("Forward"), value) << "step " << i;
    }
    EXPECT_NEAR(animator->GetFloat("Forward"), 1.0f, 1e-3f);
    // Damping continues from the kept velocity, and a plain set jumps.
    animator->SetFloat("Forward", 0.25f);
    EXPECT_EQ(animator->GetFloat("Forward"), 0.25f);
}

TEST_F(AnimatorTest, DefaultsComeFromController) {
    EXPECT_EQ(animator->GetInteger("Kind"), 2);
    EXPECT_FALSE(animator->GetBool("Cover"));
    // The default state is current as soon as the controller is set, before any Evaluate.
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, TransitionsOnFloatAndBool) {
    struct Case {
        const char* what;
        std::function<void(Animator&)> set;
        const char* expected;
    };
    const Case cases[] = {
        {"float above threshold", [](Animator& a) { a.SetFloat("Forward", 0.6f); }, "Run"},
        {"float at threshold stays", [](Animator& a) { a.SetFloat("Forward", 0.5f); }, "Idle"},
        {"bool true", [](Animator& a) { a.SetBool("Cover", true); }, "Cover"},
        {"unrelated int", [](Animator& a) { a.SetInteger("Kind", 7); }, "Idle"},
    };
    for (const Case& c : cases) {
        // Setting a controller again puts state and parameters back to their defaults. The second
        // case depends on it: from Run, a Forward of 0.5 is not less than 0.5, so the animator
        // would stay in Run.
        animator->SetController(AnimatorController::Parse(kController, "test.json"));
        c.set(*animator);
        Step(0.1f);
        // During a fade the current state is still the one being left. Cover needs 0.5 s, and
        // another 0.6 s carries the fade past its end.
        if (animator->IsInTransition()) Step(0.6f);
        EXPECT_TRUE(animator->GetCurrentStateInfo().IsName(c.expected))
            << c.what << ": in " << animator->GetCurrentStateInfo().name;
    }
    // And back.
    animator->SetBool("Cover", false);
    Step(0.1f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
    animator->SetFloat("Forward", 1.0f);
    Step(0.1f);
    ASSERT_TRUE(animator->GetCurrentStateInfo().IsName("Run"));
    animator->SetFloat("Forward", 0.0f);
    Step(0.1f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    animator->SetTrigger("Fire");
    EXPECT_TRUE(animator->IsTriggerSet("Fire"));
    Step(0.01f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Shoot"));
    EXPECT_FALSE(animator->IsTriggerSet("Fire"));

    // Set while no transition can use it: it waits, then fires once back in Idle.
    animator->SetTrigger("Fire");
    // Shoot has used 0.2 s of its 0.5 s clip, so its exit time is not reached and nothing can take
    // the trigger.
    Step(0.2f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Shoot"));
    EXPECT_TRUE(animator->IsTriggerSet("Fire"));
    Step(0.35f);  // exit time of the 0.5 s clip passed at 0.5 s
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
    // One Evaluate takes at most one transition here: the step that went back to Idle left Fire
    // set, and it takes this next step to use it.
    Step(0.01f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Shoot"));
    EXPECT_FALSE(animator->IsTriggerSet("Fire"));

    animator->SetTrigger("Fire");
    animator->ResetTrigger("Fire");
    EXPECT_FALSE(animator->IsTriggerSet("Fire"));
}

TEST_F(AnimatorTest, AnyStateTriggerTransitionFromEveryState) {
    animator->SetFloat("Forward", 1.0f);
    Step(0.1f);
    ASSERT_TRUE(animator->GetCurrentStateInfo().IsName("Run"));
    animator->SetTrigger("Dead");
    // The step that enters a state adds no time to it, so Die starts at 0 here and the 0.1 s of
    // the next step is all that its normalized time shows below.
    Step(0.1f);
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Die"));
    EXPECT_FALSE(animator->IsTriggerSet("Dead"));
    animator->SetTrigger("Dead");  // not to itself
    Step(0.1f);
    EXPECT_TRUE(animator->IsTriggerSet("Dead"));
    EXPECT_NEAR(animator->GetCurrentStateInfo().normalizedTime, 0.2f, 1e-4f);  // 0.1 s of a 0.5 s clip, not restarted
}

TEST_F(AnimatorTest, NormalizedTimeLengthAndSpeed) {
    animator->SetFloat("Forward", 1.0f);
    Step(0.1f);
    ASSERT_TRUE(animator->GetCurrentStateInfo().IsName("Run"));
    // Set only after Run was entered, so the whole next step is scaled by it.
    animator->speed = 0.5f;
    Step(0.5f);  // 0.25 s of animator time at state speed 2 over a 1 s clip
    AnimatorStateInfo info = animator->GetCurrentStateInfo(0);
    EXPECT_NEAR(info.normalizedTime, 0.5f, 1e-4f);
    // The length is that of the clip itself: the state speed of 2 does not shorten it to 0.5.
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    EXPECT_TRUE(info.loop);
}

TEST_F(AnimatorTest, CrossFadeBlendsBoneRotationsAndOffsets) {
    animator->SetBool("Cover", true);  // so Cover holds once reached
    ASSERT_TRUE(animator->CrossFade("Cover", 0.5f));
    Step(0.25f);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_TRUE(animator->GetNextStateInfo().IsName("Cover"));
    // Half of the 0.5 s fade gives weight 0.5: the leg is at -40 of -80 degrees and the hips are
    // down by 0.2 of 0.4.
    EXPECT_NEAR(Math::Angle(leg->LocalRotation(), Math::Euler(-40, 0, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(hips->LocalPosition().y, 1.0f - 0.2f, 1e-4f);
    Step(0.25f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Cover"));
    EXPECT_NEAR(Math::Angle(leg->LocalRotation(), Math::Euler(-80, 0, 0)), 0.0f, 0.05f);

    // Bool-driven transitions fade over their duration too.
    animator->SetBool("Cover", false);
    animator->Play("Idle");
    Step(0.01f);
    animator->SetBool("Cover", true);
    Step(0.01f);
    EXPECT_TRUE(animator->IsInTransition());
    Step(0.24f);
    // The step that starts a transition by condition does not count towards its fade, so only the
    // 0.24 s after it does: 0.24 / 0.5 = 0.48, and 80 * 0.48 = 38.4 degrees from rest. CrossFade
    // above is different, as the first step after the call counts in full.
    EXPECT_NEAR(Math::Angle(leg->LocalRotation(), Quat(1, 0, 0, 0)), 80.0f * 0.24f / 0.5f, 0.1f);
    // An unknown state name is reported by the return value, not by an exception.
    EXPECT_FALSE(animator->Play("Nope"));
}

TEST_F(AnimatorTest, DisabledAnimatorFreezesThePose) {
    animator->SetBool("Cover", true);
    animator->Play("Cover");
    // World frames reach the animator as a component, so they respect its enabled flag, which is
    // what this test is about.
    world.Frame(0.1f);
    Quat frozen = leg->LocalRotation();
    EXPECT_NEAR(Math::Angle(frozen, Math::Euler(-80, 0, 0)), 0.0f, 0.05f);
    animator->SetEnabled(false);
    // Written after disabling, as an enabled animator would overwrite it in the next frame.
    leg->SetLocalRotation(Math::Euler(10, 0, 0));  // a ragdoll moves the limb
    animator->Play("Idle");
    world.RunFrames(5, 0.1f);
    EXPECT_NEAR(Math::Angle(leg->LocalRotation(), Math::Euler(10, 0, 0)), 0.0f, 0.05f);
    // Play still changes the state while disabled, but no time passes in it: five frames of 0.1 s
    // would have brought the 1 s clip to 0.5.
    EXPECT_TRUE(animator->GetCurrentStateInfo().IsName("Idle"));
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().normalizedTime, 0.0f);
}

TEST(AnimatorControllerJson, BadContentNamesTheField) {
    // There is no fixture here, so the clips are registered by the test itself.
    RegisterTestClips();
    // An empty object name means the fault lies at the top level of the file. List entries are
    // named by index and states by name, and a field inside a condition carries its index as well.
    struct Case {
        const char* json;
        const char* object;
        const char* field;
    };
    const Case cases[] = {
        {R"({"states": []})", "", "states"},
        {R"({"states": [{"name": "A", "clip": "nope"}]})", "state A", "clip"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]})",
         "transitions[0]", "to"},
        {R"({"parameters": [{"name": "x", "type": "vector"}], "states": [{"name": "A"}]})", "parameters[0]", "type"},
        {R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A"}],
            "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "b", "mode": "Greater"}]}]})",
         "transitions[0]", "conditions[0].mode"},
        {R"({"states": [{"name": "A"}], "anyStateTransitions": [{"to": "A", "conditions": [{"parameter": "q", "mode": "If"}]}]})",
         "anyStateTransitions[0]", "conditions[0].parameter"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "", "defaultState"},
        {R"({"states": [{"name": "A"}], "stats": 1})", "", "stats"},
    };
    for (const Case& c : cases) {
        try {
            AnimatorController::Parse(c.json, "Animators/Bad.json");
            // Reached only if Parse returns. It records a failure without leaving the loop, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "Animators/Bad.json");
            EXPECT_EQ(e.ObjectName(), c.object) << c.json;
            EXPECT_EQ(e.FieldName(), c.field) << c.json;
        }
    }
    // Text that is not JSON at all comes out as the same exception type, so a caller needs one
    // handler for both.
    EXPECT_THROW(AnimatorController::Parse("{", "broken.json"), ContentError);
}

// A controller built in code may name a parameter no one declared, a clip registered only
// later: the names are found once they exist, however many frames ran before.
TEST(AnimatorLateNames, ParameterAndClipThatAppearAfterTheControllerIsSet) {
    World world;
    Time::Reset();
    auto* go = GameObject::Create("character");
    Transform* leg = GameObject::Create("upperLeg.L", go->transform())->transform();
    auto* animator = go->AddComponent<Animator>();
    auto c = std::make_shared<AnimatorController>();
    // Each pair is a state name and a clip name. The length check before registration holds only
    // while no other test has registered these clip names.
    c->states = {{"A", "test_late_a"}, {"B", "test_late_b"}};
    c->defaultState = "A";
    AnimatorTransition toB;
    toB.from = "A";
    toB.to = "B";
    toB.duration = 0;
    toB.conditions = {{"Undeclared", AnimatorConditionMode::If, 0}};
    // Copied from toB to keep the duration of 0; the ends and the condition are then replaced.
    AnimatorTransition back = toB;
    back.from = "B";
    back.to = "A";
    back.conditions = {{"Undeclared", AnimatorConditionMode::IfNot, 0}};
    c->transitions = {toB, back};
    animator->SetController(c);
    // A parameter that does not exist counts as not set, so the If condition fails and A stays
    // current.
    for (int i = 0; i < 3; ++i) animator->Evaluate(0.1f);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "A");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().length, 1.0f);  // no clip yet
    AnimationLibrary::Register({"test_late_a", 2.0f, true, [](float, Pose&) {}});
    AnimationLibrary::Register({"test_late_b", 0.5f, true, [](float, Pose& p) { p[HumanBone::UpperLegL].rotation = Math::Euler(-30, 0, 0); }});
    // The new length shows without an Evaluate in between, so a failed lookup from earlier frames
    // is not held on to.
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().length, 2.0f);
    // Setting the name creates the parameter, and both transitions must see it from the next step
    // on.
    animator->SetBool("Undeclared", true);
    animator->Evaluate(0.1f);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "B");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().length, 0.5f);
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared; a value near 1 means equal.
    EXPECT_GT(std::fabs(glm::dot(leg->LocalRotation(), Math::Euler(-30, 0, 0))), 0.9999f);
    // A clip replaced under its name is the one played from then on.
    AnimationLibrary::Register({"test_late_b", 0.25f, true, [](float, Pose&) {}});
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().length, 0.25f);
    animator->SetBool("Undeclared", false);
    animator->Evaluate(0.1f);
    EXPECT_EQ(animator->GetCurrentStateInfo().name, "A");
    EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo().length, 2.0f);
}
