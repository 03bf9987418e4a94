#pragma once

#include <string>
#include <string_view>

namespace engine {

// Whether the outside world can be reached. The real check: unreachable when
// LONGSHOT_OFFLINE=1; else, with a probe URL set, reachable when the probe
// answers at all within its timeout (result kept for a few seconds so the
// check stays cheap); with no probe URL, reachable.
class Network {
public:
    static bool IsReachable();

    static void SetFake(bool reachable);
    static void UseReal();

    // An empty URL removes the probe.
    static void SetProbeUrl(std::string_view url, double timeoutSeconds = 1.0);
    static std::string ProbeUrl();
};

} // namespace engine
