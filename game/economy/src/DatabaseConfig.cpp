/*
 * Loads the shipped catalogue once, hands it to the remote-settings module and passes the result
 * on to the store. Inject keeps the asset in a static pointer and registers that same object with
 * the module; when the module reports either outcome, RaiseStoreLoad reads the catalogue from the
 * asset at that moment and raises the store's load event. The attribution tokens are loaded
 * separately, on request. MissingCatalogueAssets is a content check that compares a catalogue with
 * the pictures and models it names and changes nothing.
 */
#include "game_economy/DatabaseConfig.hpp"

#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_economy/StoreController.hpp"
#include "game_flow/GameLogger.hpp"
#include "modules_remote_settings/Confivo.hpp"

namespace game {

namespace {

// Database() returns a reference, so the case without an asset needs an empty catalogue that
// outlives the call.
const Database kNoCatalogue;

// Hands the asset's current catalogue to the store's load.
void RaiseStoreLoad() {
    auto config = DatabaseConfig::Asset();
    if (!config) return;
    // Instance() gives null when no world exists yet. Nothing is raised then, and the store's own
    // Start asks for the load later.
    if (StoreController* store = StoreController::Instance()) store->StoreLoadEvent.Raise(config->database);
}

// Every outfit id the character model has a look for: CustomizationData
// components anywhere in its tree.
void CollectOutfitLooks(const nlohmann::json& node, std::set<int>& ids, int depth = 0) {
    // Each step down counts, into an array or object as much as into a template, so a child object
    // inside a list uses two levels.
    if (depth > 16) return;  // templates that include each other
    if (node.is_object()) {
        if (auto t = node.find("template"); t != node.end() && t->is_string() && engine::Assets::IsSafePath(t->get<std::string>()))
            if (auto included = engine::Assets::LoadJson(t->get<std::string>())) CollectOutfitLooks(*included, ids, depth + 1);
        // Looks are read from this list directly, which is why the walk below leaves "components"
        // out.
        if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
            for (const auto& c : *comps)
                if (c.is_object() && c.value("type", "") == "CustomizationData" && c.contains("id") && c["id"].is_number_integer())
                    ids.insert(c["id"].get<int>());
        for (auto it = node.begin(); it != node.end(); ++it)
            if (it.key() != "components") CollectOutfitLooks(it.value(), ids, depth + 1);
    } else if (node.is_array()) {
        for (const auto& e : node) CollectOutfitLooks(e, ids, depth + 1);
    }
}

}  // namespace

void DatabaseConfig::Inject() {
    if (_injected) return;
    // Set before the load, so an asset that is missing or fails to load isn't tried again until
    // Reset.
    _injected = true;
    std::shared_ptr<DatabaseConfig> config;
    try {
        config = engine::Assets::LoadConfig<DatabaseConfig>(kAssetPath);
    } catch (const std::exception& e) {
        GameLogger::LogError(std::string("DatabaseConfig : ") + e.what());
    }
    if (!config) return;
    // Has to be set before the callbacks are registered: WhenInitialized may call back at once,
    // and RaiseStoreLoad does nothing while Asset() is null.
    _config = config;
    _isFirstSession = true;
    if (modules::Confivo* confivo = modules::Confivo::Instance()) {
        confivo->RegisterConfig(config);
        confivo->WhenInitialized(RaiseStoreLoad);
        // A failed module still leads to a load, with the catalogue the asset holds.
        confivo->WhenFailedToInitialize(RaiseStoreLoad);
    }
}

const Database& DatabaseConfig::Database() { return _config ? _config->database : kNoCatalogue; }

// The injected flag has to be cleared with the pointer, or the next Inject would return before
// loading.
void DatabaseConfig::Reset() {
    _config.reset();
    _isFirstSession = false;
    _injected = false;
}

// Null covers both failures; the log tells them apart, with a warning for a missing asset and an
// error for one that throws while loading.
std::shared_ptr<const StoreTokens> StoreTokens::Shipped() {
    try {
        if (auto tokens = engine::Assets::LoadConfig<StoreTokens>(kAssetPath)) return tokens;
        GameLogger::LogWarning(std::string("Store : no attribution tokens at ") + kAssetPath);
    } catch (const std::exception& e) {
        GameLogger::LogError(std::string("Store : ") + kAssetPath + ": " + e.what());
    }
    return nullptr;
}

// Collects problems instead of stopping at the first. A missing atlas is reported once, and the
// picture checks that need it are then skipped.
std::vector<std::string> MissingCatalogueAssets(const game::Database& database) {
    std::vector<std::string> out;
    auto atlas = engine::SpriteAtlas::Load(kStoreAtlasPath);
    if (!atlas) out.push_back(std::string("the store's sprite atlas ") + kStoreAtlasPath + " is missing");
    auto named = [](const std::string& name) { return !name.empty() && engine::Assets::IsSafeName(name); };
    for (std::size_t i = 0; i < database.databaseWeaponItems.size(); ++i) {
        const DatabaseWeaponItem& w = database.databaseWeaponItems[i];
        for (std::size_t k = 0; k < w.databaseSkinItems.size(); ++k) {
            const DatabaseSkinItem& s = w.databaseSkinItems[k];
            const std::string at = "databaseWeaponItems[" + std::to_string(i) + "].databaseSkinItems[" + std::to_string(k) +
                                   "] (weapon " + std::to_string(w.id) + " skin \"" + s.skinName + "\")";
            if (!named(s.skinName)) {
                out.push_back(at + ": skinName is not a plain asset name");
                // The name is about to become part of asset paths, so an unusable one skips the
                // three lookups below.
                continue;
            }
            if (!engine::Assets::Exists("Weapons/" + s.skinName)) out.push_back(at + ": no weapon model Weapons/" + s.skinName);
            if (!engine::Assets::Exists("Scopes/" + s.skinName, ".png"))
                out.push_back(at + ": no scope picture Scopes/" + s.skinName + ".png");
            if (atlas && !atlas->Has(s.skinName)) out.push_back(at + ": no picture \"" + s.skinName + "\" in " + kStoreAtlasPath);
        }
    }
    // When the model can't be loaded this set stays empty, so each outfit is also reported as
    // having no look.
    std::set<int> looks;
    if (auto model = engine::Assets::LoadJson(kCharacterModelPath)) CollectOutfitLooks(*model, looks);
    else out.push_back(std::string("the character model ") + kCharacterModelPath + " is missing");
    for (std::size_t i = 0; i < database.databaseOutfitItems.size(); ++i) {
        const DatabaseOutfitItem& o = database.databaseOutfitItems[i];
        const std::string at = "databaseOutfitItems[" + std::to_string(i) + "] (outfit " + std::to_string(o.id) + ")";
        if (!named(o.outfitSpriteName))
            out.push_back(at + ": outfitSpriteName is not a plain asset name");
        else if (atlas && !atlas->Has(o.outfitSpriteName))
            out.push_back(at + ": no picture \"" + o.outfitSpriteName + "\" in " + kStoreAtlasPath);
        if (!looks.count(o.id))
            out.push_back(at + ": the character model " + std::string(kCharacterModelPath) + " has no look for outfit " +
                          std::to_string(o.id));
    }
    return out;
}

}  // namespace game
