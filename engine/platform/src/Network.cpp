/*
 * Answers whether the network can be reached, from the first source that applies: a fake set by
 * SetFake, the LONGSHOT_OFFLINE variable, or an HTTP probe whose answer is cached. With no probe
 * URL set it assumes the network is there. The settings and the cache share one mutex, which is
 * released during the probe.
 */
#include "engine_platform/Network.h"

#include "engine_platform/Http.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace engine {

namespace {

// How long a probe answer is trusted, so calling IsReachable often stays cheap.
constexpr std::chrono::seconds kProbeCacheTime{5};

struct State {
    std::mutex mutex;
    std::optional<bool> fake;
    std::string probeUrl;
    double probeTimeout = 1.0;
    std::optional<bool> cached;
    std::chrono::steady_clock::time_point cachedAt{};
};

State& St() {
    static State state;
    return state;
}

// Only the exact value "1" counts; "true" or "0" leaves the network on.
bool OfflineByEnvironment() {
    const char* value = std::getenv("LONGSHOT_OFFLINE");
    return value != nullptr && std::string_view(value) == "1";
}

} // namespace

bool Network::IsReachable() {
    State& st = St();
    std::string url;
    double timeout = 0;
    {
        std::lock_guard lock(st.mutex);
        if (st.fake) return *st.fake;
        if (OfflineByEnvironment()) return false;
        if (st.probeUrl.empty()) return true;
        const auto now = std::chrono::steady_clock::now();
        // A negative answer is kept as long as a positive one, so a returning network can go
        // unnoticed for up to 5 s.
        if (st.cached && now - st.cachedAt < kProbeCacheTime) return *st.cached;
        // Copied out so that the slow request runs without the lock and doesn't block the setters.
        url = st.probeUrl;
        timeout = st.probeTimeout;
    }
    // Any answer, even an error status, means the network is there.
    const bool reachable = Http::Get(url, timeout).status != 0;
    std::lock_guard lock(st.mutex);
    // SetProbeUrl may have run during the request; an answer for the old URL must not be cached
    // for the new one.
    if (st.probeUrl == url) {
        st.cached = reachable;
        st.cachedAt = std::chrono::steady_clock::now();
    }
    return reachable;
}

void Network::SetFake(bool reachable) {
    std::lock_guard lock(St().mutex);
    St().fake = reachable;
}

void Network::UseReal() {
    std::lock_guard lock(St().mutex);
    St().fake.reset();
}

void Network::SetProbeUrl(std::string_view url, double timeoutSeconds) {
    std::lock_guard lock(St().mutex);
    St().probeUrl = std::string(url);
    St().probeTimeout = timeoutSeconds;
    St().cached.reset();
}

std::string Network::ProbeUrl() {
    std::lock_guard lock(St().mutex);
    return St().probeUrl;
}

} // namespace engine
