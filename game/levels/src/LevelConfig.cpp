/*
 * Loads the level catalogue once, registers it with the remote-settings module and passes it to
 * the scene's level controller when that module reports either success or failure. Inject fills
 * one shared config pointer; readers go through it and get an empty list while it is unset. The
 * catalogue check gathers the problems of all entries, and its string form reports just the first.
 * Reset drops the shared config and lets Inject run again.
 */
#include "game_levels/LevelConfig.hpp"

#include <set>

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
    // The flag goes up before the load, so a failed load is not tried again until Reset clears it.
    // Until then readers get the empty catalogue.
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
        // Both outcomes lead to the same delivery, so a failed start of the module still gives the
        // level controller the catalogue that was loaded here.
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

std::vector<LevelConfig::CatalogueProblem> LevelConfig::CatalogueProblems(const LevelDataModelList& list) {
    std::vector<CatalogueProblem> out;
    if (list.levelDataList.empty()) {
        // Entry -1 marks a problem of the list as a whole; CheckCatalogue tests for it and leaves
        // out the entry prefix.
        out.push_back({-1, "", "the level catalogue is empty"});
        return out;
    }
    std::set<int> seen;
    for (std::size_t i = 0; i < list.levelDataList.size(); ++i) {
        const LevelDataModel& m = list.levelDataList[i];
        const int entry = static_cast<int>(i);
        // A negative index never enters the set, so two entries with -1 are both reported as
        // negative, not as duplicates. With indexes 3, 5, 3 the problem is put on entry 2, and
        // entry 0 stays unreported.
        if (m.levelIndex < 0) out.push_back({entry, "levelIndex", "levelIndex " + std::to_string(m.levelIndex) + " is negative"});
        else if (!seen.insert(m.levelIndex).second)
            out.push_back({entry, "levelIndex", "levelIndex " + std::to_string(m.levelIndex) + " is used by an earlier entry"});
        // The name is checked before it is joined into a path, so the lookup below runs just for
        // plain names.
        if (!engine::Assets::IsSafeName(m.levelName))
            out.push_back({entry, "levelName", "\"" + m.levelName + "\" is not a plain asset name"});
        else if (!engine::Assets::Exists("Levels/" + m.levelName))
            out.push_back({entry, "levelName", "no level asset Levels/" + m.levelName});
        if (m.bulletCount < 1 || m.bulletCount > kMaxBulletCount)
            out.push_back({entry, "bulletCount", std::to_string(m.bulletCount) + " bullets (a level needs 1 to " +
                                                     std::to_string(kMaxBulletCount) + ")"});
        if (m.prizeMoney < 0 || m.prizeMoney > kMaxPrizeMoney)
            out.push_back({entry, "prizeMoney", "prize money " + std::to_string(m.prizeMoney) + " (0 to " +
                                                    std::to_string(kMaxPrizeMoney) + ")"});
    }
    return out;
}

std::string LevelConfig::CheckCatalogue(const LevelDataModelList& list) {
    auto problems = CatalogueProblems(list);
    if (problems.empty()) return {};
    const CatalogueProblem& p = problems.front();
    if (p.entry < 0) return p.message;
    return "levelDataList[" + std::to_string(p.entry) + "]." + p.field + ": " + p.message;
}

}  // namespace game
