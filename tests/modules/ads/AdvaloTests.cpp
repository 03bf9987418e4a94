/*
 * Runs the ad module against a scripted mediation service and checks loading, retries, show caps,
 * the no-ads switch, reward callbacks, banner handling and the tester check. Settings, network
 * state and clock are replaced with controllable ones, so a test can restart the app, go offline
 * or let minutes pass at will. Start makes a new module over the same stored settings, the service
 * then answers or is filled by hand, and the results are read from its load and show counts and
 * from the log. Frames drive timers and polls, while show caps follow the fake clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ScriptedMediationService.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Clock.h"
#include "engine_platform/Log.h"
#include "engine_platform/Network.h"
#include "engine_platform/SettingsStore.h"
#include "modules_ads/Advalo.hpp"
#include "modules_framework/GlobalEventsManager.hpp"
#include "modules_framework/Kitmoor.hpp"
#include "modules_framework/TimeoutManager.hpp"

using namespace modules;
using testing_ads::ScriptedMediationService;
using F = ScriptedMediationService::Format;

namespace {

struct AdvaloTest : ::testing::Test {
    engine::World world;
    engine::LogCapture log{engine::LogCapture::Mode::Tap};
    std::shared_ptr<AdvaloConfig> config = std::make_shared<AdvaloConfig>();
    std::shared_ptr<ScriptedMediationService> service;
    // Declared last, so the module is destroyed before the service, config, log and world declared
    // above it.
    std::unique_ptr<Advalo> ads;

    AdvaloTest() {
        RegisterAdsTypes();
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        Storvik::Configure({"advalo test key"});
        TimeoutManager::Reset();
        engine::Network::SetFake(true);
        // A fixed start of 18,250 days after the clock's zero point. Caps are measured from it by
        // stepping the clock, without any real waiting.
        engine::Clock::SetFake(engine::Clock::TimePoint{} + std::chrono::hours(24 * 365 * 50));
        Kitmoor::CreateManagers();
        config->logFlags = LogFlags::All;
        // Nothing loads by itself unless a test asks.
        config->autoLoadBannerAfterInit = config->autoLoadInterstitialAfterInit = config->autoLoadRewardedVideoAfterInit = false;
    }
    ~AdvaloTest() override {
        // The module goes first, while the fake network and clock are still in place.
        ads.reset();
        engine::Network::UseReal();
        engine::Clock::UseReal();
        Storvik::ClearConfiguration();
    }
    // A new run of the app: a new module over the same stored settings.
    Advalo& Start() {
        // The old module is destroyed before its successor exists, so two never run side by side.
        // The settings store is left as it is, which lets state carry over from one run to the
        // next.
        ads.reset();
        service = std::make_shared<ScriptedMediationService>();
        ads = std::make_unique<Advalo>();
        ads->SetConfig(config);
        // The service must be registered before Initialize, which otherwise completes without the
        // module becoming ready.
        ads->RegisterService(service);
        ads->Initialize();
        // Readiness comes from the service's answer and not from Initialize itself, and automatic
        // loads wait for it too.
        service->BecomeReady();
        EXPECT_TRUE(ads->Ready());
        return *ads;
    }
    void Run(float seconds) {
        // Plays 60 frames for each second, so Run(2) is about 120 frames. Retry delays and the
        // network poll advance here.
        for (float t = 0; t < seconds; t += 1.0f / 60) world.Frame(1.0f / 60);
    }
    // Moves the fake clock without running a frame, so no retry or poll gets a turn in between.
    void Advance(int seconds) { engine::Clock::Advance(std::chrono::seconds(seconds)); }
};

// The two names differ because the countdown message and the final error word the format
// differently, as in "banner" and "banner loading".
struct RetryCase {
    F format;
    const char* name;  // as in the messages
    const char* triedName;
};

class AdvaloRetryTest : public AdvaloTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(AdvaloRetryTest, AFailingLoadIsRetriedFiveTimesAfterItsDelayThenGivesUp) {
    const RetryCase c = GetParam();
    config->bannerReloadDelay = config->interstitialReloadDelay = config->rewardedVideoReloadDelay = 2;
    Advalo& a = Start();
    // Makes each load of this format fail, so the retries run until they are used up.
    service->autoAnswer[c.format] = false;
    if (c.format == F::Banner) a.LoadBanner();
    if (c.format == F::Interstitial) a.LoadInterstitial();
    if (c.format == F::Rewarded) a.LoadRewardedVideo();
    EXPECT_EQ(service->loads[c.format], 1);
    // The delay is 2 s. At 1.9 s there is still one load, and the 0.2 s after it bring the second
    // at about 2.1 s.
    Run(1.9f);
    EXPECT_EQ(service->loads[c.format], 1) << "the retry waits for its delay";
    Run(0.2f);
    EXPECT_EQ(service->loads[c.format], 2);
    // Retries fall near 2, 4, 6, 8 and 10 s. These 20 s reach well past the last one, so a seventh
    // load would show up in the count.
    Run(20);
    EXPECT_EQ(service->loads[c.format], 6) << "the first load and five retries";
    // The count drops before each message, so the five failures that still lead to a retry report
    // 4, 3, 2, 1 and 0.
    for (int left = 4; left >= 0; --left)
        EXPECT_TRUE(log.Contains(std::to_string(left) + " times left for trying to load " + c.name + ".")) << left;
    EXPECT_FALSE(log.Contains("-1 times left"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("Tried 5 times for ") + c.triedName + ". No more trying again."));

    // A successful load restores the full count.
    service->autoAnswer[c.format] = true;
    if (c.format == F::Banner) a.LoadBanner();
    if (c.format == F::Interstitial) a.LoadInterstitial();
    if (c.format == F::Rewarded) a.LoadRewardedVideo();
    // The count stood at 0 after giving up, so 5 can only come from the successful load.
    const int restored = c.format == F::Banner ? a.BannerReloadCount()
                         : c.format == F::Interstitial ? a.InterstitialReloadCount()
                                                       : a.RewardedVideoReloadCount();
    EXPECT_EQ(restored, 5);
}

INSTANTIATE_TEST_SUITE_P(Formats, AdvaloRetryTest,
                         ::testing::Values(RetryCase{F::Banner, "banner", "banner loading"},
                                           RetryCase{F::Interstitial, "interstitial", "interstitial loading"},
                                           RetryCase{F::Rewarded, "rewarded video", "rewarded video loading"}));

TEST_F(AdvaloTest, FailuresWhileOfflineUseNoTries) {
    Advalo& a = Start();
    engine::Network::SetFake(false);
    // Until a poll has run the module still believes it is online, and the failure below would
    // cost a try.
    Run(2.5f);  // the reachability poll sees it
    service->autoAnswer[F::Interstitial] = false;
    a.LoadInterstitial();
    Run(5);
    // An offline failure neither schedules a retry nor lowers the count, so the full five remain
    // for when the network returns.
    EXPECT_EQ(service->loads[F::Interstitial], 1);
    EXPECT_EQ(a.InterstitialReloadCount(), 5);
    EXPECT_TRUE(log.Contains("Game is OFFLINE"));
}

TEST_F(AdvaloTest, InterstitialCapHoldsAcrossARestart) {
    config->firstInterstitialShowCap = 60;
    config->interstitialShowCap = 120;
    Advalo& a = Start();
    service->Fill(F::Interstitial);
    int failed = 0;
    a.InterstitialFailedToShow.Add([&] { ++failed; });
    // 30 s of the first cap of 60 have passed, so 30 remain. The refusal raises the failed event
    // as well as logging the wait.
    Advance(30);
    a.ShowInterstitial();
    EXPECT_EQ(service->shows[F::Interstitial], 0);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Can't show interstitial. Wait 30 seconds..."));

    // 30 + 31 = 61 s, just past the first cap.
    Advance(31);
    a.ShowInterstitial();
    ASSERT_EQ(service->shows[F::Interstitial], 1);
    service->CloseFull(F::Interstitial);  // the next one waits 120 s
    // The save event writes the module's state to the settings; without it the next run would not
    // know about the cap or the earlier session.
    GlobalEventsManager::Save().Raise();

    // Time between the runs counts: 60 of the 120 s are used up, so 60 remain. The 61 s further
    // down bring the total to 121.
    Advance(60);
    Advalo& again = Start();
    EXPECT_FALSE(again.FirstSession());
    service->Fill(F::Interstitial);
    again.ShowInterstitial();
    EXPECT_EQ(service->shows[F::Interstitial], 0);
    EXPECT_TRUE(log.Contains("Can't show interstitial. Wait 60 seconds..."));
    Advance(61);
    again.ShowInterstitial();
    EXPECT_EQ(service->shows[F::Interstitial], 1);
}

TEST_F(AdvaloTest, AppOpenFirstSessionCapLastsUntilTheFirstSave) {
    config->firstAppOpenShowCap = 60;
    Advalo& a = Start();
    EXPECT_TRUE(a.FirstSession());
    service->Fill(F::AppOpen);
    a.ShowAppOpen();
    EXPECT_EQ(service->shows[F::AppOpen], 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Can't show open ads. Wait 60 seconds..."));

    // Restarted before any save: still the first session, the first cap starts over.
    Advance(61);
    Advalo& second = Start();
    EXPECT_TRUE(second.FirstSession());
    service->Fill(F::AppOpen);
    second.ShowAppOpen();
    EXPECT_EQ(service->shows[F::AppOpen], 0);

    // This save ends the first session in the stored settings, so the third run starts without the
    // first cap.
    GlobalEventsManager::Save().Raise();
    Advance(61);
    Advalo& third = Start();
    EXPECT_FALSE(third.FirstSession());
    service->Fill(F::AppOpen);
    third.ShowAppOpen();
    EXPECT_EQ(service->shows[F::AppOpen], 1) << "no first-session cap after the first save";
}

TEST_F(AdvaloTest, NoAdsStopsBannerInterstitialAndAppOpenButNotRewarded) {
    config->autoLoadBannerAfterInit = config->autoLoadInterstitialAfterInit = config->autoLoadRewardedVideoAfterInit = true;
    config->autoLoadAppOpenAfterInit = true;
    // Start is not used here because SetNoAds has to come before Initialize, ahead of the
    // automatic loads that follow readiness.
    service = std::make_shared<ScriptedMediationService>();
    ads = std::make_unique<Advalo>();
    ads->SetConfig(config);
    ads->RegisterService(service);
    ads->SetNoAds(true);
    ads->Initialize();
    service->BecomeReady();
    EXPECT_EQ(service->loads[F::Banner] + service->loads[F::Interstitial] + service->loads[F::AppOpen], 0);
    EXPECT_EQ(service->loads[F::Rewarded], 1);
    // Marked as loaded by hand, so the shows below are refused because of the switch and not for
    // want of an ad.
    service->loaded[F::Banner] = service->loaded[F::Interstitial] = service->loaded[F::AppOpen] = true;
    ads->ShowBanner();
    ads->ShowInterstitial();
    ads->ShowAppOpen();
    ads->LoadBanner();
    EXPECT_EQ(service->shows[F::Banner] + service->shows[F::Interstitial] + service->shows[F::AppOpen], 0);
    service->Fill(F::Rewarded);
    bool watched = false;
    ads->ShowRewardedVideo([&] { watched = true; }, {});
    // The second argument says the video was watched to its end, which earns the reward.
    service->CloseFull(F::Rewarded, true);
    EXPECT_TRUE(watched);

    // Coming back online reloads only the missing rewarded video.
    service->loaded[F::Banner] = service->loaded[F::Interstitial] = service->loaded[F::AppOpen] = false;
    // Taken before going offline, so the comparison below counts just the loads made after the
    // return.
    const int rewardedLoads = service->loads[F::Rewarded];
    engine::Network::SetFake(false);
    // Both changes need 2.5 s for the poll to notice them. If the offline stretch were missed,
    // there would be no return to react to.
    Run(2.5f);
    engine::Network::SetFake(true);
    Run(2.5f);
    EXPECT_TRUE(log.Contains("Reloading rewarded video after being online"));
    EXPECT_GT(service->loads[F::Rewarded], rewardedLoads);
    EXPECT_EQ(service->loads[F::Banner] + service->loads[F::Interstitial] + service->loads[F::AppOpen], 0);
}

TEST_F(AdvaloTest, RewardedCallbacksFollowHowTheVideoEnded) {
    Advalo& a = Start();
    std::string calls;
    // Each call leaves its tag with + for a reward or - for none, so one string shows which
    // callbacks ran, in what order and how often.
    auto ask = [&](const char* tag) {
        a.ShowRewardedVideo([&calls, tag] { calls += std::string(tag) + "+ "; }, [&calls, tag] { calls += std::string(tag) + "- "; });
    };
    service->Fill(F::Rewarded);
    ask("early");
    // Closed before the end: the failure callback runs and the reward callback does not.
    service->CloseFull(F::Rewarded, false);
    EXPECT_EQ(calls, "early- ");

    calls.clear();
    service->Fill(F::Rewarded);
    ask("first");
    service->Fill(F::Rewarded);
    ask("second");  // before the first closed: replaces both callbacks
    service->CloseFull(F::Rewarded, true);
    EXPECT_EQ(calls, "second+ ");

    calls.clear();
    int failedEvents = 0;
    a.RewardedVideoFailedToShow.Add([&] { ++failedEvents; });
    ask("none");  // nothing loaded: fails to show
    // A failed show answers the caller at once and also raises the general event. Both callbacks
    // are then dropped, so the late close finds none to run.
    EXPECT_EQ(calls, "none- ");
    EXPECT_EQ(failedEvents, 1);
    service->CloseFull(F::Rewarded, true);  // a stray close later calls nobody
    EXPECT_EQ(calls, "none- ");
}

TEST_F(AdvaloTest, BannerHiddenBehindFullScreenAdsComesBackOnlyIfItWasShowing) {
    Advalo& a = Start();
    service->Fill(F::Banner);
    a.ShowBanner();
    ASSERT_TRUE(a.IsBannerShowing());
    service->Fill(F::Interstitial);
    a.ShowInterstitial();
    // The full-screen ad hides the banner for as long as it is open, and the module brings it back
    // on close.
    EXPECT_FALSE(a.IsBannerShowing());
    service->CloseFull(F::Interstitial);
    EXPECT_TRUE(a.IsBannerShowing());

    // Hidden at the caller's request this time, so there is nothing to bring back after the video.
    // The empty callbacks below are accepted.
    a.HideBanner();
    service->Fill(F::Rewarded);
    a.ShowRewardedVideo({}, {});
    service->CloseFull(F::Rewarded, true);
    EXPECT_FALSE(a.IsBannerShowing()) << "a banner hidden before the video stays hidden";
}

TEST_F(AdvaloTest, TesterDeviceCheckNeverLogsTheId) {
    config->testDeviceIds = {"tester-7f3a"};
    service = std::make_shared<ScriptedMediationService>();
    ads = std::make_unique<Advalo>();
    ads->SetConfig(config);
    ads->RegisterService(service);
    ads->SetAdvertisingIdProvider([] { return std::string("tester-7f3a"); });
    bool heard = false;
    // Becomes true only for a positive answer. A negative one lets the loop run to its 5 s limit,
    // and the checks after it then fail.
    ads->TesterDeviceChecked.Add([&](bool tester) { heard = tester; });
    ads->Initialize();
    // The fetch answers on a worker thread: give it real time, frame by frame.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5); !heard && std::chrono::steady_clock::now() < until;) {
        world.Frame(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(ads->IsTesterDevice());
    EXPECT_TRUE(log.Contains("Ad ID is in the testers list."));
    // Searches all captured lines, with every log flag on, so the id must not slip into any
    // message of the module.
    EXPECT_FALSE(log.Contains("tester-7f3a"));
}

TEST_F(AdvaloTest, NoServiceFailsInitialisation) {
    ads = std::make_unique<Advalo>();
    ads->SetConfig(config);
    ads->Initialize();
    // Completed means only that the attempt is over; Ready is the flag that says ads can be used.
    EXPECT_TRUE(ads->InitCompleted());
    EXPECT_FALSE(ads->Ready());
    EXPECT_TRUE(log.Contains("There isn't any advalo service registered. Please import a advalo service"));
    ads->ShowInterstitial();  // no-ops, no crash
    ads->LoadRewardedVideo();
}

}  // namespace
