// The rewards' way into the game's balance and store.
#include "engine_platform/SettingsStore.h"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_missions/DailyRewards.hpp"

namespace game {

namespace {

class GameStore : public RewardStore {
public:
    void AddMoney(int amount) override {
        if (GameManager* gm = GameManager::Instance())
            gm->SetTotalMoney(amount);
        else
            engine::Prefs::SetInt(GameManager::MoneyKey, engine::Prefs::GetInt(GameManager::MoneyKey, 0) + amount);
    }
    bool OwnsWeapon(int weaponId) override { return weaponId == 1; }
    int WeaponValue(int /*weaponId*/) override { return 0; }
    void UnlockOutfit(int outfitId) override { Missing("outfit", outfitId); }
    void UnlockWeapon(int weaponId) override { Missing("weapon", weaponId); }
    void UnlockWeaponSkin(int weaponId, int skinIndex) override {
        Missing("skin " + std::to_string(skinIndex) + " of weapon", weaponId);
    }

private:
    static void Missing(const std::string& what, int id) {
        GameLogger::LogWarning("Daily rewards : no store to unlock " + what + " " + std::to_string(id));
    }
};

}  // namespace

RewardStore& GameRewardStore() {
    static GameStore store;
    return store;
}

}  // namespace game
