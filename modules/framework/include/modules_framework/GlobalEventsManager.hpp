#pragma once
// The global save event: raised when the application quits and whenever the
// pause state changes. Modules write their stores on it.
#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Singleton.hpp"

namespace modules {

class GlobalEventsManager : public engine::Component, public engine::Singleton<GlobalEventsManager> {
public:
    // The live manager, or a new one on "Global Events Manager" (kept across loads).
    static GlobalEventsManager* Create();

    static engine::VoidEvent& Save();
    // Called by the app when it quits.
    static void ApplicationQuit();

    void Awake() override;
    void OnDestroy() override;

private:
    int _pauseSubscription = 0;
    bool _subscribed = false;
};

}  // namespace modules
