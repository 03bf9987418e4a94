/*
 * Checks how an Event calls its handlers: in the order they were added, over the list as it stood
 * when Raise began, and without those tied to a destroyed component. The lambdas record what ran,
 * and the tests compare that record after Raise. The component test also needs a World, because
 * destruction takes effect in Frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine_core/Event.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"

using namespace engine;

namespace {

TEST(EventTest, RaiseWithNoHandlersDoesNothing) {
    Event<int> e;
    e.Raise(3);
    EXPECT_EQ(e.Count(), 0u);
}

TEST(EventTest, HandlersRunInOrderAndTwiceWhenAddedTwice) {
    Event<int> e;
    std::vector<int> seen;
    auto h = [&](int v) { seen.push_back(v); };
    e.Add(h);
    e.Add([&](int v) { seen.push_back(v * 10); });
    e.Add(h);
    e.Raise(2);
    EXPECT_EQ(seen, (std::vector<int>{2, 20, 2}));
}

TEST(EventTest, RemovalDuringRaiseRunsSnapshotThenTakesEffect) {
    Event<> e;
    std::vector<int> seen;
    HandlerId second = 0;
    // Captured by reference, so first is read when the handler runs, after Add has returned and
    // assigned it.
    HandlerId first = e.Add([&] {
        seen.push_back(1);
        e.Remove(first);   // removes itself
        e.Remove(second);  // and the next one, which still runs in this raise
    });
    second = e.Add([&] { seen.push_back(2); });
    // Its inner Add misses the raise in progress: 4 first shows up in the second raise.
    e.Add([&] { e.Add([&] { seen.push_back(4); }); seen.push_back(3); });
    e.Raise();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    seen.clear();
    e.Raise();
    EXPECT_EQ(seen, (std::vector<int>{3, 4}));
}

class Listener : public Component {};

TEST(EventTest, HandlerOfDestroyedComponentNeverRuns) {
    World world;
    Event<int> e;
    int calls = 0;
    auto* l = GameObject::Create("l")->AddComponent<Listener>();
    e.Add(l, [&](int) { ++calls; });
    e.Raise(1);
    Destroy(l->gameObject());
    world.Frame(0.01f);
    e.Raise(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(e.Count(), 0u);
}

}  // namespace
