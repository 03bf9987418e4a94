#pragma once
// Everything the combat library offers, and its registration.
#include "game_combat/BaseShootable.hpp"
#include "game_combat/BulletTime.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_combat/EnemyParts.hpp"
#include "game_combat/EnemyPatrolling.hpp"
#include "game_combat/Gadgets.hpp"
#include "game_combat/KillText.hpp"
#include "game_combat/Props.hpp"

namespace game {
// Registers every combat component and record with its content fields.
void RegisterCombatTypes();
}  // namespace game
