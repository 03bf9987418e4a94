/*
 * Checks the store's rules: what a purchase, selection or upgrade does to the owned list, the
 * balance and the saved texts, and how wins fill the progress track. A typical scene test sets up
 * the track or catalogue, calls Load, sets the money, then acts and compares the store's memory
 * with what Prefs holds. Prefs outlives NewScene, so NewScene followed by Load plays a restart of
 * the app. The last two tests need no scene: they hand catalogue texts straight to the
 * remote-value and JSON readers.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "EconomyFixture.hpp"
#include "engine_data/Register.hpp"
#include "game_player/Character.hpp"
#include "modules_remote_settings/RemoteValue.hpp"

using namespace economy_test;
using namespace game;
using engine::LogCapture;
using engine::Prefs;

namespace {

// Line ends at the end of the file are dropped, because the stored text it is compared with has
// none. A file that can't be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

// ---- load

TEST_F(EconomyScene, FirstRunGrantsWeaponOneAndOutfitOneAndWritesTheCompactLayout) {
    Load();
    // The comparison is exact, so key order, spacing and default values in the saved layout all
    // count. A change to the writer needs a matching change to this data file.
    EXPECT_EQ(Stored(StoreController::DatabaseKey), ReadFile(LS_TEST_DATA_DIR "/economy/FirstRunDatabase.json"));
    EXPECT_EQ(Stored(StoreController::ProgressDataKey), "{\"progressData\":[]}");
    // The fallback of -1 tells a stored 0 from a key that was never written. Other tests below
    // read the key the same way.
    EXPECT_EQ(Prefs::GetInt(StoreController::ProgressKey, -1), 0);
    EXPECT_EQ(storeChanged, 1);
    EXPECT_EQ(visualChanged, 1);
    ASSERT_NE(store->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(store->GetCurrentWeapon()->id, 1);
    EXPECT_EQ(store->GetCurrentWeaponSkin()->skinName, "Scout_Field");
    EXPECT_EQ(store->GetCurrentOutfit()->id, 1);
}

TEST_F(EconomyScene, SecondStartReadsBackExactlyAndRewritesNothing) {
    // One entry of length 4. The first win puts the bar at 25, the half-unlock uses up the entry,
    // and the second win finds nothing left to fill.
    store->progressDataList.progressData = {Entry(7, ProgressItemType::Outfit, 2, 0, 4)};
    Load();
    store->UnlockOutfit(2, true, true, true, false);
    store->IncreaseProgressValue();
    store->HalfUnlockProgressItem();
    store->IncreaseProgressValue();
    // Copies of both lists are taken before the scene is replaced, to compare with what the next
    // store reads from the saved texts.
    const DatabaseSerialize owned = store->databaseSerialize;
    const ProgressDataList reached = store->serializedProgressDataList;
    // Stored texts laid out another way (spaces, key order, an unknown key) must
    // read back the same and stay as they are.
    const std::string database = "{ \"unknownKey\": 5, " + Stored(StoreController::DatabaseKey).substr(1);
    Prefs::SetString(StoreController::DatabaseKey, database);
    const std::string progress = Stored(StoreController::ProgressDataKey);
    const int percent = Prefs::GetInt(StoreController::ProgressKey);
    EXPECT_EQ(percent, 0) << "the half-unlock reset the bar; no entry is left on the track";

    NewScene();
    // The counters are cleared after the new scene is built, so the checks below count just what
    // the second load sends.
    storeChanged = visualChanged = 0;
    Load();
    EXPECT_EQ(store->databaseSerialize, owned);
    EXPECT_EQ(store->serializedProgressDataList, reached);
    EXPECT_EQ(store->CurrentProgressItemValue(), percent);
    // If the load had saved again, the writer's own layout would have replaced the extra spaces
    // and the unknown key.
    EXPECT_EQ(Stored(StoreController::DatabaseKey), database);
    EXPECT_EQ(Stored(StoreController::ProgressDataKey), progress);
    EXPECT_EQ(storeChanged, 1) << "the load tells the pages";
    EXPECT_EQ(visualChanged, 0) << "nothing was saved";
}

TEST_F(EconomyScene, LoadingTwiceEndsAsLoadingOnce) {
    // With a length of 3 one win gives 100 / 3 = 33. A second load that started the bar over would
    // show 0, and one that granted the starting items again would change the owned list.
    store->progressDataList.progressData = {Entry(1, ProgressItemType::Weapon, 2, 0, 3)};
    Load();
    store->IncreaseProgressValue();
    const std::string database = Stored(StoreController::DatabaseKey);
    const DatabaseSerialize owned = store->databaseSerialize;
    Load();
    EXPECT_EQ(store->databaseSerialize, owned);
    EXPECT_EQ(store->CurrentProgressItemValue(), 33);
    EXPECT_EQ(Stored(StoreController::DatabaseKey), database);
}

TEST_F(EconomyScene, UnparsableStoredTextIsKeptUnderABackupKey) {
    struct Case {
        const char* key;
        const char* backup;
        std::string text;
    };
    // Three kinds of damage: a text cut off in the middle, valid JSON with an object where a list
    // belongs, and valid JSON whose top level is a list. The last one shows that the progress text
    // has its own backup key.
    const std::vector<Case> cases = {
        {StoreController::DatabaseKey, StoreController::DatabaseBackupKey, "{\"databaseWeaponItems\":[{\"id\":1,"},
        {StoreController::DatabaseKey, StoreController::DatabaseBackupKey, "{\"databaseWeaponItems\":{\"id\":1}}"},
        {StoreController::ProgressDataKey, StoreController::ProgressDataBackupKey, "[1,2,3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs an empty save, or the backup left by the case before would already take
        // the first backup key.
        Prefs::DeleteAll();
        Prefs::SetInt("RemoveAllPrefs2", 1);
        Prefs::SetString(c.key, c.text);
        LogCapture log;
        Load();
        EXPECT_EQ(Stored(c.backup), c.text);
        EXPECT_TRUE(log.Contains(std::string("kept under \"") + c.backup + "\""));
        EXPECT_NE(Stored(c.key), c.text) << "started over as on a first run";
        EXPECT_EQ(store->GetCurrentWeapon()->id, 1);
        // A second damaged text goes to a new backup; the first stays.
        Prefs::SetString(c.key, c.text + " ");
        Load();
        EXPECT_EQ(Stored(c.backup), c.text);
        // The extra space makes the second damaged text differ from the first, so the two backups
        // can be told apart. The second key is the first with "1" added.
        EXPECT_EQ(Stored((std::string(c.backup) + "1").c_str()), c.text + " ");
    }
}

// An empty object parses without error, so this save takes the normal read path and not the backup
// path. The store must still end up with a weapon, a skin and an outfit in use, which the getters
// rely on here.
TEST_F(EconomyScene, OwnedListWithNothingInUseGetsTheStartingItemsBack) {
    Prefs::SetString(StoreController::DatabaseKey, "{}");
    Load();
    ASSERT_NE(store->GetCurrentWeapon(), nullptr);
    EXPECT_EQ(store->GetCurrentWeapon()->id, 1);
    EXPECT_EQ(store->GetCurrentWeaponSkin()->index, 0);
    EXPECT_EQ(store->GetCurrentOutfit()->id, 1);
}

// ---- purchases

TEST_F(EconomyScene, BuyingAWeaponNeedsItsFullPrice) {
    struct Case {
        int money;
        bool bought;
    };
    // Weapon 2 costs 500. Having exactly 500 is enough and leaves 0, 499 is one short, and 800
    // leaves 300.
    for (Case c : {Case{500, true}, Case{499, false}, Case{0, false}, Case{800, true}}) {
        SCOPED_TRACE(c.money);
        Prefs::DeleteAll();
        Prefs::SetInt("RemoveAllPrefs2", 1);
        // The store holds the owned list in memory, so clearing Prefs alone would leave weapon 2
        // owned from the case before.
        NewScene();
        Load();
        SetMoney(c.money);
        // Taken after Load has written the starting items, so a refused purchase must leave this
        // very text in place.
        const std::string before = Stored(StoreController::DatabaseKey);
        int calls = 0;
        LogCapture log;
        store->UnlockWeapon(2, true, false, false, false, [&] { ++calls; });
        EXPECT_EQ(calls, c.bought ? 1 : 0);
        const int left = c.bought ? c.money - 500 : c.money;
        EXPECT_EQ(gm->TotalMoney(), left);
        // The balance in memory and the saved one are checked apart, because a purchase has to
        // change both.
        EXPECT_EQ(Prefs::GetInt(GameManager::MoneyKey), left);
        if (c.bought) {
            ASSERT_NE(Owned(2), nullptr);
            EXPECT_TRUE(Owned(2)->isPurchased);
            EXPECT_EQ(store->GetCurrentWeapon()->id, 2);
            EXPECT_EQ(store->GetCurrentWeaponSkin()->skinName, "Falcon_Urban");
            EXPECT_TRUE(OwnedSkin(2, 0)->isPurchased && OwnedSkin(2, 0)->isSelected);
            // isSelected on a skin is kept for each weapon, so two skins can carry it at once. The
            // weapon in use decides which of them is shown.
            EXPECT_TRUE(OwnedSkin(1, 0)->isSelected) << "weapon 1 keeps its own skin";
            EXPECT_NE(Stored(StoreController::DatabaseKey), before);
        } else {
            EXPECT_TRUE(log.Contains("Weapon | Insufficient balance! : 2"));
            EXPECT_EQ(Owned(2), nullptr);
            EXPECT_EQ(store->GetCurrentWeapon()->id, 1);
            EXPECT_EQ(Stored(StoreController::DatabaseKey), before);
        }
    }
}

TEST_F(EconomyScene, RefusalsLogAndChangeNothing) {
    Load();
    // There is plenty of money, so none of the refusals below can come from the balance.
    SetMoney(10000);
    // Buying weapon 2 puts it in use. The refused unlock of weapon 1 can then be seen not to
    // switch back to it.
    store->UnlockWeapon(2, true, false, false, false);
    const std::string before = Stored(StoreController::DatabaseKey);
    const int money = gm->TotalMoney();
    struct Case {
        std::function<void()> call;
        const char* logged;
    };
    // Weapon 9 and outfit 8 are not in the catalogue, while weapon 6 and outfit 3 are listed but
    // not owned, and the messages differ. Skin 0 counts as purchased because it came with weapon
    // 2, the weapon in use.
    const std::vector<Case> cases = {
        {[&] { store->UnlockWeapon(9, true, false, false, false); }, "Weapon not exist : 9"},
        {[&] { store->UnlockWeapon(1, true, false, false, false); }, "Weapon already unlocked : 1"},
        {[&] { store->UnlockWeaponSkin(0, true, false, false, false); }, "Weapon Skin already purchased : 0"},
        {[&] { store->UnlockWeaponSkinByIdAndIndex(6, 0, true, false); }, "Weapon not purchased yet : 6"},
        {[&] { store->UnlockOutfit(1, true, false, false, false); }, "Outfit already unlocked : 1"},
        {[&] { store->UnlockOutfit(8, true, false, false, false); }, "Outfit not exist : 8"},
        {[&] { store->UpgradeItem(6); }, "Item not purchased yet : 6"},
        {[&] { store->SelectWeapon(6, true); }, "Weapon not purchased yet : 6"},
        {[&] { store->SelectOutfit(3); }, "Outfit not purchased yet : 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        LogCapture log;
        // Cleared for each call, since a refusal must not tell the pages that anything changed.
        storeChanged = 0;
        c.call();
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(Stored(StoreController::DatabaseKey), before);
        EXPECT_EQ(gm->TotalMoney(), money);
        EXPECT_EQ(storeChanged, 0);
    }
    EXPECT_EQ(store->GetCurrentWeapon()->id, 2) << "an already owned weapon is not selected by a refused unlock";
}

TEST_F(EconomyScene, MoneyNeverGoesBelowZero) {
    Load();
    SetMoney(100);
    gm->SetTotalMoney(-250);
    EXPECT_EQ(gm->TotalMoney(), 0);
    EXPECT_EQ(Prefs::GetInt(GameManager::MoneyKey), 0);
    // With the balance held at 0 the purchase is refused, so no record of outfit 2 appears and the
    // balance stays where it was.
    store->UnlockOutfit(2, true, false, false, false);
    EXPECT_EQ(gm->TotalMoney(), 0);
    EXPECT_EQ(store->GetOwnedOutfit(2), nullptr);
}

// Skin 1 of weapon 1 costs 150, so 200 leaves 50. The second try is refused as already purchased
// and takes nothing more.
TEST_F(EconomyScene, SkinPurchaseChargesTheOwnedCopysPrice) {
    Load();
    SetMoney(200);
    store->UnlockWeaponSkin(1, true, false, false, false);
    EXPECT_EQ(gm->TotalMoney(), 50);
    EXPECT_TRUE(OwnedSkin(1, 1)->isPurchased);
    EXPECT_EQ(store->GetCurrentWeaponSkinIndex(), 1);
    LogCapture log;
    store->UnlockWeaponSkin(1, true, false, false, false);
    EXPECT_TRUE(log.Contains("Weapon Skin already purchased : 1"));
    EXPECT_EQ(gm->TotalMoney(), 50);
}

TEST_F(EconomyScene, HalfUnlockedItemsCompleteWithoutChargeOrCallback) {
    // Both entries have a length of 2, so two wins of 50 fill the bar each time.
    store->progressDataList.progressData = {Entry(1, ProgressItemType::Weapon, 2, 0, 2),
                                            Entry(2, ProgressItemType::Outfit, 2, 0, 2)};
    Load();
    SetMoney(1000);
    store->IncreaseProgressValue();
    store->IncreaseProgressValue();
    store->HalfUnlockProgressItem();
    ASSERT_NE(Owned(2), nullptr);
    // A half-unlocked item does have an owned record, but one with isPurchased false. Code that
    // only asks whether a record exists would take it for a bought one.
    EXPECT_TRUE(Owned(2)->isUnlockedForRewarded);
    EXPECT_FALSE(Owned(2)->isPurchased);
    EXPECT_EQ(store->GetCurrentWeapon()->id, 1);
    {
        LogCapture log;
        store->UpgradeItem(2);
        EXPECT_TRUE(log.Contains("Item not purchased yet : 2")) << "a half-unlocked weapon can't be upgraded yet";
    }

    int calls = 0;
    // The same id is unlocked again with all flags set. This turns the half-unlocked record into a
    // purchased one, puts the weapon and its base skin in use, leaves the 1000 alone and does not
    // call the callback.
    store->UnlockWeapon(2, true, true, true, true, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(gm->TotalMoney(), 1000);
    EXPECT_TRUE(Owned(2)->isPurchased);
    EXPECT_FALSE(Owned(2)->isUnlockedForRewarded);
    EXPECT_EQ(Owned(2)->currentUpgradeLevel, 0);
    EXPECT_EQ(store->GetCurrentWeapon()->id, 2);
    EXPECT_TRUE(OwnedSkin(2, 0)->isPurchased && OwnedSkin(2, 0)->isSelected);
    // HalfUnlockProgressItem had moved the track on to entry 2. Completing the weapon must not
    // move it a second time, or the outfit entry would be skipped.
    EXPECT_EQ(store->GetCurrentProgressData()->progressId, 2) << "the entry was reached already";

    // The outfit entry: half-unlocked on continue, completed by the store page's ad.
    store->IncreaseProgressValue();
    store->IncreaseProgressValue();
    store->HalfUnlockProgressItem();
    EXPECT_TRUE(store->GetOwnedOutfit(2)->isUnlockedForRewarded);
    store->UnlockOutfit(2, true, true, true, true);
    EXPECT_TRUE(store->GetOwnedOutfit(2)->isPurchased);
    EXPECT_EQ(store->GetCurrentOutfit()->id, 2);
    EXPECT_EQ(gm->TotalMoney(), 1000);
}

// Entry 0 is the level a weapon starts with, so four entries allow three upgrades. They cost 100,
// 200 and 300 here, and the fourth call changes neither the level nor the money.
TEST_F(EconomyScene, UpgradesStopAtTheLastEntry) {
    Load();
    SetMoney(1000);
    std::vector<int> levels;
    for (int i = 0; i < 4; ++i) {
        store->UpgradeItem(1);
        levels.push_back(store->GetOwnedWeapon(1)->currentUpgradeLevel);
    }
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(gm->TotalMoney(), 1000 - 100 - 200 - 300);
    LogCapture log;
    store->UpgradeItem(1);
    EXPECT_TRUE(log.Contains("The upgrade of the item has reached the max level : 1"));
    // 400 is left from the 1000, so the refusal comes from the level and not from an empty purse.
    EXPECT_EQ(gm->TotalMoney(), 400);
    EXPECT_NE(Stored(StoreController::DatabaseKey).find("\"currentUpgradeLevel\":3"), std::string::npos);
}

// The event name is built from the weapon id and the level just reached, as in w1_upgrade1, and
// the token is looked up by that name. A name missing from the list still sends its event.
TEST_F(EconomyScene, UpgradeSendsItsEventWithTheConfiguredTokenOrNone) {
    Load();
    SetMoney(5000);
    store->weaponUpgradeEventKeys = {{"w1_upgrade1", "up1tok"}};
    // Weapon 6 must be owned before it can be upgraded, and it has no entry in the token list
    // above.
    store->UnlockWeapon(6, true, false, false, false);
    LogCapture log;
    store->UpgradeItem(1);
    store->UpgradeItem(6);
    EXPECT_EQ(tokens, (std::vector<std::string>{"up1tok"}));
    EXPECT_TRUE(log.Contains("w1_upgrade1"));
    EXPECT_TRUE(log.Contains("w6_upgrade1")) << "sent without a token";
}

// The skin calls without an id act on the weapon in use, so the same index 1 buys Scout_Desert
// first and Falcon_Jungle after weapon 2 is bought. Going back and forth must bring back the skin
// last chosen for each weapon.
TEST_F(EconomyScene, SelectingKeepsEachWeaponsOwnSkin) {
    Load();
    SetMoney(10000);
    store->UnlockWeaponSkin(1, true, false, false, false);
    store->UnlockWeapon(2, true, false, false, false);
    store->UnlockWeaponSkin(1, true, false, false, false);
    EXPECT_EQ(store->GetCurrentWeaponSkin()->skinName, "Falcon_Jungle");
    store->SelectWeapon(1, true);
    EXPECT_EQ(store->GetCurrentWeaponSkin()->skinName, "Scout_Desert");
    // Weapon 1 is in use here, so this changes its skin alone. Weapon 2 still has Falcon_Jungle
    // when it is selected next.
    store->SelectWeaponSkin(0);
    store->SelectWeapon(2, true);
    EXPECT_EQ(store->GetCurrentWeaponSkin()->skinName, "Falcon_Jungle");
    store->SelectWeapon(1, true);
    EXPECT_EQ(store->GetCurrentWeaponSkin()->skinName, "Scout_Field");
    store->UnlockOutfit(2, true, false, false, false);
    store->SelectOutfit(1);
    EXPECT_EQ(store->GetCurrentOutfit()->id, 1);
    // The index is a position that starts at 0, while ids start at 1.
    EXPECT_EQ(store->GetCurrentOutfitIndex(), 0);
    // Outfits share one selection, unlike skins. Selecting outfit 1 has to clear the flag on
    // outfit 2, or the count would be 2.
    int selected = 0;
    for (const auto& o : store->databaseSerialize.databaseOutfitItems) selected += o.isSelected;
    EXPECT_EQ(selected, 1);
}

TEST_F(EconomyScene, CatalogueThatDroppedAnOwnedItemFallsBackToTheOwnedCopy) {
    Load();
    SetMoney(10000);
    store->UnlockWeapon(2, true, false, false, false);
    store->UnlockOutfit(2, true, false, false, false);
    // A later catalogue no longer lists weapon 2 nor outfit 2.
    Database smaller = catalogue;
    // Weapon 2 and outfit 2 are second in their lists, so begin() + 1 removes them.
    smaller.databaseWeaponItems.erase(smaller.databaseWeaponItems.begin() + 1);
    smaller.databaseOutfitItems.erase(smaller.databaseOutfitItems.begin() + 1);
    store->FetchData(smaller);
    // The capture starts after FetchData, so the warnings checked below come from the getters that
    // look for the item in use.
    LogCapture log;
    ASSERT_NE(store->GetCurrentWeaponSkin(), nullptr);
    EXPECT_EQ(store->GetCurrentWeaponSkin()->skinName, "Falcon_Urban");
    ASSERT_NE(store->GetCurrentOutfit(), nullptr);
    EXPECT_EQ(store->GetCurrentOutfit()->id, 2);
    // The index is a position in the catalogue, so a weapon it no longer lists gives -1 even
    // though GetCurrentWeaponSkin still has an answer. Callers have to check it before using it as
    // an index.
    EXPECT_EQ(store->GetCurrentWeaponIndex(), -1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no longer lists skin 0 of weapon 2"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "no longer lists outfit 2"));
    ASSERT_TRUE(Character::SelectedVisual);
    // The visual given to characters comes from the owned copies as well, so the player keeps the
    // look that was bought.
    EXPECT_EQ(Character::SelectedVisual().weaponSkin, "Falcon_Urban");
    EXPECT_EQ(Character::SelectedVisual().outfitId, 2);
}

// An owned record carries its own upgrade prices and skins, and a later catalogue does not
// overwrite them. The first upgrade of weapon 2 still costs 120 and not 9999, which leaves 10000 -
// 500 - 120 = 9380.
TEST_F(EconomyScene, OwnedRecordsKeepThePricesTheyWereBoughtWith) {
    Load();
    SetMoney(10000);
    store->UnlockWeapon(2, true, false, false, false);
    Database changed = catalogue;
    changed.databaseWeaponItems[1].databaseUpgradeItems[1].price = 9999;
    changed.databaseWeaponItems[1].databaseSkinItems.pop_back();
    store->FetchData(changed);
    EXPECT_EQ(Owned(2)->databaseUpgradeItems[1].price, 120);
    EXPECT_EQ(Owned(2)->databaseSkinItems.size(), 2u);
    store->UpgradeItem(2);
    EXPECT_EQ(gm->TotalMoney(), 10000 - 500 - 120);
}

// ---- progress track

TEST_F(EconomyScene, EveryTrackLengthFillsAfterItsNumberOfWins) {
    // Each win adds 100 / total in integer division; above 90 is full. At 91 the
    // bar must count as full, or a length of 13 or 14 would never fill.
    struct Case {
        int total, wins;
    };
    // For 14 a win adds 7, so 12 wins give 84 and the 13th gives 91, which is full one win early.
    // For 33 a win adds 3, and 30 wins stop at exactly 90, which is not full, so a 31st is needed.
    // For 51 and 100 a win adds 1, hence 91 wins.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{7, 7}, Case{10, 10}, Case{11, 11}, Case{13, 13}, Case{14, 13},
                   Case{33, 31}, Case{51, 91}, Case{100, 91}}) {
        const int total = c.total;
        SCOPED_TRACE(total);
        Prefs::DeleteAll();
        Prefs::SetInt("RemoveAllPrefs2", 1);
        NewScene();
        store->progressDataList.progressData = {Entry(1, ProgressItemType::Outfit, 3, 0, total)};
        Load();
        int wins = 0;
        bool full = false;
        // The limit of 200 ends the loop with a failed check, not a hang, if a bar never fills.
        while (!full && wins < 200) {
            full = store->IncreaseProgressValue();
            ++wins;
            if (!full) {
                EXPECT_EQ(Prefs::GetInt(StoreController::ProgressKey), store->CurrentProgressItemValue());
            }
        }
        EXPECT_EQ(wins, c.wins);
        EXPECT_TRUE(StoreController::IsProgressFull(store->CurrentProgressItemValue()));
        // With a length of 2 the second win shows 100 in memory while Prefs still holds the 50 of
        // the first.
        EXPECT_LE(Prefs::GetInt(StoreController::ProgressKey), 90) << "a full bar is not stored";
    }
    EXPECT_TRUE(StoreController::IsProgressFull(91));
    EXPECT_FALSE(StoreController::IsProgressFull(90));
}

TEST_F(EconomyScene, EmptyOrFinishedTrackStoresZero) {
    store->progressDataList.progressData = {Entry(1, ProgressItemType::Outfit, 2, 0, 1)};
    Load();
    store->SetCurrentProgressItemValue(40);
    // The only entry is put on the reached list by hand, so the track is finished without playing
    // through it. The value 40 set before makes the reset to 0 visible.
    store->serializedProgressDataList.progressData = {Entry(1, ProgressItemType::Outfit, 2, 0, 1)};
    EXPECT_EQ(store->GetCurrentProgressData(), nullptr);
    EXPECT_EQ(store->GetCurrentProgressItemData(), nullptr);
    // With no entry left a win can't fill anything, so the result is false, and the bar is written
    // as 0.
    EXPECT_FALSE(store->IncreaseProgressValue());
    EXPECT_EQ(Prefs::GetInt(StoreController::ProgressKey, -1), 0);
}

TEST_F(EconomyScene, WatchingTheAdGivesTheItemAndSendsTheLevelEvent) {
    // An entry gives its progress id, the item type, the item id, the skin index, the length and
    // the event token. The second one stands for skin 2 of weapon 1.
    store->progressDataList.progressData = {Entry(1, ProgressItemType::Outfit, 3, 0, 2, "rwtok1"),
                                            Entry(2, ProgressItemType::WeaponSkin, 1, 2, 3, "rwtok2")};
    Load();
    // The level number goes into the event name, which is why rw_level5complete is expected below.
    Prefs::SetInt("Level", 5);
    store->IncreaseProgressValue();
    EXPECT_TRUE(store->IncreaseProgressValue());
    EXPECT_EQ(Prefs::GetInt(StoreController::ProgressKey), 50) << "the full bar waits for the choice";
    EXPECT_EQ(store->GetCurrentProgressItemData()->id, 3);
    LogCapture log;
    store->UnlockProgressItem();
    EXPECT_EQ(store->GetCurrentOutfit()->id, 3);
    EXPECT_EQ(tokens, (std::vector<std::string>{"rwtok1"}));
    EXPECT_TRUE(log.Contains("rw_level5complete"));
    EXPECT_EQ(Prefs::GetInt(StoreController::ProgressKey, -1), 0);
    // The reached entry is saved in the progress text, so that the next start goes on with entry
    // 2.
    EXPECT_NE(Stored(StoreController::ProgressDataKey).find("\"progressId\":1"), std::string::npos);
    EXPECT_EQ(store->GetCurrentProgressData()->progressId, 2);

    // The skin entry: continuing without the ad half-unlocks the skin.
    for (int i = 0; i < 3; ++i) store->IncreaseProgressValue();
    store->HalfUnlockProgressItem();
    EXPECT_TRUE(OwnedSkin(1, 2)->isUnlockedForRewarded);
    EXPECT_FALSE(OwnedSkin(1, 2)->isPurchased);
    EXPECT_EQ(store->GetCurrentProgressData(), nullptr);
    // The one token left is that of the outfit entry. rwtok2 must not be sent, because the skin
    // was only half-unlocked.
    EXPECT_EQ(tokens.size(), 1u) << "no level event without the ad";
}

// Weapon 1 is owned from the first run, so the unlock itself is refused. The track has to move on
// all the same, or the player would be stuck at an entry that can never be given.
TEST_F(EconomyScene, ReachingAnOwnedItemStillMovesTheTrackOn) {
    store->progressDataList.progressData = {Entry(1, ProgressItemType::Weapon, 1, 0, 1),
                                            Entry(2, ProgressItemType::Outfit, 2, 0, 1)};
    Load();
    store->IncreaseProgressValue();
    LogCapture log;
    store->HalfUnlockProgressItem();
    EXPECT_TRUE(log.Contains("Weapon already unlocked : 1"));
    EXPECT_EQ(store->GetCurrentProgressData()->progressId, 2);
    EXPECT_EQ(Prefs::GetInt(StoreController::ProgressKey, -1), 0);
}

// ---- one store for the run

// A weapon bought into use that has no base skin to take with it (a catalogue
// may list one: only weapon 1 must have a skin) is still kept past a restart
// of the app, with its price taken once.
TEST_F(EconomyScene, AWeaponWithoutSkinsIsStoredWithItsPrice) {
    // The weapon is added before Load, so the store gets it with its first catalogue. An empty
    // skin list leaves nothing to select along with the weapon.
    catalogue.databaseWeaponItems.push_back(Weapon(7, "Bare", 200, {}));
    Load();
    SetMoney(1000);
    store->UnlockWeapon(7, true, false, false, false);
    ASSERT_NE(Owned(7), nullptr);
    EXPECT_EQ(gm->TotalMoney(), 800);

    // The new store knows just what was saved, so a price saved without the weapon would show up
    // here as 800 and no record.
    NewScene();
    Load();
    EXPECT_EQ(gm->TotalMoney(), 800);
    ASSERT_NE(Owned(7), nullptr) << "the price was taken, so the weapon must be kept";
    EXPECT_TRUE(Owned(7)->isPurchased);
    EXPECT_EQ(store->GetCurrentWeapon()->id, 7);
}

TEST_F(EconomyScene, SceneChangeKeepsTheStoreAndItsPurchases) {
    Load();
    SetMoney(1000);
    store->UnlockOutfit(2, true, false, false, false);
    // The pointer is kept in a local, to compare with whatever Instance returns after the scene
    // has been replaced.
    StoreController* runStore = store;
    // The next level: every object that is not kept goes; the new scene brings its own store component.
    world->SetSceneLoader([this](const std::string&) {
        BuildScene();
        auto* sceneStore = engine::GameObject::Create("StoreController")->AddComponent<StoreController>();
        // The scene's own store brings a track with entry 4. That entry must be found later on the
        // store that stayed, although the component it was set on is gone.
        sceneStore->progressDataList.progressData = {Entry(4, ProgressItemType::Outfit, 3, 0, 5)};
        return true;
    });
    world->LoadScene("next");
    // The checks wait two frames after the load, so they look at the scene once the second store
    // has removed itself.
    world->RunFrames(2);
    EXPECT_EQ(StoreController::Instance(), runStore);
    EXPECT_EQ(world->FindObjectsOfType<StoreController>(true).size(), 1u) << "the scene's store removed itself";
    EXPECT_EQ(runStore->GetCurrentOutfit()->id, 2);
    ASSERT_NE(runStore->GetCurrentProgressData(), nullptr);
    EXPECT_EQ(runStore->GetCurrentProgressData()->progressId, 4) << "the scene's track was handed over";
}

// ---- the remote catalogue

TEST(RemoteCatalogue, BrokenCataloguesAreRefusedAndThePreviousValueStays) {
    // The types have to be registered before the registry can find DatabaseConfig and its field.
    RegisterEconomyTypes();
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find<DatabaseConfig>();
    ASSERT_NE(type, nullptr);
    const engine::FieldInfo* field = type->FindField("database");
    ASSERT_NE(field, nullptr);
    struct Case {
        const char* what;
        std::function<void(Database&)> breakIt;
        const char* problem;
    };
    // Each case breaks one rule in a catalogue that is good otherwise, so the reported problem can
    // only come from that rule. The last text is a part of the message that must appear.
    const std::vector<Case> cases = {
        {"no weapon 1", [](Database& d) { d.databaseWeaponItems.erase(d.databaseWeaponItems.begin()); }, "no weapon with id 1"},
        {"weapon 1 bare", [](Database& d) { d.databaseWeaponItems[0].databaseSkinItems.clear(); }, "weapon 1 has no skin"},
        {"no outfit 1", [](Database& d) { d.databaseOutfitItems.erase(d.databaseOutfitItems.begin()); }, "no outfit with id 1"},
        {"twin weapons", [](Database& d) { d.databaseWeaponItems[2].id = 2; }, "used twice"},
        {"twin outfits", [](Database& d) { d.databaseOutfitItems[2].id = 1; }, "used twice"},
        {"skins out of order", [](Database& d) { std::swap(d.databaseWeaponItems[0].databaseSkinItems[0], d.databaseWeaponItems[0].databaseSkinItems[1]); }, "index order"},
        {"three upgrades", [](Database& d) { d.databaseWeaponItems[1].databaseUpgradeItems.pop_back(); }, "not 4"},
        {"owned flag", [](Database& d) { d.databaseOutfitItems[1].isPurchased = true; }, "can't be owned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseConfig config;
        config.database = SmallCatalogue();
        Database broken = SmallCatalogue();
        c.breakIt(broken);
        // The result holds the problem when the value is refused and is empty when it was applied.
        auto problem = modules::ApplyRemoteValue(*type, *field, &config, modules::RemoteValue(ToJson(broken)));
        ASSERT_TRUE(problem.has_value());
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        // The whole database is compared, so a refused catalogue must not leave some of its items
        // behind.
        EXPECT_EQ(config.database, SmallCatalogue());
    }
    // A good remote catalogue, laid out another way, applies.
    DatabaseConfig config;
    Database other = SmallCatalogue();
    other.databaseOutfitItems[1].price = 777;
    std::string text = ToJson(other);
    // Position 1 is just behind the opening brace, so the text stays valid JSON with one unknown
    // key in front.
    text.insert(1, "\"extra\":true,");
    EXPECT_FALSE(modules::ApplyRemoteValue(*type, *field, &config, modules::RemoteValue(text)).has_value());
    EXPECT_EQ(config.database, other);
}

TEST(StoredJson, ReadingIsTolerantAndWritingRoundTrips) {
    Database d = SmallCatalogue();
    // An empty name has to survive the round trip as an empty name.
    d.databaseWeaponItems[0].databaseSkinItems[1].skinSpriteName = "";
    auto back = DatabaseFromJson(ToJson(d));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, d);
    // Missing keys take the defaults; texts stored empty read back empty; unknown keys are skipped.
    auto sparse = DatabaseSerializeFromJson(
        R"({"databaseWeaponItems":[{"id":4,"surprise":[1],"databaseSkinItems":[{"index":0,"skinName":""}]}]})");
    ASSERT_TRUE(sparse.has_value());
    ASSERT_EQ(sparse->databaseWeaponItems.size(), 1u);
    const DatabaseWeaponItem& w = sparse->databaseWeaponItems[0];
    EXPECT_EQ(w.id, 4);
    EXPECT_EQ(w.name, "");
    EXPECT_TRUE(w.databaseUpgradeItems.empty());
    // A missing scaleFactor reads as 1, not 0.
    EXPECT_EQ(w.databaseSkinItems[0].scaleFactor, 1);
    EXPECT_TRUE(sparse->databaseOutfitItems.empty());
    // Wrong kinds are errors, named by their path.
    std::string error;
    EXPECT_FALSE(DatabaseSerializeFromJson(R"({"databaseWeaponItems":[{"id":"one"}]})", &error));
    EXPECT_NE(error.find("databaseWeaponItems[0].id"), std::string::npos) << error;
    // 3000000000 is above the largest 32-bit int, 2147483647. It has to be an error and must not
    // wrap round to some other id.
    EXPECT_FALSE(DatabaseSerializeFromJson(R"({"databaseWeaponItems":[{"id":3000000000}]})", &error));
    EXPECT_FALSE(ProgressDataListFromJson("not json", &error));
    // Reading skips unknown keys, so a misspelt one would go unnoticed. This function lists them
    // with their full path, down to a skin inside a weapon. The key _note is not reported, though
    // it is no field of the database.
    EXPECT_EQ(UnknownDatabaseKeys(R"({"databaseWeaponItems":[{"id":1,"prize":3,"databaseSkinItems":[{"skinNmae":"x"}]}],"_note":1})"),
              (std::vector<std::string>{"databaseWeaponItems[0].prize", "databaseWeaponItems[0].databaseSkinItems[0].skinNmae"}));
}
