#pragma once
// The root component of every level asset: its shooting points in visiting
// order, the spawn point, the environment and its place on the menu map.
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Math.hpp"

namespace game {

class PointController;

enum class LevelType { Normal = 0, Boss = 1, OnVehicle = 2 };

class LevelProperty : public engine::Component {
public:
    int levelIndex = 0;
    LevelType levelType = LevelType::Normal;
    std::vector<engine::Ref<PointController>> points;
    int bulletCount = 5;   // overwritten from the catalogue entry
    int moneyValue = 200;  // prize money; overwritten from the catalogue entry
    engine::TemplateRef scenePrefab;
    engine::Vec3 sceneLocalPosition{0.0f};
    engine::Vec3 sceneLocalEulerAngles{0.0f};
    engine::Ref<engine::Transform> playerSpawnPoint;
    int mapIndex = 0;
    int zoneIndex = 0;
    // Navigation cell size for a level whose route needs finer cells than the
    // usual bake (0: the usual size); set, the level bakes once instead of twice.
    float navCellSize = 0.0f;

    // Called by the character at level start; a hook for level scripts.
    void StartGame() {}

    const char* TypeName() const override { return "LevelProperty"; }
};

}  // namespace game
