/*
 * Gathers what happens in a level and prices it. Init connects the hub's statistics event to
 * OnChangeGameStatData, which keeps one running record per type. Accuracy is not gathered from
 * events by this code but worked out on demand from the character's bullet and enemy counts.
 * MoneyOf and TotalMoney are pure functions of the records, so they also work on a copied list.
 */
#include "game_progression/GameStatController.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/Character.hpp"

namespace game {

// Both links are filled only while empty, so a second controller does not displace the first.
void GameStatController::Awake() {
    if (!_instance) _instance = engine::Ref<GameStatController>(this);
    if (GameManager* gm = GameManager::Instance())
        if (!gm->gameStatController) gm->gameStatController = engine::Ref<GameStatController>(this);
}

void GameStatController::OnDestroy() {
    if (_instance.Get() == this) _instance = {};
}

// Repeats the manager link from Awake, in case no manager existed then.
void GameStatController::Init() {
    if (GameManager* gm = GameManager::Instance())
        if (!gm->gameStatController) gm->gameStatController = engine::Ref<GameStatController>(this);
    // A second subscription would add every kill or head shot twice. Without a hub the flag stays
    // false, so a later Init tries again.
    if (_subscribed) return;
    if (EventController* hub = EventController::Instance()) {
        hub->OnChangeGameStatData.Add(this, [this](int value, GameStatType type) { OnChangeGameStatData(value, type); });
        _subscribed = true;
    }
}

void GameStatController::OnChangeGameStatData(int value, GameStatType gameStatType) {
    // Distances 80, 120 and 95 leave 120, while three head shot events of 1 add up to 3.
    for (GameStatData& d : gameStatData) {
        if (d.gameStatType != gameStatType) continue;
        if (gameStatType == GameStatType::LongestDistance)
            d.value = std::max(d.value, value);
        else
            d.value += value;
        return;
    }
    gameStatData.push_back({value, gameStatType});
}

// The pointer leads into gameStatData, so don't keep it across a call that may append a record.
const GameStatData* GameStatController::Find(GameStatType type) const {
    for (const GameStatData& d : gameStatData)
        if (d.gameStatType == type) return &d;
    return nullptr;
}

int GameStatController::Accuracy(int totalBullets, int leftBullets, int enemies) {
    int fired = totalBullets - leftBullets;
    // No shot: the quotient is infinite (or 0/0 with no enemies); both count as perfect.
    if (fired <= 0) return 100;
    // With 10 bullets, 4 left and 4 enemies, 4/6 gives 66.7, rounded up to 67. The cap covers one
    // shot that hits several enemies: 3 enemies for 2 shots is still 100.
    float ratio = std::min(1.0f, static_cast<float>(enemies) / static_cast<float>(fired));
    return static_cast<int>(std::ceil(100.0f * ratio));
}

GameStatData GameStatController::AccuracyRecord() const {
    Character* c = character.Get();
    if (!c) c = engine::World::Current().FindObjectOfType<Character>(true);
    if (!c) return {100, GameStatType::AccuracyRate};
    return {Accuracy(c->totalBulletCount, c->leftBulletCount, c->totalEnemyCount), GameStatType::AccuracyRate};
}

int GameStatController::ShotsFired() const {
    Character* c = character.Get();
    if (!c) c = engine::World::Current().FindObjectOfType<Character>(true);
    return c ? std::max(0, c->totalBulletCount - c->leftBulletCount) : 0;
}

// Pushes directly, because OnChangeGameStatData would add the percentage to an existing accuracy
// record.
GameStatData GameStatController::AppendAccuracy() {
    GameStatData record = AccuracyRecord();
    gameStatData.push_back(record);
    return record;
}

int GameStatController::MoneyOf(const GameStatData& data) {
    switch (data.gameStatType) {
        case GameStatType::KillCount: return 0;
        case GameStatType::AccuracyRate: {
            int v = data.value;
            // Upper bounds are inclusive and the first match wins: 55 pays 10, 56 pays 15.
            if (v <= 40) return 5;
            if (v <= 55) return 10;
            if (v <= 70) return 15;
            if (v <= 85) return 20;
            if (v <= 100) return 25;
            return 0;
        }
        // A flat sum: the distance itself does not change the pay.
        case GameStatType::LongestDistance: return 200;
        case GameStatType::Headshot: return 20 * data.value;
        case GameStatType::Explosion: return 20 * data.value;
        case GameStatType::LevelCompletion: return data.value;
    }
    // Reached only by a number that matches no enumerator, such as one cast from an integer.
    throw std::out_of_range("GameStatType " + std::to_string(static_cast<int>(data.gameStatType)));
}

// Three head shots (60), a distance record (200) and accuracy 67 (15) make 275. One unknown type
// makes the whole sum throw.
int GameStatController::TotalMoney(const std::vector<GameStatData>& data) {
    int total = 0;
    for (const GameStatData& d : data) total += MoneyOf(d);
    return total;
}

}  // namespace game
