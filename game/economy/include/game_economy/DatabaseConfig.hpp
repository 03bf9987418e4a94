#pragma once
// The item catalogue as shipped ("Configs/DatabaseConfig"); the remote setting
// "weaponsData" may replace it. A remote value that breaks the catalogue rules
// (CheckCatalogue) counts as not parsing and leaves the previous value.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game_economy/Database.hpp"

namespace game {

class DatabaseConfig {
public:
    static constexpr const char* kAssetPath = "Configs/DatabaseConfig";
    static constexpr const char* kRemoteKey = "weaponsData";

    game::Database database;

    // The start-up hook: loads the asset, registers it with the remote-settings
    // module and asks for the store's load once the module has completed
    // (either way). Runs once per run of the app; later calls do nothing.
    static void Inject();
    // True once the asset has been loaded in this run (never stored).
    static bool IsFirstSession() { return _isFirstSession; }
    // The loaded asset's catalogue (empty before Inject or without the asset).
    static const game::Database& Database();
    static std::shared_ptr<DatabaseConfig> Asset() { return _config; }
    // Forgets the loaded asset so the next Inject loads it again (tests).
    static void Reset();

private:
    static inline std::shared_ptr<DatabaseConfig> _config;
    static inline bool _isFirstSession = false;
    static inline bool _injected = false;
};

// Attribution tokens of the store's events ("Configs/StoreTokens").
struct StoreTokens {
    // "w1_upgrade1" .. "w5_upgrade3"
    std::map<std::string, std::string> weaponUpgrade;
    // entry k: weapon k + 1 bought
    std::vector<std::string> weaponPurchase;
    // "wp1_skin1_buy" ...
    std::map<std::string, std::string> skinPurchase;
    // entry k: outfit k + 1 bought
    std::vector<std::string> outfitPurchase;

    static constexpr const char* kAssetPath = "Configs/StoreTokens";
    // The shipped tokens, or none when the asset is missing or broken (logged).
    static std::shared_ptr<const StoreTokens> Shipped();
};

// Assets a catalogue names: for every skin its weapon model "Weapons/<skinName>",
// its scope picture "Scopes/<skinName>" and its picture in the store atlas; for
// every outfit its picture and its look on the character model. One text per
// missing asset, naming the record.
std::vector<std::string> MissingCatalogueAssets(const game::Database& database);

// The store's sprite atlas and the character model whose outfits are checked.
inline constexpr const char* kStoreAtlasPath = "Sprites/Store/StoreAtlas";
inline constexpr const char* kCharacterModelPath = "Characters/MAIN_CHAR_FULL";

// Registers the economy's records, assets and components, and the content
// validator's catalogue asset check.
void RegisterEconomyTypes();

}  // namespace game
