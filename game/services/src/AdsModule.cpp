/*
 * Builds the ads module for one run and joins it to its local ad network, its analytics and its
 * clock. Create loads both configurations, falls back when that fails, sets up the module and
 * calls Inject last, once everything it was given is in place. The module and the network live in
 * file-level pointers until Shutdown, and Ads returns null outside that span. Analytics calls from
 * the module are turned into string fields and written to the event log.
 */
#include "game_services/AdsModule.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "engine_core/Time.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"
#include "game_flow/DevHooks.hpp"
#include "game_services/Analytics.hpp"
#include "game_services/LocalAdNetwork.hpp"
#include "modules_ads/Advalo.hpp"
#include "modules_framework/Kitmoor.hpp"

namespace game {

namespace {

// A value is either a string, returned as it is, or a double, printed with up to ten significant
// digits. So 0.0125 gives "0.0125", while 12345678901 gives "1.23456789e+10".
std::string Text(const modules::AnalyticsValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", std::get<double>(v));
    return buf;
}

std::map<std::string, std::string> Fields(const modules::AnalyticsParameters& params) {
    std::map<std::string, std::string> out;
    for (const auto& [k, v] : params) out[k] = Text(v);
    return out;
}

// The ads module's analytics calls as lines of the event log.
class EventLogAdAnalytics : public modules::AdAnalytics {
public:
    void SendAdRevenue(double revenue, const std::string& network, const std::string& adUnitId, const std::string& placement,
                       const std::string& sdkSource, const std::string& currency) override {
        EventServices::LogLine("attribution", {{"adRevenue", Text(revenue)}, {"network", network}, {"adUnit", adUnitId},
                                               {"placement", placement}, {"source", sdkSource}, {"currency", currency}});
    }
    void SendECPMEvent(const std::string& eventName, double ecpm, const std::string& currency) override {
        EventServices::LogLine("attribution", {{"event", eventName}, {"revenue", Text(ecpm)}, {"currency", currency}});
    }
    void SendAdImpression(double revenue, const std::string& network, const std::string& adUnitId, const std::string& adFormat,
                          const std::string& sdkSource, const std::string& currency,
                          const modules::AnalyticsParameters& extra) override {
        // The extra parameters go in first, so a fixed field written below wins if both use the
        // same key.
        auto fields = Fields(extra);
        fields[modules::FirebaseParameter::Value] = Text(revenue);
        fields[modules::FirebaseParameter::AdSource] = network;
        fields[modules::FirebaseParameter::AdUnitName] = adUnitId;
        fields[modules::FirebaseParameter::AdFormat] = adFormat;
        fields[modules::FirebaseParameter::AdPlatform] = sdkSource;
        fields[modules::FirebaseParameter::Currency] = currency;
        EventServices::LogAnalytics("ad_impression", fields);
    }
    void SendCustom(const std::string& eventName, const modules::AnalyticsParameters& parameters) override {
        EventServices::LogAnalytics(eventName, Fields(parameters));
    }
};

std::unique_ptr<modules::Advalo> g_ads;
std::shared_ptr<LocalAdNetwork> g_network;
EventLogAdAnalytics g_analytics;

}  // namespace

// An identifier from the environment wins and is not stored, so removing the variable brings back
// the saved one. Otherwise the saved identifier is used, and one is generated and saved only when
// none exists, which keeps it the same between runs.
std::string AdsModule::AdvertisingId() {
    if (const char* env = std::getenv("LONGSHOT_AD_ID"); env && *env) return env;
    constexpr const char* kKey = "AdvertisingId";
    std::string id = engine::Prefs::GetString(kKey, "");
    if (!id.empty()) return id;
    std::random_device rd;
    char buf[40];
    // Builds the 8-4-4-4-12 hex layout of a version 4 UUID. The masks hold each random part to its
    // printed width: 0xfff gives at most three digits after the fixed 4 or a. The result is 36
    // characters, which fits the buffer with its terminator.
    std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-a%03x-%08x%04x", rd(), rd() & 0xffff, rd() & 0xfff, rd() & 0xfff, rd(),
                  rd() & 0xffff);
    id = buf;
    engine::Prefs::SetString(kKey, id);
    return id;
}

// Does nothing while a module exists, so the options of a second call take effect only after
// Shutdown.
void AdsModule::Create(const AdsOptions& options) {
    if (g_ads) return;
    g_ads = std::make_unique<modules::Advalo>();
    try {
        auto config = engine::Assets::LoadConfig<modules::AdvaloConfig>(modules::Advalo::kConfigPath);
        g_ads->SetConfig(config ? config : std::make_shared<modules::AdvaloConfig>());
        auto networkConfig = engine::Assets::LoadConfig<LocalAdNetworkConfig>(LocalAdNetwork::kConfigPath);
        g_network = std::make_shared<LocalAdNetwork>(networkConfig, options.seed);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Ads set-up failed: ") + e.what());
        // Either load may have thrown. If the network's failed, the module already has its own
        // configuration and keeps it; only what is still unset gets a replacement.
        if (!g_ads->AdsConfig()) g_ads->SetConfig(std::make_shared<modules::AdvaloConfig>());
        if (!g_network) g_network = std::make_shared<LocalAdNetwork>(nullptr, options.seed);
    }
    g_ads->RegisterService(g_network);
    g_ads->SetAnalytics(&g_analytics);
    g_ads->SetNoAds(options.noAds);
    // Read on the main thread; the module's worker only hands it back.
    const std::string id = AdvertisingId();
    g_ads->SetAdvertisingIdProvider([id] { return id; });
    if (options.gameTime) {
        // Time advances with unscaled game time from a fixed start: at an unscaledTime of 90.5 the
        // clock reads start plus 90.5 seconds. Module and network get the same clock, so the load
        // times in ad records can be compared with the module's own time.
        const auto start = engine::Clock::UtcNow();
        auto gameClock = [start] {
            return start + std::chrono::duration_cast<engine::Clock::Duration>(
                               std::chrono::duration<double>(engine::Time::unscaledTime));
        };
        g_ads->SetClock(gameClock);
        g_network->SetClock(gameClock);
    }
    // The status callback keeps this raw pointer, which is valid only as long as g_ads holds the
    // module.
    modules::Advalo* ads = g_ads.get();
    g_network->SetDebugStatus([ads] {
        std::string s = std::string("NoAds ") + (ads->NoAds() ? "on" : "off") + ", tester " +
                        (ads->IsTesterDevice() ? "yes" : "no") + (DevHooks::kDevelopmentBuild ? ", development build" : "") + "\n";
        char buf[160];
        // A cooldown that has run out can be negative; max shows it as 0, so -12 prints as "0 s".
        std::snprintf(buf, sizeof buf, "interstitial cap %.0f s, app open cap %.0f s\ntries left: banner %d, inter %d, rewarded %d\n",
                      std::max(0.0, ads->InterstitialCooldown()), std::max(0.0, ads->AppOpenCooldown()), ads->BannerReloadCount(),
                      ads->InterstitialReloadCount(), ads->RewardedVideoReloadCount());
        return s + buf + "ad id " + ads->AdvertisingId();
    });
    g_ads->Inject();
}

modules::Advalo* AdsModule::Ads() { return g_ads.get(); }

void AdsModule::Shutdown() {
    // Unregistering needs the module's pointer, so it comes before the reset that destroys the
    // module.
    if (g_ads) modules::Kitmoor::Unregister(g_ads.get());
    g_ads.reset();
    g_network.reset();
}

}  // namespace game
