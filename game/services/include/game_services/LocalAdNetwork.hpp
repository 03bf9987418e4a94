#pragma once
// The game's own mediation service: a local ad network that serves house ads
// from content ("Configs/LocalAdNetworkConfig") and draws them with the game's
// UI on a canvas of its own, kept across scene loads. Load latency, fill rate
// and show failures come from the configuration, so tests and testers can make
// ads fail to load or to show; a show that never comes up times out and counts
// as failed to show. Everything runs on unscaled game time (the ticker's
// Update), so headless runs are repeatable under a seed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Random.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Graphics.hpp"
#include "modules_ads/IMediationService.hpp"

namespace game {

// Loading and showing of one ad format.
struct LocalAdFormat {
    float minLoadSeconds = 0.5f;
    float maxLoadSeconds = 1.5f;
    float fillRate = 1.0f;      // chance that a load fills
    float showFailRate = 0.0f;  // chance that a show fails at once
    float stuckRate = 0.0f;     // chance that a show never comes up (times out)
    float minEcpm = 100;        // cents
    float maxEcpm = 100;
};

// One house ad: a picture, a title and a line of text.
struct HouseAd {
    std::string picture;  // content path of a PNG
    std::string title;
    std::string text;
    std::string accent = "#F28C28";  // button and title colour
};

struct LocalAdNetworkConfig {
    float initializeSeconds = 0.3f;
    float interstitialCloseSeconds = 5;  // the close button appears after this countdown
    float rewardedSeconds = 15;          // watched to the end after this long
    float showTimeoutSeconds = 8;        // a show that has not come up by then failed
    float bannerHeight = 150;            // canvas units (reference 1080 x 1920)
    LocalAdFormat banner, interstitial, rewarded, appOpen;
    std::vector<HouseAd> ads;
};

class LocalAdCanvas;

class LocalAdNetwork : public modules::IMediationService {
public:
    static constexpr const char* kConfigPath = "Configs/LocalAdNetworkConfig";
    static constexpr const char* kMediationSource = "LocalAdNetwork";
    static constexpr const char* kSource = "HouseAds";

    enum class Kind { Banner = 0, Interstitial = 1, Rewarded = 2, AppOpen = 3 };
    static const char* FormatName(Kind kind);  // "BANNER", "INTER", "REWARDED", "APPOPEN"

    explicit LocalAdNetwork(std::shared_ptr<LocalAdNetworkConfig> config, unsigned seed = 1);
    ~LocalAdNetwork() override;
    // The live network (the most recently created), or null.
    static LocalAdNetwork* Instance();

    std::string TypeName() const override { return "LocalAdNetwork"; }
    const LocalAdNetworkConfig& Config() const { return *_config; }
    // UTC "now" of the ad records' load times (default: the wall clock).
    void SetClock(std::function<engine::Clock::TimePoint()> clock) { _clock = std::move(clock); }
    // Lines for the debug menu (the ads module's state).
    void SetDebugStatus(std::function<std::string()> status) { _debugStatus = std::move(status); }

    bool Ready() const override { return _ready; }
    bool IsBannerShowing() const override { return _bannerShowing; }
    bool IsInterstitialShowing() const override { return _full.open && _full.kind == Kind::Interstitial; }
    bool IsRewardedVideoShowing() const override { return _full.open && _full.kind == Kind::Rewarded; }
    bool IsAppOpenShowing() const override { return _full.open && _full.kind == Kind::AppOpen; }
    bool IsBannerLoaded() const override { return _slot[0].loaded; }
    bool IsInterstitialLoaded() const override { return _slot[1].loaded; }
    bool IsRewardedVideoLoaded() const override { return _slot[2].loaded; }
    bool IsAppOpenLoaded() const override { return _slot[3].loaded; }
    bool IsBannerLoading() const override { return _slot[0].loading; }
    bool IsInterstitialLoading() const override { return _slot[1].loading; }
    bool IsRewardedVideoLoading() const override { return _slot[2].loading; }
    bool IsAppOpenLoading() const override { return _slot[3].loading; }
    modules::AdData BannerData() const override { return _slot[0].data; }
    modules::AdData InterstitialData() const override { return _slot[1].data; }
    modules::AdData RewardedVideoData() const override { return _slot[2].data; }
    modules::AdData AppOpenData() const override { return _slot[3].data; }
    modules::AdErrorData BannerErrorData() const override { return _slot[0].error; }
    modules::AdErrorData InterstitialErrorData() const override { return _slot[1].error; }
    modules::AdErrorData RewardedVideoErrorData() const override { return _slot[2].error; }
    modules::AdErrorData AppOpenErrorData() const override { return _slot[3].error; }

    void Initialize() override;
    void WhenReady(std::function<void(modules::InitializationResult)> callback) override;
    void LoadBanner() override { Load(Kind::Banner); }
    void ShowBanner(const std::string& adTag) override;
    void HideBanner() override;
    void DestroyBanner() override;
    void LoadInterstitial() override { Load(Kind::Interstitial); }
    void ShowInterstitial(const std::string& adTag) override { ShowFull(Kind::Interstitial, adTag); }
    void LoadRewardedVideo() override { Load(Kind::Rewarded); }
    void ShowRewardedVideo(const std::string& adTag) override { ShowFull(Kind::Rewarded, adTag); }
    void LoadAppOpen() override { Load(Kind::AppOpen); }
    void ShowAppOpen(const std::string& adTag) override { ShowFull(Kind::AppOpen, adTag); }
    void OpenDebugMenu() override;

    // ---- the full-screen card, for the bot, scripts and tests
    bool FullScreenOpen() const { return _full.open; }
    Kind FullScreenKind() const { return _full.kind; }
    // Seconds until the close button (interstitial) or the reward (rewarded video); 0 once there.
    float SecondsLeft() const;
    bool RewardEarned() const { return _full.open && _full.kind == Kind::Rewarded && _full.elapsed >= _config->rewardedSeconds; }
    // The close button of the open card (null when none is open). A rewarded
    // video's button is there from the start: pressing it early gives up the reward.
    engine::UiButton* CloseButton() const;
    bool CloseButtonVisible() const;
    // Closes the open card as its close button would.
    void Close();
    // The banner strip's rectangle, or null when no banner is on screen.
    engine::UiRect* BannerRect() const;
    bool DebugMenuOpen() const;

    // Advances loads, countdowns and timeouts (the ticker calls it every frame).
    void Tick(float dt);

private:
    struct Slot {
        bool loading = false;
        bool loaded = false;
        float dueAt = 0;
        int adIndex = 0;
        modules::AdData data;
        modules::AdErrorData error;
    };
    struct FullScreen {
        bool open = false;
        bool pending = false;  // a stuck show waiting for its timeout
        Kind kind = Kind::Interstitial;
        float elapsed = 0;
        float pendingSince = 0;
    };

    const LocalAdFormat& FormatOf(Kind kind) const;
    void Load(Kind kind);
    void FinishLoad(Kind kind);
    void ShowFull(Kind kind, const std::string& adTag);
    void FailShow(Kind kind, const std::string& reason);
    void RaiseLoaded(Kind kind);
    void RaiseFailedToLoad(Kind kind);
    void RaiseShown(Kind kind);
    void RaiseFailedToShow(Kind kind);
    void RaiseClicked(Kind kind);
    void OnCardClosed();
    void EnsureCanvas();
    void BuildCard(const HouseAd& ad);
    void BuildBanner(const HouseAd& ad);
    void UpdateCard();
    void RefreshDebugMenu();
    void Revenue(Kind kind, const std::string& adTag);

    std::shared_ptr<LocalAdNetworkConfig> _config;
    engine::Random _random;
    bool _ready = false;
    bool _initializing = false;
    float _now = 0;
    float _readyAt = 0;
    std::vector<std::function<void(modules::InitializationResult)>> _waits;
    Slot _slot[4];
    FullScreen _full;
    bool _bannerShowing = false;
    int _nextAd = 0;
    std::function<std::string()> _debugStatus;
    std::function<engine::Clock::TimePoint()> _clock;

    engine::Ref<engine::GameObject> _root;    // the ads canvas
    engine::Ref<engine::GameObject> _card;    // the full-screen card
    engine::Ref<engine::GameObject> _banner;  // the banner strip
    engine::Ref<engine::GameObject> _debug;   // the debug menu
    engine::Ref<engine::UiText> _countdown;
    engine::Ref<engine::UiButton> _closeButton;
    engine::Ref<engine::UiText> _closeLabel;
    engine::Ref<engine::UiImage> _progress;
    engine::Ref<engine::UiText> _debugText;
    std::shared_ptr<bool> _alive;
};

}  // namespace game
