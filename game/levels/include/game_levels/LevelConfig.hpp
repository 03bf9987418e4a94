#pragma once
// The level catalogue: an ordered list of entries, each naming a level asset
// under "Levels/" with its bullets and prize. Ships as "Configs/LevelConfig";
// the remote setting "levelsData" may replace it.
#include <memory>
#include <string>
#include <vector>

namespace game {

struct LevelDataModel {
    int levelIndex = 0;     // the entry's key; entries are matched by it
    std::string levelName;  // asset name under "Levels/"
    int bulletCount = 0;
    int prizeMoney = 0;
};

struct LevelDataModelList {
    std::vector<LevelDataModel> levelDataList;  // catalogue order; empty = absent
};

class LevelConfig {
public:
    static constexpr const char* kAssetPath = "Configs/LevelConfig";
    static constexpr const char* kRemoteKey = "levelsData";

    LevelDataModelList levelData;

    // At app start, after the remote-settings module exists and before it
    // starts: loads the asset, registers it with the module and asks the module
    // to deliver the catalogue to the level controller once it has started
    // (or failed to). Runs once; later calls do nothing.
    static void Inject();
    // True once the asset has been loaded in this run of the app.
    static bool IsFirstSession() { return _isFirstSession; }
    // The loaded asset's catalogue (empty before Inject or when the asset is missing).
    static const LevelDataModelList& LevelDataModelListValue();
    static std::shared_ptr<LevelConfig> Asset() { return _levelConfig; }
    // Forgets the loaded asset so the next Inject loads it again (tests).
    static void Reset();

    // What a catalogue entry may hold: a hostile or mistyped remote value must
    // not lose every level at once or name an asset that isn't there.
    static constexpr int kMaxBulletCount = 99;
    static constexpr int kMaxPrizeMoney = 1000000;

    struct CatalogueProblem {
        int entry = -1;     // position in levelDataList; -1 for the whole list
        std::string field;  // "levelName", "bulletCount", ... ("" for the whole list)
        std::string message;
    };
    // The rules every catalogue obeys, shipped, cached or remote: not empty;
    // unique levelIndex from 0; a plain level name with an asset under
    // "Levels/"; 1..kMaxBulletCount bullets; 0..kMaxPrizeMoney prize money.
    static std::vector<CatalogueProblem> CatalogueProblems(const LevelDataModelList& list);
    // The first problem as one line ("" when there is none); a remote or cached
    // value is refused when there is one.
    static std::string CheckCatalogue(const LevelDataModelList& list);

private:
    static inline std::shared_ptr<LevelConfig> _levelConfig;
    static inline bool _isFirstSession = false;
    static inline bool _injected = false;
};

}  // namespace game
