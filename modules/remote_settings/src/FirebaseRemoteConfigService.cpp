#include "modules_remote_settings/FirebaseRemoteConfigService.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "engine_core/Time.hpp"
#include "engine_platform/Http.h"

namespace modules {

// One fetch on the worker thread. The main thread polls `done` once a frame;
// the worker never touches the engine, so it can outlive a world safely.
struct FirebaseRemoteConfigService::Fetch {
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};  // set when nobody waits for the answer any more
    std::mutex mutex;
    std::condition_variable landed;
    // When it started, on the engine's real-time clock and on the wall clock.
    float engineStart = 0;
    std::chrono::steady_clock::time_point wallStart;
    bool ok = false;
    std::string error;
    RemoteVariables values;
};

FirebaseRemoteConfigService::FirebaseRemoteConfigService(std::shared_ptr<FirebaseRemoteConfigServiceConfig> config)
    : RemoteConfigService(kName) {
    SetConfig(config ? std::move(config) : std::make_shared<FirebaseRemoteConfigServiceConfig>());
}

FirebaseRemoteConfigService::~FirebaseRemoteConfigService() {
    StopListening();
    CancelFetch();
    if (!_worker.joinable()) return;
    // Exit never waits long for a server: the cancelled request ends within
    // milliseconds; a worker still stuck (a name lookup) is left to finish alone,
    // holding only its own share of the fetch.
    bool landed = true;
    if (_workerFetch) {
        std::unique_lock lock(_workerFetch->mutex);
        landed = _workerFetch->landed.wait_for(lock, std::chrono::seconds(1), [&] { return _workerFetch->done.load(); });
    }
    if (landed)
        _worker.join();
    else
        _worker.detach();
}

void FirebaseRemoteConfigService::CancelFetch() {
    if (_workerFetch) _workerFetch->cancel = true;
}

const FirebaseRemoteConfigServiceConfig& FirebaseRemoteConfigService::Settings() const {
    return *static_cast<const FirebaseRemoteConfigServiceConfig*>(Config());
}

void FirebaseRemoteConfigService::OnInitialize(CompleteFn complete) {
    _complete = std::move(complete);
    _aborted = false;
    const auto& settings = Settings();

    // The shared start-up deadline. A run started after coming online is past
    // start-up and is bounded by initializeTimeout alone.
    if (!LateInitialized()) {
        _contextListener = TimeoutManager::Listen(TimeoutManager::kInitializationContext, [this] { Abort("Timeout"); });
        if (_aborted) return;
    }
    _initializeTimer = TimeoutManager::After(static_cast<float>(settings.initializeTimeout) / 1000.0f, [this] { Abort("Timeout"); });

    // The SDK bridge stand-in is usable only with a document URL.
    if (settings.url.empty()) {
        Logger().Error("No remote config URL configured");
        Abort("Firebase is failed to initialize");
        return;
    }

    // Set defaults, then fetch; activation follows when the fetch lands.
    if (DefaultRemoteVariables()) _defaults = *DefaultRemoteVariables();
    _defaultsSet = true;
    const auto now = std::chrono::steady_clock::now();
    if (_lastFetchAt && now - *_lastFetchAt < std::chrono::milliseconds(settings.fetchCacheDuration)) {
        _activated = _lastFetch;
        Finish();
        return;
    }
    StartFetch();
}

void FirebaseRemoteConfigService::StartFetch() {
    CancelFetch();
    if (_worker.joinable()) _worker.join();
    _fetch = std::make_shared<Fetch>();
    _workerFetch = _fetch;
    _fetch->engineStart = engine::Time::realtimeSinceStartup;
    _fetch->wallStart = std::chrono::steady_clock::now();
    const std::string url = Settings().url;
    const double timeout = std::max(0.001, Settings().fetchTimeout / 1000.0);
    _worker = std::thread([fetch = _fetch, url, timeout] {
        engine::HttpResult answer = engine::Http::Get(url, timeout, &fetch->cancel);
        std::unique_lock lock(fetch->mutex);
        if (!answer.ok) {
            fetch->error = "fetch failed: " + (answer.error.empty() ? "status " + std::to_string(answer.status) : answer.error);
        } else {
            RemoteDocument doc = ParseRemoteDocument(answer.body);
            fetch->ok = doc.ok;
            fetch->error = doc.error;
            fetch->values = std::move(doc.values);
        }
        fetch->done = true;
        lock.unlock();
        fetch->landed.notify_all();
    });
    _pollTimer = TimeoutManager::After(0, [this] { PollFetch(); });
}

void FirebaseRemoteConfigService::PollFetch() {
    _pollTimer.reset();
    if (_aborted || !_fetch) return;
    // The fetch ends a little after its own deadline (its worker started later): allow it a second more.
    WaitForWallClock(*_fetch, static_cast<float>(Settings().fetchTimeout) / 1000.0f + 1.0f);
    if (!_fetch->done) {
        _pollTimer = TimeoutManager::After(0, [this] { PollFetch(); });
        return;
    }
    std::shared_ptr<Fetch> fetch = std::move(_fetch);
    std::lock_guard lock(fetch->mutex);
    if (!fetch->ok) {
        Logger().Error(fetch->error);
        Abort("Error occured while ConfigureFirebase");
        return;
    }
    _lastFetch = std::move(fetch->values);
    _lastFetchAt = std::chrono::steady_clock::now();
    _activated = _lastFetch;
    Finish();
}

// The deadlines run on engine real time, the fetch on the wall clock. A loop
// that runs frames faster than the wall clock (a simulation, a test) would
// otherwise see the deadline pass before the server had any real time to
// answer. So the engine never gets more than a frame ahead of the fetch: wait
// for the wall clock to catch up, or for the answer, whichever comes first. In
// a normal frame loop the engine is not ahead and this returns at once. The
// wait never outlasts the fetch's own timeout by more than a second.
void FirebaseRemoteConfigService::WaitForWallClock(Fetch& fetch, float maxSeconds) {
    const float ahead = engine::Time::realtimeSinceStartup - fetch.engineStart - engine::Time::unscaledDeltaTime;
    if (!(ahead > 0)) return;  // also a world restarted under us
    const auto spent = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::min(ahead, maxSeconds)));
    std::unique_lock lock(fetch.mutex);
    fetch.landed.wait_until(lock, fetch.wallStart + spent, [&] { return fetch.done.load(); });
}

void FirebaseRemoteConfigService::Finish() {
    Logger().Info("Initialization complete...");
    StopListening();
    if (auto complete = std::move(_complete)) complete(InitializationResult::Initialized);
}

void FirebaseRemoteConfigService::Abort(const std::string& message) {
    if (_aborted || !_complete) return;
    StopListening();
    _aborted = true;
    CancelFetch();
    _fetch.reset();  // a fetch still in flight is ignored
    Logger().Error(message);
    if (auto complete = std::move(_complete)) complete(InitializationResult::FailedToInitialize);
}

void FirebaseRemoteConfigService::StopListening() {
    for (auto* id : {&_contextListener, &_initializeTimer, &_pollTimer})
        if (*id) {
            TimeoutManager::StopListening(**id);
            id->reset();
        }
}

std::optional<RemoteValue> FirebaseRemoteConfigService::GetValue(RemoteValueType type, const std::string& key) {
    const RemoteVariables* source = nullptr;
    if (!_defaultsSet || _aborted) {
        source = DefaultRemoteVariables();
    } else if (auto it = _activated.find(key); it != _activated.end()) {
        return ConvertRemoteValue(type, it->second);
    } else {
        source = &_defaults;
    }
    if (source)
        if (auto it = source->find(key); it != source->end()) return ConvertRemoteValue(type, it->second);
    Logger().Error(key + " isn't in defaultValues dictionary. Returning\"default\"...");
    return std::nullopt;
}

}  // namespace modules
