/*
 * Drives the start-up of Module through a subclass that holds its completion until the test calls
 * it. Initialize either refuses, fails at once or reaches OnInitialize; the completion function
 * then sets the result and runs the waits that match it. A module that needs the network and
 * starts offline fails first and starts once more, late, when the network is back. That late start
 * changes the module's state but runs none of the earlier waits again.
 */
#include <gtest/gtest.h>

#include "engine_core/World.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Network.h"
#include "modules_framework/InternetConnectionManager.hpp"
#include "modules_framework/Kitmoor.hpp"
#include "modules_framework/Module.hpp"

using namespace modules;

namespace {

// A module whose own start is held until the test completes it.
class HeldModule : public Module {
public:
    HeldModule() : Module("HeldModule") {
        auto config = std::make_shared<ModuleConfig>();
        config->logFlags = LogFlags::All;
        // Set in the constructor so that each test gets a module ready to start; a test may
        // replace the config or edit it.
        SetConfig(config);
    }
    // Counts the calls to OnInitialize, which tells a refused start (0) from one that really ran
    // (1).
    int starts = 0;
    CompleteFn complete;

protected:
    void OnInitialize(CompleteFn done) override {
        ++starts;
        // Kept and not called, so the module stays in the middle of its start until the test goes
        // on.
        complete = std::move(done);
    }
};

struct ModuleTest : ::testing::Test {
    // The fake network is shared by the whole process and is put back here whatever the test's
    // outcome.
    ~ModuleTest() override { engine::Network::UseReal(); }
    // Declared before the module, so the world and the log are still alive while the module is
    // destroyed.
    engine::World world;
    engine::LogCapture log{engine::LogCapture::Mode::Tap};
    HeldModule module;
};

TEST_F(ModuleTest, CompletesOnceAndWaitsSeeTheResult) {
    std::vector<std::string> calls;
    module.WhenInitialized([&] { calls.push_back("initialized"); });
    module.WhenFailedToInitialize([&] { calls.push_back("failed"); });
    module.WhenReady([&](InitializationResult r) { calls.push_back(std::string("ready ") + ToString(r)); });
    module.Initialize();
    // Stops here rather than call an empty function below.
    ASSERT_TRUE(module.complete);
    module.complete(InitializationResult::Initialized);
    module.complete(InitializationResult::FailedToInitialize);  // ignored: completes once
    EXPECT_EQ(calls, (std::vector<std::string>{"initialized", "ready Initialized"}));
    EXPECT_TRUE(module.Ready());
    EXPECT_TRUE(log.Contains("Initialization complete with result: Initialized"));
}

TEST_F(ModuleTest, WaitsAfterAFailedCompletion) {
    module.Initialize();
    module.complete(InitializationResult::FailedToInitialize);
    bool initialized = false, failed = false;
    std::optional<InitializationResult> ready;
    // Added after completion, a wait runs at once if it matches the result and otherwise not at
    // all.
    module.WhenInitialized([&] { initialized = true; });
    module.WhenFailedToInitialize([&] { failed = true; });
    module.WhenReady([&](InitializationResult r) { ready = r; });
    EXPECT_FALSE(initialized);
    EXPECT_TRUE(failed);
    EXPECT_EQ(ready, InitializationResult::FailedToInitialize);
    // Ready means a successful start, not just a completed one.
    EXPECT_FALSE(module.Ready());
}

TEST_F(ModuleTest, InitializeTwiceChangesNothing) {
    module.Initialize();
    module.Initialize();
    EXPECT_TRUE(log.Contains("Already initializing!"));
    module.complete(InitializationResult::Initialized);
    module.Initialize();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Already initialized!"));
    // Both refused calls left OnInitialize alone: one came during the start, the other after it.
    EXPECT_EQ(module.starts, 1);
}

TEST_F(ModuleTest, NoConfigOrDisabledFails) {
    HeldModule disabled;
    auto config = std::make_shared<ModuleConfig>();
    config->enabled = false;
    config->logFlags = LogFlags::All;
    disabled.SetConfig(config);
    disabled.Initialize();
    // Completes inside Initialize, so nobody has to call the completion function.
    EXPECT_TRUE(disabled.InitCompleted());
    EXPECT_EQ(disabled.InitResult().Value(), InitializationResult::FailedToInitialize);
    EXPECT_EQ(disabled.starts, 0);
    EXPECT_TRUE(log.Contains("HeldModule is not enabled!"));
}

TEST_F(ModuleTest, OfflineStartFailsThenRunsLateOnceOnline) {
    // Faked before the managers exist, so that they start out offline.
    engine::Network::SetFake(false);
    Kitmoor::CreateManagers();
    module.Config()->internetRequired = true;

    int initializedCalls = 0, failedCalls = 0, readyCalls = 0;
    module.WhenInitialized([&] { ++initializedCalls; });  // a start-up step: must never run late
    module.WhenFailedToInitialize([&] { ++failedCalls; });
    module.WhenReady([&](InitializationResult) { ++readyCalls; });
    module.Initialize();
    EXPECT_TRUE(log.Contains("App is offline, will initialize again after being online."));
    EXPECT_EQ(failedCalls, 1);
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(module.starts, 0);

    engine::Network::SetFake(true);
    // The connection is polled every two seconds, so 2.5 s is sure to include one reading.
    world.RunSeconds(2.5f);
    ASSERT_EQ(module.starts, 1);
    EXPECT_TRUE(module.LateInitialized());
    EXPECT_TRUE(log.Contains("Late Initializing..."));
    module.complete(InitializationResult::Initialized);
    EXPECT_TRUE(log.Contains("Late Initialization complete with result: Initialized"));
    EXPECT_TRUE(module.Ready());
    // The waits were settled by the first, failed start: the failed and ready ones have run once,
    // and the initialized one is never made up for.
    EXPECT_EQ(initializedCalls, 0);
    EXPECT_EQ(failedCalls, 1);
    EXPECT_EQ(readyCalls, 1);

    // Later changes don't restart it.
    engine::Network::SetFake(false);
    world.RunSeconds(2.5f);
    engine::Network::SetFake(true);
    world.RunSeconds(2.5f);
    EXPECT_EQ(module.starts, 1);
}

}  // namespace
