/*
 * Connects the ads module to the game: keeps ads loaded, hands rewarded results back to the caller
 * and tells screens when the banner strip comes or goes. The controller that claims the instance
 * in Awake subscribes to the module's events and, from Start, runs a routine that waits for the
 * module to be ready before the first loads. From then on the event handlers drive the reloading.
 * Rewarded requests share one slot, _currentAction, which holds the failure callback of the latest
 * request. OrvManager is a separate component that shows a banner and an interstitial after
 * start-up and opens the debug menu on a key.
 */
#include "game_services/AdsController.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Layout.hpp"
#include "game_flow/DevHooks.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_services/LocalAdNetwork.hpp"
#include "modules_ads/Advalo.hpp"

namespace game {

namespace {
// Held in a function static and not in the controller, so a sink set before Create is kept for
// whichever controller comes later.
AdsController::AlertFn& AlertSink() {
    static AdsController::AlertFn sink;
    return sink;
}
}  // namespace

AdsController* AdsController::Create() {
    if (auto* live = Instance()) return live;
    auto* go = engine::GameObject::Create("AdsController");
    go->DontDestroyOnLoad();
    return go->AddComponent<AdsController>();
}

void AdsController::SetAlertSink(AlertFn sink) { AlertSink() = std::move(sink); }

// A duplicate fails to claim the instance and stops here with _claimed still false, so it neither
// subscribes nor, in Start, loads ads a second time.
void AdsController::Awake() {
    if (!ClaimInstance(this)) return;
    _claimed = true;
    gameObject()->DontDestroyOnLoad();
    if (modules::Advalo* ads = modules::Advalo::Instance()) Subscribe(*ads);
}

void AdsController::Start() {
    if (_claimed) StartRoutine(LoadWhenReady());
}

void AdsController::OnDestroy() { Unsubscribe(); }

// Each subscription pushes a matching undo into _unsubscribe. The undo closures and handlers refer
// to ads directly, so they may run only while that module lives. Starting with Unsubscribe keeps a
// second call from doubling the handlers.
void AdsController::Subscribe(modules::Advalo& ads) {
    Unsubscribe();
    _subscribedTo = &ads;
    auto on = [this](engine::VoidEvent& from, std::function<void()> fn) {
        engine::HandlerId id = from.Add(this, std::move(fn));
        _unsubscribe.push_back([&from, id] { from.Remove(id); });
    };
    on(ads.BannerLoaded, [&ads] {
        GameLogger::LogMessage("Show Banner");
        ads.ShowBanner();
    });
    on(ads.BannerDestroyed, [&ads] {
        if (!ads.IsBannerLoaded()) ads.LoadBanner();
    });
    // Serves both a closed ad and a failed load, so the next interstitial is requested in either
    // case unless one is already there.
    auto reloadInterstitial = [&ads] {
        if (!ads.IsInterstitialLoaded()) ads.LoadInterstitial();
    };
    on(ads.InterstitialClosed, reloadInterstitial);
    on(ads.InterstitialFailedToLoad, reloadInterstitial);
    {
        engine::HandlerId id = ads.RewardedVideoClosed.Add(this, [this, &ads](bool) {
            if (!ads.IsRewardedVideoLoaded()) ads.LoadRewardedVideo();
            // The request is over, so its failure callback is dropped. Otherwise a later failed
            // reload would run it for a video the player has already closed.
            _currentAction = nullptr;
        });
        _unsubscribe.push_back([&ads, id] { ads.RewardedVideoClosed.Remove(id); });
    }
    auto rewardedFailed = [this, &ads] {
        if (!ads.IsRewardedVideoLoaded()) ads.LoadRewardedVideo();
        // The slot is emptied before the callback runs. A callback that starts a new rewarded
        // request then keeps the action it has just stored. The explicit null is needed because a
        // moved-from std::function has no guaranteed state.
        Action action = std::move(_currentAction);
        _currentAction = nullptr;
        if (action) action();
    };
    on(ads.RewardedVideoFailedToLoad, rewardedFailed);
    on(ads.RewardedVideoFailedToShow, rewardedFailed);
    {
        engine::HandlerId id = ads.AdDataObtained.Add(this, [this](const modules::AdData& d) { OnRevenue(d); });
        _unsubscribe.push_back([&ads, id] { ads.AdDataObtained.Remove(id); });
    }
    // The banner's strip, for screens that keep clear of it.
    // Raised on changes only: a service may report the same state twice.
    auto visible = [this](bool on) {
        // With reports of shown, shown, hidden, destroyed, only the first and third get past this
        // check, so listeners hear true once and false once.
        if (on == _bannerVisible) return;
        _bannerVisible = on;
        BannerVisibilityChanged().Raise(on);
    };
    on(ads.BannerShown, [visible] { visible(true); });
    on(ads.BannerHidden, [visible] { visible(false); });
    on(ads.BannerDestroyed, [visible] { visible(false); });
    {
        engine::HandlerId id = ads.TesterDeviceChecked.Add(this, [](bool tester) { DevHooks::SetTesterDevice(tester); });
        _unsubscribe.push_back([&ads, id] { ads.TesterDeviceChecked.Remove(id); });
        // The check may have finished before this subscription, in which case its event has
        // already passed and the result has to be read directly.
        if (ads.IsTesterDevice()) DevHooks::SetTesterDevice(true);
    }
}

void AdsController::Unsubscribe() {
    // A module that is gone took its events with it.
    if (_subscribedTo && modules::Advalo::Instance() == _subscribedTo)
        for (auto& undo : _unsubscribe) undo();
    // Cleared even when the undo calls were skipped, since those closures would refer to events of
    // a module that no longer exists.
    _unsubscribe.clear();
    _subscribedTo = nullptr;
}

// The module is looked up again after the wait, because the condition's own pointer does not
// outlive its lambda and the instance may appear late. App open ads are not requested here.
engine::Routine AdsController::LoadWhenReady() {
    co_await engine::Until([] {
        modules::Advalo* ads = modules::Advalo::Instance();
        return ads && ads->Ready();
    });
    modules::Advalo* ads = modules::Advalo::Instance();
    if (!ads) co_return;
    ads->LoadBanner();
    ads->LoadInterstitial();
    ads->LoadRewardedVideo();
}

void AdsController::ShowInterstitial() {
    modules::Advalo* ads = modules::Advalo::Instance();
    if (ads && ads->IsInterstitialLoaded()) ads->ShowInterstitial();
}

// The alert appears only when the module is absent or not ready. A ready module without a loaded
// video returns false silently, so callers have to handle that case themselves.
bool AdsController::IsRewardedReady() {
    modules::Advalo* ads = modules::Advalo::Instance();
    if (ads && ads->Ready()) return ads->IsRewardedVideoLoaded();
    if (AlertSink()) AlertSink()(kNoAdsAlert, 2.0f);
    return false;
}

// When no video is ready, onFailed runs at once, before this returns, and the callback slot is
// left as it was.
void AdsController::RewardedRequest(Action onSuccess, Action onFailed) {
    if (!IsRewardedReady()) {
        if (onFailed) onFailed();
        return;
    }
    // Copied here because the next statement moves onFailed away, and set before the show so that
    // a failure raised during that call finds it.
    _currentAction = onFailed;
    modules::Advalo::Instance()->ShowRewardedVideo(std::move(onSuccess), std::move(onFailed));
}

void AdsController::OnOpenRewardedAdsForProgress(Action s, Action f) { RewardedRequest(std::move(s), std::move(f)); }
void AdsController::OnOpenRewardedAdsForHalfProgress(Action s, Action f) { RewardedRequest(std::move(s), std::move(f)); }
void AdsController::OnOpenRewardedAdsFor2xClaim(Action s, Action f) { RewardedRequest(std::move(s), std::move(f)); }
void AdsController::OnOpenRewardedAdsForExtraLives(Action s, Action f) { RewardedRequest(std::move(s), std::move(f)); }

// Forwards revenue as a custom analytics event only if the configuration asks for it. Banner
// records are left out, and without an analytics object nothing is sent.
void AdsController::OnRevenue(const modules::AdData& d) {
    GameLogger::LogMessage("RevenueDataObtained");
    modules::Advalo* ads = modules::Advalo::Instance();
    if (!ads || !ads->AdsConfig() || !ads->AdsConfig()->sendAdRevenueEventsToFirebase) return;
    if (d.Format == "BANNER") return;
    if (modules::AdAnalytics* analytics = ads->Analytics())
        analytics->SendCustom(kRevenueEvent, modules::AdRevenueReporting::RevenueParameters(d));
}

bool AdsController::IsBannerShowing() {
    modules::Advalo* ads = modules::Advalo::Instance();
    return ads && ads->IsBannerShowing();
}

// Gives the strip's height on screen, not its canvas units, and 0 when there is no network or no
// banner on screen.
float AdsController::BannerHeightPixels() {
    LocalAdNetwork* network = LocalAdNetwork::Instance();
    engine::UiRect* rect = network ? network->BannerRect() : nullptr;
    return rect ? rect->ScreenRect().height : 0.0f;
}

// A static event lives independently of the controller, so screens can subscribe before one exists
// and stay subscribed after it is destroyed.
engine::Event<bool>& AdsController::BannerVisibilityChanged() {
    static engine::Event<bool> changed;
    return changed;
}

void AdsController::ShowBanner() {
    if (modules::Advalo* ads = modules::Advalo::Instance()) ads->ShowBanner();
}

void AdsController::HideBanner() {
    if (modules::Advalo* ads = modules::Advalo::Instance()) ads->HideBanner();
}

// ---- OrvManager

void OrvManager::Start() { StartRoutine(ShowAds()); }

// Looks the module up again after each wait, since it may have been shut down while the routine
// was suspended.
engine::Routine OrvManager::ShowAds() {
    GameLogger::LogMessage("ShowAds");
    co_await engine::Until([] {
        modules::Advalo* ads = modules::Advalo::Instance();
        return ads && ads->Ready();
    });
    if (modules::Advalo* ads = modules::Advalo::Instance()) ads->ShowBanner();
    co_await engine::Seconds(2.0f);
    GameLogger::LogMessage("Advalo.ShowInterstitial");
    if (modules::Advalo* ads = modules::Advalo::Instance()) ads->ShowInterstitial();
}

void OrvManager::Update() {
    if (!engine::Input::GetKeyDown(engine::Input::kAdsDebugKey)) return;
    // A phone with a keyboard must not open the testers' menu for players.
    if (!DevHooks::Enabled()) return;
    GameLogger::LogMessage("Open Debug Menu");
    if (modules::Advalo* ads = modules::Advalo::Instance()) ads->OpenDebugMenu();
}

}  // namespace game
