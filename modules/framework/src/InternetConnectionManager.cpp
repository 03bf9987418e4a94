/*
 * Samples the platform's reachability and announces it only when it differs from the last sample.
 * Awake takes the first reading and Poll the later ones, both through Apply, which keeps the value
 * and raises the event. Static readers get the kept value, so it can lag behind the network by
 * about one poll interval.
 */
#include "modules_framework/InternetConnectionManager.hpp"

#include <string>

#include "engine_core/GameObject.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Network.h"

namespace modules {

const char* ToString(Reachability value) {
    switch (value) {
        case Reachability::NotReachable: return "NotReachable";
        case Reachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case Reachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "NotReachable";
}

InternetConnectionManager* InternetConnectionManager::Create() {
    if (auto* live = Instance()) return live;
    auto* go = engine::GameObject::Create("Internet Connection Manager");
    go->DontDestroyOnLoad();
    return go->AddComponent<InternetConnectionManager>();
}

engine::Event<Reachability>& InternetConnectionManager::NetworkReachabilityChanged() {
    static engine::Event<Reachability> changed;
    return changed;
}

Reachability InternetConnectionManager::ReadPlatform() {
    // A desktop has no carrier network: reachable means the local network.
    return engine::Network::IsReachable() ? Reachability::ReachableViaLocalAreaNetwork : Reachability::NotReachable;
}

Reachability InternetConnectionManager::NetworkReachability() {
    if (auto* live = Instance(); live && live->_last) return *live->_last;
    return ReadPlatform();
}

void InternetConnectionManager::Awake() {
    if (!ClaimInstance(this)) return;
    // Poll waits before its first reading, so without this call there would be no value for the
    // first 2 seconds.
    Apply(ReadPlatform());
    StartRoutine(Poll());
}

engine::Routine InternetConnectionManager::Poll() {
    for (;;) {
        co_await engine::RealSeconds(kPollSeconds);
        Apply(ReadPlatform());
    }
}

void InternetConnectionManager::Apply(Reachability value) {
    // An empty _last lets the first reading through, so the event is raised once at the start even
    // for NotReachable.
    if (_last && *_last == value) return;
    // Stored before the event, so a listener that calls NetworkReachability already gets the new
    // value.
    _last = value;
    engine::Log::Info(std::string("Internet Reachability changed to: ") + ToString(value));
    NetworkReachabilityChanged().Raise(value);
}

}  // namespace modules
