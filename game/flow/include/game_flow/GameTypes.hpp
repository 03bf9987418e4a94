#pragma once
// Small shared enumerations, stored as integers.
namespace game {

enum class GameOverFailType { None = 0, CivilianKilled = 1, OutOfAmmo = 2 };

enum class GameStatType { KillCount = 0, AccuracyRate = 1, LongestDistance = 2, Headshot = 3, Explosion = 4, LevelCompletion = 5 };

const char* ToString(GameOverFailType type);

}  // namespace game
