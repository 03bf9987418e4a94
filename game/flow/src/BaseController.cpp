/*
 * Runs the fixed part of each broadcast around the overridable step; start and extra lives enable
 * the component and copy the flag before the step runs.
 */
#include "game_flow/BaseController.hpp"

namespace game {

const char* ToString(GameOverFailType type) {
    switch (type) {
        case GameOverFailType::None: return "None";
        case GameOverFailType::CivilianKilled: return "CivilianKilled";
        case GameOverFailType::OutOfAmmo: return "OutOfAmmo";
    }
    return "None";
}

void BaseController::BeforeStarting(bool normalLevel) {
    SetEnabled(true);
    isNormalLevel = normalLevel;
    StartGame();
}

void BaseController::BeforeExtraLives(bool normalLevel) {
    SetEnabled(true);
    isNormalLevel = normalLevel;
    OnExtraLives();
}

void BaseController::BeforeFinishing(int score) {
    FinishGame(score);
    // Set after the step, so FinishGame overrides still see it false on the first broadcast.
    isFinish = true;
}

void BaseController::BeforeGameOver(bool isSuccess, int multiple, int score, GameOverFailType gameOverFailType) {
    // A disabled controller still gets its GameOver step below.
    if (!isEnabledOnGameOver) SetEnabled(false);
    GameOver(isSuccess, multiple, score, gameOverFailType);
}

}  // namespace game
