#pragma once
// Base of everything that takes part in a level's life. The game manager calls
// the Before* entry points on every controller in priority order; each turns
// the broadcast into: enable or disable the component, copy the flag, call the
// overridable step.
#include "engine_core/Component.hpp"
#include "game_flow/GameTypes.hpp"

namespace game {

class BaseController : public engine::Component {
public:
    int priority = 0;                  // lower first
    bool isFinish = false;             // the finish broadcast has reached this controller
    bool isNormalLevel = false;        // copied from the start and extra-life broadcasts
    bool isEnabledOnGameOver = false;  // keep per-frame work after game over

    virtual void Init() = 0;
    virtual void StartGame() = 0;
    virtual void OnExtraLives() {}
    virtual void FinishGame(int /*score*/) {}
    virtual void GameOver(bool /*isSuccess*/, int /*multiple*/, int /*score*/, GameOverFailType /*gameOverFailType*/) {}

    void BeforeStarting(bool normalLevel);
    void BeforeExtraLives(bool normalLevel);
    void BeforeFinishing(int score);
    void BeforeGameOver(bool isSuccess, int multiple, int score, GameOverFailType gameOverFailType);
};

// Plain controllers with nothing of their own yet.
class BaseFinishController : public BaseController {
public:
    void Init() override {}
    void StartGame() override {}
};
class FinishController : public BaseFinishController {};

class BasePlayerController : public BaseController {
public:
    void Init() override {}
    void StartGame() override {}
};

}  // namespace game
