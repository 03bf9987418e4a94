#pragma once
// Whether the game counts as paused: focus loss and application pause ask the
// external getter (true by default); regaining focus or resuming clears it.
#include <functional>

#include "modules_framework/Subject.hpp"

namespace modules {

class PauseStateManager {
public:
    static Subject<bool>& Paused();
    // Throws std::invalid_argument for an empty getter.
    static void SetExternalPauseStateGetter(std::function<bool()> getter);

    // Wired by the app to the window: focus loss / minimise and their ends.
    static void OnApplicationFocus(bool hasFocus);
    static void OnApplicationPause(bool paused);
    static void SetPaused(bool paused) { OnApplicationPause(paused); }

    // Default getter and not paused (tests, new runs).
    static void Reset();
};

}  // namespace modules
