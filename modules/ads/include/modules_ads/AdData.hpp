#pragma once
// One record per ad event, filled by the mediation service.
#include <string>

#include "engine_platform/Clock.h"

namespace modules {

struct AdData {
    AdData();

    std::string Id;               // ad unit id
    std::string Format;           // as the service names it ("BANNER", "INTER", "REWARDED", ...)
    std::string Tag;              // placement tag given when showing
    std::string MediationSource;  // mediation platform
    std::string Source;           // ad network that served the ad
    std::string CreativeId;
    std::string Country;
    engine::Clock::TimePoint StartLoadingTime;  // UTC
    engine::Clock::TimePoint EndLoadingTime;    // UTC
    std::string RawData;
    double Revenue = 0;  // this impression, US dollars
    double Ecpm = 0;     // cents

    // Seconds from the start of loading to its end.
    double LoadingDuration() const;
    double EcpmInDollar() const { return Ecpm / 100.0; }
};

enum class AdOpError { Unspecified = 0, Load = 1, Display = 2 };
const char* ToString(AdOpError op);

struct AdErrorData {
    std::string Reason;
    AdOpError OpType = AdOpError::Unspecified;
};

}  // namespace modules
