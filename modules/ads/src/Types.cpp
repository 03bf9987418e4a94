/*
 * Describes AdvaloConfig to the engine's type registry, tying setting names to struct members and
 * some of them to a remote settings key as well. It is one chained call in which Mark and Validate
 * directly follow the Field they concern, so a new field must not be put between another field and
 * its followers. The reload delays refuse negative values, and a hook after loading overrides one
 * inherited setting.
 */
#include "engine_data/Register.hpp"
#include "modules_ads/AdvaloConfig.hpp"
#include "modules_remote_settings/Confivo.hpp"

namespace modules {

void RegisterAdsTypes() {
    // Runs first, so the remote settings types are registered before a config that carries
    // kRemoteMark entries is described.
    RegisterRemoteSettingsTypes();
    using C = AdvaloConfig;
    // Builds a validator's complaint; std::nullopt means the value passes. A bannerReloadDelay of
    // -1 yields the message, while 0 is accepted. The explicit optional type gives the ?: in the
    // validators a common type with std::nullopt. Each validator captures its own copy, so none
    // depends on this local after the function returns.
    auto bad = [](const char* what) { return std::optional<std::string>(what); };
    // Remote keys are the field name with a small first letter after "ads_"; fields without a
    // Mark, such as the app open ones, have no such key. The AfterLoad hook sets internetRequired
    // whatever the asset stored, so a loaded config always puts the module under the rule for
    // offline starts.
    engine::TypeRegistry::Get()
        .Asset<C>("AdvaloConfig")
        .Base<ModuleConfig>()
        .Field("BannerReloadTryCount", &C::bannerReloadTryCount)
        .Mark(kRemoteMark, "ads_bannerReloadTryCount")
        .Field("InterstitialReloadTryCount", &C::interstitialReloadTryCount)
        .Mark(kRemoteMark, "ads_interstitialReloadTryCount")
        .Field("RewardedVideoReloadTryCount", &C::rewardedVideoReloadTryCount)
        .Mark(kRemoteMark, "ads_rewardedVideoReloadTryCount")
        .Field("AppOpenReloadTryCount", &C::appOpenReloadTryCount)
        .Field("BannerReloadDelay", &C::bannerReloadDelay)
        .Validate([bad](const C& c) { return c.bannerReloadDelay < 0 ? bad("must be 0 or more seconds") : std::nullopt; })
        .Field("InterstitialReloadDelay", &C::interstitialReloadDelay)
        .Validate([bad](const C& c) { return c.interstitialReloadDelay < 0 ? bad("must be 0 or more seconds") : std::nullopt; })
        .Field("RewardedVideoReloadDelay", &C::rewardedVideoReloadDelay)
        .Validate([bad](const C& c) { return c.rewardedVideoReloadDelay < 0 ? bad("must be 0 or more seconds") : std::nullopt; })
        .Field("AppOpenReloadDelay", &C::appOpenReloadDelay)
        .Validate([bad](const C& c) { return c.appOpenReloadDelay < 0 ? bad("must be 0 or more seconds") : std::nullopt; })
        .Field("AutoLoadBannerAfterInit", &C::autoLoadBannerAfterInit)
        .Field("AutoLoadInterstitialAfterInit", &C::autoLoadInterstitialAfterInit)
        .Field("AutoLoadRewardedVideoAfterInit", &C::autoLoadRewardedVideoAfterInit)
        .Field("AutoLoadAppOpenAfterInit", &C::autoLoadAppOpenAfterInit)
        .Field("AutoShowBannerAfterLoad", &C::autoShowBannerAfterLoad)
        .Field("AutoLoadInterstitialAfterClose", &C::autoLoadInterstitialAfterClose)
        .Field("AutoLoadRewardedVideoAfterClose", &C::autoLoadRewardedVideoAfterClose)
        .Field("AutoLoadAppOpenAfterClose", &C::autoLoadAppOpenAfterClose)
        .Field("FirstInterstitialShowCap", &C::firstInterstitialShowCap)
        .Mark(kRemoteMark, "ads_firstInterstitialShowCap")
        .Field("InterstitialShowCap", &C::interstitialShowCap)
        .Mark(kRemoteMark, "ads_interstitialShowCap")
        .Field("FirstAppOpenShowCap", &C::firstAppOpenShowCap)
        .Field("AppOpenShowCap", &C::appOpenShowCap)
        .Field("EcpmEventThresholds", &C::ecpmEventThresholds)
        .Field("CumulativeEcpmEvents", &C::cumulativeEcpmEvents)
        .Field("MaxEcpmThreshold", &C::maxEcpmThreshold)
        .Field("SendEcpmEventsToAdjust", &C::sendEcpmEventsToAdjust)
        .Field("SendAdRevenueEventsToAdjust", &C::sendAdRevenueEventsToAdjust)
        .Field("SendEcpmEventsToFirebase", &C::sendEcpmEventsToFirebase)
        .Field("SendAdRevenueEventsToFirebase", &C::sendAdRevenueEventsToFirebase)
        .Field("OpenMediationDebuggerOnTestDevices", &C::openMediationDebuggerOnTestDevices)
        .Field("TestDeviceIds", &C::testDeviceIds)
        .AfterLoad([](C& c) { c.internetRequired = true; });
}

}  // namespace modules
