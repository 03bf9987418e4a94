#pragma once
// Level assets: a JSON template per level under "Levels/", whose root carries
// a LevelProperty. The looked-up LevelProperty of an asset is shared for the
// run (the catalogue's bullets and prize are written onto it), as the game expects.
#include <memory>
#include <string>

#include "engine_nav/NavMesh.hpp"

namespace engine {
class GameObject;
struct Template;
}  // namespace engine

namespace game {

class LevelProperty;

struct LevelAsset {
    std::string name;  // asset name under "Levels/"
    std::shared_ptr<const engine::Template> level;
    std::shared_ptr<LevelProperty> property;  // fields of the root's LevelProperty; no object references
};

struct LevelAssets {
    // The asset "Levels/<name>" or null: unsafe or missing name, or a root
    // without LevelProperty. `error` says why.
    static std::shared_ptr<LevelAsset> Load(const std::string& name, std::string* error = nullptr);
    // The asset a shared LevelProperty came from, or null.
    static std::shared_ptr<LevelAsset> Of(const LevelProperty* property);
    static void ClearCache();
};

// The navigation settings of every level: a crawling character fits under 1.2.
// The bake is limited to the walked area; a level whose route needs finer cells
// sets navCellSize, or is baked again at 0.2.
engine::NavBakeSettings LevelNavSettings();

struct BuiltLevel {
    engine::GameObject* root = nullptr;
    LevelProperty* property = nullptr;
    engine::GameObject* environment = nullptr;
    std::shared_ptr<engine::NavMesh> navMesh;
    engine::NavBakeReport bake;
    double instantiateMilliseconds = 0;
    bool bakedTwice = false;  // the route failed at the level's cell size
};

// Builds a level in the current world: a copy of the asset at the origin named
// "Created_" + the asset object's name, the environment as its child at the
// authored offset, the asset's bullets and prize copied on, and the navigation
// mesh baked from the static box colliders. Throws engine::ContentError on bad content.
BuiltLevel BuildLevelContent(const LevelAsset& asset);

// Bakes the current world's navigation mesh from the static, solid box
// colliders under `root` (not triggers, no rigid body, not on enemies,
// civilians or shootable props), around the spawn point, the points and the
// agents, at the level's navCellSize when it sets one. A route that fails is
// baked again at 0.2 (`bakedTwice`). The same level built again gets its mesh
// from the bake cache.
std::shared_ptr<engine::NavMesh> BakeLevelNavMesh(engine::GameObject* root, engine::NavBakeReport* report,
                                                  bool* bakedTwice = nullptr);

}  // namespace game
