#pragma once
// What a mediation service offers the ads module: the ad formats' events,
// their state and the operations on them. The module owns the policies (caps,
// retries, the ads-off switch, the banner around full-screen ads); a service
// only loads and shows.
#include <functional>
#include <string>

#include "engine_core/Event.hpp"
#include "modules_ads/AdData.hpp"
#include "modules_framework/InitializationResult.hpp"

namespace modules {

class IMediationService {
public:
    virtual ~IMediationService() = default;

    // Type name for log lines.
    virtual std::string TypeName() const = 0;

    // ---- events (add and remove through the events themselves)
    engine::VoidEvent BannerLoaded, BannerFailedToLoad, BannerShown, BannerHidden, BannerClicked, BannerDestroyed,
        BannerLoadedStatusChanged;
    engine::VoidEvent InterstitialLoaded, InterstitialFailedToLoad, InterstitialShown, InterstitialFailedToShow,
        InterstitialClicked, InterstitialClosed, InterstitialLoadedStatusChanged;
    engine::VoidEvent RewardedVideoLoaded, RewardedVideoFailedToLoad, RewardedVideoShown, RewardedVideoFailedToShow,
        RewardedVideoClicked, RewardedVideoLoadedStatusChanged;
    engine::Event<bool> RewardedVideoClosed;  // true: watched to the end
    engine::VoidEvent AppOpenLoaded, AppOpenFailedToLoad, AppOpenShown, AppOpenFailedToShow, AppOpenClicked,
        AppOpenClosed, AppOpenLoadedStatusChanged;
    engine::Event<const AdData&> AdDataInitialized;
    engine::Event<const AdData&, const AdErrorData&> AdErrorDataInitialized;
    engine::Event<const AdData&> RevenueDataObtained;

    // ---- state
    virtual bool Ready() const = 0;
    virtual AdData BannerData() const { return {}; }
    virtual AdErrorData BannerErrorData() const { return {}; }
    virtual AdData InterstitialData() const { return {}; }
    virtual AdErrorData InterstitialErrorData() const { return {}; }
    virtual AdData RewardedVideoData() const { return {}; }
    virtual AdErrorData RewardedVideoErrorData() const { return {}; }
    virtual AdData AppOpenData() const { return {}; }
    virtual AdErrorData AppOpenErrorData() const { return {}; }
    virtual bool IsBannerShowing() const = 0;
    virtual bool IsInterstitialShowing() const = 0;
    virtual bool IsRewardedVideoShowing() const = 0;
    virtual bool IsAppOpenShowing() const = 0;
    virtual bool IsBannerLoaded() const = 0;
    virtual bool IsInterstitialLoaded() const = 0;
    virtual bool IsRewardedVideoLoaded() const = 0;
    virtual bool IsAppOpenLoaded() const = 0;
    virtual bool IsBannerLoading() const = 0;
    virtual bool IsInterstitialLoading() const = 0;
    virtual bool IsRewardedVideoLoading() const = 0;
    virtual bool IsAppOpenLoading() const = 0;

    // ---- operations
    virtual void Initialize() = 0;
    // Calls back once the service is ready or has failed (at once when it has).
    virtual void WhenReady(std::function<void(InitializationResult)> callback) = 0;
    virtual void LoadBanner() = 0;
    virtual void ShowBanner(const std::string& adTag) = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual void LoadInterstitial() = 0;
    virtual void ShowInterstitial(const std::string& adTag) = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo(const std::string& adTag) = 0;
    virtual void LoadAppOpen() = 0;
    virtual void ShowAppOpen(const std::string& adTag) = 0;
    virtual void OpenDebugMenu() = 0;
};

}  // namespace modules
