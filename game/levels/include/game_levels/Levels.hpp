#pragma once
// Everything the level library offers, and its registration.
#include "game_levels/LevelAssets.hpp"
#include "game_levels/LevelConfig.hpp"
#include "game_levels/LevelController.hpp"
#include "game_levels/LevelObjects.hpp"
#include "game_levels/MoveTrigger.hpp"

namespace game {
// Registers the level components, LevelConfig and the catalogue records, and
// makes the content name "LevelController" mean game::levels::LevelController.
// Call after RegisterFlowTypes, RegisterPlayerTypes and RegisterCombatTypes.
void RegisterLevelTypes();
}  // namespace game
