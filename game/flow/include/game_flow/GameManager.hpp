#pragma once
// The scene's central object: keeps the balance, collects every lifecycle
// controller, orders them by priority and broadcasts a level's life to them;
// reloads the scene for the next level; reports the level milestones.
#include <string>
#include <vector>

#include "engine_core/Object.hpp"
#include "game_flow/BaseController.hpp"
#include "game_flow/BaseLevelController.hpp"

namespace game {

class GameStatController;

// The attribution tokens of the four level milestones: 120 each, one per level
// that can send one (1..100, then every tenth level to 300).
struct AttributionTokens {
    std::vector<std::string> levelStart, levelSuccess, levelFail, levelRestart;
};

class GameManager : public engine::Component {
public:
    static GameManager* Instance() { return _instance.Get(); }
    static constexpr const char* MoneyKey = "Money";

    int fpsLock = 0;
    int loadLevelIndex = 1;
    bool isGameOver = false;
    bool isGameStart = false;
    bool isGameFinish = false;
    bool isExtraLives = false;
    bool isTutorial = false;
    bool isLogging = true;
    engine::Ref<BaseLevelController> levelController;
    engine::Ref<GameStatController> gameStatController;
    std::vector<std::string> adjustLevelStartKeys, adjustLevelSuccessKeys, adjustLevelFailKeys, adjustLevelRestartKeys;
    std::string tokensAsset = "Configs/AttributionTokens";

    // Reading gives the balance. Writing does not replace it: it adds.
    int TotalMoney() const { return _totalMoney; }
    void SetTotalMoney(int amount) { SetMoney(amount); }
    void SetMoney(int money);

    void InitLevel();
    void SetAllControllers();
    const std::vector<engine::Ref<BaseController>>& AllControllers() const { return _allControllers; }
    void StartGame(bool isNormalLevel);
    void FinishGame(int score);
    void GameOver(bool isSuccess, int multiple, int score, bool levelIncrease, GameOverFailType gameOverFailType);
    void ExtraLives();
    void LoadLevel(bool autoStart);

    void Awake() override;

    // Token index of a level milestone, or -1 when the level sends none.
    static int MilestoneTokenIndex(int level);

private:
    void TriggerAdjustLevelStartEvent();
    void TriggerAdjustLevelSuccessEvent();
    void TriggerAdjustLevelFailEvent();
    void TriggerAdjustLevelRestartEvent();
    void TriggerMilestone(const std::vector<std::string>& keys, const char* name);
    int CurrentLevel() const;
    bool IsNormalLevel() const;

    static inline engine::Ref<GameManager> _instance;
    std::vector<engine::Ref<BaseController>> _allControllers;
    int _totalMoney = 0;
};

}  // namespace game
