/*
 * Tests the game's ad facade over the mediation module, and then the local ad network that plays
 * ads inside the game. In the first half a scripted service stands at the end of the chain: a test
 * asks the facade for a video, the module passes the request on, and the test decides how the
 * service answers. In the second half LocalAdNetwork runs alone in a world, and the tests move
 * time forward frame by frame to reach its latencies, countdowns and timeouts. Both fixtures have
 * a Ready step that has to run before ads can be loaded.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ScriptedMediationService.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Network.h"
#include "engine_platform/SettingsStore.h"
#include "engine_ui/Ui.hpp"
#include "game_flow/DevHooks.hpp"
#include "game_services/AdsController.hpp"
#include "game_services/LocalAdNetwork.hpp"
#include "modules_ads/Advalo.hpp"
#include "modules_framework/Kitmoor.hpp"
#include "modules_framework/TimeoutManager.hpp"

using namespace game;
using testing_ads::ScriptedMediationService;
using F = ScriptedMediationService::Format;

namespace {

// Keeps the names of custom events so tests can count them; the other analytics calls are accepted
// and dropped.
struct CustomEvents : modules::AdAnalytics {
    std::vector<std::string> names;
    void SendAdRevenue(double, const std::string&, const std::string&, const std::string&, const std::string&, const std::string&) override {}
    void SendECPMEvent(const std::string&, double, const std::string&) override {}
    void SendAdImpression(double, const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                          const modules::AnalyticsParameters&) override {}
    void SendCustom(const std::string& name, const modules::AnalyticsParameters&) override { names.push_back(name); }
    int Count(const std::string& name) const { return static_cast<int>(std::count(names.begin(), names.end(), name)); }
};

// Members are built before the constructor body runs, and the config, service and analytics
// outlive the module because the destructor resets ads itself.
struct AdsFixture : ::testing::Test {
    engine::World world;
    engine::LogCapture log{engine::LogCapture::Mode::Tap};
    std::shared_ptr<modules::AdvaloConfig> config = std::make_shared<modules::AdvaloConfig>();
    std::shared_ptr<ScriptedMediationService> service = std::make_shared<ScriptedMediationService>();
    std::unique_ptr<modules::Advalo> ads;
    CustomEvents analytics;
    std::vector<std::pair<std::string, float>> alerts;
    AdsController* facade = nullptr;

    AdsFixture() {
        modules::RegisterAdsTypes();
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        modules::Storvik::Configure({"ads test key"});
        modules::TimeoutManager::Reset();
        // The network state is faked so the result does not depend on the machine's connection;
        // the destructor switches back to the real one.
        engine::Network::SetFake(true);
        engine::Input::Install(world);
        modules::Kitmoor::CreateManagers();
        // The module's own loads after start-up are off, so the load counts in the tests come from
        // the facade and from failed or closed ads.
        config->autoLoadBannerAfterInit = config->autoLoadInterstitialAfterInit = config->autoLoadRewardedVideoAfterInit = false;
        ads = std::make_unique<modules::Advalo>();
        ads->SetConfig(config);
        ads->RegisterService(service);
        ads->SetAnalytics(&analytics);
        AdsController::SetAlertSink([this](const std::string& text, float s) { alerts.emplace_back(text, s); });
        facade = AdsController::Create();
        // One frame lets the facade start before a test uses it.
        world.Frame(1.0f / 60);
    }
    // Takes things down in reverse order of dependence. The alert sink goes first because it
    // captures this fixture, and the facade is destroyed, with a frame for it to take effect,
    // while the module still exists.
    ~AdsFixture() override {
        AdsController::SetAlertSink(nullptr);
        DevHooks::SetTesterDevice(false);
        if (facade) engine::Destroy(facade->gameObject());
        world.Frame(1.0f / 60);
        ads.reset();
        engine::Network::UseReal();
        modules::Storvik::ClearConfiguration();
    }
    // Brings the module up. Tests that skip this call see the facade as it behaves before the
    // module is ready.
    void Ready() {
        ads->Initialize();
        service->BecomeReady();
        world.Frame(1.0f / 60);  // the facade's start-up loads
    }
};

using Request = void (*)(AdsController&, AdsController::Action, AdsController::Action);
// The name becomes part of the test's name, and the request picks the facade method under test.
struct RequestCase {
    const char* name;
    Request request;
};

class RewardedRequestTest : public AdsFixture, public ::testing::WithParamInterface<RequestCase> {};

// Two rounds, one watched and one closed early: the first runs the success action and the second
// the failure action, so each counter ends at 1. No alert appears, since in both rounds a video
// was shown.
TEST_P(RewardedRequestTest, PaysOnlyAVideoWatchedToTheEnd) {
    Ready();
    Request request = GetParam().request;
    int paid = 0, refused = 0;
    for (bool watched : {true, false}) {
        service->Fill(F::Rewarded);
        request(*facade, [&] { ++paid; }, [&] { ++refused; });
        // While the video is open the facade holds the failure action; closing has to clear it in
        // both outcomes, or a later failure would run an old action.
        EXPECT_TRUE(facade->HasCurrentAction());
        service->CloseFull(F::Rewarded, watched);
        EXPECT_FALSE(facade->HasCurrentAction()) << "a closed video clears the failure action";
    }
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(alerts.empty());
}

// The four requests differ in their purpose but must share the same paying rules. The generic
// lambdas adapt the member functions to the plain function pointer in RequestCase.
INSTANTIATE_TEST_SUITE_P(FourSituations, RewardedRequestTest,
                         ::testing::Values(
                             RequestCase{"Progress", [](AdsController& a, auto s, auto f) { a.OnOpenRewardedAdsForProgress(s, f); }},
                             RequestCase{"HalfProgress", [](AdsController& a, auto s, auto f) { a.OnOpenRewardedAdsForHalfProgress(s, f); }},
                             RequestCase{"DoubleClaim", [](AdsController& a, auto s, auto f) { a.OnOpenRewardedAdsFor2xClaim(s, f); }},
                             RequestCase{"ExtraLives", [](AdsController& a, auto s, auto f) { a.OnOpenRewardedAdsForExtraLives(s, f); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ready is not called here, so the module cannot show anything. The refusal arrives within the
// call itself, together with one alert.
TEST_F(AdsFixture, ModuleNotReadyRefusesAtOnceWithTheAlert) {
    int refused = 0;
    facade->OnOpenRewardedAdsFor2xClaim([] { FAIL() << "paid without a video"; }, [&] { ++refused; });
    EXPECT_EQ(refused, 1);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "No ads available.");
    EXPECT_FLOAT_EQ(alerts[0].second, 2.0f);
}

// The module is ready but no video is loaded. The failure action still runs at once, but without
// an alert, and the service is not asked to show.
TEST_F(AdsFixture, NothingLoadedRefusesAtOnceWithoutAlert) {
    Ready();
    int refused = 0;
    facade->OnOpenRewardedAdsForExtraLives({}, [&] { ++refused; });
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(service->shows[F::Rewarded], 0);
}

TEST_F(AdsFixture, AFailedShowRunsTheFailureActionTwice) {
    Ready();
    // Sets the flag directly instead of calling Fill, so the request finds a loaded video.
    service->loaded[F::Rewarded] = true;
    int refused = 0;
    facade->OnOpenRewardedAdsForProgress({}, [&] { ++refused; });
    service->FailShow(F::Rewarded);  // as a service whose show fell through
    // Failure actions have to tolerate being run twice for one request, as this count of 2 pins
    // down.
    EXPECT_EQ(refused, 2) << "once from the module, once from the facade's current action";
    EXPECT_FALSE(facade->HasCurrentAction());
    EXPECT_GE(service->loads[F::Rewarded], 1) << "a failed show loads a new video";
}

// The facade holds one pending request. The second call replaces both actions of the first, so
// when the show fails the second failure action runs twice and neither of the first two actions
// runs at all.
TEST_F(AdsFixture, TwoRequestsInARowTheSecondReplacesTheFirst) {
    Ready();
    std::string calls;
    service->Fill(F::Rewarded);
    facade->OnOpenRewardedAdsFor2xClaim([&] { calls += "first+ "; }, [&] { calls += "first- "; });
    service->Fill(F::Rewarded);
    facade->OnOpenRewardedAdsForExtraLives([&] { calls += "second+ "; }, [&] { calls += "second- "; });
    service->FailShow(F::Rewarded);
    EXPECT_EQ(calls, "second- second- ");
}

// Three revenue reports of the same value come in, and the banner one is left out, which gives 2
// events. The config is shared with the module, so clearing the switch works at once and the count
// stays at 2.
TEST_F(AdsFixture, RevenueEventLeavesBannersOut) {
    Ready();
    for (const char* format : {"BANNER", "INTER", "REWARDED"}) {
        modules::AdData d;
        d.Format = format;
        d.Ecpm = 100;
        service->RevenueDataObtained.Raise(d);
    }
    EXPECT_EQ(analytics.Count(AdsController::kRevenueEvent), 2);
    config->sendAdRevenueEventsToFirebase = false;
    modules::AdData d;
    d.Format = "INTER";
    service->RevenueDataObtained.Raise(d);
    EXPECT_EQ(analytics.Count(AdsController::kRevenueEvent), 2) << "the switch turns it off";
}

TEST_F(AdsFixture, BannerShowsOnLoadReloadsAfterDestroyAndTellsWhenItShows) {
    std::vector<bool> seen;
    // Added before Ready so that the first showing of the banner is not missed.
    AdsController::BannerVisibilityChanged().Add(facade, [&](bool on) { seen.push_back(on); });
    Ready();
    // The module's automatic loads are off in the fixture, so this one load comes from the facade.
    EXPECT_EQ(service->loads[F::Banner], 1) << "the facade loads once the module is ready";
    service->Fill(F::Banner);
    EXPECT_TRUE(AdsController::IsBannerShowing());
    EXPECT_TRUE(log.Contains("Show Banner"));
    // Destroying the banner reports it as hidden and starts the next load, which raises the count
    // from 1 to 2. It is not filled, so the list ends at true, false.
    service->DestroyBanner();
    EXPECT_EQ(service->loads[F::Banner], 2);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// A development build opens the menu for anyone, giving 1 and then 2; in other builds the first
// press does nothing and the tester's press gives 1.
TEST_F(AdsFixture, TheAdsDebugKeyOpensTheMenuOnlyForTesters) {
    Ready();
    // Placed on the facade's object, so the fixture's destructor removes it along with the facade.
    facade->gameObject()->AddComponent<OrvManager>();
    // Down and up each get a frame of their own, so the second call is seen as a new key press.
    auto press = [&] {
        engine::Input::InjectKeyDown(engine::Input::kAdsDebugKey);
        world.Frame(1.0f / 60);
        engine::Input::InjectKeyUp(engine::Input::kAdsDebugKey);
        world.Frame(1.0f / 60);
    };
    DevHooks::SetTesterDevice(false);
    press();
    EXPECT_EQ(service->debugMenus, DevHooks::kDevelopmentBuild ? 1 : 0);
    DevHooks::SetTesterDevice(true);
    press();
    EXPECT_EQ(service->debugMenus, DevHooks::kDevelopmentBuild ? 2 : 1);
    // The game's own debug view answers a different key.
    EXPECT_NE(engine::Input::kDebugKey, engine::Input::kAdsDebugKey);
}

// ---- the local ad network

struct NetworkFixture : ::testing::Test {
    engine::World world;
    std::shared_ptr<LocalAdNetworkConfig> config = std::make_shared<LocalAdNetworkConfig>();
    // Sets up one ad to show and gives the three formats a load time of exactly 1 second, by
    // making the shortest and longest equal. Tests can then look just before and just after that
    // moment.
    NetworkFixture() {
        engine::Input::Install(world);
        engine::Ui::Install(world);
        config->ads.push_back({"Sprites/Ads/NightOps", "NIGHT OPS", "Every bullet counts.", "#E8484A"});
        for (auto* f : {&config->banner, &config->interstitial, &config->rewarded}) f->minLoadSeconds = f->maxLoadSeconds = 1;
    }
    // Steps the world in frames of 1/60 second until the time is reached. It can overshoot by
    // about a frame, so the tests leave a margin, such as 1.1 seconds for a 1 second load.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) world.Frame(1.0f / 60);
    }
    std::unique_ptr<LocalAdNetwork> Ready() {
        auto n = std::make_unique<LocalAdNetwork>(config, 3);
        n->Initialize();
        Run(config->initializeSeconds + 0.1f);
        // An EXPECT and not an ASSERT, because ASSERT macros return without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(n->Ready());
        return n;
    }
};

TEST_F(NetworkFixture, LoadsTakeTheirLatencyAndFillAtTheFillRate) {
    // A fill rate of 0 makes the interstitial load fail, while the rewarded video keeps its
    // default rate.
    config->interstitial.fillRate = 0;
    auto n = Ready();
    int loaded = 0, failed = 0, errors = 0;
    n->RewardedVideoLoaded.Add([&] { ++loaded; });
    n->InterstitialFailedToLoad.Add([&] { ++failed; });
    // Counts load errors alone; the comparison adds 1 or 0.
    n->AdErrorDataInitialized.Add([&](const modules::AdData&, const modules::AdErrorData& e) {
        errors += e.OpType == modules::AdOpError::Load;
    });
    n->LoadRewardedVideo();
    n->LoadInterstitial();
    // At 0.9 seconds both loads are still running, and neither event has come. The next 0.2
    // seconds pass the 1 second mark, where one load succeeds and the other fails.
    Run(0.9f);
    EXPECT_TRUE(n->IsRewardedVideoLoading());
    EXPECT_EQ(loaded + failed, 0);
    Run(0.2f);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(n->IsRewardedVideoLoaded());
    EXPECT_FALSE(n->IsInterstitialLoaded());
}

// After 2 seconds the countdown still runs, so the button is hidden and Close has no effect. Once
// the remaining time and a margin of 0.1 have passed, a click on the button closes the ad and
// raises the closed event once.
TEST_F(NetworkFixture, InterstitialClosesOnlyAfterItsCountdown) {
    auto n = Ready();
    int closed = 0;
    n->InterstitialClosed.Add([&] { ++closed; });
    n->LoadInterstitial();
    Run(1.1f);
    n->ShowInterstitial("");
    ASSERT_TRUE(n->IsInterstitialShowing());
    Run(2);
    EXPECT_FALSE(n->CloseButtonVisible());
    // The tolerance of 0.05 covers three frames of 1/60 second.
    EXPECT_NEAR(n->SecondsLeft(), config->interstitialCloseSeconds - 2, 0.05f);
    n->Close();
    EXPECT_TRUE(n->IsInterstitialShowing()) << "no closing during the countdown";
    Run(config->interstitialCloseSeconds - 2 + 0.1f);
    EXPECT_TRUE(n->CloseButtonVisible());
    n->CloseButton()->onClick.Raise();
    EXPECT_FALSE(n->FullScreenOpen());
    EXPECT_EQ(closed, 1);
}

struct WatchCase {
    float watchedSeconds;
    bool paid;
};
class RewardedWatchTest : public NetworkFixture, public ::testing::WithParamInterface<WatchCase> {};

// Unlike the interstitial, a rewarded video shows its close button from the start. What depends on
// time is the reward, and the closed event carries the same answer, once.
TEST_P(RewardedWatchTest, PaysOnlyWhenWatchedToTheEnd) {
    auto n = Ready();
    std::vector<bool> closes;
    n->RewardedVideoClosed.Add([&](bool watched) { closes.push_back(watched); });
    n->LoadRewardedVideo();
    Run(1.1f);
    n->ShowRewardedVideo("");
    ASSERT_TRUE(n->CloseButtonVisible()) << "a rewarded video can be left at any time";
    Run(GetParam().watchedSeconds);
    EXPECT_EQ(n->RewardEarned(), GetParam().paid);
    n->CloseButton()->onClick.Raise();
    EXPECT_EQ(closes, std::vector<bool>{GetParam().paid});
}

// The cases at 14.5 and 15.2 seconds enclose the moment the reward is earned. The 40 second case
// shows that the video waits for the click and keeps its reward.
INSTANTIATE_TEST_SUITE_P(Lengths, RewardedWatchTest,
                         ::testing::Values(WatchCase{1, false}, WatchCase{14.5f, false}, WatchCase{15.2f, true}, WatchCase{40, true}));

// A stuck rate of 1 means the show never comes up. Half a second before the timeout nothing is
// reported; half a second after it the failure arrives, without a shown event and with no full
// screen left open.
TEST_F(NetworkFixture, AShowThatNeverComesUpTimesOutAsFailedToShow) {
    config->rewarded.stuckRate = 1;
    auto n = Ready();
    int failed = 0, shown = 0;
    n->RewardedVideoFailedToShow.Add([&] { ++failed; });
    n->RewardedVideoShown.Add([&] { ++shown; });
    n->LoadRewardedVideo();
    Run(1.1f);
    n->ShowRewardedVideo("");
    Run(config->showTimeoutSeconds - 0.5f);
    EXPECT_EQ(failed, 0);
    Run(1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(n->FullScreenOpen());
}

// Two ways to the same event: a show with nothing loaded, and a loaded ad whose show fail rate of
// 1 makes it fail.
TEST_F(NetworkFixture, ShowFailuresAndUnloadedShowsFailToShow) {
    config->interstitial.showFailRate = 1;
    auto n = Ready();
    int failed = 0;
    n->InterstitialFailedToShow.Add([&] { ++failed; });
    n->ShowInterstitial("");  // nothing loaded
    n->LoadInterstitial();
    Run(1.1f);
    n->ShowInterstitial("");  // the configuration makes it fail
    EXPECT_EQ(failed, 2);
    EXPECT_FALSE(n->FullScreenOpen());
}

TEST_F(NetworkFixture, BannerStripSitsAtTheBottomAndReportsRevenue) {
    auto n = Ready();
    int revenue = 0;
    // Counts banner reports with a revenue above zero; showing the banner once has to give exactly
    // one.
    n->RevenueDataObtained.Add([&](const modules::AdData& d) { revenue += d.Format == "BANNER" && d.Revenue > 0; });
    n->LoadBanner();
    Run(1.1f);
    n->ShowBanner("");
    world.Frame(1.0f / 60);
    ASSERT_NE(n->BannerRect(), nullptr);
    // Screen rectangles measure y from the bottom edge, so a strip at the bottom has y of 0.
    EXPECT_NEAR(n->BannerRect()->ScreenRect().y, 0.0f, 0.5f);
    EXPECT_EQ(revenue, 1);
    n->HideBanner();
    // A hidden banner has no rectangle, so callers have to expect null.
    EXPECT_EQ(n->BannerRect(), nullptr);
}

}  // namespace
