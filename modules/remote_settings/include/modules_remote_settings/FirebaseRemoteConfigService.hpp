#pragma once
// The remote-config service: fetches a JSON object of keys and values over HTTP
// from its configured URL, on a worker thread, then activates it. With no URL
// it fails at the SDK-bridge step; offline or on a bad answer it fails the fetch.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "modules_framework/TimeoutManager.hpp"
#include "modules_remote_settings/RemoteConfigService.hpp"

namespace modules {

// Shipped as "Configs/RemoteConfigServiceConfig" (no URL: offline). Times in milliseconds.
struct FirebaseRemoteConfigServiceConfig : ModuleConfig {
    std::string url;               // http:// or https:// URL of the key-value document
    int initializeTimeout = 5000;  // the whole initialisation, from Initialize to activation
    int fetchTimeout = 5000;       // one whole HTTP fetch (connect, headers, body)
    int fetchCacheDuration = 5000; // a fetch younger than this is reused instead of asking again
};

class FirebaseRemoteConfigService : public RemoteConfigService {
public:
    static constexpr const char* kName = "FirebaseRemoteConfigService";
    static constexpr const char* kConfigPath = "Configs/RemoteConfigServiceConfig";

    // A null configuration means a new one (no URL).
    explicit FirebaseRemoteConfigService(std::shared_ptr<FirebaseRemoteConfigServiceConfig> config = nullptr);
    ~FirebaseRemoteConfigService() override;

    std::optional<RemoteValue> GetValue(RemoteValueType type, const std::string& key) override;
    bool Aborted() const { return _aborted; }

protected:
    void OnInitialize(CompleteFn complete) override;

private:
    struct Fetch;
    void StartFetch();
    void PollFetch();
    static void WaitForWallClock(Fetch& fetch, float maxSeconds);
    void Finish();
    void Abort(const std::string& message);
    void StopListening();
    const FirebaseRemoteConfigServiceConfig& Settings() const;

    CompleteFn _complete;
    bool _defaultsSet = false;
    bool _aborted = false;
    RemoteVariables _defaults;
    RemoteVariables _activated;
    RemoteVariables _lastFetch;
    std::optional<std::chrono::steady_clock::time_point> _lastFetchAt;
    void CancelFetch();

    std::shared_ptr<Fetch> _fetch;
    std::shared_ptr<Fetch> _workerFetch;  // the fetch the worker runs, until the next one
    std::thread _worker;
    std::optional<TimeoutManager::ListenerId> _contextListener;
    std::optional<TimeoutManager::ListenerId> _initializeTimer;
    std::optional<TimeoutManager::ListenerId> _pollTimer;
};

}  // namespace modules
