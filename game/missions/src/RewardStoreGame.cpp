// The rewards' way into the game's balance and store.
#include "engine_platform/SettingsStore.h"
#include "game_economy/StoreController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_missions/DailyRewards.hpp"

namespace game {

namespace {

class GameStore : public RewardStore {
public:
    // Asks for the live store and its loaded state, whereas the calls below go through Store() and
    // expect an instance to exist.
    bool Ready() override {
        StoreController* store = StoreController::Live();
        return store && store->Loaded();
    }
    void AddMoney(int amount) override {
        if (GameManager* gm = GameManager::Instance())
            gm->SetTotalMoney(amount);
        else
            engine::Prefs::SetInt(GameManager::MoneyKey, engine::Prefs::GetInt(GameManager::MoneyKey, 0) + amount);
    }
    bool OwnsWeapon(int weaponId) override {
        const DatabaseWeaponItem* owned = Store().GetOwnedWeapon(weaponId);
        // An entry can exist without having been bought, so both are tested.
        return owned && owned->isPurchased;
    }
    int WeaponValue(int weaponId) override {
        const DatabaseWeaponItem* item = Store().GetWeaponItem(weaponId);
        // An unknown weapon and a negative price both count as 0.
        return item ? std::max(0, item->price) : 0;
    }
    void UnlockOutfit(int outfitId) override { Store().UnlockOutfit(outfitId, true, true, true, false, {}); }
    void UnlockWeapon(int weaponId) override { Store().UnlockWeapon(weaponId, true, true, true, false, {}); }
    void UnlockWeaponSkin(int weaponId, int skinIndex) override {
        Store().UnlockWeaponSkinByIdAndIndex(weaponId, skinIndex, true, true, [] {});
    }
    void Atomically(const std::function<void()>& writes) override {
        // The batch has to exist before writes runs and is committed after it; if writes throws,
        // Commit is not reached.
        engine::PrefsBatch batch;  // the store's own commits join this one
        writes();
        batch.Commit();
    }

private:
    static StoreController& Store() { return *StoreController::Instance(); }
};

}  // namespace

// Built on the first call and shared by all callers until the program ends, so the reference may
// be kept.
RewardStore& GameRewardStore() {
    static GameStore store;
    return store;
}

}  // namespace game
