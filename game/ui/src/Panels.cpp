/*
 * Writes the final score into the finish panel's label; BaseUIController::FinishGame calls it
 * right after opening that panel.
 */
#include "engine_core/GameObject.hpp"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_flow/Utils.hpp"
#include "game_services/Audio.hpp"
#include "game_flow/DevHooks.hpp"
#include "game_ui/Panels.hpp"
#include "game_ui/UIController.hpp"

namespace game {

void FinishPanel::Finish(int score) {
    // Goes through float, which holds whole numbers exactly up to 16,777,216.
    if (engine::UiText* t = scoreText.Get()) t->SetText(Utils::NumberToString(static_cast<float>(score)));
}

// ---- game over

}  // namespace game
