#pragma once
// The item records of the economy: the catalogue (`Database`), the owned list
// (`DatabaseSerialize`) and the progress track, with their stored JSON form.
//
// Stored texts are compact JSON with every field of a record under its own
// name, in declaration order, base fields first. Reading is tolerant: keys in
// any order, unknown keys ignored, a missing key leaves the field's default.
#include <algorithm>
#include <nlohmann/json_fwd.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class DatabaseItemPriceType : std::int32_t { Cash = 0, Quantity = 1, Progress = 2, Daily = 3 };
enum class ProgressItemType : std::int32_t { Weapon = 0, WeaponSkin = 1, Outfit = 2 };
enum class StabilityType : std::int32_t { Normal = 0, Better = 1, Best = 2 };

// The common head of weapon and outfit records.
struct BaseDatabaseItem {
    std::int32_t id = 0;  // weapons and outfits are numbered separately, each from 1
    std::string name;
    DatabaseItemPriceType priceType = DatabaseItemPriceType::Cash;
    std::int32_t progressItemOrderNumber = 0;
    std::int32_t progressClaimLevelCount = 0;
    std::int32_t price = 0;
    std::int32_t leftToPurchased = 0;
    bool isPurchased = false;
    bool isUnlockedForRewarded = false;  // half-unlocked: a rewarded ad completes it
    bool isSelected = false;
    std::int32_t unlockDayNumber = 0;

    bool operator==(const BaseDatabaseItem&) const = default;
};

// The values of one upgrade level; entry 0 is the weapon as bought.
struct DatabaseWeaponUpgradeItem {
    std::string upgradeName;
    std::int32_t zoomValue = 0;
    std::int32_t extraAmmo = 0;
    StabilityType stability = StabilityType::Normal;
    std::int32_t price = 0;  // the price of reaching this level

    bool operator==(const DatabaseWeaponUpgradeItem&) const = default;
};

struct DatabaseSkinItem {
    std::int32_t index = 0;  // identity within its weapon; the base skin is 0
    // One name for the weapon model under "Weapons/", the scope picture under
    // "Scopes/" and the picture in the store's sprite atlas.
    std::string skinName;
    std::string visualName;
    DatabaseItemPriceType priceType = DatabaseItemPriceType::Cash;
    std::int32_t progressItemOrderNumber = 0;
    std::int32_t progressClaimLevelCount = 0;
    std::int32_t unlockLevelNumber = 0;
    std::int32_t price = 0;
    bool isPurchased = false;
    bool isUnlockedForRewarded = false;
    bool isSelected = false;
    std::int32_t scaleFactor = 1;  // the model's scale on the store page
    std::int32_t unlockDayNumber = 0;
    std::string skinObjectName;
    std::string skinSpriteName;
    std::string scoreSpriteName;

    bool operator==(const DatabaseSkinItem&) const = default;
};

struct DatabaseWeaponItem : BaseDatabaseItem {
    std::int32_t currentUpgradeLevel = 0;
    bool isMaxUpgrade = false;
    std::vector<DatabaseWeaponUpgradeItem> databaseUpgradeItems;  // entry k: values at upgrade level k
    std::vector<DatabaseSkinItem> databaseSkinItems;

    bool operator==(const DatabaseWeaponItem&) const = default;
};

struct DatabaseOutfitItem : BaseDatabaseItem {
    std::string outfitSpriteName;  // picture in the store's sprite atlas
    std::string visualName;
    std::int32_t unlockLevelNumber = 0;

    bool operator==(const DatabaseOutfitItem&) const = default;
};

// The catalogue.
struct Database {
    std::vector<DatabaseWeaponItem> databaseWeaponItems;
    std::vector<DatabaseOutfitItem> databaseOutfitItems;

    bool operator==(const Database&) const = default;
};

// The owned list: same layout as the catalogue, records copied in when acquired.
struct DatabaseSerialize {
    std::vector<DatabaseWeaponItem> databaseWeaponItems;
    std::vector<DatabaseOutfitItem> databaseOutfitItems;

    bool operator==(const DatabaseSerialize&) const = default;
};

// One entry of the progress track.
struct ProgressData {
    std::int32_t progressId = 0;
    std::int32_t itemId = 0;     // weapon id (Weapon, WeaponSkin) or outfit id (Outfit)
    std::int32_t skinIndex = 0;  // WeaponSkin entries
    ProgressItemType progressItemType = ProgressItemType::Weapon;
    bool isUnlock = false;
    std::string spriteName;
    std::int32_t totalLevelNumber = 0;  // won levels needed; each adds 100 / totalLevelNumber percent
    std::string eventKey;               // attribution token sent when the item is given

    bool operator==(const ProgressData&) const = default;
};

struct ProgressDataList {
    std::vector<ProgressData> progressData;

    bool operator==(const ProgressDataList&) const = default;
};

// ---- lookups in a record list: the record (const as the list is), or none

template <class List>
auto* FindById(List& list, int id) {
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& item) { return item.id == id; });
    return it == list.end() ? nullptr : &*it;
}

template <class List>
auto* FindSkin(List& skins, int index) {
    auto it = std::find_if(skins.begin(), skins.end(), [index](const auto& skin) { return skin.index == index; });
    return it == skins.end() ? nullptr : &*it;
}

template <class List>
auto* FindSelected(List& list) {
    auto it = std::find_if(list.begin(), list.end(), [](const auto& item) { return item.isSelected; });
    return it == list.end() ? nullptr : &*it;
}

// ---- stored JSON

std::string ToJson(const Database& database);
std::string ToJson(const DatabaseSerialize& owned);
std::string ToJson(const ProgressDataList& list);

// Parse a stored or remote text; none (and the reason in `error`) when it is
// not JSON of the record: not JSON at all, not an object, or a field of the
// wrong kind. Missing and unknown keys are not errors.
std::optional<Database> DatabaseFromJson(std::string_view text, std::string* error = nullptr);
// The same from a tree already read (a content file's field): no writing out and reading back.
std::optional<Database> DatabaseFromTree(const nlohmann::json& tree, std::string* error = nullptr);
std::optional<DatabaseSerialize> DatabaseSerializeFromJson(std::string_view text, std::string* error = nullptr);
std::optional<ProgressDataList> ProgressDataListFromJson(std::string_view text, std::string* error = nullptr);

// The keys of an object that no record field reads, as "field path" texts
// ("databaseWeaponItems[0].prize"); the validator reports them in shipped content.
std::vector<std::string> UnknownDatabaseKeys(std::string_view text);

// The catalogue rules every shipped or remote catalogue must meet: weapon 1
// with at least one skin, outfit 1, unique ids, each weapon's skins indexed in
// order from 0, four upgrade entries per weapon, no ownership flag set.
// Empty when they hold, else the first broken rule naming its record.
std::string CheckCatalogue(const Database& database);

}  // namespace game
