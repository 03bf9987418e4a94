#pragma once
// Checks shipped content the way a level designer needs it: every scene,
// template, level and configuration asset loads, and the game's rules about
// enemies, points and the catalogue hold. Every type used by the content must
// be registered before it runs.
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace game {

struct ContentProblem {
    std::string file;    // content file, e.g. "Levels/Harbour_Docks.json"
    std::string object;  // object name in the file ("" for the whole file)
    std::string field;   // field or component ("" when not one field)
    std::string message;
    std::string ToString() const;
};

struct LevelCheckTimes {
    std::string level;
    double buildMilliseconds = 0;  // template copies
    double bakeMilliseconds = 0;   // navigation mesh
    int polygons = 0;
};

struct ContentReport {
    std::vector<ContentProblem> problems;
    std::vector<LevelCheckTimes> levels;
    int filesChecked = 0;
};

// A further check of configuration assets of one type, registered by the
// library that owns the type: gets the content file, the loaded asset and the
// file's JSON text.
using ConfigAssetCheck =
    std::function<std::vector<ContentProblem>(const std::string& file, const void* asset, const std::string& rawJson)>;
void AddConfigAssetCheck(const std::string& typeName, ConfigAssetCheck check);

// A check across files (one file's content against another's), registered by
// the library that owns the rule under a name: gets every .json file's content
// path (without ".json"), run once every file was checked on its own.
using ContentCheck = std::function<std::vector<ContentProblem>(const std::vector<std::string>& jsonPaths)>;
void AddContentCheck(const std::string& name, ContentCheck check);
// A content file's JSON for such a check; null when it does not read, which the
// file's own check has reported already.
std::shared_ptr<const nlohmann::json> ContentJsonForCheck(const std::string& jsonPath);

// Checks every .json file under `contentRoot`. Templates those files use are
// looked up in `contentRoot` first, then in `baseRoots` (a mod or fixture laid
// over the shipped content). Uses its own scratch worlds.
// Each level's navigation bake, which loads read instead of baking, must be
// beside it ("Levels/<name>.nav") and be what a bake gives now; content laid
// over another (`baseRoots` given) may leave bakes out.
ContentReport ValidateContent(const std::filesystem::path& contentRoot,
                              const std::vector<std::filesystem::path>& baseRoots = {});

// Bakes every level under `contentRoot`/Levels and writes its bake beside it;
// returns the content paths written. Levels that give no mesh are left out and
// listed in `problems`.
std::vector<std::string> WriteNavBakes(const std::filesystem::path& contentRoot,
                                       const std::vector<std::filesystem::path>& baseRoots = {},
                                       std::vector<ContentProblem>* problems = nullptr);

}  // namespace game
