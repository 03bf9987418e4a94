/*
 * Steps a World by hand, one Frame at a time, and checks which component callbacks run, in which
 * order and in which frame. Recorder components append strings such as "r.Start" to one shared
 * log, which tests clear between steps so that a comparison covers just the calls made since.
 * Other tests follow handles, lookups and flags through deferred destruction, batches, singletons
 * and scaled time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Singleton.hpp"
#include "engine_core/Time.hpp"
#include <algorithm>
#include "engine_core/World.hpp"

using namespace engine;

namespace {

// At namespace scope the log outlives each fixture's World, so entries would leak from one test
// into the next if SetUp did not clear it.
std::vector<std::string> g_calls;

class Recorder : public Component {
public:
    // Read when a callback runs, not when the component is added. An id set after AddComponent is
    // therefore too late for Awake, unless a batch holds Awake back.
    std::string id = "r";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    World world;
};

// AddComponent on a shown object runs Awake and OnEnable before it returns, while Start waits for
// the next Frame. The first frame's fixed step passes over the component because it has not
// started; from the second frame on, FixedUpdate comes ahead of Update.
TEST_F(LifecycleTest, FirstFrameRunsAwakeEnableStartFixedUpdateLate) {
    auto* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    world.Frame(0.02f);  // exactly one fixed step
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}))
        << "FixedUpdate waits for Start";
    g_calls.clear();
    world.Frame(0.02f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate"}));
}

// Awake is put off until the object is first shown, and then runs inside SetActive. The object is
// hidden again before another Frame, so Start gets no turn and the last frame logs nothing.
TEST_F(LifecycleTest, HiddenObjectIsWokenWhenShownAndStopsUpdating) {
    auto* go = GameObject::Create("a");
    go->SetActive(false);
    go->AddComponent<Recorder>();
    world.Frame(0.01f);
    EXPECT_TRUE(g_calls.empty()) << "no Awake on a hidden object";
    go->SetActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    g_calls.clear();
    go->SetActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable"}));
    g_calls.clear();
    world.Frame(0.01f);
    EXPECT_TRUE(g_calls.empty());
}

// Components waiting hidden are not looked at every frame: each way of becoming startable
// (shown itself, a parent shown, enabled, added during a frame, shown by another's Start)
// must still start the component on the next frame.
class Shower : public Component {
public:
    GameObject* show = nullptr;
    void Start() override {
        if (show) show->SetActive(true);
    }
};

TEST_F(LifecycleTest, WaitingComponentsStartTheFrameAfterTheyCanWhicheverWayThatIs) {
    // The log is not cleared in this test, so this is a running total. Each later expectation goes
    // up by exactly one, which would also expose a component started twice.
    auto starts = [] { return std::count(g_calls.begin(), g_calls.end(), std::string("r.Start")); };
    auto* hidden = GameObject::Create("hidden");
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>();
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    GameObject::Create("child", parent->transform())->AddComponent<Recorder>();
    auto* disabled = GameObject::Create("disabled")->AddComponent<Recorder>();
    // Awake and OnEnable have already run inside AddComponent; Start is the one call still
    // outstanding, and it now has to wait for SetEnabled(true).
    disabled->SetEnabled(false);
    auto* later = GameObject::Create("later");
    later->SetActive(false);
    later->AddComponent<Recorder>();
    // The target is set after AddComponent returns, which is early enough because Start does not
    // run before the first Frame. That Start shows "later" in the middle of the frame, so its
    // Recorder starts in the second one.
    GameObject::Create("shower")->AddComponent<Shower>()->show = later;
    world.Frame(0.01f);
    EXPECT_EQ(starts(), 0) << "nothing could start yet";
    world.Frame(0.01f);
    EXPECT_EQ(starts(), 1) << "the one shown by another's Start the frame before";
    // Idle frames: nothing may start again, and the three components still waiting must stay
    // waiting.
    for (int i = 0; i < 3; ++i) world.Frame(0.01f);
    EXPECT_EQ(starts(), 1);
    hidden->SetActive(true);
    world.Frame(0.01f);
    EXPECT_EQ(starts(), 2) << "the object shown";
    // A frame with nothing to start separates this step from the next, so the child is again one
    // that has been waiting, not one noticed along with the previous change.
    world.Frame(0.01f);
    parent->SetActive(true);
    world.Frame(0.01f);
    EXPECT_EQ(starts(), 3) << "a child of a shown parent";
    disabled->SetEnabled(true);
    world.Frame(0.01f);
    EXPECT_EQ(starts(), 4) << "an enabled component";
    world.Frame(0.01f);
    GameObject::Create("new")->AddComponent<Recorder>();
    world.Frame(0.01f);
    EXPECT_EQ(starts(), 5) << "a component added between frames";
}

// ActiveSelf is the object's own flag and stays true; ActiveInHierarchy also takes the parents
// into account. The component follows the hierarchy, so hiding the parent is enough to silence it.
TEST_F(LifecycleTest, HidingAParentHidesChildren) {
    auto* parent = GameObject::Create("p");
    auto* child = GameObject::Create("c", parent->transform());
    auto* r = child->AddComponent<Recorder>();
    world.Frame(0.01f);
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(r->IsActiveAndEnabled());
    // Cleared after the hide, so a call made by SetActive itself does not count; what is tested is
    // that the next frame adds nothing.
    g_calls.clear();
    world.Frame(0.01f);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, DisablingComponentStopsFrameCallsOnly) {
    auto* r = GameObject::Create("a")->AddComponent<Recorder>();
    world.Frame(0.01f);
    g_calls.clear();
    r->SetEnabled(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable"}));
    g_calls.clear();
    // Longer than two fixed steps of 0.02, so a stray FixedUpdate would show up as well as a stray
    // Update.
    world.Frame(0.05f);
    EXPECT_TRUE(g_calls.empty());
    // Enabling again logs OnEnable alone: Awake is not repeated.
    r->SetEnabled(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnEnable"}));
}

// Destroying an object takes its children and components along, at the end of the next Frame. The
// raw pointers go, child and r dangle after that, so the checks go through Ref, which turns false
// once its target is gone.
TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndHandlesReadNone) {
    auto* go = GameObject::Create("a");
    auto* child = GameObject::Create("child", go->transform());
    auto* r = go->AddComponent<Recorder>();
    Ref<GameObject> goRef(go), childRef(child);
    Ref<Recorder> rRef(r);
    world.Frame(0.01f);
    g_calls.clear();
    Destroy(go);
    EXPECT_TRUE(goRef) << "still there until the frame ends";
    world.Frame(0.01f);
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(rRef);
    EXPECT_EQ(g_calls.back(), "r.OnDestroy");
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

// Destroy on a component leaves its object alive, so go may still be used after the frame while r
// may not.
TEST_F(LifecycleTest, DestroyedComponentIsRemovedOthersStay) {
    auto* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    Destroy(r);
    world.Frame(0.01f);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(go->IsAlive());
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

// Inside a batch AddComponent returns before Awake, which leaves time to set the ids; without it
// the log would read "r.Awake". EndBatch then finishes one component before the next: Awake and
// OnEnable for a, then the same pair for b.
TEST_F(LifecycleTest, BatchDefersAwakeUntilTreeIsBuilt) {
    world.BeginBatch();
    auto* a = GameObject::Create("a")->AddComponent<Recorder>();
    a->id = "a";
    auto* b = GameObject::Create("b")->AddComponent<Recorder>();
    b->id = "b";
    EXPECT_TRUE(g_calls.empty());
    world.EndBatch();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(LifecycleTest, FindByTypeTagAndName) {
    auto* a = GameObject::Create("alpha");
    a->tag = "Enemy";
    a->AddComponent<Recorder>();
    auto* b = GameObject::Create("beta");
    b->AddComponent<Recorder>();
    // Hidden after its Recorder was added, so two exist but one is active: the type search gives 1
    // by default and 2 when asked to include hidden ones.
    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("alpha"), a);
    EXPECT_EQ(GameObject::Find("beta"), nullptr) << "hidden objects are not found by name";
    EXPECT_EQ(GameObject::FindWithTag("Enemy"), a);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 2u);
}

class Manager : public Component, public Singleton<Manager> {
public:
    bool claimed = false;
    // ClaimInstance gives true to the first component and false to a later one while the first
    // still holds the place.
    void Awake() override { claimed = ClaimInstance(this); }
};

// The test never destroys m2 itself; the failed claim does that, and the object is gone after the
// next Frame. This is why second is read before that frame and a Ref is used afterwards.
// Destroying the holder empties Instance() again.
TEST_F(LifecycleTest, SingletonDuplicateRemovesItselfAndInstanceDiesWithObject) {
    auto* first = GameObject::Create("m1")->AddComponent<Manager>();
    auto* second = GameObject::Create("m2")->AddComponent<Manager>();
    Ref<GameObject> secondObject(second->gameObject());
    EXPECT_TRUE(first->claimed);
    EXPECT_FALSE(second->claimed);
    EXPECT_EQ(Manager::Instance(), first);
    world.Frame(0.01f);
    EXPECT_FALSE(secondObject);
    Destroy(first->gameObject());
    world.Frame(0.01f);
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(LifecycleTest, TimeScaleScalesDeltaAndFixedStepsAndMaximumCaps) {
    GameObject::Create("a")->AddComponent<Recorder>();
    // A frame of zero length gets Start out of the way without adding any time, so the fixed steps
    // counted below come from the 0.08 frame alone.
    world.Frame(0.0f);
    g_calls.clear();
    Time::timeScale = 0.5f;
    world.Frame(0.08f);  // 0.04 scaled: two fixed steps of 0.02
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.04f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.08f);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.FixedUpdate"), 2);
    Time::timeScale = 1;
    Time::maximumDeltaTime = 0.1f;
    // At scale 1 a frame of 1.0 would give a delta of 1.0; the maximum cuts it to 0.1.
    world.Frame(1.0f);
    EXPECT_FLOAT_EQ(Time::deltaTime, 0.1f);
}

}  // namespace
