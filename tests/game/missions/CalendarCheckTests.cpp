// The gift calendar and the catalogue must agree on which day gives which item.
#include <gtest/gtest.h>

#include "game_missions/CalendarCheck.hpp"

using namespace game;

namespace {

// The skin's index travels in weaponIndex, while itemId holds the weapon or outfit id. Gifts that
// are not skins leave it at 0.
Reward Give(RewardType type, int itemId, int skinIndex = 0) {
    Reward r;
    r.rewardType = type;
    r.itemId = itemId;
    r.weaponIndex = skinIndex;
    r.unit = "item";
    return r;
}

// Sets no rewardType, so a coin day relies on the type a new Reward starts with.
Reward Coins(int amount) {
    Reward r;
    r.reward = amount;
    r.unit = "$";
    return r;
}

// Weapon 1 with a Daily skin 3 (day 3), weapon 2 with a Daily skin 3 (day 5), outfit 5 Daily on day 2.
Database Catalogue() {
    Database db;
    for (int id : {1, 2}) {
        DatabaseWeaponItem w;
        w.id = id;
        w.name = "W" + std::to_string(id);
        for (int i = 0; i < 4; ++i) {
            DatabaseSkinItem s;
            s.index = i;
            s.skinName = "W" + std::to_string(id) + "_" + std::to_string(i);
            w.databaseSkinItems.push_back(s);
        }
        // Skin indices equal their positions, so [3] is skin 3. No weapon gets a priceType here,
        // which leaves weapon 2's gift on day 4 without a day label to agree with.
        w.databaseSkinItems[3].priceType = DatabaseItemPriceType::Daily;
        w.databaseSkinItems[3].unlockDayNumber = id == 1 ? 3 : 5;
        db.databaseWeaponItems.push_back(w);
    }
    DatabaseOutfitItem o;
    o.id = 5;
    o.name = "Frost";
    o.priceType = DatabaseItemPriceType::Daily;
    o.unlockDayNumber = 2;
    db.databaseOutfitItems.push_back(o);
    return db;
}

// A day is the position plus one: the outfit at [1] is day 2, weapon 2 at [3] is day 4 and its
// skin at [4] is day 5. The weapon has to stand before its skin.
std::vector<Reward> Calendar() {
    return {Coins(300), Give(RewardType::Outfit, 5), Give(RewardType::WeaponSkin, 1, 3), Give(RewardType::Weapon, 2),
            Give(RewardType::WeaponSkin, 2, 3), Coins(500), Coins(3000)};
}

const CalendarFiles kFiles{"Scenes/Parts/Progression.json", "DailyRewards", "Configs/DatabaseConfig.json"};

}  // namespace

TEST(CalendarCheck, AnAgreeingCalendarHasNoProblem) {
    EXPECT_TRUE(CheckCalendarAgainstCatalogue(Calendar(), Catalogue(), kFiles).empty());
}

TEST(CalendarCheck, EachDisagreementIsNamedByFileAndField) {
    struct Case {
        const char* what;
        void (*change)(Database&, std::vector<Reward>&);
        const char* file;
        const char* field;
        const char* says;
    } cases[] = {
        {"an outfit labelled for another day",
         [](Database& db, std::vector<Reward>&) { db.databaseOutfitItems[0].unlockDayNumber = 4; }, "Configs/DatabaseConfig.json",
         "database.databaseOutfitItems[0].unlockDayNumber", "gives it on day 2"},
        {"a Daily skin the calendar never gives",
         [](Database& db, std::vector<Reward>&) { db.databaseWeaponItems[1].databaseSkinItems[2].priceType = DatabaseItemPriceType::Daily;
                                                  // Day 7 lies inside the calendar but gives coins, so
                                                  // the complaint is about a missing gift and not
                                                  // about the range.
                                                  db.databaseWeaponItems[1].databaseSkinItems[2].unlockDayNumber = 7; },
         "Configs/DatabaseConfig.json", "database.databaseWeaponItems[1].databaseSkinItems[2].unlockDayNumber", "never gives it"},
        {"a Daily day past the calendar's end",
         [](Database& db, std::vector<Reward>&) { db.databaseWeaponItems[0].databaseSkinItems[1].priceType = DatabaseItemPriceType::Daily;
                                                  // Seven rewards put day 10 out of range, and that
                                                  // must be the only report, without a second one for
                                                  // a skin never given.
                                                  db.databaseWeaponItems[0].databaseSkinItems[1].unlockDayNumber = 10; },
         "Configs/DatabaseConfig.json", "database.databaseWeaponItems[0].databaseSkinItems[1].unlockDayNumber", "days 1 to 7"},
        {"a Daily weapon given on another day",
         [](Database& db, std::vector<Reward>&) { db.databaseWeaponItems[1].priceType = DatabaseItemPriceType::Daily;
                                                  db.databaseWeaponItems[1].unlockDayNumber = 6; },
         "Configs/DatabaseConfig.json", "database.databaseWeaponItems[1].unlockDayNumber", "gives it on day 4"},
        {"a skin whose weapon comes only later",
         [](Database& db, std::vector<Reward>& c) { std::swap(c[3], c[4]);
                                                    // The swap gives the skin on day 4 and weapon 2 on
                                                    // day 5. Moving the label from 5 to 4 keeps the
                                                    // skin's day in agreement, so the order of the two
                                                    // gifts is the one thing left to report.
                                                    db.databaseWeaponItems[1].databaseSkinItems[3].unlockDayNumber = 4; },
         "Scenes/Parts/Progression.json", "rewards[3].itemId", "neither weapon 1 nor given on an earlier day"},
    };
    for (const Case& c : cases) {
        Database db = Catalogue();
        std::vector<Reward> calendar = Calendar();
        c.change(db, calendar);
        auto problems = CheckCalendarAgainstCatalogue(calendar, db, kFiles);
        // An ASSERT, since problems[0] is read right after it and an empty list has no such
        // element.
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_EQ(problems[0].file, c.file) << c.what;
        EXPECT_EQ(problems[0].field, c.field) << c.what;
        EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << c.what << ": " << problems[0].message;
    }
}
