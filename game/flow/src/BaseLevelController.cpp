#include "game_flow/BaseLevelController.hpp"
#include "game_flow/DevHooks.hpp"

#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_platform/SettingsStore.h"

namespace game {

void BaseLevelController::Awake() {
    BaseLevelController* live = _instance.Get();
    if (live && live != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<BaseLevelController>(this);
}

void BaseLevelController::SetCurrentLevel(int level) {
    _currentLevel = level;
    engine::Prefs::SetInt(_levelKey, level);
}

int BaseLevelController::GetCurrentLevel() {
    if (!engine::Prefs::HasKey(_levelKey)) {
        SetCurrentLevel(1);
    } else {
        // Levels count from 1: a stored 0 or negative number (a damaged value) plays level 1.
        _currentLevel = std::max(1, engine::Prefs::GetInt(_levelKey, 1));
    }
    return _currentLevel;
}

void BaseLevelController::ApplyDebugLevel() {
    // A development aid: a shipped scene's debug level never reaches players.
    if (debugLevel > 0 && DevHooks::Enabled()) SetCurrentLevel(debugLevel);
}

}  // namespace game
