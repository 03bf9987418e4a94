// The store seen from outside: a bot win, then `--print-save` on its data folder.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine_platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

struct Output {
    int exitCode = -1;
    std::string out, err;
};

Output Longshot(const std::string& args, const fs::path& dataDir) {
    fs::create_directories(dataDir);
    const fs::path errFile = dataDir.parent_path() / (dataDir.filename().string() + ".stderr");
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen ") + LONGSHOT_BIN + " --data-dir " +
                      dataDir.string() + " " + args + " 2>" + errFile.string();
    Output o;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return o;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), p)) o.out += buf.data();
    int status = pclose(p);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* e = fopen(errFile.c_str(), "r")) {
        while (fgets(buf.data(), buf.size(), e)) o.err += buf.data();
        fclose(e);
    }
    return o;
}

struct StoreE2e : ::testing::Test {
    fs::path base;
    void SetUp() override {
        base = fs::temp_directory_path() / ("ls_store_e2e_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
    }
    void TearDown() override { fs::remove_all(base); }

    // A save past its first run with this balance.
    fs::path SaveWithMoney(int money) const {
        const fs::path data = base / "save";
        fs::create_directories(data);
        auto store = engine::SettingsStore::OpenFile(data / "settings.db");
        store->SetInt("RemoveAllPrefs2", 1);
        store->SetInt("Money", money);
        return data;
    }
};

}  // namespace

TEST_F(StoreE2e, PrintSaveShowsTheStateAfterABotWin) {
    const fs::path data = base / "save";
    Output run = Longshot("--headless --bot --level 1 --max-seconds 60", data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_NE(run.out.find("\"result\":\"won\""), std::string::npos) << run.out;

    Output printed = Longshot("--print-save", data);
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    auto save = nlohmann::json::parse(printed.out, nullptr, false);
    ASSERT_TRUE(save.is_object()) << printed.out;
    EXPECT_EQ(save["level"], 2);
    EXPECT_GE(save["money"].get<int>(), 0);
    ASSERT_TRUE(save["owned"].is_object());
    ASSERT_EQ(save["owned"]["databaseWeaponItems"].size(), 1u);
    EXPECT_EQ(save["owned"]["databaseWeaponItems"][0]["id"], 1);
    EXPECT_EQ(save["owned"]["databaseWeaponItems"][0]["isPurchased"], true);
    ASSERT_EQ(save["owned"]["databaseOutfitItems"].size(), 1u);
    EXPECT_EQ(save["owned"]["databaseOutfitItems"][0]["id"], 1);
    EXPECT_EQ(save["inUse"]["weapon"], 1);
    EXPECT_EQ(save["inUse"]["outfit"], 1);
    EXPECT_EQ(save["inUse"]["skin"], 0);
    EXPECT_TRUE(save["progress"]["reached"].is_array());
    EXPECT_LE(save["progress"]["percentage"].get<int>(), 90);
    EXPECT_EQ(save["settings"]["RemoveAllPrefs2"], 1) << "the other stored keys are there too";

    // Printing changes nothing: a second print is the same.
    EXPECT_EQ(Longshot("--print-save", data).out, printed.out);
}

TEST_F(StoreE2e, PrintSaveShowsADamagedOwnedListAsTextAndNeverCreatesASave) {
    Output none = Longshot("--print-save", base / "empty");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no save at"), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(base / "empty" / "settings.db"));

    {
        fs::create_directories(base / "damaged");
        auto store = engine::SettingsStore::OpenFile(base / "damaged" / "settings.db");
        store->SetString("Database", "{\"databaseWeaponItems\":[{");
        store->SetInt("Money", 42);
    }
    Output printed = Longshot("--print-save", base / "damaged");
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    auto save = nlohmann::json::parse(printed.out, nullptr, false);
    ASSERT_TRUE(save.is_object()) << printed.out;
    EXPECT_TRUE(save["owned"].is_null());
    EXPECT_EQ(save["settings"]["Database"], "{\"databaseWeaponItems\":[{");
    EXPECT_EQ(save["money"], 42);
}

// From a save with money: the menu's STORE button, the next weapon, buy (it goes
// into use), back, PLAY. The level's character then carries weapon 2's model and
// scope picture, and the save shows it in use.
TEST_F(StoreE2e, BuyingWeaponTwoInTheStoreArmsTheNextLevelWithIt) {
    const fs::path data = SaveWithMoney(10000);
    Output run = Longshot(std::string("--headless --no-ads --consent yes --max-seconds 22 --script ") + LS_TEST_DATA_DIR +
                              "/e2e/store_buy_weapon2.json",
                          data);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string line = run.out.substr(run.out.rfind('{'));
    auto report = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(report.is_object()) << run.out;
    EXPECT_EQ(report["level"], 1);
    EXPECT_EQ(report["weaponModel"], "Falcon_Urban") << line;
    EXPECT_EQ(report["scopePicture"], "Falcon_Urban") << line;

    auto save = nlohmann::json::parse(Longshot("--print-save", data).out, nullptr, false);
    ASSERT_TRUE(save.is_object());
    EXPECT_EQ(save["inUse"]["weapon"], 2);
    EXPECT_EQ(save["money"], 10000 - 4500);
}

// The screen bot on the store buys what the balance covers, page by page, and
// never more; once every page is walked it goes back to the weapons and
// upgrades the one in use with what is left.
TEST_F(StoreE2e, TheBotShopsWithinItsBalanceThenUpgradesTheWeaponInUse) {
    struct Case {
        int money;
        int falconUpgrade;
    } cases[] = {
        {6000, 0},  // the Falcon (4500), then its 1500 Jungle skin; nothing else fits
        {7000, 1},  // the same, and the last 1000 buys the Falcon's first upgrade
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        fs::remove_all(base / "save");
        const fs::path data = SaveWithMoney(c.money);
        Output run = Longshot("--headless --no-ads --panel Store --bot --max-seconds 40", data);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto save = nlohmann::json::parse(Longshot("--print-save", data).out, nullptr, false);
        ASSERT_TRUE(save.is_object());
        const auto& weapons = save["owned"]["databaseWeaponItems"];
        ASSERT_EQ(weapons.size(), 2u) << save.dump();
        EXPECT_EQ(weapons[1]["id"], 2);
        EXPECT_EQ(save["inUse"]["weapon"], 2) << "a bought weapon goes into use";
        EXPECT_EQ(save["inUse"]["skinName"], "Falcon_Jungle");
        EXPECT_EQ(weapons[1]["currentUpgradeLevel"], c.falconUpgrade) << save.dump();
        EXPECT_EQ(weapons[0]["currentUpgradeLevel"], 0) << "only the weapon in use is upgraded";
        EXPECT_EQ(save["money"], 0);
    }
}

