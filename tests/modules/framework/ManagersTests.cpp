/*
 * Checks the shared building blocks of the framework: a value with subscribers, the polled network
 * state, the pause state with its save event, and named timeouts. Apart from Subject, these are
 * used through static calls and keep their state between tests, so the tests reset them or remove
 * their own listeners. Time is moved forward by running frames of a World.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Network.h"
#include "modules_framework/GlobalEventsManager.hpp"
#include "modules_framework/InternetConnectionManager.hpp"
#include "modules_framework/PauseStateManager.hpp"
#include "modules_framework/Subject.hpp"
#include "modules_framework/TimeoutManager.hpp"

using namespace modules;

namespace {

TEST(Subject, CallsNewSubscribersAtOnceAndOnlyOnChanges) {
    Subject<int> s(3);
    std::vector<std::pair<bool, int>> seen;
    // The flag is true for the call made while subscribing and false for a later change. Here 3
    // arrives at once, setting 3 again is silent, 4 arrives as a change, and 5 comes after
    // Unsubscribe.
    auto id = s.Subscribe([&](bool init, const int& v) { seen.emplace_back(init, v); });
    s.SetValue(3);
    s.SetValue(4);
    s.Unsubscribe(id);
    s.SetValue(5);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 3}, {false, 4}}));
}

TEST(InternetConnectionManager, ReadsAtOnceThenEveryTwoRealSeconds) {
    engine::World world;
    engine::LogCapture log(engine::LogCapture::Mode::Tap);
    // Set before Create, so the first reading already finds the network down.
    engine::Network::SetFake(false);
    std::vector<Reachability> changes;
    auto id = InternetConnectionManager::NetworkReachabilityChanged().Add([&](Reachability r) { changes.push_back(r); });
    InternetConnectionManager::Create();
    world.Frame(0.01f);
    EXPECT_EQ(InternetConnectionManager::NetworkReachability(), Reachability::NotReachable);
    engine::Network::SetFake(true);
    engine::Time::timeScale = 0;  // real time drives the poll
    // 1.5 s stays short of the two-second poll, so the new state isn't seen yet. The next 1.0 s
    // takes the total to 2.5 s and past it.
    world.RunSeconds(1.5f);
    EXPECT_EQ(changes.size(), 1u);
    world.RunSeconds(1.0f);
    engine::Time::timeScale = 1;
    EXPECT_EQ(changes, (std::vector<Reachability>{Reachability::NotReachable, Reachability::ReachableViaLocalAreaNetwork}));
    EXPECT_TRUE(log.Contains("Internet Reachability changed to: ReachableViaLocalAreaNetwork"));
    // The listener holds a reference to the local list, so it must be gone before the test
    // returns.
    InternetConnectionManager::NetworkReachabilityChanged().Remove(id);
    engine::Network::UseReal();
}

TEST(PauseStateManager, FocusAndPauseAskTheGetterAndRaiseSave) {
    engine::World world;
    PauseStateManager::Reset();
    GlobalEventsManager::Create();
    world.Frame(0.01f);
    int saves = 0;
    auto id = GlobalEventsManager::Save().Add([&] { ++saves; });
    EXPECT_EQ(saves, 0);  // not at its own subscription

    PauseStateManager::OnApplicationFocus(false);
    EXPECT_TRUE(PauseStateManager::Paused().Value());
    PauseStateManager::OnApplicationFocus(true);
    EXPECT_FALSE(PauseStateManager::Paused().Value());
    PauseStateManager::SetExternalPauseStateGetter([] { return false; });
    // With a getter set, the getter decides and the argument doesn't.
    PauseStateManager::SetPaused(true);  // the getter says "not paused": no change
    EXPECT_FALSE(PauseStateManager::Paused().Value());
    EXPECT_EQ(saves, 2);
    GlobalEventsManager::ApplicationQuit();
    EXPECT_EQ(saves, 3);
    EXPECT_THROW(PauseStateManager::SetExternalPauseStateGetter(nullptr), std::invalid_argument);
    GlobalEventsManager::Save().Remove(id);
    PauseStateManager::Reset();
}

TEST(TimeoutManager, ContextExpiresAfterItsFirstListenerAndLaterListenersRunAtOnce) {
    engine::World world;
    TimeoutManager::Reset();
    int fired = 0, stopped = 0;
    // The first listener starts the clock. Nothing fires by 9.5 s and the callback has run by 10.5
    // s, so the limit lies between the two.
    TimeoutManager::Listen("InitializationContext", [&] { ++fired; });
    auto id = TimeoutManager::Listen("InitializationContext", [&] { ++stopped; });
    // Cancels this listener alone; the context keeps running for the first one.
    TimeoutManager::StopListening(id);
    world.RunSeconds(9.5f);
    EXPECT_EQ(fired, 0);
    world.RunSeconds(1.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_TRUE(TimeoutManager::IsExpired("InitializationContext"));
    // An expired context stays expired, so the callback runs inside Listen, without another frame.
    TimeoutManager::Listen("InitializationContext", [&] { ++fired; });
    EXPECT_EQ(fired, 2);
}

}  // namespace
