/*
 * Drives a game manager through init, start, game over, extra life and reload, and checks what it
 * stores, broadcasts and tracks. Settings placed before BuildScene decide the starting state,
 * because the managers read them on creation. Probe controllers write each broadcast to a shared
 * list, so order and count can be compared as plain text.
 */
#include "FlowFixture.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <limits>

using namespace game;
using engine::Prefs;

namespace {

// Shared by every probe, so that calls to different controllers land in one sequence. SetUp
// empties it, and tests clear it again to look at a single phase.
std::vector<std::string> g_order;

// A controller that records the broadcasts it gets and the state it sees while inside them, which
// could not be told apart afterwards.
class Probe : public BaseController {
public:
    std::string name;
    bool initSawEnabled = false;
    bool extraLifeSawEnabled = false;
    int gameOverLevel = 0;
    void Init() override { g_order.push_back(name + ".Init"); }
    void StartGame() override { g_order.push_back(name + ".StartGame"); }
    void OnExtraLives() override {
        extraLifeSawEnabled = Enabled();
        g_order.push_back(name + ".OnExtraLives");
    }
    // Reads the level during the call, to show whether the next level was stored before the
    // controllers heard. The entry joins name, result and score, such as "p.Lost0".
    void GameOver(bool success, int, int score, GameOverFailType) override {
        gameOverLevel = BaseLevelController::Instance()->CurrentLevel();
        g_order.push_back(name + (success ? ".Won" : ".Lost") + std::to_string(score));
    }
};

struct GameManagerTest : FlowFixture {
    void SetUp() override {
        FlowFixture::SetUp();
        g_order.clear();
    }
    // The priority is set after the component exists, so the manager must order controllers by the
    // value they hold when it broadcasts, not when they were added.
    Probe* AddProbe(const std::string& name, int priority) {
        auto* p = engine::GameObject::Create(name)->AddComponent<Probe>();
        p->name = name;
        p->priority = priority;
        return p;
    }
};

// Without the RemoveAllPrefs2 mark the stored 500 and level 9 are wiped, then the defaults are
// written back.
TEST_F(GameManagerTest, FirstRunWipesEverySettingOnceAndStartsWithNoMoney) {
    Prefs::SetInt("Money", 500);
    Prefs::SetInt("Level", 9);
    auto* gm = BuildScene();
    EXPECT_FALSE(Prefs::HasKey("Level") && Prefs::GetInt("Level") == 9);
    EXPECT_EQ(Prefs::GetInt("RemoveAllPrefs2"), 1);
    EXPECT_EQ(gm->TotalMoney(), 0);
    EXPECT_TRUE(Prefs::HasKey("Money"));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Prefs::GetInt("Money", -1), 0);
    EXPECT_EQ(BaseLevelController::Instance()->CurrentLevel(), 1);
    EXPECT_EQ(Prefs::GetInt("Level"), 1) << "no stored level: 1 is stored";
}

// With the mark set the wipe is skipped. Other tests set it for the same reason: without it their
// stored level or money would be lost in BuildScene.
TEST_F(GameManagerTest, LaterRunsKeepSettings) {
    Prefs::SetInt("RemoveAllPrefs2", 1);
    Prefs::SetInt("Money", 500);
    Prefs::SetInt("Level", 9);
    auto* gm = BuildScene();
    EXPECT_EQ(gm->TotalMoney(), 500);
    EXPECT_EQ(BaseLevelController::Instance()->CurrentLevel(), 9);
}

// SetTotalMoney takes a change, not a new total: 1000 and -300 give 700. The event carries the new
// total, not the change.
TEST_F(GameManagerTest, WritingTotalMoneyAddsStoresAndRaisesOnce) {
    Prefs::SetInt("RemoveAllPrefs2", 1);
    Prefs::SetInt("Money", 1000);
    auto* gm = BuildScene();
    std::vector<int> raised;
    EventController::Instance()->OnMoneyChangeEvent.Add([&](int v) { raised.push_back(v); });
    gm->SetTotalMoney(-300);
    EXPECT_EQ(gm->TotalMoney(), 700);
    EXPECT_EQ(Prefs::GetInt("Money"), 700);
    EXPECT_EQ(raised, std::vector<int>{700});
}

// The probes are added in the wrong order on purpose, five before one. InitLevel leaves a
// controller disabled until StartGame enables it.
TEST_F(GameManagerTest, BroadcastsInPriorityOrderAndInitDisables) {
    auto* gm = BuildScene();
    auto* five = AddProbe("five", 5);
    AddProbe("one", 1);
    gm->InitLevel();
    EXPECT_EQ(g_order, (std::vector<std::string>{"one.Init", "five.Init"}));
    EXPECT_FALSE(five->Enabled());
    g_order.clear();
    gm->StartGame(true);
    EXPECT_EQ(g_order, (std::vector<std::string>{"one.StartGame", "five.StartGame"}));
    EXPECT_TRUE(five->Enabled());
    EXPECT_TRUE(five->isNormalLevel);
    EXPECT_TRUE(gm->isGameStart);
}

TEST_F(GameManagerTest, WinningStoresNextLevelBeforeControllersAndSendsSuccessMilestone) {
    Prefs::SetInt("RemoveAllPrefs2", 1);
    Prefs::SetInt("Level", 7);
    auto* gm = BuildScene();
    auto* p = AddProbe("p", 3);
    gm->InitLevel();
    gm->StartGame(true);
    // Drops whatever the start of the level sent, so that just the game over's token is counted.
    tracked.clear();
    gm->GameOver(true, 1, 250, true, GameOverFailType::None);
    EXPECT_EQ(p->gameOverLevel, 8);
    EXPECT_EQ(Prefs::GetInt("Level"), 8);
    ASSERT_EQ(tracked.size(), 1u);
    // Level 7 was the one won, so its token is at index 6, though the stored level is 8 by now.
    EXPECT_EQ(tracked[0], gm->adjustLevelSuccessKeys[6]);
    EXPECT_FALSE(p->Enabled()) << "game over disables controllers not marked to stay";
}

// The largest int stays where it is after a win instead of overflowing, while 0 and -7 are played
// as level 1 and move on to 2.
TEST_F(GameManagerTest, StoredLevelsAtTheEdgesStayInRange) {
    struct Case {
        int stored;
        int playing;
        int afterWin;
    } cases[] = {{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
                 {0, 1, 2},
                 {-7, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::Use(engine::SettingsStore::InMemory());
        Prefs::SetInt("RemoveAllPrefs2", 1);
        Prefs::SetInt("Level", c.stored);
        auto* gm = BuildScene();
        gm->InitLevel();
        gm->StartGame(true);
        EXPECT_EQ(BaseLevelController::Instance()->CurrentLevel(), c.playing);
        gm->GameOver(true, 1, 250, true, GameOverFailType::None);
        EXPECT_EQ(Prefs::GetInt("Level"), c.afterWin);
        // The roots are gathered as references first, because destroying objects changes the
        // world's list while it would be walked, and a reference turns false if its object went
        // with an earlier one. The old managers have to go before the next case, or its new ones
        // would count as seconds and remove themselves.
        std::vector<engine::Ref<engine::GameObject>> roots;
        for (auto* go : world.Objects())
            if (!go->transform()->Parent()) roots.emplace_back(go);
        for (auto& r : roots)
            if (r) engine::DestroyImmediate(r.Get());
    }
}

// A failed save must not interrupt the game over. Level 8 is kept in memory and counted as
// unsaved, then reaches the file once a retry succeeds.
TEST_F(GameManagerTest, AWonLevelEndsAndIsSavedLaterWhenTheDiskRefusesWrites) {
    // The process id keeps test runs at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("ls_flow_disk_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "settings.db";
    Prefs::Use(engine::SettingsStore::OpenFile(file));
    Prefs::SetInt("RemoveAllPrefs2", 1);
    Prefs::SetInt("Level", 7);
    // Works through a connection of its own, so the store under test meets the triggers as an
    // outside change to its file. The triggers abort inserts and updates, which makes writes fail
    // while reads still work.
    auto exec = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    auto* gm = BuildScene();
    auto* p = AddProbe("p", 3);
    gm->InitLevel();
    gm->StartGame(true);
    // The disk fills up during the level.
    exec("CREATE TRIGGER full_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
         "CREATE TRIGGER full_update BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    EXPECT_NO_THROW(gm->GameOver(true, 1, 250, true, GameOverFailType::None));
    EXPECT_EQ(p->gameOverLevel, 8) << "every controller heard the game over";
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_EQ(Prefs::GetInt("Level"), 8);
    EXPECT_GT(engine::Prefs::Status().unsavedWrites, 0u);
    exec("DROP TRIGGER full_insert; DROP TRIGGER full_update;");
    EXPECT_TRUE(Prefs::RetryUnsaved());
    // Opens the file afresh: the value must come from disk, not from the first store's memory.
    EXPECT_EQ(engine::SettingsStore::OpenFile(file)->GetInt("Level"), 8);
    // Lets go of the file store before its directory is deleted.
    Prefs::Use(engine::SettingsStore::InMemory());
    std::filesystem::remove_all(dir);
}

// A loss on level 7 sends the fail token at index 6 and leaves the level alone. The later win is
// dropped because the game is already over, so it neither reaches the probe nor stores level 8.
TEST_F(GameManagerTest, LosingSendsFailOnlyKeepsLevelAndSecondGameOverIsIgnored) {
    Prefs::SetInt("RemoveAllPrefs2", 1);
    Prefs::SetInt("Level", 7);
    auto* gm = BuildScene();
    AddProbe("p", 3);
    gm->InitLevel();
    gm->StartGame(true);
    tracked.clear();
    g_order.clear();
    gm->GameOver(false, 1, 0, true, GameOverFailType::OutOfAmmo);
    gm->GameOver(true, 1, 100, true, GameOverFailType::None);
    EXPECT_EQ(tracked, std::vector<std::string>{gm->adjustLevelFailKeys[6]});
    EXPECT_EQ(g_order, std::vector<std::string>{"p.Lost0"});
    EXPECT_EQ(Prefs::GetInt("Level"), 7);
}

// ExtraLives clears isGameOver, without which the second loss would be ignored like any repeated
// game over. Controllers are enabled before their OnExtraLives runs, so the step may rely on being
// active.
TEST_F(GameManagerTest, ExtraLifeEnablesBeforeStepAndAllowsANewGameOver) {
    auto* gm = BuildScene();
    auto* p = AddProbe("p", 3);
    gm->InitLevel();
    gm->StartGame(true);
    gm->GameOver(false, 1, 0, true, GameOverFailType::OutOfAmmo);
    ASSERT_FALSE(p->Enabled());
    gm->ExtraLives();
    EXPECT_TRUE(p->extraLifeSawEnabled);
    EXPECT_TRUE(gm->isExtraLives);
    EXPECT_FALSE(gm->isGameOver);
    g_order.clear();
    gm->GameOver(false, 1, 0, true, GameOverFailType::CivilianKilled);
    EXPECT_EQ(g_order, std::vector<std::string>{"p.Lost0"});
}

// Levels 1 to 100 map to level - 1; after that every tenth level up to 300 has a token, so 110
// gives 100, 150 gives 104 and 300 gives 119. The levels between, and 0, give -1, which means no
// token.
TEST(MilestoneTest, TokenIndexRule) {
    struct Case {
        int level;
        int index;
    } cases[] = {{1, 0}, {7, 6}, {100, 99}, {101, -1}, {110, 100}, {150, 104}, {151, -1}, {300, 119}, {0, -1}};
    for (auto c : cases) EXPECT_EQ(GameManager::MilestoneTokenIndex(c.level), c.index) << c.level;
}

// By the rule of tens, 310 would be index 120, one past the end of the lists. Nothing was cleared
// here, so the start of the level must stay silent too.
TEST_F(GameManagerTest, LevelsAbove300SendNoMilestone) {
    Prefs::SetInt("RemoveAllPrefs2", 1);
    Prefs::SetInt("Level", 310);
    auto* gm = BuildScene();
    gm->InitLevel();
    gm->StartGame(true);
    gm->GameOver(true, 1, 10, true, GameOverFailType::None);
    EXPECT_TRUE(tracked.empty());
    EXPECT_EQ(Prefs::GetInt("Level"), 311);
}

// The size of 120 is what the index rule needs: 100 single levels and 20 tens, with 119 as the
// last index.
TEST_F(GameManagerTest, ShippedTokensAreFourListsOf120SixCharacterTokens) {
    auto* gm = BuildScene();
    for (const auto* list : {&gm->adjustLevelStartKeys, &gm->adjustLevelSuccessKeys, &gm->adjustLevelFailKeys,
                             &gm->adjustLevelRestartKeys}) {
        ASSERT_EQ(list->size(), 120u);
        for (const auto& t : *list) {
            EXPECT_EQ(t.size(), 6u);
            EXPECT_EQ(t.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << t;
        }
    }
}

TEST_F(GameManagerTest, SecondManagerRemovesItselfAndLoggingIsSwitchedOff) {
    auto* gm = BuildScene();
    auto* second = engine::GameObject::Create("GM2")->AddComponent<GameManager>();
    engine::Ref<engine::GameObject> secondObject(second->gameObject());
    world.Frame(0.016f);
    EXPECT_FALSE(secondObject);
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_FALSE(engine::Log::IsEnabled());
}

TEST_F(GameManagerTest, LoadLevelReloadsTheSceneWithFreshObjects) {
    world.RegisterScene({"GameScene", 1, [this] { BuildScene(); }});
    world.LoadSceneNow("GameScene");
    GameManager* first = GameManager::Instance();
    // The id is read while the first manager still exists. Ids are compared, not pointers, because
    // a new object may get the old one's address.
    auto firstId = first->InstanceId();
    first->isGameOver = true;
    // Matches the number the scene is registered with above.
    first->loadLevelIndex = 1;
    first->LoadLevel(false);
    world.Frame(0.016f);
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_NE(GameManager::Instance()->InstanceId(), firstId);
    EXPECT_FALSE(GameManager::Instance()->isGameOver);
}

}  // namespace
