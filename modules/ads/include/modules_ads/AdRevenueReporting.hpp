#pragma once
// Turns the ads module's revenue, ad-loaded and ad-error records into events
// for the attribution service (Adjust) and the analytics service (Firebase),
// with eCPM-threshold events on top. Switches and thresholds come from the
// module's configuration.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "modules_ads/AdData.hpp"

namespace modules {

struct AdvaloConfig;
class ModuleLogger;

// A parameter value of an analytics event.
using AnalyticsValue = std::variant<std::string, double>;
// Parameters in the order they are given.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

// The analytics service's standard parameter names.
namespace FirebaseParameter {
inline constexpr const char* Currency = "currency";
inline constexpr const char* Value = "value";
inline constexpr const char* AdPlatform = "ad_platform";
inline constexpr const char* AdSource = "ad_source";
inline constexpr const char* AdUnitName = "ad_unit_name";
inline constexpr const char* AdFormat = "ad_format";
}  // namespace FirebaseParameter

// The analytics module's services as the reporting sees them.
class AdAnalytics {
public:
    virtual ~AdAnalytics() = default;
    // Attribution service.
    virtual void SendAdRevenue(double revenue, const std::string& networkName, const std::string& adUnitId,
                               const std::string& placement, const std::string& sdkSource, const std::string& currency) = 0;
    virtual void SendECPMEvent(const std::string& eventName, double ecpm, const std::string& currency) = 0;
    // Analytics service.
    virtual void SendAdImpression(double revenue, const std::string& networkName, const std::string& adUnitId,
                                  const std::string& adFormat, const std::string& sdkSource, const std::string& currency,
                                  const AnalyticsParameters& extraParameters) = 0;
    virtual void SendCustom(const std::string& eventName, const AnalyticsParameters& parameters) = 0;
};

class AdRevenueReporting {
public:
    AdRevenueReporting(const AdvaloConfig* config, AdAnalytics* analytics, const ModuleLogger* logger)
        : _config(config), _analytics(analytics), _logger(logger) {}

    void ProcessAndSendRevenueData(const AdData& adData) const;
    void SendAdData(const AdData& adData) const;
    void SendAdErrorData(const AdData& adData, const AdErrorData& error) const;

    // The custom event of an eCPM threshold's parameters (shared with the game's revenue event).
    static AnalyticsParameters RevenueParameters(const AdData& adData);

private:
    void SendEcpmEvents(const AdData& adData) const;
    void SendEcpmToAdjust(const std::string& name, const AdData& adData) const;
    void SendEcpmToFirebase(const std::string& name, const AdData& adData) const;
    void Debug(const std::string& line) const;
    void Warn(const std::string& line) const;

    const AdvaloConfig* _config;
    AdAnalytics* _analytics;
    const ModuleLogger* _logger;
};

}  // namespace modules
