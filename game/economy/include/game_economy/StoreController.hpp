#pragma once
// The store: the catalogue in use, the owned list, the progress track and
// every operation that changes them. One store serves the whole run of the app
// (its object is kept across scene loads); each scene's store component hands
// its configured track to it and asks for a reload.
//
// Every operation stores what it changed before it returns, in one commit of
// the stored settings: the balance ("Money"), the owned list ("Database"),
// the reached entries ("ProgressData") and the percentage ("Progress") land
// together or not at all. Refusals (unknown item, already owned, balance too
// low, upgrade limit) are logged and change nothing.
//
// Records returned by the queries point into the store: valid until the next
// operation or load.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Object.hpp"
#include "game_economy/Database.hpp"

namespace game {

class StoreController : public engine::Component {
public:
    static constexpr const char* DatabaseKey = "Database";
    static constexpr const char* ProgressDataKey = "ProgressData";
    static constexpr const char* ProgressKey = "Progress";
    // A stored text that does not parse is copied here before the store starts
    // over; a later damaged text goes to "DatabaseBackup1", "DatabaseBackup2", ...
    static constexpr const char* DatabaseBackupKey = "DatabaseBackup";
    static constexpr const char* ProgressDataBackupKey = "ProgressDataBackup";
    // Percentages above this count as a full bar; "Progress" never stores one.
    static constexpr int kProgressFullAbove = 90;

    using Callback = std::function<void()>;

    // ---- configured on the component
    ProgressDataList progressDataList;            // the progress track, in order
    ProgressDataList serializedProgressDataList;  // the reached entries
    // Attribution tokens of the upgrades by event name ("w1_upgrade1"); filled
    // from "Configs/StoreTokens" when the scene leaves it empty.
    std::map<std::string, std::string> weaponUpgradeEventKeys;
    DatabaseSerialize databaseSerialize;  // the owned list

    // Its handler is the load (FetchData).
    engine::Event<const game::Database&> StoreLoadEvent;

    // The store of the run. The first use takes the scene's store component or,
    // when the scene has none, makes one on "[StoreController]"; either is kept
    // across scene loads.
    static StoreController* Instance();
    // The live store, or none; never creates one.
    static StoreController* Live() { return _instance.Get(); }

    // ---- data
    // The catalogue in use (empty before the first load).
    const game::Database& Database() const { return _database; }
    bool Loaded() const { return _loaded; }
    int CurrentProgressItemValue() const { return _currentProgressItemValue; }
    void SetCurrentProgressItemValue(int value) { _currentProgressItemValue = value; }
    // The balance (the game manager's, or the stored one when there is none).
    int Money() const;
    // The one rule for a full progress bar, for the store and the game-over screen.
    static bool IsProgressFull(int percent) { return percent > kProgressFullAbove; }

    // ---- load and save
    // Keeps `database` as the catalogue and reads the owned list, the reached
    // entries and the percentage; a first run grants weapon 1 and outfit 1.
    void FetchData(const game::Database& database);
    void SaveStoreData();
    void SaveProgressDataList();
    void SaveProgressData();
    // Raises the hub's OnStoreChangedEvent with the catalogue and the owned list.
    void TriggerUpdateStoreUI();

    // ---- purchases, unlocks, upgrades, selection
    void UnlockWeapon(int id, bool isSelected, bool autoUnlock, bool freeUnlock, bool rewarded, Callback onSuccess = {});
    // A skin of the weapon in use.
    void UnlockWeaponSkin(int index, bool isSelected, bool autoUnlock, bool freeUnlock, bool rewarded,
                          Callback onSuccess = {});
    void UnlockWeaponSkinByIdAndIndex(int id, int index, bool isSelected, bool autoUnlock, Callback onSuccess = {});
    void UnlockOutfit(int id, bool isSelected, bool autoUnlock, bool freeUnlock, bool rewarded, Callback onSuccess = {});
    void UpgradeItem(int id);
    void SelectWeapon(int id, bool refresh);
    void SelectWeaponSkin(int index);
    void SelectOutfit(int id);

    // ---- queries
    // Catalogue weapon ("Item not exist : " when none).
    const DatabaseWeaponItem* GetWeaponItem(int id) const;
    const DatabaseOutfitItem* GetOutfitItem(int id) const;
    const DatabaseWeaponItem* GetOwnedWeapon(int id) const;
    const DatabaseOutfitItem* GetOwnedOutfit(int id) const;
    // The owned weapon in use.
    const DatabaseWeaponItem* GetCurrentWeapon() const;
    // Position of the weapon in use in the catalogue; -1 when the catalogue no longer lists it.
    int GetCurrentWeaponIndex() const;
    // The catalogue skin in use; the owned copy when the catalogue no longer lists it.
    const DatabaseSkinItem* GetCurrentWeaponSkin() const;
    int GetCurrentWeaponSkinIndex() const;
    // The catalogue outfit in use; the owned record when the catalogue no longer lists it.
    const DatabaseOutfitItem* GetCurrentOutfit() const;
    int GetCurrentOutfitIndex() const;

    // ---- progress track
    const ProgressData* GetCurrentProgressData() const;
    const ProgressData* CurrentProgressData() const { return GetCurrentProgressData(); }
    // The catalogue weapon or outfit of the current entry, or none.
    const BaseDatabaseItem* GetCurrentProgressItemData() const;
    // One won level; true when the bar is full (a full bar is not stored).
    bool IncreaseProgressValue();
    // The player goes on without the ad: the current entry's item half-unlocked.
    void HalfUnlockProgressItem();
    // The rewarded ad paid out: the current entry's item given and selected.
    void UnlockProgressItem();
    // Does not store: the progress track stores all three keys right after.
    void HalfUnlockWeapon(int id);
    void HalfUnlockWeaponSkinByIdAndIndex(int id, int index);
    void HalfUnlockOutfit(int id);

    // A later scene's store component hands its track over (when it wakes) and
    // asks for the reload (on its first frame), then removes itself.
    void AdoptScene(const StoreController& sceneStore);
    // Reloads once the remote-settings module has initialised (at once when it has).
    void RequestReload();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "StoreController"; }

private:
    template <class Fn>
    void Atomically(const char* what, Fn&& fn);
    void Charge(int price);
    bool CanPay(int price) const;
    // Charges the price; false (and `refusal` logged) when the balance is too low.
    bool Pay(int price, const std::string& refusal);
    void FinishSkinUnlock(int weaponId, int index, bool isSelected, bool selectWeapon, const Callback& onSuccess);
    template <class Give>
    void GiveCurrentProgressItem(const char* what, void (*log)(std::string_view), Give&& give);
    void GrantFirstRun();
    void RepairSelection();
    void MarkProgressReached(int itemId, const int* skinIndex);
    void AppendReached(ProgressData entry);
    DatabaseWeaponItem* OwnedWeapon(int id);
    DatabaseWeaponItem* OwnedCurrentWeapon();
    DatabaseOutfitItem* OwnedOutfit(int id);
    void SendLevelEvent(const ProgressData& entry) const;
    bool ReadOwnedList();
    bool ReadReachedList();

    static inline engine::Ref<StoreController> _instance;
    game::Database _database;
    int _currentProgressItemValue = 0;
    bool _loaded = false;
    bool _duplicate = false;
};

}  // namespace game
