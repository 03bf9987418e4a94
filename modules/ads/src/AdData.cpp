/*
 * Gives each new ad record equal start and end times, measures loading in seconds and names error
 * kinds as text for reports.
 */
#include "modules_ads/AdData.hpp"

#include <chrono>

namespace modules {

// Starts at duration 0; StartLoadingTime must be declared before EndLoadingTime, since members
// initialise in declaration order.
AdData::AdData() : StartLoadingTime(engine::Clock::UtcNow()), EndLoadingTime(StartLoadingTime) {}

double AdData::LoadingDuration() const { return std::chrono::duration<double>(EndLoadingTime - StartLoadingTime).count(); }

const char* ToString(AdOpError op) {
    switch (op) {
        case AdOpError::Load: return "Load";
        case AdOpError::Display: return "Display";
        case AdOpError::Unspecified: break;
    }
    return "Unspecified";
}

}  // namespace modules
