#pragma once
// One lifecycle for every service module and service: a configuration that can
// switch it off, a single initialisation with a result, the internet rule, and
// three ways to wait for the result.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine_core/Event.hpp"
#include "modules_framework/InitializationResult.hpp"
#include "modules_framework/ModuleConfig.hpp"
#include "modules_framework/ModuleLogger.hpp"
#include "modules_framework/Subject.hpp"

namespace modules {

class Module {
public:
    using CompleteFn = std::function<void(InitializationResult)>;

    // typeName appears in log lines ("<typeName> is not enabled!").
    explicit Module(std::string typeName);
    virtual ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // Starts the module. Twice logs "Already initializing!" / "Already initialized!".
    // A module that needs the internet and starts offline completes with
    // FailedToInitialize and initialises again (a "late" run) once online.
    void Initialize();

    // One-shots. The first two are dropped at the module's first completion,
    // whatever its result: a late run after coming online never calls them.
    // After a completion they run at once only if the stored result matches.
    void WhenInitialized(std::function<void()> callback);
    void WhenFailedToInitialize(std::function<void()> callback);
    // Runs once the module has completed, whatever the result (at once if it has).
    void WhenReady(std::function<void(InitializationResult)> callback);

    // Completed with Initialized.
    bool Ready() const;
    bool Initializing() const { return _initializing; }
    bool InitCompleted() const { return _initCompleted; }
    // True once the module runs again after coming online; also set by a module
    // that starts its services during its own late run.
    bool LateInitialized() const { return _lateInitialized; }
    void SetLateInitialized(bool late) { _lateInitialized = late; }
    // "Late " during a late run, "" otherwise.
    std::string LatePrefix() const { return _lateInitialized ? "Late " : ""; }

    const Subject<std::optional<InitializationResult>>& InitResult() const { return _initResult; }
    // Every completion, for long-lived listeners.
    engine::Event<InitializationResult>& InitStateEvent() { return _initStateEvent; }

    const std::string& TypeName() const { return _typeName; }
    ModuleConfig* Config() const { return _config.get(); }
    void SetConfig(std::shared_ptr<ModuleConfig> config);
    const ModuleLogger& Logger() const { return _logger; }

protected:
    // The module's own start. Call `complete` once, now or later, on the main thread.
    virtual void OnInitialize(CompleteFn complete) = 0;

private:
    void Complete(InitializationResult result, unsigned run);
    void WatchForNetwork();
    void StopWatchingNetwork();

    std::string _typeName;
    std::shared_ptr<ModuleConfig> _config;
    ModuleLogger _logger;
    bool _initializing = false;
    bool _initCompleted = false;
    bool _lateInitialized = false;
    unsigned _run = 0;  // completions of earlier runs are ignored
    Subject<std::optional<InitializationResult>> _initResult;
    engine::Event<InitializationResult> _initStateEvent;
    std::vector<std::function<void(InitializationResult)>> _waits;  // one-shots
    int _networkHandler = 0;
    std::shared_ptr<bool> _alive;
};

}  // namespace modules
