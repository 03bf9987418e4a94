/*
 * Bundles the store's progress track into a set of callbacks, so the game-over screen can read,
 * advance and unlock it without touching store types. Each callback that needs the store instance
 * looks it up when called, so the track can be built before the store exists. Builds without the
 * economy module get a default-constructed track instead.
 */
#include "game_ui/GameOverPanel.hpp"

#ifdef LS_UI_HAS_ECONOMY
#include "game_economy/DatabaseConfig.hpp"
#include "game_economy/StoreController.hpp"
#endif

namespace game {

#ifdef LS_UI_HAS_ECONOMY

// The store's progress track, as the game-over screen sees it.
GameOverProgressTrack DefaultProgressTrack() {
    GameOverProgressTrack t;
    t.current = []() -> std::optional<GameOverProgressItem> {
        StoreController* store = StoreController::Instance();
        if (!store) return std::nullopt;
        const ProgressData* entry = store->GetCurrentProgressData();
        const BaseDatabaseItem* item = store->GetCurrentProgressItemData();
        // Both records are needed: the entry supplies sprite, type and level count, the item
        // supplies the display name.
        if (!entry || !item) return std::nullopt;
        GameOverProgressItem out;
        // Joins atlas path and sprite name with "#", so atlas "a" and sprite "b" give "a#b".
        out.spriteName = std::string(kStoreAtlasPath) + "#" + entry->spriteName;
        out.itemType = static_cast<int>(entry->progressItemType);
        out.totalLevelNumber = entry->totalLevelNumber;
        switch (entry->progressItemType) {
            // The entry's type says which kind of record the store answered.
            case ProgressItemType::Outfit: out.name = static_cast<const DatabaseOutfitItem*>(item)->visualName; break;
            case ProgressItemType::WeaponSkin:
                // No break on a match, so a later skin with the same index wins; with no match the
                // name keeps its default.
                for (const DatabaseSkinItem& skin : static_cast<const DatabaseWeaponItem*>(item)->databaseSkinItems)
                    if (skin.index == entry->skinIndex) out.name = skin.visualName;
                break;
            case ProgressItemType::Weapon: out.name = item->name; break;
        }
        return out;
    };
    t.value = [] {
        StoreController* store = StoreController::Instance();
        // Without a store the value reads as 0.
        return store ? store->CurrentProgressItemValue() : 0;
    };
    t.increase = [] {
        if (StoreController* store = StoreController::Instance()) store->IncreaseProgressValue();
    };
    t.unlock = [] {
        if (StoreController* store = StoreController::Instance()) store->UnlockProgressItem();
    };
    t.halfUnlock = [] {
        if (StoreController* store = StoreController::Instance()) store->HalfUnlockProgressItem();
    };
    t.isFull = [](int percent) { return StoreController::IsProgressFull(percent); };
    return t;
}

#else

// No store in this build: no progress item.
GameOverProgressTrack DefaultProgressTrack() { return {}; }

#endif

}  // namespace game
