/*
 * Checks the lifetime rules of the event hub: which instance counts when there are two, what a
 * raise does when a handler removes itself, and that handlers die with their scene. Handlers count
 * their calls in locals, and the counts show who was reached.
 */
#include "FlowFixture.hpp"

using namespace game;

namespace {

using EventHubTest = FlowFixture;

TEST_F(EventHubTest, EventsExistFromConstructionAndSecondHubRemovesItself) {
    auto* hub = engine::GameObject::Create("Hub")->AddComponent<EventController>();
    int n = 0;
    hub->OnBossLevelEvent.Add([&] { ++n; });
    auto* second = engine::GameObject::Create("Hub2")->AddComponent<EventController>();
    engine::Ref<engine::GameObject> secondObject(second->gameObject());
    EventController::Instance()->OnBossLevelEvent.Raise();
    EXPECT_EQ(n, 1);
    // The first hub already answers as the instance before this frame; the frame lets the second
    // one's object go.
    world.Frame(0.016f);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(EventController::Instance(), hub);
}

TEST_F(EventHubTest, SelfRemovingHandlerDoesNotStopOthersAndIsGoneNextRaise) {
    auto* hub = engine::GameObject::Create("Hub")->AddComponent<EventController>();
    int tiling = 0, ui = 0;
    engine::HandlerId id = 0;
    // The handler removes itself while the raise is still running: two raises give 1 call here and
    // 2 for the other.
    id = hub->afterLevelCreateEvent.Add([&] {
        ++tiling;
        hub->afterLevelCreateEvent.Remove(id);
    });
    hub->afterLevelCreateEvent.Add([&] { ++ui; });
    hub->afterLevelCreateEvent.Raise();
    hub->afterLevelCreateEvent.Raise();
    EXPECT_EQ(tiling, 1);
    EXPECT_EQ(ui, 2);
}

TEST_F(EventHubTest, NewSceneHubStartsEmpty) {
    world.RegisterScene({"S", 0, [] { engine::GameObject::Create("Hub")->AddComponent<EventController>(); }});
    world.LoadSceneNow("S");
    int n = 0;
    EventController::Instance()->OnMoneyChangeEvent.Add([&](int) { ++n; });
    world.LoadSceneNow("S");
    EventController::Instance()->OnMoneyChangeEvent.Raise(5);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(EventController::Instance()->OnMoneyChangeEvent.Count(), 0u);
}

}  // namespace
