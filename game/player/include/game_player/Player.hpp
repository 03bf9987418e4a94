#pragma once
// Everything the player library offers, and its registration.
#include "game_player/Cameras.hpp"
#include "game_player/Character.hpp"
#include "game_player/CharacterModel.hpp"
#include "game_player/FirstPersonState.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_player/PlayerAudioController.hpp"
#include "game_player/PointController.hpp"
#include "game_player/ScopeView.hpp"
#include "game_player/State.hpp"
#include "game_player/ThirdPersonState.hpp"
#include "game_player/Triggers.hpp"

namespace game {
// Registers every player component and record with its content fields.
void RegisterPlayerTypes();
}  // namespace game
