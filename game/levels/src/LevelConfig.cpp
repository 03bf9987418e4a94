#include "game_levels/LevelConfig.hpp"

#include "engine_data/Assets.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_levels/LevelController.hpp"
#include "modules_remote_settings/Confivo.hpp"

namespace game {

namespace {
const LevelDataModelList kNoCatalogue;

// Delivers the loaded catalogue to the scene's level controller, if there is one.
void RaiseLevelLoad() {
    levels::LevelController* controller = levels::LevelController::Instance();
    auto config = LevelConfig::Asset();
    if (!controller || !config) return;
    controller->LevelLoadEvent.Raise(config->levelData);
}
}  // namespace

void LevelConfig::Inject() {
    if (_injected) return;
    _injected = true;
    std::shared_ptr<LevelConfig> config;
    try {
        config = engine::Assets::LoadConfig<LevelConfig>(kAssetPath);
    } catch (const std::exception& e) {
        GameLogger::LogError(std::string("LevelConfig : ") + e.what());
    }
    if (!config) return;
    _levelConfig = config;
    _isFirstSession = true;
    if (modules::Confivo* confivo = modules::Confivo::Instance()) {
        confivo->RegisterConfig(config);
        confivo->WhenInitialized(RaiseLevelLoad);
        confivo->WhenFailedToInitialize(RaiseLevelLoad);
    }
}

const LevelDataModelList& LevelConfig::LevelDataModelListValue() {
    return _levelConfig ? _levelConfig->levelData : kNoCatalogue;
}

void LevelConfig::Reset() {
    _levelConfig.reset();
    _isFirstSession = false;
    _injected = false;
}

std::string LevelConfig::CheckCatalogue(const LevelDataModelList& list) {
    if (list.levelDataList.empty()) return "the level catalogue is empty";
    for (std::size_t i = 0; i < list.levelDataList.size(); ++i) {
        const std::string& name = list.levelDataList[i].levelName;
        if (!engine::Assets::IsSafeName(name))
            return "levelDataList[" + std::to_string(i) + "].levelName \"" + name + "\" is not a plain asset name";
    }
    return {};
}

}  // namespace game
