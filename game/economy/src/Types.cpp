/*
 * Describes the economy data to the engine's type registry: how the store catalogue, the token
 * tables, the progress records and the store component are read from JSON and written back. Plain
 * members are bound by pointer, while the catalogue and the string maps go through custom load and
 * save pairs. The catalogue is judged in two places: a validator attached to its type gives a
 * single message, and a separate content check collects a list of problems from both the loaded
 * object and its raw text. RegisterEconomyTypes ties all of this together.
 */
#include <nlohmann/json.hpp>

#include "engine_data/Register.hpp"
#include "engine_data/JsonReader.hpp"
#include "game_economy/DatabaseConfig.hpp"
#include "game_economy/StoreController.hpp"
#include "game_levels/ContentValidator.hpp"
#include "modules_remote_settings/RemoteValue.hpp"

namespace game {

namespace {

using TokenMap = std::map<std::string, std::string>;

// Fills a local map and moves it into out only at the end, so a load replaces the previous entries
// instead of merging with them.
void LoadTokenMap(TokenMap& out, const engine::Json& j, engine::LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail(std::string("expected an object of event names and tokens, got ") + j.type_name());
    TokenMap map;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_string()) ctx.Fail("token of \"" + it.key() + "\" is not a text");
        map[it.key()] = it.value().get<std::string>();
    }
    out = std::move(map);
}

void SaveTokenMap(const TokenMap& map, engine::Json& j) {
    // Starting from an empty object makes an empty map save as {}, a form LoadTokenMap accepts; a
    // null would fail its object check.
    j = engine::Json::object();
    for (const auto& [name, token] : map) j[name] = token;
}

std::vector<ContentProblem> CheckShippedCatalogue(const std::string& file, const void* asset, const std::string& raw) {
    std::vector<ContentProblem> out;
    // The cast is unchecked, so this function may only be registered for DatabaseConfig assets.
    const auto* config = static_cast<const DatabaseConfig*>(asset);
    for (std::string& missing : MissingCatalogueAssets(config->database)) out.push_back({file, "", "database", std::move(missing)});
    // The raw text is parsed again because a misspelt key has no member to land in on the loaded
    // struct. With exceptions turned off, malformed text yields a discarded value, which is not an
    // object, so the key check is skipped.
    auto json = nlohmann::json::parse(raw, nullptr, false);
    if (json.is_object() && json.contains("database"))
        for (std::string& key : UnknownDatabaseKeys(json["database"].dump()))
            out.push_back({file, "", "database." + key, "unknown field (a typo?): nothing reads it"});
    // Zero passes. A skin "Red" of weapon 3 priced -5 is reported as "weapon 3 skin Red: a price
    // can't be negative", and the scan goes on to the remaining items.
    auto nonNegative = [&](int price, const std::string& where) {
        if (price < 0) out.push_back({file, "", "database", where + ": a price can't be negative"});
    };
    for (const auto& w : config->database.databaseWeaponItems) {
        nonNegative(w.price, "weapon " + std::to_string(w.id));
        for (const auto& u : w.databaseUpgradeItems) nonNegative(u.price, "weapon " + std::to_string(w.id) + " upgrade");
        for (const auto& s : w.databaseSkinItems) nonNegative(s.price, "weapon " + std::to_string(w.id) + " skin " + s.skinName);
    }
    for (const auto& o : config->database.databaseOutfitItems) nonNegative(o.price, "outfit " + std::to_string(o.id));
    return out;
}

}  // namespace

void RegisterEconomyTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Asset<DatabaseConfig>("DatabaseConfig")
        .Custom(
            "database",
            [](DatabaseConfig& c, const engine::Json& j, engine::LoadContext& ctx) {
                std::string error;
                auto parsed = DatabaseFromTree(j, &error);
                // The dereference below needs a parsed value, so it relies on Fail not returning.
                if (!parsed) ctx.Fail(error);
                c.database = std::move(*parsed);
            },
            [](const DatabaseConfig& c, engine::Json& j, engine::SaveContext&) { j = engine::ReadJson(ToJson(c.database)); })
        .Mark(modules::kRemoteMark, DatabaseConfig::kRemoteKey, true)
        .Mark(modules::kParserMark, "JSON")
        .Validate([](const DatabaseConfig& c) -> std::optional<std::string> {
            // CheckCatalogue signals success with an empty string, which is turned into nullopt
            // here, the validator's form of "no problem".
            std::string problem = CheckCatalogue(c.database);
            if (problem.empty()) return std::nullopt;
            return problem;
        });

    r.Asset<StoreTokens>("StoreTokens")
        .Custom(
            "weaponUpgrade", [](StoreTokens& t, const engine::Json& j, engine::LoadContext& ctx) { LoadTokenMap(t.weaponUpgrade, j, ctx); },
            [](const StoreTokens& t, engine::Json& j, engine::SaveContext&) { SaveTokenMap(t.weaponUpgrade, j); })
        .Field("weaponPurchase", &StoreTokens::weaponPurchase)
        .Custom(
            "skinPurchase", [](StoreTokens& t, const engine::Json& j, engine::LoadContext& ctx) { LoadTokenMap(t.skinPurchase, j, ctx); },
            [](const StoreTokens& t, engine::Json& j, engine::SaveContext&) { SaveTokenMap(t.skinPurchase, j); })
        .Field("outfitPurchase", &StoreTokens::outfitPurchase);

    r.Record<ProgressData>("ProgressData")
        .Field("progressId", &ProgressData::progressId)
        .Field("itemId", &ProgressData::itemId)
        .Field("skinIndex", &ProgressData::skinIndex)
        .Field("progressItemType", &ProgressData::progressItemType)
        .Field("isUnlock", &ProgressData::isUnlock)
        .Field("spriteName", &ProgressData::spriteName)
        .Field("totalLevelNumber", &ProgressData::totalLevelNumber)
        .Field("eventKey", &ProgressData::eventKey);
    r.Record<ProgressDataList>("ProgressDataList").Field("progressData", &ProgressDataList::progressData);

    r.Component<StoreController>("StoreController")
        .Field("progressDataList", &StoreController::progressDataList)
        .Field("serializedProgressDataList", &StoreController::serializedProgressDataList)
        .Custom(
            "weaponUpgradeEventKeys",
            [](StoreController& s, const engine::Json& j, engine::LoadContext& ctx) { LoadTokenMap(s.weaponUpgradeEventKeys, j, ctx); },
            [](const StoreController& s, engine::Json& j, engine::SaveContext&) { SaveTokenMap(s.weaponUpgradeEventKeys, j); });

    // The name must match the one given to Asset above, since CheckShippedCatalogue casts whatever
    // it receives to DatabaseConfig.
    AddConfigAssetCheck("DatabaseConfig", CheckShippedCatalogue);
}

}  // namespace game
