#pragma once
// The level controller: keeps the player's level number (stored under "Level"),
// and later maps it to the level catalogue and builds the level.
#include <string>

#include "engine_core/Object.hpp"
#include "game_flow/BaseController.hpp"

namespace engine {
class GameObject;
}

namespace game {

class LevelProperty;

class BaseLevelController : public BaseController {
public:
    static BaseLevelController* Instance() { return _instance.Get(); }

    int debugLevel = -1;  // when > 0 it replaces the current level

    // The current level, from 1. Writing stores it at once.
    int CurrentLevel() const { return _currentLevel; }
    void SetCurrentLevel(int level);
    // Reads the stored level (1, stored, when there is none).
    int GetCurrentLevel();
    bool IsNormalLevel() const { return _isNormalLevel; }

    void Awake() override;
    void StartGame() override {}

    // Level lookups and the built level; the level library's controller fills
    // them in (none here).
    virtual LevelProperty* GetCurrentLevelProperty() { return nullptr; }
    virtual LevelProperty* GetLevelPropertyByLevelNumber(int /*levelNumber*/) { return nullptr; }
    virtual LevelProperty* CurrentLevelData() const { return nullptr; }
    virtual void OnCreateSpecialLevel(LevelProperty* /*levelProperty*/, engine::GameObject* /*createdLevel*/) {}
    // Builds the current level without starting it (the menu shows it behind
    // its frame); play then starts the built level.
    virtual void PreviewLevel() {}

protected:
    // Applies the debug level when it is set.
    void ApplyDebugLevel();
    bool _isNormalLevel = true;

private:
    static inline engine::Ref<BaseLevelController> _instance;
    int _currentLevel = 1;
    const std::string _levelKey = "Level";
};

class LevelController : public BaseLevelController {
public:
    void Init() override {}
};

}  // namespace game
