#include "engine_core/GameObject.hpp"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_flow/Utils.hpp"
#include "game_services/Audio.hpp"
#include "game_flow/DevHooks.hpp"
#include "game_services/AdsController.hpp"
#include "game_ui/Panels.hpp"
#include "game_ui/UIController.hpp"

namespace game {

namespace {
int MenuLevelNumber() {
    BaseLevelController* lc = BaseLevelController::Instance();
    if (!lc) return 1;
    return lc->debugLevel >= 1 && DevHooks::Enabled() ? lc->debugLevel : lc->CurrentLevel();
}
}  // namespace

void FinishPanel::Finish(int score) {
    if (engine::UiText* t = scoreText.Get()) t->SetText(Utils::NumberToString(static_cast<float>(score)));
}

// ---- loading

void LoadingPanel::OpenFirstLoading() {
    if (engine::UiImage* bar = loadingFillBar.Get()) bar->fillAmount = 0;
    StopAllRoutines();
    StartRoutine(Redirect(true));
}

void LoadingPanel::OpenLoading() {
    GameLogger::LogMessage("OpenLoading");
    StopAllRoutines();
    StartRoutine(Redirect(false));
}

engine::Routine LoadingPanel::Redirect(bool startBar) {
    if (startBar) {
        if (engine::UiImage* bar = loadingFillBar.Get()) {
            engine::Ref<engine::UiImage> ref(bar);
            engine::Tween::Cancel(_tweenId);
            _tweenId = engine::Tween::Value(0.0f, 1.0f, waitTime,
                                            [ref](float v) {
                                                if (engine::UiImage* b = ref.Get()) b->fillAmount = v;
                                            })
                           .SetEase(engine::Ease::InOutCirc)
                           .SetLoops(-1, engine::LoopType::PingPong)
                           .SetTarget(bar)
                           .Id();
        }
    }
    co_await engine::Seconds(waitTime);
    BaseUIController* ui = BaseUIController::Instance();
    // The level may have started meanwhile: then the loading screen is gone.
    if (!ui || ui->CurrentPanel() != this) co_return;
    BaseLevelController* lc = BaseLevelController::Instance();
    if ((lc ? lc->CurrentLevel() : 1) > 3) {
        ui->OpenUIPanel("DailyReward");
        engine::Prefs::SetInt(BaseUIController::DailyRewardKey, 1);
    } else {
        ui->OpenPanel("Menu");
    }
}

void LoadingPanel::OnDestroy() { engine::Tween::Cancel(_tweenId); }

// ---- menu

void MenuPanel::Init() {
    BasePanel::Init();
    if (!_wired && playButton) {
        playButton->onClick.Add(this, [this] { Play(); });
        _wired = true;
    }
    OnOpen();
}

void MenuPanel::OnOpen() {
    int n = MenuLevelNumber();
    if (engine::UiText* t = levelText.Get()) t->SetText("Level " + std::to_string(n));
    if (engine::GameObject* gift = dailyGiftButton.Get()) gift->SetActive(n > 3);
}

void MenuPanel::Play() {
    if (BaseUIController* ui = BaseUIController::Instance()) ui->OpenUIPanel("Loading");
    HapticController::TriggerLight();
    if (EventController* hub = EventController::Instance()) hub->OnStartStoryLevel.Raise();
}

// ---- game over

void GameOverPanel::Init() {
    BasePanel::Init();
    if (!_wired && actionButton) {
        actionButton->onClick.Add(this, [this] { Continue(); });
        _wired = true;
    }
}

void GameOverPanel::GameOver(bool isSuccess, int /*multiple*/, int score, GameOverFailType gameOverFailType, bool /*isNormalLevel*/) {
    _isSuccess = isSuccess;
    if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
    if (engine::UiText* t = titleText.Get()) t->SetText(isSuccess ? "LEVEL COMPLETE" : "LEVEL FAILED");
    if (engine::UiText* t = subtitleText.Get()) {
        std::string line;
        if (isSuccess)
            line = score > 0 ? Utils::NumberToString(static_cast<float>(score)) : "Well done, sniper";
        else if (gameOverFailType == GameOverFailType::CivilianKilled)
            line = "A civilian was hit";
        else if (gameOverFailType == GameOverFailType::OutOfAmmo)
            line = "Out of bullets";
        else
            line = "Try again";
        t->SetText(line);
    }
    if (engine::UiText* t = buttonText.Get()) t->SetText(isSuccess ? "NEXT" : "RETRY");
}

void GameOverPanel::Continue() {
    engine::Prefs::SetInt(BaseUIController::AutoStartKey, 0);
    if (GameManager* gm = GameManager::Instance()) gm->LoadLevel(true);
}

}  // namespace game
