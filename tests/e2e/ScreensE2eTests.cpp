// The screens around the levels, played headless by the bot: the daily gift
// across days (the clock shifted), the contracts list, the story to its end.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine_platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

// An exit code of -1 stands for a command that could not be started or that ended by a signal, so
// an assert on 0 catches both. The JSON stays null when nothing ran, and value() throws on
// anything but an object, which is why most tests assert the exit code first.
struct Screen {
    int exitCode = -1;
    nlohmann::json line;  // the last line printed, or all of it
    std::string err;
};

Screen Open(const std::string& args, const fs::path& dataDir) {
    // The folder must exist before the command runs, because the shell opens stderr.txt inside it
    // for the redirect.
    fs::create_directories(dataDir);
    const fs::path err = dataDir / "stderr.txt";
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + LONGSHOT_BIN + " --headless --data-dir " + dataDir.string() +
                            " " + args + " 2>" + err.string();
    Screen s;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return s;
    std::array<char, 4096> buf{};
    std::string last, all;
    while (fgets(buf.data(), buf.size(), p)) {
        last = buf.data();
        all += last;
    }
    const int status = pclose(p);
    // pclose gives a wait status, not an exit code: only a normal exit carries one, and a signal
    // is turned into -1.
    s.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Parsing without exceptions gives a discarded value for bad input. A run report is one line,
    // so the last line is tried first; the closing line of a save printed over several lines is
    // not JSON by itself and leads to the parse of the whole text.
    s.line = nlohmann::json::parse(last, nullptr, false);
    if (s.line.is_discarded()) s.line = nlohmann::json::parse(all, nullptr, false);  // a save is printed whole
    if (FILE* e = fopen(err.c_str(), "r")) {
        while (fgets(buf.data(), buf.size(), e)) s.err += buf.data();
        fclose(e);
    }
    return s;
}

struct ScreensE2e : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // saves. Within one test, each Open on this folder continues from the save the run before
        // left.
        dir = fs::temp_directory_path() /
              ("ls_screens_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The store is opened anew for each read, after the game process has ended, so the value comes
    // from the file on disk. A missing key reads as -1, which no test expects.
    int Stored(const std::string& key) const { return engine::SettingsStore::OpenFile(dir / "settings.db")->GetInt(key, -1); }
    std::string StoredText(const std::string& key) const {
        return engine::SettingsStore::OpenFile(dir / "settings.db")->GetString(key, "");
    }
};

TEST_F(ScreensE2e, TheDailyGiftIsClaimedOnThreeDaysInARow) {
    struct Day {
        // Offsets count from the real clock, not from the run before: 25 and 50 each lie 25 hours
        // after the previous claim, and 51 only one hour after. Money stays at 300 because only
        // day 1 pays in money, and the repeated run must neither pay again nor move LastReward
        // past 3.
        int offsetHours, lastReward, money;
    } days[] = {{0, 1, 300}, {25, 2, 300}, {50, 3, 300}, {51, 3, 300}};  // the last run: the same day again
    for (const auto& d : days) {
        Screen s = Open("--panel DailyReward --bot --max-seconds 3 --clock-offset-hours " + std::to_string(d.offsetHours), dir);
        ASSERT_EQ(s.exitCode, 0) << s.err;
        EXPECT_EQ(s.line.value("panel", ""), "DailyReward") << s.line;
        EXPECT_EQ(Stored("LastReward"), d.lastReward) << "at +" << d.offsetHours << " h";
        EXPECT_EQ(s.line.value("money", -1), d.money) << "at +" << d.offsetHours << " h";
    }
    // The save shows what the three days gave: money, the outfit of day 2 and the skin of day 3, both in use.
    Screen save = Open("--print-save", dir);
    ASSERT_EQ(save.exitCode, 0) << save.err;
    EXPECT_EQ(save.line["money"], 300);
    EXPECT_EQ(save.line["inUse"]["outfitName"], "Frost") << save.line["inUse"];
    EXPECT_EQ(save.line["inUse"]["skinName"], "Scout_Tiger") << save.line["inUse"];
    EXPECT_EQ(save.line["settings"]["LastReward"], 3) << save.line["settings"];
}

TEST_F(ScreensE2e, ADayMissedStartsTheCalendarAgain) {
    // From 25 to 80 hours is a gap of 55 hours, more than two days, so the row is broken. The
    // third run then claims day 1 again and its 300 is paid a second time: 300 + 0 + 300 = 600.
    for (int hours : {0, 25, 80}) ASSERT_EQ(Open("--panel DailyReward --bot --max-seconds 3 --clock-offset-hours " + std::to_string(hours), dir).exitCode, 0);
    EXPECT_EQ(Stored("LastReward"), 1);
    EXPECT_EQ(Stored("Money"), 600) << "day 1 twice";
}

TEST_F(ScreensE2e, TheContractsListOpensTheFirstAndCountsDownTheOthers) {
    Screen s = Open("--panel Mission --max-seconds 2", dir);
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(s.line.value("panel", ""), "Mission");
    // The contracts are stored as JSON text under one settings key. Damaged or absent text parses
    // to a discarded value, so the is_object check fails with the text shown before anything is
    // indexed.
    auto state = nlohmann::json::parse(StoredText("Mission"), nullptr, false);
    ASSERT_TRUE(state.is_object()) << StoredText("Mission");
    ASSERT_EQ(state["missions"].size(), 4u);
    EXPECT_TRUE(state["missions"][0]["isActive"].get<bool>());
    EXPECT_FALSE(state["missions"][1]["isActive"].get<bool>());
    // Ten minutes later the second contract is open.
    s = Open("--panel Mission --max-seconds 2 --clock-offset-hours 0.2", dir);
    ASSERT_EQ(s.exitCode, 0) << s.err;
    state = nlohmann::json::parse(StoredText("Mission"), nullptr, false);
    EXPECT_TRUE(state["missions"][1]["isActive"].get<bool>()) << state;
    EXPECT_FALSE(state["missions"][2]["isActive"].get<bool>()) << state;
}

TEST_F(ScreensE2e, TheStoryPlaysToTheMenu) {
    Screen s = Open("--panel Story --bot --max-seconds 5", dir);
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(s.line.value("panel", ""), "Story") << "eight pages take longer than 5 s, even tapped through";
    // The panel is opened afresh here. The same bot now has 70 seconds, enough to tap through the
    // pages and arrive at the menu.
    s = Open("--panel Story --bot --max-seconds 70", dir);
    ASSERT_EQ(s.exitCode, 0) << s.err;
    EXPECT_EQ(s.line.value("panel", ""), "Menu") << s.line;
}

TEST_F(ScreensE2e, TheBotWinsEveryContractAndTheContractRests) {
    const int prices[] = {1500, 2000, 2500, 3000};
    int money = 0;
    for (int mission = 1; mission <= 4; ++mission) {
        // All four runs share one save, so the balance grows from contract to contract. Contract
        // numbers start at 1, while the prices and the stored missions are indexed from 0.
        Screen s = Open("--mission " + std::to_string(mission) + " --bot --seed 1 --max-seconds 200", dir);
        ASSERT_EQ(s.exitCode, 0) << s.err;
        EXPECT_EQ(s.line.value("result", ""), "won") << "contract " << mission << ": " << s.line;
        // The screen lists the price with the level's statistics; the price counts once, never doubled.
        const int earned = s.line.value("earned", 0);
        EXPECT_GE(earned, prices[mission - 1]) << "contract " << mission << ": " << s.line;
        EXPECT_LT(earned, 2 * prices[mission - 1]) << "contract " << mission << ": " << s.line;
        money += earned;
        EXPECT_EQ(s.line.value("money", -1), money) << "contract " << mission << " pays its price once";
        auto state = nlohmann::json::parse(StoredText("Mission"), nullptr, false);
        ASSERT_TRUE(state.is_object());
        EXPECT_FALSE(state["missions"][mission - 1]["isActive"].get<bool>()) << "a played contract rests four hours";
    }
}

TEST_F(ScreensE2e, AnUnknownScreenSaysSoAndKeepsTheMenu) {
    Screen s = Open("--panel NoSuchScreen --max-seconds 2", dir);
    ASSERT_EQ(s.exitCode, 0) << s.err;
    // An unknown name is not fatal: the run still exits with 0, and the message on stderr is the
    // only sign of it.
    EXPECT_NE(s.err.find("no screen named \"NoSuchScreen\""), std::string::npos) << s.err;
    EXPECT_EQ(s.line.value("panel", ""), "Menu");
}

TEST_F(ScreensE2e, AContractWithoutAVehicleLevelSaysSo) {
    Screen s = Open("--mission 9 --bot --max-seconds 5", dir);
    EXPECT_NE(s.err.find("no contract 9"), std::string::npos) << s.err;
}

}  // namespace

TEST_F(ScreensE2e, TheDailyGiftIsClaimedByATapOnItsButtonWhileABannerShows) {
    // Each tap lands on the middle of the claim button as it is drawn, tall and wide.
    struct Size {
        const char* args;
        const char* script;
    } sizes[] = {{"--width 540 --height 960", "daily_claim_tap.json"}, {"--width 1280 --height 720", "daily_claim_tap_wide.json"}};
    for (const auto& z : sizes) {
        // Without a fresh save the second size would prove nothing: the first run already left 300
        // and LastReward 1, so both checks would hold even if the tap missed.
        fs::remove_all(dir);
        // There is no --bot here, so the scripted tap is the only input that can claim the gift.
        Screen s = Open(std::string("--panel DailyReward --max-seconds 3 ") + z.args + " --script " + LS_TEST_DATA_DIR + "/e2e/" +
                            z.script,
                        dir);
        ASSERT_EQ(s.exitCode, 0) << s.err;
        EXPECT_EQ(s.line.value("money", -1), 300) << z.args << ": " << s.line;
        EXPECT_EQ(Stored("LastReward"), 1) << z.args;
    }
}

TEST_F(ScreensE2e, TheContractsBackButtonTakesATapWhileABannerShows) {
    struct Size {
        const char* args;
        const char* script;
    } sizes[] = {{"--width 540 --height 960", "contracts_back_tap.json"}, {"--width 1280 --height 720", "contracts_back_tap_wide.json"}};
    for (const auto& z : sizes) {
        fs::remove_all(dir);
        Screen s = Open(std::string("--panel Mission --max-seconds 3 ") + z.args + " --script " + LS_TEST_DATA_DIR + "/e2e/" + z.script,
                        dir);
        ASSERT_EQ(s.exitCode, 0) << s.err;
        // A tap that misses leaves the run on the Mission panel, so ending on Menu shows that the
        // button took it.
        EXPECT_EQ(s.line.value("panel", ""), "Menu") << z.args << ": " << s.line;
    }
}
