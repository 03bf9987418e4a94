#pragma once
// The level's statistics (kills, head shots, explosion kills, completion money,
// accuracy) and the money each of them pays at a win.
#include <vector>

#include "engine_core/Object.hpp"
#include "game_flow/BaseController.hpp"
#include "game_flow/GameTypes.hpp"

namespace game {

class Character;

struct GameStatData {
    int value = 0;
    GameStatType gameStatType = GameStatType::KillCount;
};

class GameStatController : public BaseController {
public:
    static GameStatController* Instance() { return _instance.Get(); }

    std::vector<GameStatData> gameStatData;
    engine::Ref<Character> character;

    void Awake() override;
    void OnDestroy() override;
    // Subscribes to the hub's statistics event (once per scene).
    void Init() override;
    void StartGame() override {}

    // Adds to the record of that type (the longest distance keeps the larger).
    void OnChangeGameStatData(int value, GameStatType gameStatType);
    // The first record of a type, or null.
    const GameStatData* Find(GameStatType type) const;

    // ceil(100 * min(1, enemies / fired)) in single precision; 100 when nothing was fired.
    static int Accuracy(int totalBullets, int leftBullets, int enemies);
    // The accuracy record from the character's bullets and enemies (100 without a character).
    GameStatData AccuracyRecord() const;
    // Bullets the character has fired this level (0 without a character).
    int ShotsFired() const;
    // Appends the accuracy record (at a win) and returns it.
    GameStatData AppendAccuracy();

    // The money a record pays; throws std::out_of_range for a type outside 0..5.
    static int MoneyOf(const GameStatData& data);
    static int TotalMoney(const std::vector<GameStatData>& data);

    const char* TypeName() const override { return "GameStatController"; }

private:
    static inline engine::Ref<GameStatController> _instance;
    bool _subscribed = false;
};

}  // namespace game
