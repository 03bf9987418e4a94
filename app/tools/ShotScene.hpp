#pragma once
// What the offscreen shot tools share: a world with a window, and a level of
// the catalogue seen from behind its first shooting point.
#include <memory>
#include <optional>
#include <string>

#include "game_levels/Levels.hpp"

namespace engine {
class RenderSystem;
class World;
}  // namespace engine

namespace longshot_tools {

struct ShotWindow {
    std::string content;
    int width = 1280, height = 720;
    bool ui = false;  // input and the interface too, drawn over the scene
};

// Content roots, in-memory settings and every content type, then the systems a
// level needs and a window. Null, with a message naming `tool`, when there is
// no OpenGL ES context.
engine::RenderSystem* OpenShotWindow(engine::World& world, const ShotWindow& window, const char* tool);

struct ShotLevel {
    std::string name;
    std::shared_ptr<game::LevelAsset> asset;
    game::BuiltLevel built;
};

// Builds catalogue level `level` (the catalogue repeats past its end) under a
// sun. Nothing, with `error` set, when the catalogue is empty or the level
// does not load or build.
std::optional<ShotLevel> BuildShotLevel(int level, std::string& error);

// A main camera behind and above the first shooting point, looking along it,
// or at the middle of its enemies with `atEnemies`.
void PlaceCameraBehindFirstPoint(const game::BuiltLevel& built, bool atEnemies);

}  // namespace longshot_tools
