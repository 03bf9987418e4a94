#pragma once
// The game's facade over the ads module: keeps banner, interstitial and
// rewarded video loaded, shows the banner once it has loaded, shows an
// interstitial when asked (at every game over), runs rewarded videos for the
// game's four reward situations and reports the revenue of every full-screen
// ad. One facade for the whole run, kept across scene loads.
//
// Rewarded requests: onSuccess runs when the video was watched to the end;
// onFailed when none could be shown or it was closed early. onFailed may run
// twice for one request (a failed show calls it from the module and again at
// the failed-to-show event), so a failure action must be safe to repeat:
// show buttons again, make them pressable again, nothing that counts.
#include <functional>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Routine.hpp"
#include "engine_core/Singleton.hpp"

namespace modules {
class Advalo;
struct AdData;
}  // namespace modules

namespace game {

class AdsController : public engine::Component, public engine::Singleton<AdsController> {
public:
    using Action = std::function<void()>;
    using AlertFn = std::function<void(const std::string& text, float seconds)>;
    static constexpr const char* kNoAdsAlert = "No ads available.";
    static constexpr const char* kRevenueEvent = "adrevenue_total_withoutbanner";

    using engine::Singleton<AdsController>::Instance;

    // The live facade, or a new one on "AdsController" (kept across loads).
    static AdsController* Create();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Shows an interstitial when one is loaded (the module applies its caps).
    void ShowInterstitial();
    // Whether a rewarded video can be shown now; when the module is not ready
    // the player sees "No ads available." for 2 seconds.
    bool IsRewardedReady();
    void OnOpenRewardedAdsForProgress(Action onSuccess, Action onFailed);
    void OnOpenRewardedAdsForHalfProgress(Action onSuccess, Action onFailed);
    void OnOpenRewardedAdsFor2xClaim(Action onSuccess, Action onFailed);
    void OnOpenRewardedAdsForExtraLives(Action onSuccess, Action onFailed);

    // ---- the banner, for screens that keep their bottom row clear of it
    static bool IsBannerShowing();
    // Height of the banner strip in screen pixels (0 when none is on screen).
    static float BannerHeightPixels();
    // Raised with true when the banner comes on screen and false when it goes.
    static engine::Event<bool>& BannerVisibilityChanged();
    void ShowBanner();
    void HideBanner();

    // Where "No ads available." goes (the app points it at the UI controller).
    static void SetAlertSink(AlertFn sink);

    // The failure action of the latest rewarded request, until it closes.
    bool HasCurrentAction() const { return static_cast<bool>(_currentAction); }

    const char* TypeName() const override { return "AdsController"; }

private:
    void RewardedRequest(Action onSuccess, Action onFailed);
    void Subscribe(modules::Advalo& ads);
    void Unsubscribe();
    void OnRevenue(const modules::AdData& adData);
    engine::Routine LoadWhenReady();

    Action _currentAction;
    std::vector<std::function<void()>> _unsubscribe;
    bool _claimed = false;
    bool _bannerVisible = false;
    modules::Advalo* _subscribedTo = nullptr;
};

// Shows the first banner and interstitial once the ads module is ready, and
// opens the module's debug menu from its key (development builds and tester
// devices only). Rides on the facade's object in runs that start at the boot
// screen; runs that start straight at a level do without it.
class OrvManager : public engine::Component {
public:
    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "OrvManager"; }

private:
    engine::Routine ShowAds();
};

}  // namespace game
