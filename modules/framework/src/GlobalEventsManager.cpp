/*
 * Turns pause changes and the application's exit into one shared save event, with the pause
 * subscription held for as long as the manager lives.
 */
#include "modules_framework/GlobalEventsManager.hpp"

#include "engine_core/GameObject.hpp"
#include "modules_framework/PauseStateManager.hpp"

namespace modules {

GlobalEventsManager* GlobalEventsManager::Create() {
    if (auto* live = Instance()) return live;
    auto* go = engine::GameObject::Create("Global Events Manager");
    go->DontDestroyOnLoad();
    return go->AddComponent<GlobalEventsManager>();
}

engine::VoidEvent& GlobalEventsManager::Save() {
    // Belongs to no instance, so listeners can be added before a manager exists.
    static engine::VoidEvent save;
    return save;
}

void GlobalEventsManager::ApplicationQuit() { Save().Raise(); }

void GlobalEventsManager::Awake() {
    if (!ClaimInstance(this)) return;
    // The subscription's own first call is not a change.
    _pauseSubscription = PauseStateManager::Paused().Subscribe([](bool init, const bool&) {
        if (!init) Save().Raise();
    });
    _subscribed = true;
}

void GlobalEventsManager::OnDestroy() {
    // The pause subject is static and outlives this object; a subscription left behind would go on
    // raising Save.
    if (_subscribed) PauseStateManager::Paused().Unsubscribe(_pauseSubscription);
    _subscribed = false;
}

}  // namespace modules
