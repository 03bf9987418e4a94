/*
 * Turns a stored settings database into one line of JSON on `out`, with complaints going to `err`.
 * PrintSave installs the file as the store behind Prefs and does its reading through that. It
 * takes the level and money first, then the owned list and the progress, and last sweeps over the
 * remaining keys. The sweep has to come after the owned list, because it looks at `owned` to
 * decide whether that key has been shown already. The helpers above it turn stored texts and
 * module values into JSON without throwing on malformed text.
 */
#include "PrintSave.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "game_economy/Database.hpp"
#include "game_economy/StoreController.hpp"
#include "game_flow/GameManager.hpp"
#include "modules_storage/StorvikSettingsStore.hpp"

namespace longshot {

namespace {

using Json = nlohmann::ordered_json;

// The module stores kept by the storage module, encrypted.
bool IsModuleStore(const std::string& key) { return key == "Advalo" || key == "Confivo"; }

// A time point becomes an object with its milliseconds since the epoch, so it can't be mistaken
// for a plain number; other plain values convert directly.
Json ModuleValue(const modules::StorvikValue& v) {
    return std::visit(
        [](const auto& x) -> Json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, modules::StorvikJson>) {
                // The `false` turns parse exceptions off: bad text comes back as a discarded value
                // and is then shown as a string.
                Json parsed = Json::parse(x.text, nullptr, false);
                return parsed.is_discarded() ? Json(x.text) : parsed;
            } else if constexpr (std::is_same_v<T, engine::Clock::TimePoint>) {
                auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(x.time_since_epoch()).count();
                return Json{{"utcMilliseconds", ms}};
            } else {
                return Json(x);
            }
        },
        v);
}

// `ok` turns false when the store reports an error. The caller then drops the decoded values and
// shows the raw text, so a failed decode isn't printed as an empty store.
Json DecodeModuleStore(const std::string& id, bool& ok) {
    ok = true;
    auto store = modules::StorvikSettingsStore::Open(id, [&ok](modules::StorageError) { ok = false; });
    Json values = Json::object();
    for (const auto& [key, value] : store->Values()) values[key] = ModuleValue(value);
    return values;
}

// A text that is JSON shows as JSON; anything else as the text itself.
Json TextValue(const std::string& text) {
    // Only objects and arrays are parsed. A stored text such as 12 or true stays a string, which
    // keeps it distinct from a real number.
    if (!text.empty() && (text.front() == '{' || text.front() == '[')) {
        Json parsed = Json::parse(text, nullptr, false);
        if (!parsed.is_discarded()) return parsed;
    }
    return text;
}

}  // namespace

int PrintSave(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
    using engine::Prefs;
    using game::StoreController;
    const std::filesystem::path dir = dataDir.empty() ? engine::Paths::DataDirectory() : dataDir;
    const std::filesystem::path file = dir / "settings.db";
    std::error_code ec;
    // Checked before the store is opened, so a wrong folder ends here with exit code 1; a file
    // that fails to open gives 2.
    if (!std::filesystem::is_regular_file(file, ec)) {
        err << "longshot: no save at " << file.string() << "\n";
        return 1;
    }
    try {
        Prefs::Use(engine::SettingsStore::OpenFile(file));
    } catch (const std::exception& e) {
        err << "longshot: " << e.what() << "\n";
        return 2;
    }

    Json save = Json::object();
    save["level"] = Prefs::GetInt("Level", 1);
    save["money"] = Prefs::GetInt(game::GameManager::MoneyKey, 0);

    // The owned list with the items in use.
    Json owned = nullptr;
    Json inUse = Json::object();
    std::string error;
    const std::string database = Prefs::GetString(StoreController::DatabaseKey);
    // `owned` stays null unless the key exists and its text parses. That null later lets the sweep
    // print the raw text under settings.
    if (auto list = game::DatabaseSerializeFromJson(database, &error); list && Prefs::HasKey(StoreController::DatabaseKey)) {
        owned = Json::parse(game::ToJson(*list));
        for (const auto& w : list->databaseWeaponItems) {
            if (!w.isSelected) continue;
            inUse["weapon"] = w.id;
            inUse["weaponName"] = w.name;
            inUse["upgradeLevel"] = w.currentUpgradeLevel;
            for (const auto& s : w.databaseSkinItems)
                if (s.isSelected) {
                    inUse["skin"] = s.index;
                    inUse["skinName"] = s.skinName;
                    break;
                }
            // The first selected weapon counts, and within it the first selected skin; further
            // selected entries are ignored.
            break;
        }
        for (const auto& o : list->databaseOutfitItems)
            if (o.isSelected) {
                inUse["outfit"] = o.id;
                inUse["outfitName"] = o.name;
                break;
            }
    } else if (Prefs::HasKey(StoreController::DatabaseKey)) {
        err << "longshot: the stored owned list does not parse (" << error << "); shown as text under settings\n";
    }
    save["owned"] = owned;
    save["inUse"] = inUse;

    Json progress = Json::object();
    progress["percentage"] = Prefs::GetInt(StoreController::ProgressKey, 0);
    Json reached = Json::array();
    if (auto list = game::ProgressDataListFromJson(Prefs::GetString(StoreController::ProgressDataKey)))
        reached = Json::parse(game::ToJson(*list))["progressData"];
    progress["reached"] = reached;
    save["progress"] = progress;

    // Every other stored key, decoded.
    Json settings = Json::object();
    for (const std::string& key : Prefs::Store().Keys()) {
        if (key == "Level" || key == game::GameManager::MoneyKey || key == StoreController::ProgressKey) continue;
        // Skips only what was shown in decoded form above. An owned or progress text that did not
        // parse falls through and is printed as it is.
        if ((key == StoreController::DatabaseKey && !owned.is_null()) ||
            (key == StoreController::ProgressDataKey && Prefs::GetString(key).size() > 0 &&
             game::ProgressDataListFromJson(Prefs::GetString(key))))
            continue;
        // The default doubles as a marker: when it comes back, the key is taken to hold no text
        // and is tried as a number.
        const std::string text = Prefs::GetString(key, "\x01");
        if (text != "\x01") {
            if (IsModuleStore(key)) {
                bool ok = true;
                Json decoded = DecodeModuleStore(key, ok);
                settings[key] = ok ? decoded : Json(text);
            } else {
                settings[key] = TextValue(text);
            }
            continue;
        }
        const std::int32_t i = Prefs::GetInt(key, 0);
        // A stored 7 reads as 7 with both defaults, and a stored 0 as 0 twice. A key that isn't an
        // integer gives 0 and then 1, so it goes on to the float read.
        if (Prefs::GetInt(key, 1) == i) {  // an integer (both defaults read back the same)
            settings[key] = i;
            continue;
        }
        settings[key] = Prefs::GetFloat(key, 0.0f);
    }
    save["settings"] = settings;
    out << save.dump() << std::endl;
    Prefs::Use(nullptr);
    return 0;
}

}  // namespace longshot
