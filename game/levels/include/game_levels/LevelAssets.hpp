#pragma once
// Level assets: a JSON template per level under "Levels/", whose root carries
// a LevelProperty. The looked-up LevelProperty of an asset is shared for the
// run (the catalogue's bullets and prize are written onto it), as the game expects.
#include <cstdint>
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
    engine::NavBakeReport bake;    // also for a mesh read from its file (the time is the read)
    double instantiateMilliseconds = 0;
    bool bakedTwice = false;       // the route failed at the level's cell size
    bool navFromFile = false;      // the mesh came from the bake shipped beside the level
    std::uint64_t navKey = 0;      // NavBakeKey of the level's geometry and settings
};

// Where a build takes its navigation mesh from: the bake shipped beside the
// level when it was made from the same geometry and settings (else a bake), or
// always a bake (the validator, the bake writer).
enum class LevelNavSource { ShippedOrBake, Bake };

// Builds a level in the current world: a copy of the asset at the origin named
// "Created_" + the asset object's name, the environment as its child at the
// authored offset, the asset's bullets and prize copied on, and the navigation
// mesh, read from "Levels/<name>.nav" or baked from the static box colliders.
// Throws engine::ContentError on bad content.
BuiltLevel BuildLevelContent(const LevelAsset& asset, LevelNavSource nav = LevelNavSource::ShippedOrBake);

// What a level's navigation mesh is baked from: the static box colliders and
// the level's settings, bounded to the walked area.
struct LevelNavInput {
    engine::NavMeshBuilder geometry;
    engine::NavBakeSettings settings;
};
LevelNavInput LevelNavGeometry(engine::GameObject* root);

// The content path of a level's shipped bake: "Levels/<name>.nav".
std::string LevelNavFile(const std::string& levelName);

// The mesh of the bake shipped for a level, when its file is whole and was
// baked for `key`; kept for the run, so a retry reads nothing. Null otherwise:
// no file (`refused` empty), or a file that can't be used (`refused` names the
// file, its field and why).
std::shared_ptr<engine::NavMesh> LoadShippedNavMesh(const std::string& levelName, std::uint64_t key,
                                                    std::string* refused = nullptr);

// Bakes the current world's navigation mesh from the static, solid box
// colliders under `root` (not triggers, no rigid body, not on enemies,
// civilians or shootable props), around the spawn point, the points and the
// agents, at the level's navCellSize when it sets one. A route that fails is
// baked again at 0.2 (`bakedTwice`). The same level built again gets its mesh
// from the bake cache.
std::shared_ptr<engine::NavMesh> BakeLevelNavMesh(engine::GameObject* root, engine::NavBakeReport* report,
                                                  bool* bakedTwice = nullptr);
std::shared_ptr<engine::NavMesh> BakeLevelNavMesh(engine::GameObject* root, const LevelNavInput& input,
                                                  engine::NavBakeReport* report, bool* bakedTwice = nullptr);

}  // namespace game
