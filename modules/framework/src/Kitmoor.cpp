/*
 * Keeps the list of registered modules and starts the ones configured to start by themselves, once
 * the shared managers have been requested.
 */
#include "modules_framework/Kitmoor.hpp"

#include <algorithm>

#include "modules_framework/GlobalEventsManager.hpp"
#include "modules_framework/InternetConnectionManager.hpp"
#include "modules_framework/Module.hpp"

namespace modules {

namespace {
// Holds plain pointers without owning them, so a module must be unregistered before it is
// destroyed.
std::vector<Module*>& Registered() {
    static std::vector<Module*> modules;
    return modules;
}
}  // namespace

void Kitmoor::CreateManagers() {
    InternetConnectionManager::Create();
    GlobalEventsManager::Create();
}

void Kitmoor::Register(Module* module) {
    auto& list = Registered();
    if (module && std::find(list.begin(), list.end(), module) == list.end()) list.push_back(module);
}

void Kitmoor::Unregister(Module* module) { std::erase(Registered(), module); }

void Kitmoor::StartModules() {
    CreateManagers();
    // Iterates over a copy, because an Initialize that registers or unregisters modules would
    // invalidate iterators into the real list. A module added meanwhile waits for the next call,
    // which skips those already started.
    auto list = Registered();
    for (Module* m : list)
        if (m->Config() && m->Config()->autoInitialize && !m->Initializing() && !m->InitCompleted()) m->Initialize();
}

}  // namespace modules
