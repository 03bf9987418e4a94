#pragma once
// Calls into the services and the character that may not be built yet.
#include "engine_core/World.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameManager.hpp"

#if defined(LS_COMBAT_HAS_PLAYER) && __has_include("game_player/Character.hpp")
#include "game_player/Character.hpp"
#define LS_COMBAT_CHARACTER 1
#endif

namespace game::combat {

inline EventController* Hub() { return EventController::Instance(); }
inline bool IsGameOver() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->isGameOver;
}
inline void RaiseStat(GameStatType type) {
    if (auto* hub = Hub()) hub->OnChangeGameStatData.Raise(1, type);
}

// Haptic pulses: the services' haptics are not part of this library's build yet.
inline void HapticLight() {}
inline void HapticMedium() {}
inline void HapticHeavy() {}

}  // namespace game::combat
