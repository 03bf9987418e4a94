/*
 * Checks a consent module that keeps the user's answer in the settings store, announces changes to
 * listeners and runs the usual module lifecycle. An answer enters through SetUserConsent and is
 * then seen in the getter, in ConsentChanged and under the storage key. The lifecycle result and
 * the answer are independent: a disabled module still takes and returns one. Each test starts on a
 * new in-memory store, because Prefs is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine_core/World.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"
#include "modules_consent/Agreva.hpp"

using namespace modules;

namespace {

struct AgrevaTest : ::testing::Test {
    engine::World world;
    engine::LogCapture log{engine::LogCapture::Mode::Tap};
    void SetUp() override { engine::Prefs::Use(engine::SettingsStore::InMemory()); }
    // All log flags are on because the lifecycle test looks for a line in the log.
    static std::shared_ptr<AgrevaConfig> Config(bool enabled = true) {
        auto c = std::make_shared<AgrevaConfig>();
        c->enabled = enabled;
        c->logFlags = LogFlags::All;
        return c;
    }
};

TEST_F(AgrevaTest, UnknownUntilAnsweredThenStoredAndAnnounced) {
    Agreva consent;
    consent.SetConfig(Config());
    std::vector<UserConsent> heard;
    consent.ConsentChanged().Add([&](UserConsent c) { heard.push_back(c); });
    EXPECT_EQ(consent.UserConsent(), UserConsent::Unknown);
    EXPECT_FALSE(consent.PersonalisedAdsAllowed());

    consent.SetUserConsent(UserConsent::Unknown);  // not an answer
    EXPECT_EQ(consent.UserConsent(), UserConsent::Unknown);
    consent.SetUserConsent(UserConsent::No);
    consent.SetUserConsent(UserConsent::No);  // the same answer is no change
    consent.SetUserConsent(UserConsent::Yes);
    consent.SetUserConsent(UserConsent::Unknown);  // an answer is never taken back
    // Five calls give two announcements: the first No and the change to Yes. Both Unknown calls
    // and the repeated No are silent.
    EXPECT_EQ(heard, (std::vector<UserConsent>{UserConsent::No, UserConsent::Yes}));
    EXPECT_EQ(consent.UserConsent(), UserConsent::Yes);
    EXPECT_TRUE(consent.PersonalisedAdsAllowed());
    // Yes is stored as 1; the key test at the end shows No stored as 2.
    EXPECT_EQ(engine::Prefs::GetInt("AgrevaUserConsent"), 1);
}

TEST_F(AgrevaTest, TheAnswerSurvivesARestartOfTheApp) {
    // The process id keeps test runs at the same time from sharing one file.
    auto path = std::filesystem::temp_directory_path() / ("agreva_" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(path);
    {
        engine::Prefs::Use(engine::SettingsStore::OpenFile(path));
        Agreva consent;
        consent.SetUserConsent(UserConsent::No);
    }
    // Opens the file anew, so the answer read below must have reached the disk and can't come from
    // the first store's memory.
    engine::Prefs::Use(engine::SettingsStore::OpenFile(path));
    Agreva again;
    again.SetConfig(Config());
    again.Initialize();
    EXPECT_EQ(again.UserConsent(), UserConsent::No);
    // Prefs leaves the file before the file is deleted.
    engine::Prefs::Use(engine::SettingsStore::InMemory());
    std::filesystem::remove(path);
}

TEST_F(AgrevaTest, AStoredValueThatIsNoAnswerAsksAgain) {
    // The stored answers are 1 and 2, so 0 and 3 are the nearest values on either side that must
    // be refused.
    for (int stored : {0, 3, -1, 99}) {
        engine::Prefs::SetInt("AgrevaUserConsent", stored);
        Agreva consent;
        EXPECT_EQ(consent.UserConsent(), UserConsent::Unknown) << stored;
    }
}

TEST_F(AgrevaTest, CompletesItsLifecycleWithEitherResult) {
    struct Case {
        bool hasConfig;
        // Has an effect only with hasConfig; in the last case no config is set at all.
        bool enabled;
        InitializationResult result;
    } cases[] = {
        {true, true, InitializationResult::Initialized},
        {true, false, InitializationResult::FailedToInitialize},
        {false, true, InitializationResult::FailedToInitialize},
    };
    for (const auto& c : cases) {
        Agreva consent;
        if (c.hasConfig) consent.SetConfig(Config(c.enabled));
        std::optional<InitializationResult> ready;
        int initialized = 0, failed = 0;
        consent.WhenReady([&](InitializationResult r) { ready = r; });
        consent.WhenInitialized([&] { ++initialized; });
        consent.WhenFailedToInitialize([&] { ++failed; });
        // The waits are added first and no frame is run, so each of these cases must complete
        // inside Initialize itself.
        consent.Initialize();
        ASSERT_TRUE(ready.has_value());
        EXPECT_EQ(*ready, c.result);
        EXPECT_EQ(initialized + failed, 1) << "exactly one of the two waits runs";
        // The answer is the store's, whatever the lifecycle said.
        consent.SetUserConsent(UserConsent::Yes);
        EXPECT_EQ(consent.UserConsent(), UserConsent::Yes);
        // Without this the next case would find Yes already stored, and its own SetUserConsent
        // would prove nothing.
        engine::Prefs::DeleteKey("AgrevaUserConsent");
    }
    EXPECT_TRUE(log.Contains("Agreva is not enabled!"));
}

TEST_F(AgrevaTest, TheConfiguredKeyHoldsTheAnswer) {
    Agreva consent;
    auto config = Config();
    config->storageKey = "OtherKey";
    // The key comes from the config, so the config is set before the answer is given.
    consent.SetConfig(config);
    consent.SetUserConsent(UserConsent::No);
    EXPECT_EQ(engine::Prefs::GetInt("OtherKey"), 2);
    EXPECT_FALSE(engine::Prefs::HasKey("AgrevaUserConsent"));
    EXPECT_EQ(Agreva::Instance(), &consent);
}

}  // namespace
