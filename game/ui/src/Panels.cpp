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

void FinishPanel::Finish(int score) {
    if (engine::UiText* t = scoreText.Get()) t->SetText(Utils::NumberToString(static_cast<float>(score)));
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
