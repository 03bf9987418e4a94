/*
 * Registers the level data, the catalogue asset and the level components with the type registry,
 * under the names the registry knows them by. Validators attached here check the catalogue and the
 * movers' points.
 */
#include "engine_data/Register.hpp"
#include "game_levels/Levels.hpp"
#include "modules_remote_settings/RemoteValue.hpp"

namespace game {

void RegisterLevelTypes() {
    auto& r = engine::TypeRegistry::Get();
    // The quoted names are separate from the C++ members, so renaming a member leaves the
    // registered name as it was. Changing a quoted name affects any data that uses it.
    r.Record<LevelDataModel>("LevelDataModel")
        .Field("levelIndex", &LevelDataModel::levelIndex)
        .Field("levelName", &LevelDataModel::levelName)
        .Field("bulletCount", &LevelDataModel::bulletCount)
        .Field("prizeMoney", &LevelDataModel::prizeMoney);
    r.Record<LevelDataModelList>("LevelDataModelList").Field("levelDataList", &LevelDataModelList::levelDataList);
    // The marks attach the remote key and the parser name to this type, and the validator ties it
    // to the same catalogue check that LevelConfig offers.
    r.Asset<LevelConfig>("LevelConfig")
        .Field("levelData", &LevelConfig::levelData)
        .Mark(modules::kRemoteMark, LevelConfig::kRemoteKey, true)
        .Mark(modules::kParserMark, "JSON")
        .Validate([](const LevelConfig& c) -> std::optional<std::string> {
            // CheckCatalogue reports success as an empty string, while a validator reports it as
            // no value, so the result is translated here. Just the first problem gets through, for
            // example one starting with "levelDataList[2].bulletCount: ".
            std::string problem = LevelConfig::CheckCatalogue(c.levelData);
            if (problem.empty()) return std::nullopt;
            return problem;
        });

    // Adds no fields of its own here; it just names its base type.
    r.Component<levels::LevelController>("LevelController").Base<BaseLevelController>();

    r.Component<LevelSkybox>("LevelSkybox")
        .Field("isFog", &LevelSkybox::isFog)
        .Field("fogIntensity", &LevelSkybox::fogIntensity)
        .Field("sunColor", &LevelSkybox::sunColor)
        .Field("sunIntensity", &LevelSkybox::sunIntensity)
        .Field("sunRotation", &LevelSkybox::sunRotation)
        .Field("dayTime", &LevelSkybox::dayTime)
        .Field("ambientMode", &LevelSkybox::ambientMode)
        .Field("ambientColor", &LevelSkybox::ambientColor)
        .Field("fogColor", &LevelSkybox::fogColor)
        .Field("skyColor", &LevelSkybox::skyColor)
        .Field("skyHorizonColor", &LevelSkybox::skyHorizonColor);
    // The applyEnemyCarsCount callback is not among these fields, so registered data alone does
    // not make Start pass the count on.
    r.Component<VehicleLevelProperty>("VehicleLevelProperty")
        .Field("levelId", &VehicleLevelProperty::levelId)
        .Field("prizeMoney", &VehicleLevelProperty::prizeMoney)
        .Field("enemyCarsCount", &VehicleLevelProperty::enemyCarsCount)
        .Field("spawner", &VehicleLevelProperty::spawner)
        .Field("vehicleLevelType", &VehicleLevelProperty::vehicleLevelType);
    // Registered ahead of MoveTrigger, which names it as its base.
    r.Component<BaseLevelObjectTrigger>("BaseLevelObjectTrigger")
        .Field("isTrigger", &BaseLevelObjectTrigger::isTrigger)
        .Operation("Trigger", &BaseLevelObjectTrigger::Trigger);
    r.Component<MoveTrigger>("MoveTrigger")
        .Base<BaseLevelObjectTrigger>()
        .Field("points", &MoveTrigger::points)
        .Validate([](const MoveTrigger& m) -> std::optional<std::string> {
            // Matches MoveTrigger::Update, which returns early with fewer than two points. A
            // single point would place the object in Awake but never move it.
            if (m.points.size() >= 2) return std::nullopt;
            return "a mover needs at least two points";
        })
        .Field("movableObject", &MoveTrigger::movableObject)
        .Field("speed", &MoveTrigger::speed)
        .Field("pingPong", &MoveTrigger::pingPong)
        .Field("triggerOnStart", &MoveTrigger::triggerOnStart)
        .Field("wheels", &MoveTrigger::wheels)
        .Field("rotateAxis", &MoveTrigger::rotateAxis)
        .Field("rotateSpeed", &MoveTrigger::rotateSpeed)
        .Field("onReachLastPoint", &MoveTrigger::onReachLastPoint);
}

}  // namespace game
