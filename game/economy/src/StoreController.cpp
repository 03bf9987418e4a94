/*
 * Keeps the player's store: it copies the catalogue, holds the owned list and the progress track,
 * and changes them through purchases, unlocks, upgrades and selections. A load enters through
 * StoreLoadEvent or RequestReload and ends in FetchData, which reads the saved texts or grants the
 * starting items. Operations look records up by id, charge if needed, change the owned list and
 * finish in SaveStoreData, which writes the text and tells the event hub. They run inside
 * Atomically and call one another, so their writes are gathered in settings batches. The progress
 * track picks its current entry from the reached list and uses the same unlock operations to hand
 * out the item.
 */
#include "game_economy/StoreController.hpp"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/SettingsStore.h"
#include "game_economy/DatabaseConfig.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/Character.hpp"
#include "game_services/Analytics.hpp"
#include "modules_remote_settings/Confivo.hpp"

namespace game {

namespace {

std::string Str(int v) { return std::to_string(v); }

// Gives the place in the list, not the id: a weapon with id 3 listed second gives 1.
template <class List>
int PositionOf(const List& list, int id) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return static_cast<int>(i);
    return -1;
}

// A catalogue record as it enters the owned list: bought, or half-unlocked
// (a rewarded ad completes it). Weapons start at upgrade level 0.
template <class Item>
Item OwnedCopy(const Item& catalogue, bool purchased, bool selected) {
    // The whole record is copied, with its price, skins and upgrade entries, so the owned list is
    // a snapshot that later catalogue changes don't reach. A copy that isn't bought is marked as
    // half-unlocked, the mark the unlock operations look for when they complete it.
    Item copy = catalogue;
    copy.isPurchased = purchased;
    copy.isSelected = selected;
    if (!purchased) copy.isUnlockedForRewarded = true;
    if constexpr (std::is_same_v<Item, DatabaseWeaponItem>) copy.currentUpgradeLevel = 0;
    return copy;
}

// A half-unlocked item the rewarded ad paid for: bought, not in use yet.
template <class Item>
void CompleteHalfUnlock(Item& item) {
    item.isPurchased = true;
    item.isSelected = false;
    // Clearing this mark ends the half-unlocked state. While it is set, UnlockWeapon and
    // UnlockOutfit would take the item for one still to be completed instead of one already
    // unlocked.
    item.isUnlockedForRewarded = false;
    if constexpr (std::is_same_v<Item, DatabaseWeaponItem>) item.currentUpgradeLevel = 0;
}

// The weapon's skin that can still be unlocked, or none (and why, logged).
DatabaseSkinItem* UnlockableSkin(DatabaseWeaponItem& weapon, int index) {
    // A half-unlocked skin passes, since it isn't bought yet; callers that treat it differently
    // test isUnlockedForRewarded themselves.
    DatabaseSkinItem* skin = FindSkin(weapon.databaseSkinItems, index);
    if (!skin) {
        GameLogger::LogWarning("Weapon Skin not exist : " + Str(index));
        return nullptr;
    }
    if (skin->isPurchased) {
        GameLogger::LogWarning("Weapon Skin already purchased : " + Str(index));
        return nullptr;
    }
    return skin;
}

// An owned list with nothing in use gets its first owned item selected, or
// item 1 of the catalogue back when it owns nothing. True when it changed.
template <class Item>
bool RepairListSelection(std::vector<Item>& owned, const std::vector<Item>& catalogue) {
    // A selected item counts only when it is also bought, so a list whose sole selection is
    // half-unlocked still gets repaired.
    if (std::any_of(owned.begin(), owned.end(), [](const Item& i) { return i.isPurchased && i.isSelected; })) return false;
    auto pick = std::find_if(owned.begin(), owned.end(), [](const Item& i) { return i.isPurchased; });
    if (pick == owned.end()) {
        const Item* first = FindById(catalogue, 1);
        if (!first) return false;
        // Item 1 may be present but only half-unlocked. It is removed before the bought copy goes
        // in, so that the id doesn't occur twice and lookups can't find the unbought record.
        std::erase_if(owned, [](const Item& i) { return i.id == 1; });
        owned.push_back(OwnedCopy(*first, true, false));
        // Erasing and appending invalidate iterators, so `pick` is taken anew from the changed
        // list.
        pick = owned.end() - 1;
    }
    for (Item& i : owned) i.isSelected = false;
    pick->isSelected = true;
    return true;
}

// The hook captures nothing and asks for the live store on each call, so it may outlast the store
// it was installed by. It uses Live() so that asking for a look never creates a store, and before
// the first load it returns the default visual.
void InstallVisualHook() {
    Character::SelectedVisual = [] {
        Character::Visual visual;
        StoreController* store = StoreController::Live();
        if (!store || !store->Loaded()) return visual;
        if (const DatabaseSkinItem* skin = store->GetCurrentWeaponSkin()) visual.weaponSkin = skin->skinName;
        if (const DatabaseOutfitItem* outfit = store->GetCurrentOutfit()) visual.outfitId = outfit->id;
        return visual;
    };
}

// Copies a stored text that does not parse to a free backup key, so the start
// over never loses it. An identical earlier backup is reused.
std::string BackUp(const std::string& text, const std::string& backupKey) {
    // Tries "DatabaseBackup", then "DatabaseBackup1", "DatabaseBackup2" and so on. It ends at the
    // first key that is free or already holds this same text, so a different earlier backup is
    // never overwritten.
    for (int n = 0;; ++n) {
        std::string key = n == 0 ? backupKey : backupKey + Str(n);
        if (!engine::Prefs::HasKey(key)) {
            engine::Prefs::SetString(key, text);
            return key;
        }
        if (engine::Prefs::GetString(key) == text) return key;
    }
}

}  // namespace

// ---------------------------------------------------------------- the store of the run

StoreController* StoreController::Instance() {
    // Looks for a store in three steps: the live one, then a component already in the world, then
    // a new object. Callers must accept null, which is returned while no world exists.
    if (StoreController* live = _instance.Get()) return live;
    if (!engine::World::Exists()) return nullptr;
    for (StoreController* found : engine::World::Current().FindObjectsOfType<StoreController>(true)) {
        // A duplicate has handed its track over and is waiting for its Start to remove it, so it
        // must not become the store of the run.
        if (found->_duplicate) continue;
        found->Awake();  // claims: the component may not be awake yet in a loading scene
        return found;
    }
    engine::GameObject* go = engine::GameObject::Create("[StoreController]");
    StoreController* store = go->AddComponent<StoreController>();
    // Claims the role only if adding the component hasn't already done so through its own Awake.
    if (!_instance) store->Awake();
    return store;
}

void StoreController::Awake() {
    StoreController* live = _instance.Get();
    // Instance() may call Awake before the engine does. This return makes the second call
    // harmless; without it the load handler would be added twice.
    if (live == this) return;
    if (live) {
        // A later scene's store: the run's store takes its track now and reloads
        // on this one's first frame, when the scene's hub and pages are awake.
        _duplicate = true;
        live->AdoptScene(*this);
        return;
    }
    _instance = engine::Ref<StoreController>(this);
    gameObject()->DontDestroyOnLoad();
    StoreLoadEvent.Add(this, [this](const game::Database& database) { FetchData(database); });
    if (weaponUpgradeEventKeys.empty())
        if (auto tokens = StoreTokens::Shipped()) weaponUpgradeEventKeys = tokens->weaponUpgrade;
    // Installed by the claiming store alone, after the duplicate case has returned.
    InstallVisualHook();
}

void StoreController::Start() {
    if (_duplicate) {
        // IsFirstSession is true only while an asset is loaded. Without that test the reload would
        // run on the empty catalogue, where a first run finds no starting weapon or outfit to
        // grant.
        if (StoreController* live = _instance.Get(); live && live != this && DatabaseConfig::IsFirstSession())
            live->RequestReload();
        // The whole game object goes, not just this component.
        engine::Destroy(gameObject());
        return;
    }
    if (_instance.Get() == this && DatabaseConfig::IsFirstSession()) RequestReload();
}

void StoreController::OnDestroy() {
    // Duplicates are destroyed too, and they must not clear the reference to the store that stays.
    if (_instance.Get() == this) _instance = {};
}

// Takes over the configuration alone: the owned list, the reached entries and the percentage stay
// as they are. Unlock marks made on the old track go with it, which is harmless to the order
// because GetCurrentProgressData goes by the reached list. Empty tokens in the scene keep the ones
// already loaded.
void StoreController::AdoptScene(const StoreController& sceneStore) {
    if (&sceneStore == this) return;
    progressDataList = sceneStore.progressDataList;
    if (!sceneStore.weaponUpgradeEventKeys.empty()) weaponUpgradeEventKeys = sceneStore.weaponUpgradeEventKeys;
}

void StoreController::RequestReload() {
    modules::Confivo* confivo = modules::Confivo::Instance();
    if (!confivo) return;
    // The callback may run much later, so it holds a Ref and checks it instead of capturing
    // `this`. The catalogue is fetched inside the callback as well, so the store gets the one in
    // force at that time.
    engine::Ref<StoreController> self(this);
    // At once when the module has already initialised; never after a failure.
    confivo->WhenInitialized([self] {
        if (StoreController* store = self.Get()) store->FetchData(DatabaseConfig::Database());
    });
}

// Runs `fn` with a settings batch open and commits afterwards. A return inside `fn` leaves just
// the lambda, so a refusal still reaches the commit. Operations call each other and so open
// batches within batches; storing everything in one commit depends on PrefsBatch folding the inner
// ones into the outermost. A failed commit is logged and not passed on, and the records in memory
// keep their changes.
template <class Fn>
void StoreController::Atomically(const char* what, Fn&& fn) {
    engine::PrefsBatch batch;
    fn();
    try {
        batch.Commit();
    } catch (const engine::SettingsError& e) {
        GameLogger::LogError(std::string("Store : couldn't store ") + what + " : " + e.what());
    }
}

// ---------------------------------------------------------------- money

int StoreController::Money() const {
    // With a game manager present its total is the balance; the stored number is used when there
    // is none, as in Charge.
    if (GameManager* gm = GameManager::Instance()) return gm->TotalMoney();
    return engine::Prefs::GetInt(GameManager::MoneyKey, 0);
}

// A negative price counts as 0, so it can be paid from any balance that isn't negative. The
// balance may equal the price: 500 pays for 500, 499 doesn't.
bool StoreController::CanPay(int price) const { return Money() >= std::max(0, price); }

void StoreController::Charge(int price) {
    price = std::max(0, price);
    if (GameManager* gm = GameManager::Instance()) {
        // The manager takes a change, not a new balance, hence the minus sign.
        gm->SetTotalMoney(-price);
        return;
    }
    // Without a manager the store does the sum itself, so a stored 120 and a price of 50 leave 70,
    // and it raises the money event as well. The result stops at 0, which is why Pay tests the
    // balance before calling this.
    const int money = std::max(0, engine::Prefs::GetInt(GameManager::MoneyKey, 0) - price);
    engine::Prefs::SetInt(GameManager::MoneyKey, money);
    if (EventController* hub = EventController::Instance()) hub->OnMoneyChangeEvent.Raise(money);
}

// ---------------------------------------------------------------- load and save

void StoreController::FetchData(const game::Database& database) {
    Atomically("the loaded data", [&] {
        GameLogger::LogWarning("FetchData");
        // The catalogue is copied, so pointers that earlier queries returned into the old one are
        // no longer valid after a load.
        _database = database;
        _loaded = true;  // the events below already read the new data
        // A missing key means a first run; a key whose text doesn't parse has been backed up by
        // the time ReadOwnedList returns false. Both end in GrantFirstRun.
        if (engine::Prefs::HasKey(DatabaseKey) && ReadOwnedList()) {
            // Raised even when there is nothing to repair, since this path otherwise saves nothing
            // and listeners wouldn't hear of the load. A repair raises the event again through
            // SaveStoreData.
            TriggerUpdateStoreUI();
            RepairSelection();
        } else {
            GrantFirstRun();
        }
        if (!engine::Prefs::HasKey(ProgressDataKey) || !ReadReachedList()) {
            // The percentage belongs to the current entry, so it starts at 0 whenever the reached
            // list can't be read.
            _currentProgressItemValue = 0;
            SaveProgressDataList();
            SaveProgressData();
        } else {
            // A full bar is never stored, so a larger value is damage.
            _currentProgressItemValue = std::clamp(engine::Prefs::GetInt(ProgressKey, 0), 0, kProgressFullAbove);
        }
    });
}

namespace {

// Reads the stored text under `key` into `out`; a text that does not parse is
// backed up and logged, and `out` is left alone.
template <class Record>
bool ReadStored(const char* key, const char* backupKey, const char* startOver,
                std::optional<Record> (*parse)(std::string_view, std::string*), Record& out) {
    const std::string text = engine::Prefs::GetString(key);
    std::string error;
    if (auto parsed = parse(text, &error)) {
        out = std::move(*parsed);
        return true;
    }
    // The backup has to be made before returning false, because the caller then writes a fresh
    // value under the same key and the old text would be gone.
    const std::string backup = BackUp(text, backupKey);
    GameLogger::LogError("Store : the stored \"" + std::string(key) + "\" does not parse (" + error + "); kept under \"" +
                         backup + "\", " + startOver);
    return false;
}

}  // namespace

bool StoreController::ReadOwnedList() {
    return ReadStored(DatabaseKey, DatabaseBackupKey, "starting as on a first run", &DatabaseSerializeFromJson,
                      databaseSerialize);
}

bool StoreController::ReadReachedList() {
    return ReadStored(ProgressDataKey, ProgressDataBackupKey, "starting the progress track over",
                      &ProgressDataListFromJson, serializedProgressDataList);
}

void StoreController::GrantFirstRun() {
    // Anything owned in memory is dropped, so this must run only when no stored list could be
    // read.
    databaseSerialize = DatabaseSerialize{};
    if (const DatabaseWeaponItem* weapon = FindById(_database.databaseWeaponItems, 1)) {
        DatabaseWeaponItem copy = OwnedCopy(*weapon, true, true);
        // The front skin is the one with index 0 in a catalogue that passed CheckCatalogue. It is
        // marked both bought and selected, so the starting weapon has a skin in hand from the
        // first frame.
        if (!copy.databaseSkinItems.empty()) {
            copy.databaseSkinItems.front().isPurchased = true;
            copy.databaseSkinItems.front().isSelected = true;
        }
        databaseSerialize.databaseWeaponItems.push_back(std::move(copy));
    } else {
        GameLogger::LogError("Store : the catalogue has no weapon 1 to start with");
    }
    if (const DatabaseOutfitItem* outfit = FindById(_database.databaseOutfitItems, 1)) {
        databaseSerialize.databaseOutfitItems.push_back(OwnedCopy(*outfit, true, true));
    } else {
        GameLogger::LogError("Store : the catalogue has no outfit 1 to start with");
    }
    // Saves even when an item was missing, so the stored list then holds just what could be
    // granted.
    SaveStoreData();
}

// An owned list that parses but leaves the player with nothing in hand (an
// empty or hand-edited save) gets the starting items or a selection back.
void StoreController::RepairSelection() {
    // Weapons come first because the skin repair below works on the weapon in use, which this call
    // may just have chosen.
    bool changed = RepairListSelection(databaseSerialize.databaseWeaponItems, _database.databaseWeaponItems);
    if (DatabaseWeaponItem* current = OwnedCurrentWeapon()) {
        auto& skins = current->databaseSkinItems;
        if (!skins.empty() && std::none_of(skins.begin(), skins.end(), [](const auto& s) { return s.isPurchased && s.isSelected; })) {
            auto owned = std::find_if(skins.begin(), skins.end(), [](const auto& s) { return s.isPurchased; });
            // If no skin of the weapon is owned, its first one is given; otherwise the first owned
            // skin is taken into use.
            if (owned == skins.end()) owned = skins.begin();
            for (auto& s : skins) s.isSelected = false;
            owned->isPurchased = true;
            owned->isSelected = true;
            changed = true;
        }
    }
    // The call has to stand to the left of ||. The other way round, a repaired weapon would make
    // `changed` true and the outfit repair would be skipped.
    changed = RepairListSelection(databaseSerialize.databaseOutfitItems, _database.databaseOutfitItems) || changed;
    if (changed) {
        GameLogger::LogWarning("Store : the stored owned list had no weapon, skin or outfit in use; repaired");
        SaveStoreData();
    }
}

// The settings value is set before the events are raised, and listeners get pointers to the
// store's own data, not copies. Inside an operation the commit comes later, when its batch closes.
void StoreController::SaveStoreData() {
    engine::Prefs::SetString(DatabaseKey, ToJson(databaseSerialize));
    if (EventController* hub = EventController::Instance()) {
        hub->OnStoreChangedEvent.Raise(&_database, &databaseSerialize);
        hub->OnVisualChangeEvent.Raise();
    }
}

void StoreController::SaveProgressDataList() {
    engine::Prefs::SetString(ProgressDataKey, ToJson(serializedProgressDataList));
}

// The store can hold a full bar in memory while the player decides. If it is saved in that state,
// 99 is written as 90, which IsProgressFull doesn't count as full.
void StoreController::SaveProgressData() {
    // Only a bar that is not full is stored.
    engine::Prefs::SetInt(ProgressKey, std::clamp(_currentProgressItemValue, 0, kProgressFullAbove));
}

// Tells listeners without writing anything and without the visual event, so it suits a refresh in
// which nothing was changed.
void StoreController::TriggerUpdateStoreUI() {
    if (EventController* hub = EventController::Instance()) hub->OnStoreChangedEvent.Raise(&_database, &databaseSerialize);
}

// ---------------------------------------------------------------- lookups

DatabaseWeaponItem* StoreController::OwnedWeapon(int id) { return FindById(databaseSerialize.databaseWeaponItems, id); }
DatabaseOutfitItem* StoreController::OwnedOutfit(int id) { return FindById(databaseSerialize.databaseOutfitItems, id); }

// The pointer leads into a vector of the owned list. Appending an item may move the elements, so
// look the item up again after anything that can add to the list, including callbacks and events.
DatabaseWeaponItem* StoreController::OwnedCurrentWeapon() { return FindSelected(databaseSerialize.databaseWeaponItems); }

const DatabaseWeaponItem* StoreController::GetWeaponItem(int id) const {
    const DatabaseWeaponItem* weapon = FindById(_database.databaseWeaponItems, id);
    if (!weapon) GameLogger::LogWarning("Item not exist : " + Str(id));
    return weapon;
}

const DatabaseOutfitItem* StoreController::GetOutfitItem(int id) const { return FindById(_database.databaseOutfitItems, id); }

const DatabaseWeaponItem* StoreController::GetOwnedWeapon(int id) const {
    return FindById(databaseSerialize.databaseWeaponItems, id);
}

const DatabaseOutfitItem* StoreController::GetOwnedOutfit(int id) const {
    return FindById(databaseSerialize.databaseOutfitItems, id);
}

const DatabaseWeaponItem* StoreController::GetCurrentWeapon() const {
    return FindSelected(databaseSerialize.databaseWeaponItems);
}

int StoreController::GetCurrentWeaponIndex() const {
    const DatabaseWeaponItem* current = GetCurrentWeapon();
    return current ? PositionOf(_database.databaseWeaponItems, current->id) : -1;
}

// The owned list says which skin is selected, but the record normally returned is the catalogue's.
// Its owned and selected flags are therefore not the player's; read those from the owned weapon.
// Null means that no weapon, or no skin of it, is in use.
const DatabaseSkinItem* StoreController::GetCurrentWeaponSkin() const {
    const DatabaseWeaponItem* current = GetCurrentWeapon();
    if (!current) return nullptr;
    const DatabaseSkinItem* selected = FindSelected(current->databaseSkinItems);
    if (!selected) return nullptr;
    if (const DatabaseWeaponItem* weapon = FindById(_database.databaseWeaponItems, current->id))
        if (const DatabaseSkinItem* skin = FindSkin(weapon->databaseSkinItems, selected->index)) return skin;
    GameLogger::LogWarning("Store : the catalogue no longer lists skin " + Str(selected->index) + " of weapon " +
                           Str(current->id) + "; using the owned copy");
    return selected;
}

int StoreController::GetCurrentWeaponSkinIndex() const {
    const DatabaseSkinItem* skin = GetCurrentWeaponSkin();
    // Falls back to 0, the base skin, where the weapon and outfit queries return -1.
    return skin ? skin->index : 0;
}

const DatabaseOutfitItem* StoreController::GetCurrentOutfit() const {
    const DatabaseOutfitItem* selected = FindSelected(databaseSerialize.databaseOutfitItems);
    if (!selected) return nullptr;
    // As with skins, the catalogue's record wins over the owned one, so its flags don't describe
    // the player's outfit. For an owned copy that the catalogue has dropped, GetCurrentOutfitIndex
    // gives -1.
    if (const DatabaseOutfitItem* outfit = FindById(_database.databaseOutfitItems, selected->id)) return outfit;
    GameLogger::LogWarning("Store : the catalogue no longer lists outfit " + Str(selected->id) + "; using the owned copy");
    return selected;
}

int StoreController::GetCurrentOutfitIndex() const {
    const DatabaseOutfitItem* outfit = GetCurrentOutfit();
    return outfit ? PositionOf(_database.databaseOutfitItems, outfit->id) : -1;
}

// ---------------------------------------------------------------- operations

bool StoreController::Pay(int price, const std::string& refusal) {
    // Tested first because Charge never refuses: without a manager it would take whatever is there
    // and stop at 0.
    if (!CanPay(price)) {
        GameLogger::LogWarning(refusal);
        return false;
    }
    Charge(price);
    return true;
}

// Handles two cases: a weapon not yet in the list is paid for and added, and a half-unlocked one
// is completed without charge. Either autoUnlock or freeUnlock skips the payment. onSuccess runs
// only for a newly added weapon, so the caller gets no call for a completion or a refusal.
void StoreController::UnlockWeapon(int id, bool isSelected, bool autoUnlock, bool freeUnlock, bool rewarded,
                                   Callback onSuccess) {
    Atomically("a weapon", [&] {
        const DatabaseWeaponItem* catalogue = FindById(_database.databaseWeaponItems, id);
        DatabaseWeaponItem* owned = OwnedWeapon(id);
        if (!catalogue) {
            GameLogger::LogMessage("Weapon not exist : " + Str(id));
            return;
        }
        // Being in the list isn't enough to refuse: a half-unlocked weapon is listed too and has
        // to get through to be completed.
        if (owned && !owned->isUnlockedForRewarded) {
            GameLogger::LogWarning("Weapon already unlocked : " + Str(id));
            return;
        }
        if (owned) {
            // Completing a half-unlocked weapon: never charged again.
            CompleteHalfUnlock(*owned);
            if (rewarded) MarkProgressReached(id, nullptr);
        } else {
            // Payment comes before the list is touched, so a refused purchase leaves the owned
            // list unchanged.
            if (!autoUnlock && !freeUnlock && !Pay(catalogue->price, "Weapon | Insufficient balance! : " + Str(id)))
                return;
            GameLogger::LogUnlockItem("Unlock Weapon : " + Str(id));
            databaseSerialize.databaseWeaponItems.push_back(OwnedCopy(*catalogue, true, false));
            // Called after the weapon has been added, so the callback already finds it in the
            // owned list.
            if (onSuccess) onSuccess();
        }
        if (isSelected) {
            // Selecting comes first because UnlockWeaponSkin works on the weapon in use. Passing
            // false leaves the saving to the two branches below.
            SelectWeapon(id, false);
            // The base skin of the weapon now in use comes free and stores both;
            // without a base skin left to unlock, the weapon is stored alone.
            const DatabaseWeaponItem* weapon = OwnedWeapon(id);
            const DatabaseSkinItem* base = weapon ? FindSkin(weapon->databaseSkinItems, 0) : nullptr;
            if (base && !base->isPurchased)
                UnlockWeaponSkin(0, true, true, false, false, {});
            else
                SaveStoreData();
            return;
        }
        // Not taken into use: the new weapon still comes with its base skin.
        if (DatabaseWeaponItem* weapon = OwnedWeapon(id)) {
            if (DatabaseSkinItem* base = FindSkin(weapon->databaseSkinItems, 0); base && !base->isPurchased) {
                base->isPurchased = true;
                base->isUnlockedForRewarded = false;
                // A skin is selected even though the weapon stays aside; otherwise the weapon
                // would have none in use when the player picks it later.
                if (!FindSelected(weapon->databaseSkinItems)) base->isSelected = true;
            }
        }
        SaveStoreData();
    });
}

// Acts on the weapon in use, so a caller with another weapon in mind has to select it first or use
// UnlockWeaponSkinByIdAndIndex. A half-unlocked skin is completed without charge and without
// calling onSuccess.
void StoreController::UnlockWeaponSkin(int index, bool isSelected, bool autoUnlock, bool /*freeUnlock*/, bool rewarded,
                                       Callback onSuccess) {
    Atomically("a weapon skin", [&] {
        DatabaseWeaponItem* weapon = OwnedCurrentWeapon();
        if (!weapon) {
            GameLogger::LogWarning("Store : no weapon in use for skin " + Str(index));
            return;
        }
        // The id is copied because the success callback may change the list, after which `weapon`
        // can't be relied on.
        const int weaponId = weapon->id;
        DatabaseSkinItem* skin = UnlockableSkin(*weapon, index);
        if (!skin) return;
        if (skin->isUnlockedForRewarded) {
            CompleteHalfUnlock(*skin);
            if (rewarded) MarkProgressReached(weaponId, &index);
            if (isSelected)
                SelectWeaponSkin(index);
            else
                SaveStoreData();
            return;
        }
        if (!autoUnlock && !Pay(skin->price, "WeaponSkin | Insufficient balance! : " + Str(index))) return;
        // The weapon is already in use, so it needn't be selected again.
        FinishSkinUnlock(weaponId, index, isSelected, false, onSuccess);
    });
}

// The weapon has to be in the owned list, where a half-unlocked one counts too. If the skin is to
// be selected, its weapon is taken into use first, since SelectWeaponSkin acts on the current
// weapon.
void StoreController::UnlockWeaponSkinByIdAndIndex(int id, int index, bool isSelected, bool autoUnlock,
                                                   Callback onSuccess) {
    Atomically("a weapon skin", [&] {
        DatabaseWeaponItem* weapon = OwnedWeapon(id);
        if (!weapon) {
            GameLogger::LogWarning("Weapon not purchased yet : " + Str(id));
            return;
        }
        DatabaseSkinItem* skin = UnlockableSkin(*weapon, index);
        if (!skin) return;
        if (!autoUnlock && !Pay(skin->price, "WeaponSkin | Insufficient balance! : " + Str(index))) return;
        GameLogger::LogUnlockItem("Unlock Weapon Skin : " + Str(id) + " - " + Str(index));
        FinishSkinUnlock(id, index, isSelected, true, onSuccess);
    });
}

// The skin is paid for (or free): the caller's success action, the selection,
// then the skin marked bought, looked up again since both may change the list.
void StoreController::FinishSkinUnlock(int weaponId, int index, bool isSelected, bool selectWeapon,
                                       const Callback& onSuccess) {
    if (onSuccess) onSuccess();
    if (isSelected) {
        if (selectWeapon) SelectWeapon(weaponId, true);
        SelectWeaponSkin(index);
    } else {
        SaveStoreData();
    }
    if (DatabaseWeaponItem* weapon = OwnedWeapon(weaponId))
        if (DatabaseSkinItem* skin = FindSkin(weapon->databaseSkinItems, index)) skin->isPurchased = true;
    // The saves above go out while the skin isn't marked as bought yet, so this last one is what
    // stores the purchase.
    SaveStoreData();
}

// Follows UnlockWeapon without the base-skin step: a new outfit is paid for and added, a
// half-unlocked one is completed free of charge, and onSuccess runs only for a new one.
void StoreController::UnlockOutfit(int id, bool isSelected, bool autoUnlock, bool freeUnlock, bool rewarded,
                                   Callback onSuccess) {
    Atomically("an outfit", [&] {
        const DatabaseOutfitItem* catalogue = FindById(_database.databaseOutfitItems, id);
        DatabaseOutfitItem* owned = OwnedOutfit(id);
        if (!catalogue) {
            GameLogger::LogMessage("Outfit not exist : " + Str(id));
            return;
        }
        if (!owned) {
            if (!autoUnlock && !freeUnlock && !Pay(catalogue->price, "Outfit | Insufficient balance! : " + Str(id)))
                return;
            GameLogger::LogWarning("Unlock Outfit : " + catalogue->outfitSpriteName);
            databaseSerialize.databaseOutfitItems.push_back(OwnedCopy(*catalogue, true, false));
            if (onSuccess) onSuccess();
            if (isSelected) SelectOutfit(id);
            // SelectOutfit saves by itself; this call covers the purchase that isn't taken into
            // use.
            SaveStoreData();
            return;
        }
        if (!owned->isUnlockedForRewarded) {
            GameLogger::LogWarning("Outfit already unlocked : " + Str(id));
            return;
        }
        CompleteHalfUnlock(*owned);
        if (rewarded) MarkProgressReached(id, nullptr);
        if (isSelected)
            SelectOutfit(id);
        else
            SaveStoreData();  // the completed outfit is stored in either case
    });
}

void StoreController::UpgradeItem(int id) {
    Atomically("an upgrade", [&] {
        DatabaseWeaponItem* weapon = OwnedWeapon(id);
        // A half-unlocked weapon is not bought yet: completing it resets its level,
        // so an upgrade paid before that would be lost.
        if (!weapon || !weapon->isPurchased) {
            GameLogger::LogWarning("Item not purchased yet : " + Str(id));
            return;
        }
        const int next = weapon->currentUpgradeLevel + 1;
        // At level 1 with four entries, `next` is 2 and entry 2 sets the price; at level 3, `next`
        // is 4 and the upgrade is refused. The level comes from a stored text that isn't
        // range-checked, so `next` < 1 keeps a negative level from being used as an index.
        if (weapon->currentUpgradeLevel >= 5 || next >= static_cast<int>(weapon->databaseUpgradeItems.size()) || next < 1) {
            GameLogger::LogWarning("The upgrade of the item has reached the max level : " + Str(id));
            return;
        }
        // The price comes from the owned copy, so it is the one the catalogue had when the weapon
        // was obtained.
        const int price = weapon->databaseUpgradeItems[static_cast<std::size_t>(next)].price;
        if (!Pay(price, "Weapon Upgrade | Insufficient balance! : " + Str(id))) return;
        // The same text is the key of the token and the name of the event: weapon 2 going to level
        // 3 gives "w2_upgrade3". Without a matching token the event is still sent, with an empty
        // one.
        const std::string name = "w" + Str(id) + "_upgrade" + Str(next);
        auto token = weaponUpgradeEventKeys.find(name);
        AnalyticEventController::SendEvent(token == weaponUpgradeEventKeys.end() ? std::string() : token->second, name);
        // Looked up again because paying and sending the event run code outside this class, which
        // may have changed the list.
        if (DatabaseWeaponItem* w = OwnedWeapon(id)) w->currentUpgradeLevel = next;
        SaveStoreData();
    });
}

// With refresh false nothing is written and no event is raised, so the caller has to save
// afterwards, as UnlockWeapon does.
void StoreController::SelectWeapon(int id, bool refresh) {
    Atomically("the weapon in use", [&] {
        if (!OwnedWeapon(id)) {
            GameLogger::LogWarning("Weapon not purchased yet : " + Str(id));
            return;
        }
        // Clears every flag, not just the first one found, so exactly one weapon is selected
        // afterwards even if the stored list had several.
        for (auto& w : databaseSerialize.databaseWeaponItems) w.isSelected = false;
        OwnedWeapon(id)->isSelected = true;
        if (refresh) SaveStoreData();
    });
}

void StoreController::SelectWeaponSkin(int index) {
    Atomically("the skin in use", [&] {
        DatabaseWeaponItem* weapon = OwnedCurrentWeapon();
        // Asks only whether the skin exists, not whether it is bought: FinishSkinUnlock selects
        // the skin before marking it, and a stricter test would refuse that call.
        if (!weapon || !FindSkin(weapon->databaseSkinItems, index)) {
            GameLogger::LogWarning("Weapon Skin not exist : " + Str(index));
            return;
        }
        for (auto& s : weapon->databaseSkinItems) s.isSelected = false;
        FindSkin(weapon->databaseSkinItems, index)->isSelected = true;
        SaveStoreData();
    });
}

void StoreController::SelectOutfit(int id) {
    Atomically("the outfit in use", [&] {
        if (!OwnedOutfit(id)) {
            GameLogger::LogWarning("Outfit not purchased yet : " + Str(id));
            return;
        }
        // Clears the one outfit FindSelected returns, so this counts on at most one being selected
        // beforehand.
        if (DatabaseOutfitItem* selected = FindSelected(databaseSerialize.databaseOutfitItems)) selected->isSelected = false;
        OwnedOutfit(id)->isSelected = true;
        SaveStoreData();
    });
}

// ---------------------------------------------------------------- progress track

const ProgressData* StoreController::GetCurrentProgressData() const {
    // The current entry is the first in track order whose progressId isn't among the reached ones;
    // the isUnlock flag plays no part. With entries 1, 2, 3 and reached 1 and 3, entry 2 is
    // current. Null means that the track is finished. The pointer leads into the track, which
    // AdoptScene replaces.
    const auto& reached = serializedProgressDataList.progressData;
    for (const ProgressData& entry : progressDataList.progressData) {
        const bool done = std::any_of(reached.begin(), reached.end(),
                                      [&](const ProgressData& r) { return r.progressId == entry.progressId; });
        if (!done) return &entry;
    }
    return nullptr;
}

const BaseDatabaseItem* StoreController::GetCurrentProgressItemData() const {
    const ProgressData* entry = GetCurrentProgressData();
    if (!entry) return nullptr;
    switch (entry->progressItemType) {
        case ProgressItemType::Weapon:
        // For a skin entry this is the weapon the skin belongs to, not the skin itself.
        case ProgressItemType::WeaponSkin: return FindById(_database.databaseWeaponItems, entry->itemId);
        case ProgressItemType::Outfit: return FindById(_database.databaseOutfitItems, entry->itemId);
    }
    return nullptr;
}

bool StoreController::IncreaseProgressValue() {
    bool full = false;
    Atomically("the progress", [&] {
        const ProgressData* entry = GetCurrentProgressData();
        if (!entry) {
            _currentProgressItemValue = 0;
            SaveProgressData();
            return;
        }
        // Integer division rounds down, and the limit of 90 makes up for it: with 3 levels the bar
        // goes 33, 66, 99, and 99 counts as full. The test for a positive level count also
        // prevents a division by zero.
        if (entry->totalLevelNumber > 0) _currentProgressItemValue += 100 / entry->totalLevelNumber;
        if (IsProgressFull(_currentProgressItemValue)) {
            // The stored value stays at that of the level before, 66 in a three-level entry, until
            // the player's choice empties the bar.
            full = true;  // lives in memory until the player's choice
            return;
        }
        SaveProgressData();
    });
    return full;
}

// Takes the entry by value, so setting the flag here doesn't touch the track's own record.
void StoreController::AppendReached(ProgressData entry) {
    entry.isUnlock = true;
    serializedProgressDataList.progressData.push_back(std::move(entry));
}

// A null skinIndex compares the item id alone. The first matching entry is marked and the search
// ends; if none matches, nothing happens.
void StoreController::MarkProgressReached(int itemId, const int* skinIndex) {
    for (ProgressData& entry : progressDataList.progressData) {
        if (entry.itemId != itemId || (skinIndex && entry.skinIndex != *skinIndex)) continue;
        entry.isUnlock = true;
        AppendReached(entry);
        return;
    }
}

// Without a level controller the number comes from the stored "Level", or 1 when nothing is
// stored. Level 7 gives the event name "rw_level7complete".
void StoreController::SendLevelEvent(const ProgressData& entry) const {
    int level = 1;
    if (BaseLevelController* lc = BaseLevelController::Instance())
        level = lc->CurrentLevel();
    else
        level = engine::Prefs::GetInt("Level", 1);
    AnalyticEventController::SendEvent(entry.eventKey, "rw_level" + Str(level) + "complete");
}

// The current entry's item handed out by `give`, the entry marked reached and
// the bar emptied; the owned list, the reached entries and the percentage are
// stored together.
template <class Give>
void StoreController::GiveCurrentProgressItem(const char* what, void (*log)(std::string_view), Give&& give) {
    const ProgressData* current = GetCurrentProgressData();
    if (!current) {
        GameLogger::LogWarning("Store : the progress track has no item left to unlock");
        return;
    }
    const ProgressData entry = *current;  // a copy: handing out the item changes the track
    const int type = static_cast<int>(entry.progressItemType);
    // The Reader accepts any number as an item type. Without this test such an entry would match
    // no case in `give`, yet be marked as reached with nothing handed out.
    if (type < 0 || type > static_cast<int>(ProgressItemType::Outfit)) {
        GameLogger::LogError("Store : progress entry " + Str(entry.progressId) + " has an out-of-range item type " + Str(type));
        return;
    }
    Atomically(what, [&] {
        log(entry.spriteName + " - " + Str(entry.itemId));
        // Emptied before the item is handed out, so listeners to the events raised on the way
        // already see an empty bar.
        _currentProgressItemValue = 0;
        give(entry);
        for (ProgressData& track : progressDataList.progressData)
            if (track.progressId == entry.progressId) track.isUnlock = true;
        // This is what moves the track on: from here GetCurrentProgressData skips the entry and
        // returns the next one.
        AppendReached(entry);
        // Needed although most of the unlock operations save by themselves, because
        // HalfUnlockWeapon changes the list without storing it.
        SaveStoreData();
        SaveProgressDataList();
        SaveProgressData();
    });
}

// A half-unlocked item uses up its entry just as a full unlock does, so the track goes on to the
// next item and this one waits in the owned list to be completed.
void StoreController::HalfUnlockProgressItem() {
    GiveCurrentProgressItem("a half-unlocked progress item", &GameLogger::LogHalfUnlockItem, [this](const ProgressData& entry) {
        switch (entry.progressItemType) {
            case ProgressItemType::Outfit: HalfUnlockOutfit(entry.itemId); break;
            case ProgressItemType::WeaponSkin: HalfUnlockWeaponSkinByIdAndIndex(entry.itemId, entry.skinIndex); break;
            case ProgressItemType::Weapon: HalfUnlockWeapon(entry.itemId); break;
        }
    });
}

void StoreController::UnlockProgressItem() {
    GiveCurrentProgressItem("an unlocked progress item", &GameLogger::LogUnlockItem, [this](const ProgressData& entry) {
        // The entry is captured by value and the event is passed as the success callback. It is
        // therefore sent for a newly added item, not when an operation refuses or completes a
        // half-unlocked weapon or outfit.
        auto levelEvent = [this, entry] { SendLevelEvent(entry); };
        switch (entry.progressItemType) {
            // `rewarded` is false in these calls because GiveCurrentProgressItem records the entry
            // itself; with true, completing a half-unlocked item could append it to the reached
            // list twice.
            case ProgressItemType::Outfit: UnlockOutfit(entry.itemId, true, true, true, false, levelEvent); break;
            case ProgressItemType::WeaponSkin:
                // A skin of a weapon the player doesn't have yet comes with its weapon.
                if (!OwnedWeapon(entry.itemId)) UnlockWeapon(entry.itemId, true, true, true, false, {});
                UnlockWeaponSkinByIdAndIndex(entry.itemId, entry.skinIndex, true, true, levelEvent);
                break;
            case ProgressItemType::Weapon: UnlockWeapon(entry.itemId, true, true, true, false, levelEvent); break;
        }
    });
}

void StoreController::HalfUnlockWeapon(int id) {
    const DatabaseWeaponItem* catalogue = FindById(_database.databaseWeaponItems, id);
    if (!catalogue) {
        GameLogger::LogMessage("Weapon not exist : " + Str(id));
        return;
    }
    // A weapon that is already half-unlocked is refused as well, which keeps the id from being
    // listed twice.
    if (OwnedWeapon(id)) {
        GameLogger::LogWarning("Weapon already unlocked : " + Str(id));
        return;
    }
    databaseSerialize.databaseWeaponItems.push_back(OwnedCopy(*catalogue, false, false));
    // Stored by the caller (the progress track stores all three keys afterwards).
}

void StoreController::HalfUnlockWeaponSkinByIdAndIndex(int id, int index) {
    Atomically("a half-unlocked skin", [&] {
        // A skin of a weapon the player doesn't have yet: the weapon comes half-unlocked with it.
        if (!OwnedWeapon(id)) HalfUnlockWeapon(id);
        // Looked up after the step above, which may have appended the weapon. Still null when the
        // catalogue doesn't list it, and then the skin is dropped.
        DatabaseWeaponItem* weapon = OwnedWeapon(id);
        if (!weapon) return;
        DatabaseSkinItem* skin = UnlockableSkin(*weapon, index);
        if (!skin) return;
        skin->isUnlockedForRewarded = true;
        SaveStoreData();
    });
}

// Unlike HalfUnlockWeapon this saves by itself, so it can be called outside the progress track.
void StoreController::HalfUnlockOutfit(int id) {
    Atomically("a half-unlocked outfit", [&] {
        const DatabaseOutfitItem* catalogue = FindById(_database.databaseOutfitItems, id);
        if (!catalogue) {
            GameLogger::LogMessage("Outfit not exist : " + Str(id));
            return;
        }
        if (OwnedOutfit(id)) {
            GameLogger::LogWarning("Outfit already unlocked : " + Str(id));
            return;
        }
        // The copy enters unbought, unselected and marked for the rewarded ad, the state
        // UnlockOutfit completes without charge.
        databaseSerialize.databaseOutfitItems.push_back(OwnedCopy(*catalogue, false, false));
        SaveStoreData();
    });
}

}  // namespace game
