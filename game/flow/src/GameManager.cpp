/*
 * Carries a level from set-up to reload and keeps the stored balance. InitLevel must run before
 * the broadcasts, because it fills the controller list they walk; with an empty list they reach
 * nobody. StartGame enables the controllers, FinishGame and GameOver close the level, and
 * ExtraLives reopens it after a game over. Milestone tokens are sent along the way, chosen by the
 * level number held in the level controller.
 */
#include "game_flow/GameManager.hpp"

#include <limits>

#include <algorithm>
#include <limits>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_flow/Attribution.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"

namespace game {

void GameManager::Awake() {
    if (fpsLock > 0) engine::Time::targetFrameRate = fpsLock;

    GameManager* live = _instance.Get();
    // A duplicate stops here, before it can touch the saved data or the shared instance.
    if (live && live != this) {
        engine::Tween::CancelAll();
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<GameManager>(this);

    // Wipes all saved progress once, on the first run of this version.
    if (!engine::Prefs::HasKey("RemoveAllPrefs2")) {
        // The wipe comes before the level and balance are read below, so both start fresh. The
        // marker is written after it, since DeleteAll would erase it and the wipe would repeat on
        // every launch.
        engine::Prefs::DeleteAll();
        engine::Prefs::SetInt("RemoveAllPrefs2", 1);
    }

    if (auto tokens = engine::Assets::LoadConfig<AttributionTokens>(tokensAsset)) {
        adjustLevelStartKeys = tokens->levelStart;
        adjustLevelSuccessKeys = tokens->levelSuccess;
        adjustLevelFailKeys = tokens->levelFail;
        adjustLevelRestartKeys = tokens->levelRestart;
    } else {
        engine::Log::Error("Attribution tokens not found: " + tokensAsset);
    }

    if (!levelController) levelController = engine::Ref<BaseLevelController>(BaseLevelController::Instance());
    // Called for its effect: it loads the stored level into the controller, whose CurrentLevel()
    // otherwise just returns its initial 1.
    if (BaseLevelController* lc = levelController.Get()) lc->GetCurrentLevel();

    GameLogger::isLogging = isLogging;
    engine::Log::SetEnabled(false);

    if (!engine::Prefs::HasKey(MoneyKey)) {
        _totalMoney = 0;
        engine::Prefs::SetInt(MoneyKey, 0);
    } else {
        _totalMoney = engine::Prefs::GetInt(MoneyKey, 0);
    }
}

void GameManager::SetMoney(int money) {
    // The balance never goes below 0 (nor past the largest stored number).
    const long long sum = static_cast<long long>(_totalMoney) + money;
    // The sum is made in 64 bits, so it can't overflow before the clamp. With a balance of 50,
    // SetMoney(-80) gives -30, which is stored as 0.
    _totalMoney = static_cast<int>(std::clamp<long long>(sum, 0, std::numeric_limits<int>::max()));
    engine::Prefs::SetInt(MoneyKey, _totalMoney);
    // Listeners get the new balance, not the amount added.
    if (EventController* hub = EventController::Instance()) hub->OnMoneyChangeEvent.Raise(_totalMoney);
}

int GameManager::CurrentLevel() const {
    BaseLevelController* lc = levelController.Get();
    // Falls back to the registered controller when the field is empty or its object is gone; with
    // neither, the level counts as 1.
    if (!lc) lc = BaseLevelController::Instance();
    return lc ? lc->CurrentLevel() : 1;
}

bool GameManager::IsNormalLevel() const {
    BaseLevelController* lc = levelController.Get();
    if (!lc) lc = BaseLevelController::Instance();
    return lc ? lc->IsNormalLevel() : true;
}

void GameManager::SetAllControllers() {
    auto found = engine::World::Current().FindObjectsOfType<BaseController>();
    // Stable, so controllers of equal priority keep the order in which they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const BaseController* a, const BaseController* b) { return a->priority < b->priority; });
    _allControllers.clear();
    for (BaseController* c : found) _allControllers.emplace_back(c);
}

void GameManager::InitLevel() {
    SetAllControllers();
    // Walks a copy, because a controller's step may rebuild the list. Each handle is read again at
    // its turn, so a controller destroyed by an earlier one is skipped.
    for (auto& ref : std::vector<engine::Ref<BaseController>>(_allControllers)) {
        if (BaseController* c = ref.Get()) {
            c->Init();
            // Init may destroy its own controller, hence the second look. Controllers then stay
            // disabled until BeforeStarting enables them.
            if (BaseController* still = ref.Get()) still->SetEnabled(false);
        }
    }
}

void GameManager::StartGame(bool isNormalLevel) {
    int level = CurrentLevel();
    GameLogger::LogMessage("GameManager : Start Game : " + std::to_string(level));
    engine::Prefs::DeleteKey("AutoStart");
    if (level <= 300) TriggerAdjustLevelStartEvent();
    // Set before the broadcast, so controllers already see the game as started in their own step.
    isGameStart = true;
    for (auto& ref : std::vector<engine::Ref<BaseController>>(_allControllers))
        if (BaseController* c = ref.Get()) c->BeforeStarting(isNormalLevel);
}

void GameManager::FinishGame(int score) {
    GameLogger::LogMessage("GameManager : Finish Game");
    isGameFinish = true;
    for (auto& ref : std::vector<engine::Ref<BaseController>>(_allControllers))
        if (BaseController* c = ref.Get()) c->BeforeFinishing(score);
}

void GameManager::GameOver(bool isSuccess, int multiple, int score, bool levelIncrease, GameOverFailType failType) {
    // ExtraLives clears this flag, so a level continued that way can end, and be reported, once
    // more.
    if (isGameOver) return;  // only the first game over of a level counts
    int level = CurrentLevel();
    // Reported before the level number goes up, because TriggerMilestone reads the current level
    // itself: winning level 5 sends the token for 5, and only then is 6 stored.
    if (IsNormalLevel() && level <= 300) {
        if (!isSuccess)
            TriggerAdjustLevelFailEvent();
        else
            TriggerAdjustLevelSuccessEvent();
    }
    GameLogger::LogEvent("GameManager : Gameover");
    isGameOver = true;
    if (isSuccess && levelIncrease) {
        BaseLevelController* lc = levelController.Get();
        if (!lc) lc = BaseLevelController::Instance();
        // The last level number stays the last: it never wraps round to a negative one.
        if (lc && lc->CurrentLevel() < std::numeric_limits<int>::max()) lc->SetCurrentLevel(lc->CurrentLevel() + 1);
    }
    // After a win with levelIncrease, controllers that read the level in this step get the next
    // level's number.
    for (auto& ref : std::vector<engine::Ref<BaseController>>(_allControllers))
        if (BaseController* c = ref.Get()) c->BeforeGameOver(isSuccess, multiple, score, failType);
}

void GameManager::ExtraLives() {
    // The flags change before the broadcast, so that controllers see a running game when they
    // resume.
    isGameOver = false;
    isGameStart = true;
    isExtraLives = true;
    bool normal = IsNormalLevel();
    for (auto& ref : std::vector<engine::Ref<BaseController>>(_allControllers))
        if (BaseController* c = ref.Get()) c->BeforeExtraLives(normal);
}

void GameManager::LoadLevel(bool autoStart) {
    // autoStart only decides whether a restart milestone is sent; the scene is loaded either way.
    if (autoStart && CurrentLevel() <= 300) TriggerAdjustLevelRestartEvent();
    engine::Tween::CancelAll();
    engine::World::Current().LoadScene(loadLevelIndex);
}

int GameManager::MilestoneTokenIndex(int level) {
    if (level < 1) return -1;
    if (level <= 100) return level - 1;
    if (level % 10 != 0) return -1;
    // Continues after the hundred single levels, which use 0 to 99: level 110 gives 100, level 120
    // gives 101 and level 300 gives 119, the last of 120 tokens. Level 105 sends none.
    return (level - 100) / 10 + 99;
}

void GameManager::TriggerMilestone(const std::vector<std::string>& keys, const char* name) {
    int level = CurrentLevel();
    int index = MilestoneTokenIndex(level);
    // A level without a milestone is normal and passes silently, unlike a list that is too short,
    // which is logged.
    if (index < 0) return;
    if (index >= static_cast<int>(keys.size())) {
        // Short token configuration: say so rather than read past the list.
        GameLogger::LogError(std::string(name) + " has no token for level " + std::to_string(level));
        return;
    }
    const std::string& token = keys[static_cast<std::size_t>(index)];
    Attribution::TrackEvent(token);
    GameLogger::LogEvent(std::string(name) + " (" + token + ") : " + std::to_string(level));
}

void GameManager::TriggerAdjustLevelStartEvent() { TriggerMilestone(adjustLevelStartKeys, "TriggerAdjustLevelStartEvent"); }
void GameManager::TriggerAdjustLevelSuccessEvent() {
    TriggerMilestone(adjustLevelSuccessKeys, "TriggerAdjustLevelSuccessEvent");
}
void GameManager::TriggerAdjustLevelFailEvent() { TriggerMilestone(adjustLevelFailKeys, "TriggerAdjustLevelFailEvent"); }
void GameManager::TriggerAdjustLevelRestartEvent() {
    TriggerMilestone(adjustLevelRestartKeys, "TriggerAdjustLevelRestartEvent");
}

}  // namespace game
