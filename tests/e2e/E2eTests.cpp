/*
 * Runs the built game as a child process, headless and on a throwaway data folder, then checks
 * what it leaves behind: the exit code, the JSON report on its last printed line, stderr, the
 * settings store and the event log. Play starts the process and waits for it to end, and the other
 * helpers read the folder afterwards. A fixed seed makes bot runs repeatable, while scripted runs
 * tap at set times, often on fixture levels made for one outcome. The fixture names its folder
 * after the process and the test, so parallel jobs do not share state, and tests that make several
 * runs usually give each its own subfolder.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine_platform/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    // Stays -1 when the process could not be started or did not exit normally.
    int exitCode = -1;
    std::string out;       // every line printed
    std::string lastLine;  // the report
    nlohmann::json report;
    std::string stderrText;
};

// Runs the game headless with its own data folder; returns the printed report.
RunResult Play(const std::string& args, const fs::path& dataDir, const fs::path& logDir = {}) {
    // Every run that plays is bounded, so a stalled level fails its test instead of hanging it.
    auto has = [&](const char* option) { return args.find(option) != std::string::npos; };
    // Scripted runs are exempt because they end by themselves once the script has played out.
    if ((has("--bot") || has("--level")) && !has("--script") && !has("--max-seconds"))
        ADD_FAILURE() << "an unbounded run: " << args;
    // The shell opens the stderr file before the game starts, so its folder must exist by then. A
    // separate log folder lets a test hand the game a data path that is deliberately not a folder.
    fs::create_directories(logDir.empty() ? dataDir : logDir);
    fs::path err = (logDir.empty() ? dataDir : logDir) / "stderr.txt";
    // The dummy driver lets the game run on machines without sound. timeout stops the process
    // after 280 seconds of real time and kills it 5 seconds later if it is still there.
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy timeout -k 5 280 ") + LONGSHOT_BIN + " --headless --data-dir " +
                      dataDir.string() + " " + args + " 2>" + err.string();
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // A line longer than the buffer arrives in several pieces, which are joined again in out.
    std::array<char, 4096> buf{};
    std::string out;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    // Waits for the process to end, so its files are complete when the caller reads them.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = out;
    // Skips trailing newlines, then cuts out the last line. For "a\n{b}\n" end is 4, the newline
    // before it is at 1, and the three characters from 2 on give "{b}".
    std::size_t end = out.find_last_not_of("\n");
    if (end != std::string::npos) {
        std::size_t start = out.rfind('\n', end);
        r.lastLine = out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
        // With exceptions off, a line that is not JSON gives a discarded value, for which
        // is_object() is false.
        r.report = nlohmann::json::parse(r.lastLine, nullptr, false);
    }
    if (FILE* e = fopen(err.c_str(), "r")) {
        while (fgets(buf.data(), buf.size(), e)) r.stderrText += buf.data();
        fclose(e);
    }
    return r;
}

// Gives -1 for a key that is not stored, which tests also use to check that something was not
// saved.
int StoredInt(const fs::path& dataDir, const std::string& key) {
    auto store = engine::SettingsStore::OpenFile(dataDir / "settings.db");
    return store->GetInt(key, -1);
}

// The fallback is not empty because a search for an empty string succeeds in any text.
std::string StoredText(const fs::path& dataDir, const std::string& key) {
    auto store = engine::SettingsStore::OpenFile(dataDir / "settings.db");
    return store->GetString(key, "no such key");
}

struct E2eTest : ::testing::Test {
    fs::path base;
    void SetUp() override {
        // A parameterised test has a slash in its name, as in BotWinsAtTheFirstTry/0, so base can
        // be a nested path whose parents must be created too.
        base = fs::temp_directory_path() / ("ls_e2e_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, and a leftover save would change the level and money a run
        // starts with.
        fs::remove_all(base);
    }
    void TearDown() override { fs::remove_all(base); }
    // This and Script end in a space so that further options can be appended directly.
    std::string Fixture() const { return std::string("--content ") + LS_TEST_DATA_DIR + "/e2e "; }
    std::string Script(const char* name) const { return std::string("--script ") + LS_TEST_DATA_DIR + "/e2e/" + name + " "; }
};

// Each shipped level on its own, so the sixty runs spread over the test jobs.
struct ShippedLevel : E2eTest, ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevel, BotWinsAtTheFirstTry) {
    const int level = GetParam();
    fs::path dir = base / std::to_string(level);
    RunResult r = Play("--bot --seed 1 --max-seconds 240 --level " + std::to_string(level), dir);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Asserted before the fields are read, because indexing a discarded value throws.
    ASSERT_TRUE(r.report.is_object()) << r.lastLine;
    EXPECT_EQ(r.report["result"], "won") << "level " << level << ": " << r.lastLine;
    EXPECT_EQ(r.report["level"], level);
    // The report and the store on disk are checked separately: the first is what the game
    // believes, the second what the next start will find.
    EXPECT_EQ(r.report["storedLevel"], level + 1) << r.lastLine;
    EXPECT_EQ(StoredInt(dir, "Level"), level + 1);
}

// The end of Range is exclusive, so this covers levels 1 to 60.
INSTANTIATE_TEST_SUITE_P(EveryLevel, ShippedLevel, ::testing::Range(1, 61));

TEST_F(E2eTest, BossLevelsShowTheBulletTimeShotAndBadges) {
    // A boss kill is always played as a slow-motion bullet; the other kills of these levels are
    // head shots at this seed, each with its badge.
    for (int level : {5, 10, 15, 20}) {
        RunResult r = Play("--bot --seed 1 --max-seconds 240 --level " + std::to_string(level), base / std::to_string(level));
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_TRUE(r.report.is_object()) << r.lastLine;
        EXPECT_EQ(r.report["result"], "won") << r.lastLine;
        EXPECT_GE(r.report["bulletTimeShots"].get<int>(), 1) << "level " << level << ": " << r.lastLine;
        EXPECT_GE(r.report["badges"].get<int>(), 1) << "level " << level << ": " << r.lastLine;
    }
}

TEST_F(E2eTest, SameSeedSameResult) {
    // Separate folders let both runs start from nothing; in a shared one the second would inherit
    // the first one's save.
    RunResult a = Play("--bot --seed 1 --max-seconds 240 --level 3", base / "a");
    RunResult b = Play("--bot --seed 1 --max-seconds 240 --level 3", base / "b");
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    // Comparing the whole line catches a difference in any reported field, not just in who won.
    EXPECT_EQ(a.lastLine, b.lastLine);
}

TEST_F(E2eTest, RecordedBotRunReplaysToTheSameResult) {
    fs::create_directories(base);
    fs::path rec = base / "run.json";
    RunResult bot = Play("--bot --seed 1 --max-seconds 240 --level 2 --record " + rec.string(), base / "bot");
    ASSERT_EQ(bot.exitCode, 0) << bot.stderrText;
    ASSERT_TRUE(fs::exists(rec));
    // The seed is the same but there is no --bot: the taps come from the recording, while the seed
    // still has to reproduce the random part of the level.
    RunResult replay = Play("--seed 1 --level 2 --script " + rec.string(), base / "replay");
    ASSERT_EQ(replay.exitCode, 0) << replay.stderrText;
    EXPECT_EQ(replay.lastLine, bot.lastLine);
}

TEST_F(E2eTest, AWinStoresTheNextLevel) {
    // The shipped levels end at 60, so the fixture's levels take numbers from 61 up.
    RunResult r = Play(Fixture() + Script("shoot_centre.json") + "--level 61 --max-seconds 20", base);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.report["result"], "won") << r.lastLine;
    EXPECT_EQ(r.report["failType"], "None");
    EXPECT_EQ(StoredInt(base, "Level"), 62);
}

TEST_F(E2eTest, ShootingACivilianLoses) {
    RunResult r = Play(Fixture() + Script("shoot_centre.json") + "--level 62 --max-seconds 20", base);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.report["result"], "lost") << r.lastLine;
    EXPECT_EQ(r.report["failType"], "CivilianKilled");
    // The number given by --level is stored even without a win; a win would have made it 63.
    EXPECT_EQ(StoredInt(base, "Level"), 62) << "a lost level keeps its number";
}

TEST_F(E2eTest, TheBotNeverShootsThroughItsTargetIntoACivilian) {
    // A shot goes through every body on its ray: here a civilian stands right behind the guard.
    RunResult r = Play(Fixture() + "--bot --seed 1 --level 64 --max-seconds 30", base / "behind");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.report["result"], "won") << r.lastLine;
    // Level 2 played second, its civilians walking on another stretch of the run's random numbers.
    RunResult two = Play("--bot --seed 2 --level 1 --levels 2 --max-seconds 200", base / "second");
    ASSERT_EQ(two.exitCode, 0) << two.stderrText;
    EXPECT_EQ(two.report["level"], 2) << two.lastLine;
    EXPECT_EQ(two.report["result"], "won") << two.lastLine;
}

TEST_F(E2eTest, AnEmptyMagazineLoses) {
    RunResult r = Play(Fixture() + Script("shoot_sky.json") + "--level 63 --max-seconds 20", base);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.report["result"], "lost") << r.lastLine;
    EXPECT_EQ(r.report["failType"], "OutOfAmmo");
    // A single shot that hits nothing is enough to lose here, so the count also shows that no
    // second one was fired.
    EXPECT_EQ(r.report["bulletsFired"], 1);
}

TEST_F(E2eTest, AReleaseWhileReloadingDoesNotFire) {
    RunResult r = Play(Fixture() + Script("release_while_reloading.json") + "--level 61 --max-seconds 12", base);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Reaching the time limit is a normal end: the exit code stays 0 and the report says
    // "timeout". It also shows that the one shot fired did not decide the level.
    EXPECT_EQ(r.report["result"], "timeout") << r.lastLine;
    EXPECT_EQ(r.report["bulletsFired"], 1) << "the second release came 0.2 s into the 0.75 s reload";
}

TEST_F(E2eTest, AScriptThatPlaysOutWithoutEndingItsLevelEndsAsATimeout) {
    fs::create_directories(base);
    fs::path script = base / "one_move.json";
    std::ofstream(script) << R"([{"t": 0.1, "type": "move", "x": 0.5, "y": 0.5}])";
    // No time limit is passed, so the end of the script alone has to stop the run.
    RunResult r = Play(Fixture() + "--level 61 --script " + script.string(), base / "run");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.report["result"], "timeout") << r.lastLine;
}

// Each case spoils the data path before the game starts, then plays a level that is won. The game
// must exit normally, report the win and print the given text on stderr; setAside marks the case
// where the bad file must survive under another name.
TEST_F(E2eTest, ADamagedSaveOrNoPlaceToSaveNeverStopsTheGame) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        const char* says;
        bool setAside;
    } cases[] = {
        {"garbage save",
         [](const fs::path& d) {
             fs::create_directories(d);
             std::ofstream(d / "settings.db") << std::string(4096, '\x5a');
         },
         "a new save was started", true},
        {"data folder is a file",
         [](const fs::path& d) {
             // Only the parent is made, leaving the data path itself free to become a regular
             // file.
             fs::create_directories(d.parent_path());
             std::ofstream(d) << "not a folder";
         },
         "Playing without saving", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The logs go to the run folder and the game's data to a path below it, because in one
        // case that path is a file and could not hold stderr.txt.
        const fs::path run = base / ("case" + std::to_string(n++));
        const fs::path dir = run / "data";
        c.prepare(dir);
        RunResult r = Play(Fixture() + Script("shoot_centre.json") + "--level 61 --max-seconds 20", dir, run);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(r.report["result"], "won") << r.lastLine;
        EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
        if (c.setAside) {
            bool found = false;
            // Only the start of the name is fixed, so the folder is searched for the prefix
            // instead of opening a known file.
            for (const auto& e : fs::directory_iterator(dir))
                found = found || e.path().filename().string().rfind("settings.damaged-", 0) == 0;
            EXPECT_TRUE(found);
            EXPECT_EQ(StoredInt(dir, "Level"), 62) << "the new save holds the won level";
        }
    }
}

// Each command line must end with a non-zero exit code and mention the given fragment on stderr.
// The fragments are short so that messages can be reworded. Cases with --level carry a time limit,
// or Play itself would report a failure.
TEST_F(E2eTest, BadInputFailsWithAClearMessage) {
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--level 0 --max-seconds 5", "--level"},
        {"--script /nonexistent/script.json", "script"},
        {"--content /nonexistent/folder", "content"},
        {"--bot --script " + std::string(LS_TEST_DATA_DIR) + "/e2e/shoot_centre.json", "excludes"},
        {"--bot --level 1 --max-seconds 60 --content " + std::string(LS_TEST_DATA_DIR) + "/e2e_missing", "did not start"},
    };
    for (const auto& c : cases) {
        RunResult r = Play(c.args, base / "bad");
        EXPECT_NE(r.exitCode, 0) << c.args;
        EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << c.args << ": " << r.stderrText;
    }
}

}  // namespace

// ---- ads

namespace {

// Returns the lines that are JSON objects and skips the rest, so other output may be mixed in.
// "{}\nlog\n{\"a\":1}" gives two objects.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
    std::vector<nlohmann::json> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack a newline; start then moves past the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        auto j = nlohmann::json::parse(text.substr(start, end - start), nullptr, false);
        if (j.is_object()) out.push_back(j);
        start = end + 1;
    }
    return out;
}

// A file that cannot be opened reads as empty text and gives no events, so counts come out as 0.
std::vector<nlohmann::json> Events(const fs::path& dataDir) {
    std::ifstream in(dataDir / "events.jsonl");
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return JsonLines(text);
}

int Impressions(const std::vector<nlohmann::json>& events, const std::string& format) {
    int n = 0;
    // The name is tested first, so parameters is looked up only in impression events, which must
    // have that object.
    for (const auto& e : events)
        if (e.value("name", "") == "ad_impression" && e["parameters"].value("ad_format", "") == format) ++n;
    return n;
}

int Named(const std::vector<nlohmann::json>& events, const std::string& name) {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& e : events) n += e.value("name", "") == name;
    return n;
}

}  // namespace

// ---- the screens before a level

namespace {

// A data folder whose stored level is `level`, past the game's one-time wipe.
void StoreLevel(const fs::path& dataDir, int level) {
    fs::create_directories(dataDir);
    auto store = engine::SettingsStore::OpenFile(dataDir / "settings.db");
    store->SetInt("RemoveAllPrefs2", 1);
    store->SetInt("Level", level);
}

}  // namespace

TEST_F(E2eTest, BotRunAcrossThreeLevelsShowsInterstitialsBetweenThemAndWins) {
    RunResult r = Play("--bot --seed 1 --level 1 --levels 3 --max-seconds 300", base);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // r.report holds only the last level's report, so all three are taken from the full output.
    auto reports = JsonLines(r.out);
    ASSERT_EQ(reports.size(), 3u) << r.out;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reports[i]["level"], i + 1);
        EXPECT_EQ(reports[i]["result"], "won") << reports[i].dump();
    }
    auto events = Events(base);
    EXPECT_GE(Impressions(events, "INTER"), 2) << "interstitials at the game overs after the first-session cap";
    EXPECT_GE(Impressions(events, "BANNER"), 1);
    EXPECT_GE(Named(events, "adrevenue_total_withoutbanner"), 2);
    EXPECT_GE(Named(events, "inter_loaded"), 2);
    // Searches the whole event as text, so the id would be found in any field, however deeply
    // nested.
    for (const auto& e : events)
        EXPECT_EQ(e.dump().find(StoredText(base, "AdvertisingId")), std::string::npos) << "the advertising id is never reported";
}

TEST_F(E2eTest, NoAdsRunShowsNoBannerOrInterstitialButKeepsRewardedVideos) {
    RunResult r = Play("--bot --seed 1 --level 1 --levels 3 --no-ads --max-seconds 300", base);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto reports = JsonLines(r.out);
    ASSERT_EQ(reports.size(), 3u) << r.out;
    EXPECT_EQ(reports[2]["result"], "won");
    auto events = Events(base);
    // Counts cannot be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(Impressions(events, "INTER") + Impressions(events, "BANNER"), 0);
    // Without ads these formats must not even be loaded, which is stricter than not being shown.
    EXPECT_EQ(Named(events, "banner_loaded") + Named(events, "inter_loaded"), 0);
    EXPECT_GE(Named(events, "rewarded_loaded"), 1);
}

TEST_F(E2eTest, AdsThatNeverLoadNeverHoldTheGameUp) {
    RunResult r = Play(std::string("--content ") + LS_TEST_DATA_DIR + "/e2e_adfail --bot --seed 1 --level 1 --levels 2 --max-seconds 200", base);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto reports = JsonLines(r.out);
    ASSERT_EQ(reports.size(), 2u) << r.out;
    // Reaching and winning the second level shows that the game over after the first one went on
    // without an ad.
    EXPECT_EQ(reports[1]["result"], "won");
    auto events = Events(base);
    EXPECT_GE(Named(events, "ad_error_data"), 3) << "every format's failed loads are reported";
    EXPECT_EQ(Impressions(events, "INTER"), 0);
}

TEST_F(E2eTest, AFreshStartWaitsForTheConsentAnswer) {
    // No bot, script or --consent is given, so nothing answers the question and the loading screen
    // must still be up after 10 seconds. The test below leaves that screen within 6 once there is
    // an answer.
    RunResult r = Play("--max-seconds 10", base);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.report["panel"], "Loading") << r.lastLine;
    EXPECT_EQ(StoredInt(base, "AgrevaUserConsent"), -1);
}

TEST_F(E2eTest, TheFirstLoadingGoesOnAfterTheAnswer) {
    // A yes is stored as 1 and a no as 2. Levels 3 and 4 sit on either side of the step where the
    // daily reward starts to open in place of the menu.
    struct Case {
        const char* consent;
        int level;
        const char* panel;
        int stored;
    } cases[] = {
        {"yes", 1, "Menu", 1},
        {"no", 1, "Menu", 2},
        {"yes", 3, "Menu", 1},
        {"yes", 4, "DailyReward", 1},
        {"no", 7, "DailyReward", 2},
    };
    for (const auto& c : cases) {
        // Consent and level together, such as "yes4", give each case a folder of its own.
        fs::path dir = base / (std::string(c.consent) + std::to_string(c.level));
        StoreLevel(dir, c.level);
        RunResult r = Play(std::string("--consent ") + c.consent + " --max-seconds 6", dir);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(r.report["panel"], c.panel) << "level " << c.level << ": " << r.lastLine;
        EXPECT_EQ(StoredInt(dir, "AgrevaUserConsent"), c.stored);
        EXPECT_EQ(StoredInt(dir, "Level"), c.level);
    }
    // Three seconds of bar after the answer: still loading at two.
    fs::path early = base / "early";
    RunResult r = Play("--consent yes --max-seconds 2", early);
    EXPECT_EQ(r.report["panel"], "Loading") << r.lastLine;
}

TEST_F(E2eTest, TheBotPlaysFromTheFirstScreen) {
    fs::path rec = base / "run.json";
    fs::create_directories(base);
    // Without --level the run starts at the first screen, so the bot has to answer the consent
    // question and press play before it reaches a level.
    RunResult bot = Play("--bot --seed 1 --max-seconds 120 --record " + rec.string(), base / "bot");
    ASSERT_EQ(bot.exitCode, 0) << bot.stderrText;
    EXPECT_EQ(bot.report["result"], "won") << bot.lastLine;
    EXPECT_EQ(bot.report["level"], 1);
    EXPECT_EQ(StoredInt(base / "bot", "AgrevaUserConsent"), 1) << "the bot answers yes";
    // The recording answers the question and presses play again.
    RunResult replay = Play("--seed 1 --max-seconds 120 --script " + rec.string(), base / "replay");
    ASSERT_EQ(replay.exitCode, 0) << replay.stderrText;
    EXPECT_EQ(replay.lastLine, bot.lastLine);
}

TEST_F(E2eTest, FromLevelFourTheBotPassesTheDailyRewardAndTheRatingPromptOnce) {
    StoreLevel(base, 4);
    RunResult first = Play("--bot --seed 1 --max-seconds 150", base);
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    EXPECT_EQ(first.report["result"], "won") << first.lastLine;
    EXPECT_EQ(first.report["level"], 4);
    EXPECT_EQ(StoredInt(base, "IsRateUsShow"), 1);
    EXPECT_EQ(StoredInt(base, "RatavoAnswer"), 1) << "the bot gives five stars";
    // The app starts again at level 5: the prompt is not asked for again.
    RunResult second = Play("--bot --seed 1 --max-seconds 150", base);
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    EXPECT_EQ(second.report["level"], 5);
    auto events = Events(base);
    // Counted after both runs, so the log must carry over from the first and the second must add
    // no prompt.
    EXPECT_EQ(Named(events, "rate_prompt_shown"), 1);
    EXPECT_EQ(Named(events, "rate_prompt_want"), 1);
}

TEST_F(E2eTest, TheBotClaimsTheDailyGiftByItsButtonAboveTheBanner) {
    // The banner is up when the gift opens at level 4: its claim button must still take the tap.
    const char* sizes[] = {"540x960", "1280x720"};
    for (const std::string size : sizes) {
        fs::path dir = base / size;
        StoreLevel(dir, 4);
        // For "540x960" x is 3, so the width is the first three characters and the height starts
        // at 4.
        const std::size_t x = size.find('x');
        RunResult r = Play("--bot --seed 1 --max-seconds 40 --width " + size.substr(0, x) + " --height " + size.substr(x + 1), dir);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(r.report["level"], 4) << r.lastLine;
        EXPECT_EQ(StoredInt(dir, "LastReward"), 1) << size;
        // The gift's 300 goes into the balance but not into the level's earnings. The folder
        // starts without money, so nothing else can make up the difference.
        EXPECT_EQ(r.report["money"], r.report["earned"].get<int>() + 300) << size << ": " << r.lastLine;
    }
}

TEST_F(E2eTest, PauseThenRestartReplaysTheLevelAndMenuLeavesIt) {
    // At 1280x720: the pause button at the top left, then restart or main menu on the pause screen
    // (tapped where the buttons are with or without a banner lifting the card).
    struct Case {
        const char* script;
        // How often level 5 must start: a restart adds a second start to the first, while going to
        // the menu adds none.
        int starts;
    } cases[] = {{"pause_restart.json", 2}, {"pause_menu.json", 1}};
    for (const auto& c : cases) {
        fs::path dir = base / c.script;
        RunResult r = Play(Script(c.script) + "--level 5 --max-seconds 12 --verbose", dir);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(r.report["level"], 5) << r.lastLine;
        // Both taps landed (each gives a light tap), and the next scene is not left paused.
        std::size_t taps = 0;
        // Counts the occurrences by searching again from one character past the last match.
        for (std::size_t at = r.stderrText.find("TriggerLight"); at != std::string::npos; at = r.stderrText.find("TriggerLight", at + 1))
            ++taps;
        EXPECT_EQ(taps, 2u) << c.script;
        // Of the 12 seconds asked for, at most half a second may be missing, so a clock still
        // stopped by the pause would show.
        EXPECT_GE(r.report["gameSeconds"].get<double>(), 11.5) << r.lastLine;
        int starts = 0;
        for (const auto& e : Events(dir)) starts += e.value("token", "") == "velq1t";  // level 5's start
        EXPECT_EQ(starts, c.starts) << c.script;
        // Neither way out of the pause screen counts as a win, so the stored level stays at 5.
        EXPECT_EQ(StoredInt(dir, "Level"), 5);
    }
}

// ---- the game-over screen

namespace {

// Asks a new process for the save, so the answer comes from disk and not from the memory of the
// run that played. Stderr is dropped to keep log lines out of the JSON. If the process cannot be
// started, the empty text parses to a discarded value, which callers catch with is_object().
nlohmann::json PrintedSave(const fs::path& dataDir) {
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + LONGSHOT_BIN + " --headless --data-dir " + dataDir.string() + " --print-save 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
    if (p) pclose(p);
    return nlohmann::json::parse(out, nullptr, false);
}

}  // namespace

TEST_F(E2eTest, BotWinPaysThePrizeBeforeTheReportAndDoublesItForARewardedVideo) {
    int plain = 0;
    // The plain run must come first: its earnings are kept in plain and compared with the rewarded
    // run, where 150 would have to become 300.
    for (bool rewarded : {false, true}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "plain");
        fs::path dir = base / (rewarded ? "rewarded" : "plain");
        RunResult r = Play(std::string("--bot --seed 1 --level 1 --max-seconds 120") + (rewarded ? " --bot-rewarded" : ""), dir);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_EQ(r.report["result"], "won") << r.lastLine;
        // Read only after the asserts above, since the conversion throws when the field is not a
        // number.
        const int earned = r.report["earned"];
        EXPECT_GE(earned, 150) << "level 1's prize money and its statistics";
        EXPECT_EQ(r.report["money"], earned) << "a fresh folder's balance is this level's earnings, paid before the report";
        EXPECT_EQ(StoredInt(dir, "Money"), earned);
        nlohmann::json save = PrintedSave(dir);
        ASSERT_TRUE(save.is_object());
        EXPECT_EQ(save["money"], earned);
        if (!rewarded)
            plain = earned;
        else
            EXPECT_EQ(earned, 2 * plain);
        EXPECT_EQ(Named(Events(dir), "levelcomplete_2xreward_clicked"), rewarded ? 1 : 0);
    }
}

TEST_F(E2eTest, ARewardedContinueAfterRunningDryFinishesTheLevel) {
    // Both runs share this command line, so --bot-rewarded is the only option that can turn the
    // loss into a win.
    const std::string fixture = std::string("--content ") + LS_TEST_DATA_DIR + "/e2e_gameover --seed 1 --level 1 --max-seconds 120 --bot";
    RunResult given = Play(fixture, base / "plain");
    ASSERT_EQ(given.exitCode, 0) << given.stderrText;
    EXPECT_EQ(given.report["result"], "lost") << "two enemies, one bullet";
    EXPECT_EQ(given.report["failType"], "OutOfAmmo");
    EXPECT_EQ(given.report["earned"], 0);

    RunResult r = Play(fixture + " --bot-rewarded", base / "rewarded");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.report["result"], "won") << r.lastLine;
    // Level 1 of this content has two enemies and one bullet, so a second kill needs the
    // ammunition from the rewarded continue.
    EXPECT_EQ(r.report["kills"], 2);
    EXPECT_EQ(Named(Events(base / "rewarded"), "levelcomplete_3ammo_clicked"), 2) << "the press and the paid video";
}
