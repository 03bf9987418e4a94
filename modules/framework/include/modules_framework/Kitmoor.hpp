#pragma once
// Start-up of the module framework: the shared managers and the modules that
// initialise themselves.
#include <vector>

namespace modules {

class Module;

class Kitmoor {
public:
    // Debug builds may widen module logs (OverrideLogFlagsToAllOnDebugMode).
    static inline bool debugMode = false;

    // Creates the reachability manager and the global events manager in the
    // current world (or finds the live ones).
    static void CreateManagers();

    // Remembers a module for StartModules.
    static void Register(Module* module);
    static void Unregister(Module* module);
    // Creates the managers, then initialises every registered module whose
    // configuration has AutoInitialize.
    static void StartModules();
};

}  // namespace modules
