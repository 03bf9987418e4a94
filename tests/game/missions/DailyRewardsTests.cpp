/*
 * Plays the daily gift calendar through claims and clock changes, and checks the panel, the saved
 * prefs and what the player receives. A test builds the scene, claims through the panel, moves the
 * clock with Later and calls UpdateUI or Update before it reads the new state. The prefs hold the
 * progress from one claim to the next and over a restart. The first tests look at the gifts in the
 * fixture's store, and those on StoreDailyScene send them through the real StoreController and the
 * game's balance.
 */
#include "MissionsFixture.hpp"

#include <regex>

using namespace game;
using namespace std::chrono;
using S = DailyRewardState;

namespace {

constexpr S A = S::UNCLAIMED_AVAILABLE, U = S::UNCLAIMED_UNAVAILABLE, C = S::CLAIMED;

TEST_F(DailyScene, FirstOpenOffersDayOneAtOnce) {
    Build();
    EXPECT_EQ(States(), (std::vector<S>{A, U, U, U, U, U, U}));
    EXPECT_TRUE(panel->dailyRewardUis[0]->IsPulsing());
    EXPECT_FALSE(panel->dailyRewardUis[1]->IsPulsing());
    EXPECT_TRUE(ClaimShown());
    EXPECT_FALSE(CloseShown());
    EXPECT_EQ(timeDue->text, "CLAIM NOW");
    EXPECT_EQ(caption->text, "YOUR GIFT IS READY");
    EXPECT_EQ(panel->dailyRewardUis[0]->textDay->text, "Day 1");
    EXPECT_EQ(panel->dailyRewardUis[0]->textReward->text, "250 $");
    EXPECT_EQ(panel->dailyRewardUis[1]->itemName->text, "Desert Scout");
    EXPECT_FALSE(panel->dailyRewardUis[1]->textReward->gameObject()->ActiveSelf());
    panel->Claim();
    panel->UpdateUI();
    EXPECT_EQ(caption->text, "NEXT GIFT IN") << "after the claim the pill counts down";
}

TEST_F(DailyScene, TheNextDayOpensAfterTwentyFourHoursAndAMissedDayStartsAgain) {
    Build();
    panel->Claim();
    EXPECT_EQ(store.money, 250);
    EXPECT_EQ(engine::Prefs::GetInt("LastReward"), 1);
    // regex_match takes the whole text or nothing: seven decimals and an offset with a colon are
    // required, so the saved time names one instant in any zone.
    EXPECT_TRUE(std::regex_match(engine::Prefs::GetString("LastRewardTime"),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{7}[+-]\d\d:\d\d)")));
    EXPECT_TRUE(panel->panelReward->ActiveSelf());
    EXPECT_EQ(panel->textReward->text, "You got 250 $!");

    // Each time counts from the step before, not from the last claim. The refused claim at 23 h
    // must not restart the wait: 23 h and 61 min make 24 h 1 min after day 1. Day 3 is offered but
    // left, so the last step stands 20 + 5 + 24 = 49 h after day 2.
    struct Step {
        int minutesLater;
        int available;  // the day on offer, 0 for none
        bool claim;
    } steps[] = {
        {23 * 60, 0, true},   // 23 h: refused, nothing granted
        {61, 2, true},        // a minute past 24 h: day 2
        {20 * 60, 0, false},  // 20 h after day 2
        {5 * 60, 3, false},   // 25 h after day 2: day 3
        {24 * 60, 1, true},   // 49 h after day 2: back to day 1
    };
    int claimed = 1;
    for (const auto& s : steps) {
        Later(minutes{s.minutesLater});
        panel->UpdateUI();
        EXPECT_EQ(daily->availableReward, s.available) << "after " << s.minutesLater << " more minutes";
        EXPECT_EQ(ClaimShown(), s.available > 0);
        if (s.claim) {
            const int before = engine::Prefs::GetInt("LastReward");
            panel->Claim();
            if (s.available > 0) ++claimed;
            EXPECT_EQ(engine::Prefs::GetInt("LastReward"), s.available > 0 ? s.available : before);
        }
    }
    EXPECT_EQ(store.batches, claimed) << "one commit per claim";
    EXPECT_EQ(store.outfits, std::vector<int>{2}) << "day 2 only once";
    EXPECT_EQ(store.money, 500) << "day 1 twice";
}

TEST_F(DailyScene, CountdownRunsToTheNextDayAndBringsTheClaimBack) {
    Build();
    panel->Claim();
    Later(minutes{23 * 60});
    // A frame time of zero keeps the frame from taking anything off the wait, so exactly 24 h - 23
    // h is shown.
    engine::Time::unscaledDeltaTime = 0;
    panel->Update();
    EXPECT_EQ(timeDue->text, "01:00:00");
    EXPECT_FALSE(ClaimShown());
    EXPECT_TRUE(CloseShown());
    // The panel's clock runs on while it is shown.
    Frames(60 * 61, 1.0f);
    // UpdateUI is not called here. 3660 frames of one second run past the hour that was left, and
    // the panel has to notice by itself.
    EXPECT_TRUE(panel->readyToClaim);
    EXPECT_TRUE(ClaimShown());
    EXPECT_EQ(States(), (std::vector<S>{C, A, U, U, U, U, U}));
}

TEST_F(DailyScene, ComingBackFiftyHoursAfterDayThreeStartsAtDayOne) {
    Build();
    for (int day = 1; day <= 3; ++day) {
        if (day > 1) Later(hours{25});
        panel->Claim();
    }
    Later(hours{50});
    panel->UpdateUI();
    EXPECT_EQ(States(), (std::vector<S>{A, U, U, U, U, U, U}));
}

TEST_F(DailyScene, EveryRewardTypeGrantsItsMoneyOrItem) {
    Build();
    for (int day = 1; day <= 7; ++day) {
        // 25 h is past the 24 h wait and short of the 49 h that sends the player back to day 1, so
        // the days follow one another.
        if (day > 1) Later(hours{25});
        panel->UpdateUI();
        ASSERT_EQ(daily->availableReward, day);
        panel->Claim();
    }
    EXPECT_EQ(store.money, 250 + 500 + 2000);
    EXPECT_EQ(store.outfits, std::vector<int>{2});
    EXPECT_EQ(store.weapons, (std::vector<int>{1, 2}));
    // Day 4 skins weapon 1 (always owned); day 6 skins weapon 2, given on day 5.
    EXPECT_EQ(store.skins, (std::vector<std::pair<int, int>>{{1, 2}, {2, 1}}));
    EXPECT_EQ(panel->textReward->text, "You got 2000 $!");
}

TEST_F(DailyScene, AfterDaySevenTheCalendarIsFinishedForGood) {
    Build();
    for (int day = 1; day <= 7; ++day) {
        if (day > 1) Later(hours{25});
        panel->Claim();
    }
    // The comma belongs to the key; a lookup without it reads another entry.
    EXPECT_EQ(engine::Prefs::GetInt("DailyFinish,"), 1);
    // The first round follows the last claim directly and the second comes after a Restart, so the
    // finished state must also be read back from storage.
    for (int round = 0; round < 2; ++round) {
        Later(hours{25});
        panel->UpdateUI();
        EXPECT_EQ(States(), std::vector<S>(7, C));
        EXPECT_FALSE(ClaimShown());
        EXPECT_TRUE(CloseShown());
        EXPECT_FALSE(countdownGroup->ActiveSelf());
        const int money = store.money;
        daily->ClaimPrize();
        EXPECT_EQ(store.money, money) << "nothing more is ever given";
        Restart();
    }
}

TEST_F(DailyScene, ASkinForAWeaponNotOwnedPaysTheWeaponsWorthAndClosesTheDay) {
    auto rewards = Calendar();
    // An amount of 0, weapon 3 and skin 1: the money paid below can't come from the reward's own
    // amount.
    rewards[0] = Reward{"Gold Marksman", RewardType::WeaponSkin, 0, 3, 1, {}, "RewardSkin"};
    Build(rewards);
    panel->Claim();
    EXPECT_TRUE(store.skins.empty());
    EXPECT_EQ(store.money, 4000) << "weapon 3's price";
    EXPECT_EQ(engine::Prefs::GetInt("LastReward"), 1) << "the claim's bookkeeping is done";
    panel->UpdateUI();
    EXPECT_EQ(daily->availableReward, 0) << "not claimable again";
    daily->ClaimPrize();
    EXPECT_EQ(store.money, 4000);
}

TEST_F(DailyScene, AClockSetBackNeitherCountsBelowZeroNorOpensASecondClaim) {
    Build();
    panel->Claim();
    Later(-minutes{30 * 60});  // the player sets the clock back a day and a quarter
    panel->UpdateUI();
    EXPECT_EQ(daily->availableReward, 0) << "counting hours from the last claim by the old clock would open day 2 here";
    daily->ClaimPrize();
    EXPECT_EQ(store.money, 250);
    engine::Time::unscaledDeltaTime = 0;
    panel->Update();
    // The claim lies 30 h ahead of the clock and the wait runs 24 h from it, which makes 54 h.
    EXPECT_EQ(timeDue->text, "54:00:00") << "the true wait by this clock, never negative";
    // 54 h 1 min forward is 24 h 1 min after the claim, so setting the clock back has cost no day.
    Later(minutes{54 * 60 + 1});
    panel->UpdateUI();
    EXPECT_EQ(daily->availableReward, 2);
}

TEST_F(DailyScene, ClaimStateSurvivesARestart) {
    Build();
    panel->Claim();
    Restart();
    EXPECT_EQ(States(), (std::vector<S>{C, U, U, U, U, U, U}));
    EXPECT_FALSE(ClaimShown());
    EXPECT_FALSE(panel->dailyRewardUis[0]->claimedObject.Get() == nullptr);
    EXPECT_TRUE(panel->dailyRewardUis[0]->claimedObject->ActiveSelf());
}

// Hours are not wrapped into days, so 30 h stays 30:00:00, and a negative span is shown as zero.
TEST(DailyRewardsClock, FormattedTimeShowsHoursMinutesSeconds) {
    struct Case {
        seconds span;
        const char* text;
    } cases[] = {{seconds{0}, "00:00:00"}, {seconds{59}, "00:00:59"}, {hours{1} + minutes{2} + seconds{3}, "01:02:03"},
                 {hours{23} + minutes{59} + seconds{59}, "23:59:59"}, {-seconds{5}, "00:00:00"}, {hours{30}, "30:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(DailyRewardsCore::GetFormattedTime(c.span), c.text) << c.span.count();
}

}  // namespace

// The same calendar through the game's own store and balance.
namespace {

game::Database Catalogue() {
    using game::DatabaseItemPriceType;
    auto skin = [](int index, const char* name) {
        game::DatabaseSkinItem s;
        s.index = index;
        s.skinName = name;
        s.visualName = name;
        return s;
    };
    auto weapon = [&](int id, const char* name, int price, std::vector<game::DatabaseSkinItem> skins) {
        game::DatabaseWeaponItem w;
        w.id = id;
        w.name = name;
        w.price = price;
        for (int k = 0; k < 4; ++k) w.databaseUpgradeItems.push_back(game::DatabaseWeaponUpgradeItem{});
        w.databaseSkinItems = std::move(skins);
        return w;
    };
    auto outfit = [](int id, const char* name) {
        game::DatabaseOutfitItem o;
        o.id = id;
        o.name = name;
        o.price = 800;
        o.visualName = name;
        return o;
    };
    game::Database d;
    d.databaseWeaponItems = {weapon(1, "Scout", 0, {skin(0, "Scout_Field"), skin(1, "Scout_Desert"), skin(2, "Scout_Arctic")}),
                             weapon(2, "Falcon", 4500, {skin(0, "Falcon_Urban"), skin(1, "Falcon_Jungle")}),
                             weapon(3, "Titan", 12000, {skin(0, "Titan_Steel"), skin(1, "Titan_Sand")})};
    d.databaseOutfitItems = {outfit(1, "Recruit"), outfit(2, "Ranger")};
    return d;
}

struct StoreDailyScene : DailyScene {
    game::StoreController* shop = nullptr;
    // The fixture's store is taken out first so that claims reach the real one. FetchData comes
    // last because a claim gives nothing until the catalogue is loaded.
    void Build(std::vector<Reward> rewards) {
        game::DailyRewardController::SetRewardStore(nullptr);
        game::RegisterEconomyTypes();
        DailyScene::Build(std::move(rewards));
        shop = game::StoreController::Instance();
        shop->FetchData(Catalogue());
    }
    // Null when the weapon is not owned, has no such skin or has it unpurchased. The result points
    // into the weapon the store holds and is not the caller's to keep.
    const game::DatabaseSkinItem* OwnedSkin(int weapon, int index) const {
        const game::DatabaseWeaponItem* w = shop->GetOwnedWeapon(weapon);
        if (w)
            for (const auto& s : w->databaseSkinItems)
                if (s.index == index && s.isPurchased) return &s;
        return nullptr;
    }
};

// Titan is never given, so the skin on day 3 pays 12000. Falcon comes on day 4, ahead of its skin
// on day 5, and Scout is not among the gifts, so its skin on day 6 needs it owned from the start.
TEST_F(StoreDailyScene, EachRewardReachesTheStoreAndTheBalance) {
    Build({Reward{"$", RewardType::Coin, 300, 0, 0, {}, ""}, Reward{"Ranger", RewardType::Outfit, 0, 2, 0, {}, ""},
           Reward{"Titan Sand", RewardType::WeaponSkin, 0, 3, 1, {}, ""}, Reward{"Falcon", RewardType::Weapon, 0, 2, 0, {}, ""},
           Reward{"Falcon Jungle", RewardType::WeaponSkin, 0, 2, 1, {}, ""}, Reward{"Scout Arctic", RewardType::WeaponSkin, 0, 1, 2, {}, ""},
           Reward{"$", RewardType::Coin, 3000, 0, 0, {}, ""}});
    for (int day = 1; day <= 7; ++day) {
        if (day > 1) Later(hours{25});
        panel->Claim();
        ASSERT_EQ(engine::Prefs::GetInt("LastReward"), day);
    }
    EXPECT_TRUE(shop->GetOwnedOutfit(2));
    EXPECT_FALSE(shop->GetOwnedWeapon(3)) << "a skin never gives its weapon";
    EXPECT_EQ(gm->TotalMoney(), 300 + 12000 + 3000) << "Titan's price instead of its skin";
    EXPECT_TRUE(shop->GetOwnedWeapon(2));
    EXPECT_TRUE(OwnedSkin(2, 1));
    EXPECT_TRUE(OwnedSkin(1, 2));
    EXPECT_EQ(engine::Prefs::GetInt("Money"), gm->TotalMoney());
    EXPECT_NE(engine::Prefs::GetString("Database").find("\"Falcon\""), std::string::npos);
}

TEST_F(StoreDailyScene, ABrokenRewardStoresNothingAndTheDayStaysOpen) {
    auto rewards = Calendar();
    rewards[0] = Reward{"Ranger", RewardType::Outfit, 0, 2, 0, {}, ""};
    rewards[1].rewardType = static_cast<RewardType>(9);
    Build(rewards);
    panel->Claim();
    Later(hours{25});
    // Taken after day 1, so the text already holds the outfit. Comparing all of it shows that the
    // failed claim saved nothing at all.
    const std::string database = engine::Prefs::GetString("Database");
    panel->Claim();  // day 2: no such reward type
    EXPECT_EQ(engine::Prefs::GetInt("LastReward"), 1);
    EXPECT_EQ(engine::Prefs::GetString("Database"), database);
    panel->UpdateUI();
    EXPECT_EQ(daily->availableReward, 2);
}

TEST_F(StoreDailyScene, AClaimWaitsForTheStoreToLoad) {
    game::DailyRewardController::SetRewardStore(nullptr);
    game::RegisterEconomyTypes();
    DailyScene::Build(Calendar());
    // Live may return null while no store exists; if there is one, it must still be unloaded or
    // the claim would be no test of waiting.
    if (auto* s = game::StoreController::Live()) {
        ASSERT_FALSE(s->Loaded());
    }
    panel->Claim();
    EXPECT_FALSE(engine::Prefs::HasKey("LastReward"));
    EXPECT_EQ(daily->availableReward, 1);
}

}  // namespace
