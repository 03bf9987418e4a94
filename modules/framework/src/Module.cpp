/*
 * Runs the lifecycle that modules share: Initialize checks the config and the network, hands the
 * work to OnInitialize, and Complete records the result and tells those who wait. Failures found
 * before OnInitialize go through Complete as well, so waiting callbacks hear of them too. A run
 * that stops for lack of a network subscribes to reachability changes and starts over once there
 * is a connection. The run number and the _alive flag keep out completions that arrive too late.
 */
#include "modules_framework/Module.hpp"

#include "modules_framework/InternetConnectionManager.hpp"
#include "modules_framework/Kitmoor.hpp"

namespace modules {

Module::Module(std::string typeName)
    : _typeName(std::move(typeName)), _logger(_typeName), _alive(std::make_shared<bool>(true)) {}

// The flag goes down first: a completion still held by OnInitialize's work checks it before
// touching this object. The network handler captures a bare this, so it has to be removed here.
Module::~Module() {
    *_alive = false;
    StopWatchingNetwork();
    Kitmoor::Unregister(this);
}

// A null config is stored but leaves the logger's flags as they were; Initialize then fails on it.
void Module::SetConfig(std::shared_ptr<ModuleConfig> config) {
    _config = std::move(config);
    if (!_config) return;
    LogFlags flags = _config->logFlags;
    if (_config->overrideLogFlagsToAllOnDebugMode && Kitmoor::debugMode) flags = LogFlags::All;
    _logger.SetFlags(flags);
}

bool Module::Ready() const {
    return _initCompleted && _initResult.Value() == InitializationResult::Initialized;
}

void Module::Initialize() {
    if (_initCompleted) {
        _logger.Error(LatePrefix() + "Already initialized!");
        return;
    }
    if (_initializing) {
        _logger.Warning(LatePrefix() + "Already initializing!");
        return;
    }
    _initializing = true;
    // Each run gets its own number, so a completion carrying 1 is dropped once _run is 2.
    const unsigned run = ++_run;

    if (!_config) {
        _logger.Error(LatePrefix() + "Config is not found!");
        Complete(InitializationResult::FailedToInitialize, run);
        return;
    }
    if (!_config->enabled) {
        _logger.Warning(LatePrefix() + _typeName + " is not enabled!");
        Complete(InitializationResult::FailedToInitialize, run);
        return;
    }
    if (_config->internetRequired && !InternetConnectionManager::IsReachable()) {
        _logger.Warning(LatePrefix() + "App is offline, will initialize again after being online.");
        Complete(InitializationResult::FailedToInitialize, run);
        WatchForNetwork();
        return;
    }

    _logger.Info(LatePrefix() + "Initializing...");
    std::weak_ptr<bool> alive = _alive;
    OnInitialize([this, alive, run](InitializationResult result) {
        if (auto a = alive.lock(); a && *a) Complete(result, run);
    });
}

void Module::Complete(InitializationResult result, unsigned run) {
    // A module completes once per initialisation; a straggler of an earlier run is ignored.
    if (_initCompleted || run != _run) return;
    // The state is set before anyone is told, so a callback that calls WhenReady from here is
    // answered at once.
    _initCompleted = true;
    _initializing = false;
    _initResult.SetValue(result);
    // The callbacks are spent by this result, even a WhenInitialized one that a failure leaves
    // uncalled; only _initStateEvent is raised again for a later run.
    auto waits = std::move(_waits);
    _waits.clear();
    _initStateEvent.Raise(result);
    for (auto& wait : waits) wait(result);
    _logger.Info(LatePrefix() + "Initialization complete with result: " + ToString(result));
}

void Module::WhenInitialized(std::function<void()> callback) {
    if (!callback) return;
    if (_initCompleted) {
        if (_initResult.Value() == InitializationResult::Initialized) callback();
        return;
    }
    _waits.push_back([callback = std::move(callback)](InitializationResult result) {
        if (result == InitializationResult::Initialized) callback();
    });
}

void Module::WhenFailedToInitialize(std::function<void()> callback) {
    if (!callback) return;
    if (_initCompleted) {
        if (_initResult.Value() == InitializationResult::FailedToInitialize) callback();
        return;
    }
    _waits.push_back([callback = std::move(callback)](InitializationResult result) {
        if (result == InitializationResult::FailedToInitialize) callback();
    });
}

void Module::WhenReady(std::function<void(InitializationResult)> callback) {
    if (!callback) return;
    if (_initCompleted) {
        callback(*_initResult.Value());
        return;
    }
    _waits.push_back(std::move(callback));
}

void Module::WatchForNetwork() {
    if (_networkHandler) return;
    _networkHandler = InternetConnectionManager::NetworkReachabilityChanged().Add([this](Reachability value) {
        if (value == Reachability::NotReachable) return;
        StopWatchingNetwork();
        // Initialize refuses a completed module, so the flag is cleared first. With the handler
        // already removed, another offline run can subscribe again.
        _initCompleted = false;
        _lateInitialized = true;
        Initialize();
    });
}

void Module::StopWatchingNetwork() {
    // Zero stands for no subscription, so repeated calls do nothing.
    if (!_networkHandler) return;
    InternetConnectionManager::NetworkReachabilityChanged().Remove(_networkHandler);
    _networkHandler = 0;
}

}  // namespace modules
