/*
 * Checks how level statistics are gathered from events and turned into money. StatScene builds a
 * small scene with the event hub, the game manager and the statistics controller; its tests raise
 * events on the hub and read back the records the controller made from them. SetUp calls InitLevel
 * last, once the components exist, and the tests rely on the controller counting hub events from
 * then on. The plain tests at the end call the controller's static functions with tables of values
 * and need no scene.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"
#include "game_progression/GameStatController.hpp"
#include "game_progression/Progression.hpp"

using namespace game;

namespace {
struct StatScene : ::testing::Test {
    engine::World world;
    EventController* hub = nullptr;
    GameStatController* stats = nullptr;
    GameManager* gm = nullptr;

    void SetUp() override {
        // Settings live in memory, so a test neither reads nor changes preferences stored on the
        // machine.
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        RegisterFlowTypes();
        RegisterProgressionTypes();
        engine::Tweens::Install(world);
        auto* root = engine::GameObject::Create("Managers");
        hub = root->AddComponent<EventController>();
        root->AddComponent<LevelController>();
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        stats = engine::GameObject::Create("Stats")->AddComponent<GameStatController>();
        gm->InitLevel();
    }
    // The log switch is global, so it is put back on here and cannot leak from one test into the
    // next.
    void TearDown() override { engine::Log::SetEnabled(true); }
    // Returns -1 when there is no record of the type, which keeps a missing record apart from one
    // that was posted with 0.
    int Value(GameStatType t) const {
        const GameStatData* d = stats->Find(t);
        return d ? d->value : -1;
    }
};
}  // namespace

TEST_F(StatScene, PlayedLevelIsCountedFromTheHubEvents) {
    EXPECT_EQ(gm->gameStatController.Get(), stats);
    // The level starts: the character posts the prize and the zero records.
    hub->OnChangeGameStatData.Raise(100, GameStatType::LevelCompletion);
    hub->OnChangeGameStatData.Raise(0, GameStatType::Headshot);
    hub->OnChangeGameStatData.Raise(0, GameStatType::Explosion);
    // A head shot kill, a plain kill, a barrel that takes two enemies.
    hub->OnChangeGameStatData.Raise(1, GameStatType::KillCount);
    hub->OnChangeGameStatData.Raise(1, GameStatType::Headshot);
    hub->OnChangeGameStatData.Raise(1, GameStatType::KillCount);
    hub->OnChangeGameStatData.Raise(1, GameStatType::KillCount);
    hub->OnChangeGameStatData.Raise(1, GameStatType::Explosion);
    hub->OnChangeGameStatData.Raise(1, GameStatType::KillCount);
    hub->OnChangeGameStatData.Raise(1, GameStatType::Explosion);
    hub->OnChangeGameStatData.Raise(30, GameStatType::LongestDistance);
    hub->OnChangeGameStatData.Raise(20, GameStatType::LongestDistance);

    // Twelve events give five records, because a later event of a known type updates its record.
    // The records stand in the order in which their types were first raised, which is why the zero
    // events at the start fix the places of Headshot and Explosion.
    ASSERT_EQ(stats->gameStatData.size(), 5u);
    EXPECT_EQ(stats->gameStatData[0].gameStatType, GameStatType::LevelCompletion);
    EXPECT_EQ(stats->gameStatData[1].gameStatType, GameStatType::Headshot);
    EXPECT_EQ(stats->gameStatData[2].gameStatType, GameStatType::Explosion);
    EXPECT_EQ(stats->gameStatData[3].gameStatType, GameStatType::KillCount);
    // Counts add up: four kills of 1 give 4, head shots 0 + 1 give 1, explosions 0 + 1 + 1 give 2.
    EXPECT_EQ(Value(GameStatType::KillCount), 4);
    EXPECT_EQ(Value(GameStatType::Headshot), 1);
    EXPECT_EQ(Value(GameStatType::Explosion), 2);
    EXPECT_EQ(Value(GameStatType::LongestDistance), 30);  // the larger is kept
    // 100 + 20 + 40 + 0 + 200 for the distance.
    EXPECT_EQ(GameStatController::TotalMoney(stats->gameStatData), 360);

    // A second init in the same scene does not count twice.
    stats->Init();
    hub->OnChangeGameStatData.Raise(1, GameStatType::KillCount);
    // One kill on top of 4 gives 5. If Init had subscribed again, the same event would be counted
    // twice and give 6.
    EXPECT_EQ(Value(GameStatType::KillCount), 5);
}

TEST_F(StatScene, WorkedExampleFromTwoKills) {
    hub->OnChangeGameStatData.Raise(100, GameStatType::LevelCompletion);
    hub->OnChangeGameStatData.Raise(0, GameStatType::Headshot);
    hub->OnChangeGameStatData.Raise(0, GameStatType::Explosion);
    hub->OnChangeGameStatData.Raise(1, GameStatType::KillCount);
    hub->OnChangeGameStatData.Raise(1, GameStatType::Headshot);
    hub->OnChangeGameStatData.Raise(1, GameStatType::KillCount);
    // 5 bullets with 2 left means 3 were fired for 2 enemies: 2 / 3 is 66.7 percent, rounded up to
    // 67.
    int accuracy = GameStatController::Accuracy(5, 2, 2);
    EXPECT_EQ(accuracy, 67);
    stats->gameStatData.push_back({accuracy, GameStatType::AccuracyRate});
    // 100 for the level, 20 for one head shot, nothing for explosions or the two kills, and 15
    // because 67 falls in the 56 to 70 accuracy band.
    EXPECT_EQ(GameStatController::TotalMoney(stats->gameStatData), 135);
}

// The scene has no character to ask for bullets, so the record falls back to 100. It is both
// returned and appended to the list.
TEST_F(StatScene, AccuracyWithoutACharacterCountsAsPerfect) {
    GameStatData record = stats->AppendAccuracy();
    EXPECT_EQ(record.gameStatType, GameStatType::AccuracyRate);
    EXPECT_EQ(record.value, 100);
    EXPECT_EQ(stats->gameStatData.back().value, 100);
}

// Accuracy is enemies divided by bullets fired (total minus left), in percent, rounded up and
// capped at 100. With nothing fired the result is 100, whatever the number of enemies, so there is
// no division by zero.
TEST(Accuracy, Formula) {
    struct Case {
        int total, left, enemies, expected;
    };
    const Case cases[] = {
        {5, 2, 2, 67},   // 2 of 3
        {5, 0, 5, 100},  // every bullet a kill
        {5, 4, 2, 100},  // one shot, two kills: capped
        {5, 5, 3, 100},  // nothing fired
        {5, 5, 0, 100},  // 0 / 0
        {8, 0, 1, 13},   // ceil(12.5)
        {6, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameStatController::Accuracy(c.total, c.left, c.enemies), c.expected) << c.total << " " << c.left << " " << c.enemies;
}

// Accuracy is paid in bands, and the cases sit on both sides of each border: up to 40 pays 5, up
// to 55 pays 10, up to 70 pays 15, up to 85 pays 20, up to 100 pays 25, and 101 pays nothing. Head
// shots and explosions pay 20 apiece, and level completion pays its own value.
TEST(MoneyRules, EachTypePaysItsRule) {
    struct Case {
        GameStatType type;
        int value, money;
    };
    const Case cases[] = {
        {GameStatType::KillCount, 9, 0},
        {GameStatType::AccuracyRate, 0, 5},       {GameStatType::AccuracyRate, 40, 5},
        {GameStatType::AccuracyRate, 41, 10},     {GameStatType::AccuracyRate, 55, 10},
        {GameStatType::AccuracyRate, 56, 15},     {GameStatType::AccuracyRate, 70, 15},
        {GameStatType::AccuracyRate, 71, 20},     {GameStatType::AccuracyRate, 85, 20},
        {GameStatType::AccuracyRate, 86, 25},     {GameStatType::AccuracyRate, 100, 25},
        {GameStatType::AccuracyRate, 101, 0},
        {GameStatType::LongestDistance, 30, 200}, {GameStatType::Headshot, 3, 60},
        {GameStatType::Explosion, 2, 40},         {GameStatType::LevelCompletion, 250, 250},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameStatController::MoneyOf({c.value, c.type}), c.money)
            << static_cast<int>(c.type) << " " << c.value;
    // A type without a rule is an error, not a silent payment of 0.
    EXPECT_THROW(GameStatController::MoneyOf({1, static_cast<GameStatType>(6)}), std::out_of_range);
}
