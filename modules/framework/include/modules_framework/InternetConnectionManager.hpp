#pragma once
// Network reachability for the whole run: read at once when created, then
// every 2 seconds of real time. The platform check is cheap unless a probe URL
// is set (then bounded by the probe's timeout, answer kept a few seconds).
#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Singleton.hpp"

#include <optional>

namespace modules {

enum class Reachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };
const char* ToString(Reachability value);

class InternetConnectionManager : public engine::Component, public engine::Singleton<InternetConnectionManager> {
public:
    static constexpr float kPollSeconds = 2.0f;

    // The live manager, or a new one on "Internet Connection Manager" (kept across loads).
    static InternetConnectionManager* Create();

    // The last polled value; the platform's value when no manager has read one yet.
    static Reachability NetworkReachability();
    static bool IsReachable() { return NetworkReachability() != Reachability::NotReachable; }
    static engine::Event<Reachability>& NetworkReachabilityChanged();

    void Awake() override;

private:
    engine::Routine Poll();
    void Apply(Reachability value);
    static Reachability ReadPlatform();

    std::optional<Reachability> _last;
};

}  // namespace modules
