#pragma once
// The ads module: one process-wide facade over exactly one registered
// mediation service, with the policies a service lacks: the ads-off switch,
// show caps that survive restarts, bounded reload retries, reloads when the
// network comes back, the banner hidden behind full-screen ads, per-call
// rewarded callbacks, and revenue reporting.
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine_core/Event.hpp"
#include "engine_platform/Clock.h"
#include "modules_ads/AdData.hpp"
#include "modules_ads/AdRevenueReporting.hpp"
#include "modules_ads/AdvaloConfig.hpp"
#include "modules_ads/IMediationService.hpp"
#include "modules_framework/InternetConnectionManager.hpp"
#include "modules_framework/Module.hpp"
#include "modules_storage/StorvikSettingsStore.hpp"

namespace modules {

class Advalo : public Module {
public:
    static constexpr const char* kStoreId = "Advalo";
    static constexpr const char* kConfigPath = "Configs/AdvaloConfig";
    static constexpr const char* kNextInterstitialShowTimeKey = "NextInterstitialShowTime";
    static constexpr const char* kNextAppOpenShowTimeKey = "NextAppOpenShowTime";
    static constexpr const char* kFirstSessionKey = "FirstSession";

    using Callback = std::function<void()>;
    using ClockFn = std::function<engine::Clock::TimePoint()>;
    // Runs fn on the main thread after `seconds`.
    using ScheduleFn = std::function<void(float seconds, std::function<void()> fn)>;
    // Answers the device's advertising id; runs on a worker thread.
    using AdIdFn = std::function<std::string()>;

    Advalo();
    ~Advalo() override;
    // The module of this run (the most recently created live one), or null.
    static Advalo* Instance();

    void SetConfig(std::shared_ptr<AdvaloConfig> config);
    AdvaloConfig* AdsConfig() const { return _adsConfig.get(); }

    // The first registration wins.
    void RegisterService(std::shared_ptr<IMediationService> service);
    IMediationService* Service() const { return _service.get(); }

    // Start-up: registers the configuration with the remote-settings module and
    // starts initialisation when the configuration asks for it.
    void Inject();

    // Where revenue reporting sends its events (none: nothing is sent).
    void SetAnalytics(AdAnalytics* analytics) { _analytics = analytics; }
    AdAnalytics* Analytics() const { return _analytics; }
    // UTC "now" of the caps (default: the wall clock). Headless runs use game time.
    void SetClock(ClockFn clock) { _clock = std::move(clock); }
    // Delayed reloads (default: the framework's real-time timers).
    void SetScheduler(ScheduleFn schedule) { _schedule = std::move(schedule); }
    void SetAdvertisingIdProvider(AdIdFn provider) { _adIdProvider = std::move(provider); }

    // ---- switches and state
    bool NoAds() const { return _noAds; }
    void SetNoAds(bool noAds) { _noAds = noAds; }
    bool IsTesterDevice() const { return _isTesterDevice; }
    // The advertising id once fetched (shown only in the debug menu; never logged).
    const std::string& AdvertisingId() const { return _advertisingId; }
    bool ShowBannerAfterInterstitialOrRewardedVideo() const { return _showBannerAfterFullScreen; }
    int BannerReloadCount() const { return _bannerReloadCount; }
    int InterstitialReloadCount() const { return _interstitialReloadCount; }
    int RewardedVideoReloadCount() const { return _rewardedVideoReloadCount; }
    int AppOpenReloadCount() const { return _appOpenReloadCount; }
    // Fires once when the tester-device check has answered (on the main thread).
    engine::Event<bool> TesterDeviceChecked;

    // ---- caps (seconds from now until the stored next show time; <= 0: allowed)
    double InterstitialCooldown();
    double AppOpenCooldown();
    bool IsInterstitialCapped() { return InterstitialCooldown() > 0; }
    bool IsAppOpenCapped() { return AppOpenCooldown() > 0; }
    engine::Clock::TimePoint NextInterstitialShowTime();
    void SetNextInterstitialShowTime(engine::Clock::TimePoint time);
    engine::Clock::TimePoint NextAppOpenShowTime();
    void SetNextAppOpenShowTime(engine::Clock::TimePoint time);
    bool FirstSession();
    void SetFirstSession(bool first);
    // The module's store (opened on first use).
    StorvikSettingsStore& Store();

    // ---- forwarded state
    bool IsBannerShowing() const { return _service && _service->IsBannerShowing(); }
    bool IsInterstitialShowing() const { return _service && _service->IsInterstitialShowing(); }
    bool IsRewardedVideoShowing() const { return _service && _service->IsRewardedVideoShowing(); }
    bool IsAppOpenShowing() const { return _service && _service->IsAppOpenShowing(); }
    bool IsBannerLoaded() const { return _service && _service->IsBannerLoaded(); }
    bool IsInterstitialLoaded() const { return _service && _service->IsInterstitialLoaded(); }
    bool IsRewardedVideoLoaded() const { return _service && _service->IsRewardedVideoLoaded(); }
    bool IsAppOpenLoaded() const { return _service && _service->IsAppOpenLoaded(); }
    bool IsBannerLoading() const { return _service && _service->IsBannerLoading(); }
    bool IsInterstitialLoading() const { return _service && _service->IsInterstitialLoading(); }
    bool IsRewardedVideoLoading() const { return _service && _service->IsRewardedVideoLoading(); }
    bool IsAppOpenLoading() const { return _service && _service->IsAppOpenLoading(); }
    AdData BannerData() const { return _service ? _service->BannerData() : AdData{}; }
    AdErrorData BannerErrorData() const { return _service ? _service->BannerErrorData() : AdErrorData{}; }
    AdData InterstitialData() const { return _service ? _service->InterstitialData() : AdData{}; }
    AdErrorData InterstitialErrorData() const { return _service ? _service->InterstitialErrorData() : AdErrorData{}; }
    AdData RewardedVideoData() const { return _service ? _service->RewardedVideoData() : AdData{}; }
    AdErrorData RewardedVideoErrorData() const { return _service ? _service->RewardedVideoErrorData() : AdErrorData{}; }
    AdData AppOpenData() const { return _service ? _service->AppOpenData() : AdData{}; }
    AdErrorData AppOpenErrorData() const { return _service ? _service->AppOpenErrorData() : AdErrorData{}; }

    // ---- operations
    void LoadBanner();
    void ShowBanner(const std::string& adTag = "");
    void HideBanner();
    void DestroyBanner();
    void LoadInterstitial();
    void ShowInterstitial(const std::string& adTag = "");
    void LoadRewardedVideo();
    // Replaces any earlier pair of callbacks.
    void ShowRewardedVideo(Callback onSuccess, Callback onFail, const std::string& adTag = "");
    void LoadAppOpen();
    void ShowAppOpen(const std::string& adTag = "");
    void OpenDebugMenu();

    // ---- events
    engine::VoidEvent BannerLoaded, BannerFailedToLoad, BannerShown, BannerHidden, BannerDestroyed, BannerClicked,
        BannerLoadedStatusChanged;
    engine::VoidEvent InterstitialLoaded, InterstitialFailedToLoad, InterstitialShown, InterstitialFailedToShow,
        InterstitialClicked, InterstitialClosed, InterstitialLoadedStatusChanged;
    engine::VoidEvent RewardedVideoLoaded, RewardedVideoFailedToLoad, RewardedVideoShown, RewardedVideoFailedToShow,
        RewardedVideoClicked, RewardedVideoLoadedStatusChanged;
    engine::Event<bool> RewardedVideoClosed;
    engine::VoidEvent AppOpenLoaded, AppOpenFailedToLoad, AppOpenShown, AppOpenFailedToShow, AppOpenClicked,
        AppOpenClosed, AppOpenLoadedStatusChanged;
    engine::Event<const AdData&> AdDataObtained;
    engine::Event<const AdData&, const AdErrorData&> AdErrorDataObtained;

protected:
    void OnInitialize(CompleteFn complete) override;

private:
    enum class Format { Banner, Interstitial, RewardedVideo, AppOpen };

    void ContinueInitialize();
    void SubscribeService();
    void UnsubscribeService();
    void CheckTesterDevice();
    void PollAdvertisingId();
    void OnServiceReady(InitializationResult result);
    void OnSave();
    void OnReachabilityChanged(Reachability value);

    void OnLoaded(Format format);
    void OnFailedToLoad(Format format);
    void OnFullScreenShown(Format format);
    void OnInterstitialFailedToShow();
    void OnAppOpenFailedToShow();
    void OnInterstitialClosed();
    void OnAppOpenClosed();
    void OnRewardedClosed(bool watched);
    void OnRewardedFailedToShow();

    int& Counter(Format format);
    int TryCount(Format format) const;
    int ReloadDelay(Format format) const;
    void Load(Format format);
    void ReloadAfterOnline(Format format, const char* message);
    engine::Clock::TimePoint Now() const;
    double SecondsUntil(engine::Clock::TimePoint time) const;
    engine::Clock::TimePoint StoredTime(const char* key);
    void LogInfo(const std::string& line) const;

    std::shared_ptr<AdvaloConfig> _adsConfig;
    std::shared_ptr<IMediationService> _service;
    std::unique_ptr<StorvikSettingsStore> _store;
    AdAnalytics* _analytics = nullptr;
    ClockFn _clock;
    ScheduleFn _schedule;
    AdIdFn _adIdProvider;
    CompleteFn _setResult;

    bool _noAds = false;
    bool _showBannerAfterFullScreen = false;
    bool _isTesterDevice = false;
    bool _testerChecked = false;
    std::string _advertisingId;
    std::optional<std::future<std::string>> _adIdFetch;
    int _bannerReloadCount = 0;
    int _interstitialReloadCount = 0;
    int _rewardedVideoReloadCount = 0;
    int _appOpenReloadCount = 0;
    Callback _onRewardedWatched;
    Callback _onRewardedAborted;

    std::vector<std::function<void()>> _unsubscribe;
    int _saveHandler = 0;
    int _networkHandler = 0;
    std::shared_ptr<bool> _alive;
};

}  // namespace modules
