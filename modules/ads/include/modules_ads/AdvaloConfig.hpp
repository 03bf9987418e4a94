#pragma once
// The ads module's configuration ("Configs/AdvaloConfig"). Field names in
// content are the member names below with a capital first letter, as the
// module's table has them ("BannerReloadTryCount", ...). The caps and try
// counts carry remote marks, so remote settings may override them.
#include <string>
#include <vector>

#include "modules_framework/ModuleConfig.hpp"

namespace modules {

struct AdvaloConfig : ModuleConfig {
    AdvaloConfig() { internetRequired = true; }

    int bannerReloadTryCount = 5;
    int interstitialReloadTryCount = 5;
    int rewardedVideoReloadTryCount = 5;
    int appOpenReloadTryCount = 0;
    int bannerReloadDelay = 1;  // seconds
    int interstitialReloadDelay = 1;
    int rewardedVideoReloadDelay = 1;
    int appOpenReloadDelay = 1;
    bool autoLoadBannerAfterInit = true;
    bool autoLoadInterstitialAfterInit = true;
    bool autoLoadRewardedVideoAfterInit = true;
    bool autoLoadAppOpenAfterInit = false;
    bool autoShowBannerAfterLoad = true;
    bool autoLoadInterstitialAfterClose = true;
    bool autoLoadRewardedVideoAfterClose = true;
    bool autoLoadAppOpenAfterClose = true;
    int firstInterstitialShowCap = 0;  // seconds
    int interstitialShowCap = 0;
    int firstAppOpenShowCap = 0;
    int appOpenShowCap = 0;
    std::vector<int> ecpmEventThresholds{100, 500, 1000};
    bool cumulativeEcpmEvents = true;
    int maxEcpmThreshold = 2500;
    bool sendEcpmEventsToAdjust = true;
    bool sendAdRevenueEventsToAdjust = false;
    bool sendEcpmEventsToFirebase = true;
    bool sendAdRevenueEventsToFirebase = true;
    bool openMediationDebuggerOnTestDevices = false;
    std::vector<std::string> testDeviceIds;
};

// Registers AdvaloConfig's field table (and the framework's), idempotent.
void RegisterAdsTypes();

}  // namespace modules
