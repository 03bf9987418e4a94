/*
 * Runs the end screen of a level, from the outcome to the reload. A win adds up the earnings,
 * moves the progress bar for story levels, then offers a doubled or plain payout; the money
 * animation credits it and leads to the item view or the menu. A loss offers a continue through an
 * ad, the menu or a restart, depending on the reason. Init must run first, since it resets the
 * flags that let payout, credit and leaving each happen once. CoinBurst draws the coins that fly
 * to the counter.
 */
#include "game_ui/GameOverPanel.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Random.hpp"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_flow/Boot.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_flow/Utils.hpp"
#include "game_progression/GameStatController.hpp"
#include "game_services/AdsController.hpp"
#include "game_services/Analytics.hpp"
#include "game_services/Audio.hpp"
#include "game_ui/UIController.hpp"

namespace game {

using engine::GameObject;
using engine::UiButton;
using engine::UiText;
using engine::Vec2;

namespace {

std::optional<GameOverProgressTrack>& TrackOverride() {
    // A function-local static is created at first use, so it does not depend on the start-up order
    // of other globals.
    static std::optional<GameOverProgressTrack> track;
    return track;
}

// A picture by atlas name, "atlas#name", or a content path.
std::optional<engine::Sprite> Picture(const std::string& name) {
    // A name such as "ui/items#gun" looks up "gun" in the atlas "ui/items" and nowhere else. A
    // plain name tries the shared atlas first and is then loaded as a content path. No result
    // means the caller keeps the picture it has.
    if (name.empty()) return std::nullopt;
    if (auto hash = name.find('#'); hash != std::string::npos) {
        const std::string path = name.substr(0, hash);
        if (!engine::Assets::IsSafePath(path)) return std::nullopt;
        return engine::SpriteAtlas::Find(path, name.substr(hash + 1));
    }
    if (auto* atlas = SpriteAtlasController::Instance())
        if (auto s = atlas->GetSprite(name)) return s;
    if (!engine::Assets::IsSafePath(name)) return std::nullopt;
    if (auto image = engine::Assets::LoadImage(name)) {
        engine::Sprite s;
        s.image = image;
        s.name = name;
        return s;
    }
    return std::nullopt;
}

void SetText(const engine::Ref<UiText>& text, const std::string& value) {
    if (UiText* t = text.Get()) t->SetText(value);
}
void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
void SetActive(const engine::Ref<UiButton>& b, bool on) {
    if (UiButton* button = b.Get()) button->gameObject()->SetActive(on);
}
void SetInteractable(const engine::Ref<UiButton>& b, bool on) {
    if (UiButton* button = b.Get()) button->interactable = on;
}
// The number passes through a float, which holds whole numbers exactly up to 16,777,216.
std::string Plus(int v) { return Utils::NumberToString(static_cast<float>(v)); }

}  // namespace

// The store's track unless a test set another; without a store, no track.
GameOverProgressTrack DefaultProgressTrack();

// Passing an empty optional brings the default track back.
void GameOverPanel::SetProgressTrack(std::optional<GameOverProgressTrack> track) { TrackOverride() = std::move(track); }

// The track is looked up anew on each call, so button handlers that run much later use the one in
// force then.
GameOverProgressTrack GameOverPanel::ProgressTrack() { return TrackOverride() ? *TrackOverride() : DefaultProgressTrack(); }

// ---- set-up

std::vector<UiButton*> GameOverPanel::Buttons() const {
    // Init and GameOver clear the click handlers of this list. A new button of the panel has to be
    // added here, or its handlers would pile up over repeated outcomes.
    std::vector<UiButton*> out;
    for (const auto* b : {&rewardedButton, &continueButton, &rewardedFailButton, &continueFailButton, &restartFailButton,
                          &progressContentRewardedButton, &progressContentContinueButton})
        if (UiButton* button = b->Get()) out.push_back(button);
    return out;
}

void GameOverPanel::Init() {
    BasePanel::Init();
    _calculateScore = _prepaid = 0;
    // No other method here sets these flags back to false, so a panel that is used again needs
    // another Init.
    _redirectToProgressPanel = _credited = _moneyStarted = _moneyDone = _leaving = false;
    _progressShown = -1;
    GameManager* gm = GameManager::Instance();
    _currentScore = gm ? gm->TotalMoney() : 0;
    SetMoneyTexts(_currentScore);
    for (UiButton* b : Buttons()) {
        b->onClick.Clear();
        b->gameObject()->SetActive(false);
    }
    // Null matches no view, so all three are hidden until an outcome picks one.
    Show(nullptr);
}

void GameOverPanel::OnDestroy() {
    // The tween callbacks hold a raw pointer to this panel, so they must not outlive it.
    for (int id : _tweens) engine::Tween::Cancel(id);
}

void GameOverPanel::LateUpdate() {
    auto* own = GetComponent<engine::UiRect>();
    if (!own) return;
    const float localHeight = own->LocalRect().height, screenHeight = own->ScreenRect().height;
    // Converts the banner's pixels to the panel's own units. With a 150 pixel banner, a screen
    // height of 2400 and a local height of 1600, the lift is 100. A height of zero, as before a
    // layout, gives no lift instead of a division by zero.
    const float lift = localHeight > 0 && screenHeight > 0 ? AdsController::BannerHeightPixels() * localHeight / screenHeight : 0.0f;
    for (GameObject* v : {successContent.Get(), failedContent.Get(), progressContent.Get()})
        if (auto* r = v ? v->GetComponent<engine::UiRect>() : nullptr) {
            // Shrinking by the lift and moving up by half of it raises the bottom edge by the
            // whole lift and leaves the top edge in place, for a view stretched over the panel
            // with a centred pivot.
            r->anchoredPosition.y = lift * 0.5f;
            r->sizeDelta.y = -lift;
        }
}

void GameOverPanel::Show(GameObject* view) {
    for (GameObject* v : {successContent.Get(), failedContent.Get(), progressContent.Get()})
        if (v) v->SetActive(v == view);
}

void GameOverPanel::SetMoneyTexts(int money) {
    const std::string text = Utils::NumberToNumeric(static_cast<float>(money));
    SetText(moneyTextMesh, text);
    SetText(progressMoneyTextMesh, text);
}

int GameOverPanel::Tween(float from, float to, float seconds, engine::Ease ease, std::function<void(float)> step,
                         std::function<void()> done) {
    // Unscaled: the screen keeps moving whatever the time scale was left at.
    auto h = engine::Tween::Value(from, to, seconds, std::move(step)).SetEase(ease).SetIgnoreTimeScale(true).SetTarget(this);
    // An empty callback is not attached, because calling an empty std::function throws.
    if (done) h.OnComplete(std::move(done));
    // Every id is recorded so that GameOver and OnDestroy can cancel the tween. Animations that
    // capture this panel should therefore start through this method.
    _tweens.push_back(h.Id());
    return h.Id();
}

void GameOverPanel::ShowLater(UiButton* button, float seconds) {
    if (!button) return;
    button->gameObject()->SetActive(false);
    engine::Ref<UiButton> ref(button);
    // One delayed button can be pending at a time: a new call drops the earlier one, whose button
    // then stays hidden.
    engine::Tween::Cancel(_pendingShow);
    // A tween with an empty step serves as a timer that ignores the time scale. The callback holds
    // a Ref because the button may be gone by then.
    _pendingShow = Tween(0, 1, seconds, engine::Ease::Linear, [](float) {}, [ref] {
        if (UiButton* b = ref.Get()) b->gameObject()->SetActive(true);
    });
}

// ---- the outcome

void GameOverPanel::GameOver(bool isSuccess, int, int score, GameOverFailType gameOverFailType, bool isNormalLevel) {
    if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
    // GameOver can run twice in a level (loss, continue, loss): never wire a button twice.
    for (UiButton* b : Buttons()) b->onClick.Clear();
    // Leftover tweens of an earlier outcome could still reveal a button or change a text on the
    // new view, so they stop before it is set up.
    for (int id : _tweens) engine::Tween::Cancel(id);
    _tweens.clear();
    _isSuccess = isSuccess;
    // The score matters only as a contract's price: a story level passes 0, and a negative score
    // is raised to 0.
    if (isSuccess)
        Won(isNormalLevel, isNormalLevel ? 0 : std::max(0, score));
    else
        Lost(gameOverFailType);
}

void GameOverPanel::Won(bool isNormalLevel, int contractPrice) {
    Show(successContent.Get());
    GameManager* gm = GameManager::Instance();
    // The counter starts from the balance before a contract's price, so the price
    // is listed as this screen's prize and counted in once.
    _prepaid = contractPrice;
    _calculateScore = contractPrice;
    // With a balance of 1200 that already holds a price of 200, the counter starts at 1000. If the
    // records add 50, the prize is 250 and the counter ends at 1250, while only the missing 50 is
    // credited.
    _currentScore = (gm ? gm->TotalMoney() : 0) - _prepaid;
    SetMoneyTexts(_currentScore);
    if (!isNormalLevel) SetText(levelCompleteMoneyTextMesh, std::to_string(contractPrice));
    // Without a shot there is no accuracy to pay for.
    SetText(accuracyRateMoneyTextMesh, Plus(0));
    SetText(accuracyRateValueTextMesh, "-");

    // The manager's own controller comes first, the global instance is the fallback. Without
    // either, the prize is just the contract's price.
    GameStatController* stats = gm && gm->gameStatController ? gm->gameStatController.Get() : GameStatController::Instance();
    if (stats) {
        // Has to come before the loop, so that a record it appends is counted and shown with the
        // others.
        if (stats->ShotsFired() > 0) stats->AppendAccuracy();
        for (const GameStatData& record : stats->gameStatData) {
            const int money = GameStatController::MoneyOf(record);
            switch (record.gameStatType) {
                case GameStatType::AccuracyRate:
                    _calculateScore += money;
                    SetText(accuracyRateMoneyTextMesh, Plus(money));
                    SetText(accuracyRateValueTextMesh, std::to_string(record.value) + "%");
                    break;
                case GameStatType::Headshot:
                    _calculateScore += money;
                    SetText(headshotMoneyTextMesh, Plus(money));
                    SetText(headshotValueTextMesh, std::to_string(record.value));
                    break;
                case GameStatType::Explosion:
                    _calculateScore += money;
                    SetText(explosionMoneyTextMesh, Plus(money));
                    SetText(explosionValueTextMesh, std::to_string(record.value));
                    break;
                case GameStatType::LevelCompletion:
                    _calculateScore += money;
                    SetText(levelCompleteMoneyTextMesh, std::to_string(money));
                    break;
                // These two records pay nothing on this screen.
                case GameStatType::KillCount:
                case GameStatType::LongestDistance: break;
            }
        }
    }
    SetText(totalEarningTextMesh, Plus(_calculateScore));
    // The progress track counts won story levels: a contract leaves it where it is.
    if (isNormalLevel) {
        // The buttons wait for the bar here: StartProgress opens them when its tween completes, or
        // at once when there is no item.
        StartProgress();
    } else {
        SetActive(progressBonusLayout.Get(), false);
        OpenSuccessContentButtons();
    }
}

void GameOverPanel::ShowProgressValue(float v) {
    // The image covers what is still missing, so its fill shrinks as progress grows: 30 gives a
    // fill of 0.7 and 100 gives 0.
    if (engine::UiImage* fill = progressFillBar.Get()) fill->fillAmount = 1.0f - v / 100.0f;
    _progressShown = static_cast<int>(std::lround(v));
    SetText(progressTextMesh, "%" + std::to_string(_progressShown));
}

void GameOverPanel::StartProgress() {
    GameOverProgressTrack track = ProgressTrack();
    // Each function of the track may be empty, so each is tested before its call.
    std::optional<GameOverProgressItem> item = track.current ? track.current() : std::nullopt;
    if (!item) {
        SetActive(progressBonusLayout.Get(), false);
        OpenSuccessContentButtons();
        return;
    }
    SetActive(progressBonusLayout.Get(), true);
    std::optional<engine::Sprite> picture = Picture(item->spriteName);
    if (engine::UiImage* img = progressItemImage.Get(); img && picture) img->SetSprite(*picture);
    engine::UiImage* weapon = progressContentWeaponImage.Get();
    engine::UiImage* outfit = progressContentOutfitImage.Get();
    // Each picture sits in a frame of its own shape: the frame comes and goes with it.
    auto showPicture = [this, &picture](engine::UiImage* img, bool on) {
        if (!img) return;
        img->gameObject()->SetActive(on);
        engine::Transform* frame = img->transform()->Parent();
        // An image placed directly in the progress view has no frame of its own. Switching its
        // parent would show or hide the whole view, which is the task of Show.
        if (frame && frame->gameObject() != progressContent.Get()) frame->gameObject()->SetActive(on);
        if (on && picture) img->SetSprite(*picture);
    };
    switch (item->itemType) {
        case 2:  // outfit: the tall frame
            showPicture(weapon, false);
            showPicture(outfit, true);
            // Only outfits change the size; other items keep the size the picture already has.
            if (engine::UiImage* img = progressItemImage.Get())
                if (auto* r = img->GetComponent<engine::UiRect>()) r->sizeDelta = Vec2(273.94f, 484.8738f);
            break;
        case 0:
        case 1:
            showPicture(outfit, false);
            showPicture(weapon, true);
            break;
        default: throw std::out_of_range("progress item type " + std::to_string(item->itemType));
    }
    SetText(progressContentItemNameTextMesh, item->name);

    const int from = track.value ? track.value() : 0;
    // Whole-number division: three levels give steps of 33, so the third win reaches 99, and the
    // track's isFull decides whether that counts as 100. A level count of zero gives no step.
    const int step = item->totalLevelNumber > 0 ? 100 / item->totalLevelNumber : 0;
    int target = from + step;
    // The store's own rule for a full bar, so the screen and the store agree.
    if (track.isFull && track.isFull(target)) target = 100;
    _progressTarget = target;
    SetActive(progressBlackLens.Get(), true);
    ShowProgressValue(static_cast<float>(from));
    // The track is captured by copy, because the completion runs after this method has returned.
    Tween(static_cast<float>(from), static_cast<float>(target), 1.0f, engine::Ease::InQuad,
          [this](float v) { ShowProgressValue(v); },
          [this, track] {
              float v = static_cast<float>(_progressTarget);
              if (_progressTarget >= 100) {
                  // Caps a target above 100, such as 80 plus a step of 50 when the track has no
                  // isFull.
                  v = 100;
                  SetActive(progressBlackLens.Get(), false);
                  // Read at the end of MoneyAnimation, which then opens the item view instead of
                  // leaving for the menu.
                  _redirectToProgressPanel = true;
              }
              ShowProgressValue(v);
              // The track advances only after the bar has run, since the animation starts from the
              // value before this win.
              if (track.increase) track.increase();
              OpenSuccessContentButtons();
          });
}

void GameOverPanel::OpenSuccessContentButtons() {
    GameLogger::LogMessage("OpenSuccessContentButtons");
    SetActive(rewardedButton, true);
    // The plain continue comes two seconds after the ad offer.
    ShowLater(continueButton.Get(), 2.0f);
    // An ad can end after this panel is destroyed, so its callbacks go through a Ref and test it.
    engine::Ref<GameOverPanel> self(this);
    // Also serves as the ad's second callback. Once a payout has started, the buttons must stay
    // hidden.
    auto showBoth = [self] {
        GameOverPanel* p = self.Get();
        if (!p || p->_moneyStarted) return;
        SetActive(p->rewardedButton, true);
        SetActive(p->continueButton, true);
    };
    auto hideBoth = [this] {
        engine::Tween::Cancel(_pendingShow);  // the continue button must not come back by itself
        SetActive(rewardedButton, false);
        SetActive(continueButton, false);
    };
    // Both buttons disappear before the ad is requested, so no second request or plain payout can
    // be pressed meanwhile. Without an ads controller they come straight back.
    if (UiButton* b = rewardedButton.Get())
        b->onClick.Add(this, [this, self, showBoth, hideBoth] {
            if (_moneyStarted) return;
            hideBoth();
            HapticController::TriggerLight();
            AdsController* ads = AdsController::Instance();
            if (!ads) {
                showBoth();
                return;
            }
            ads->OnOpenRewardedAdsFor2xClaim(
                [self] {
                    if (GameOverPanel* p = self.Get()) p->SetDoubleMoney();
                },
                showBoth);
        });
    if (UiButton* b = continueButton.Get())
        b->onClick.Add(this, [this, hideBoth] {
            if (_moneyStarted) return;
            hideBoth();
            StartMoneyAnimation();
        });
}

void GameOverPanel::SetDoubleMoney() {
    if (_moneyStarted) return;  // a video that closed late pays nothing twice
    // Set before the 1.5 second count-up, so neither a press on continue nor a second ad callback
    // can start another payout during it.
    _moneyStarted = true;
    AnalyticEventController::SendEvent(doubleRewardToken, "levelcomplete_2xreward_clicked");
    const int single = _calculateScore;
    // A total of 250 with a prepaid price of 200 becomes 300: the price once and the other 50
    // twice. With nothing prepaid, 120 becomes 240.
    const int doubled = single * 2 - _prepaid;  // a contract's price is paid once, never doubled
    Tween(static_cast<float>(single), static_cast<float>(doubled), 1.5f, engine::Ease::Linear,
          [this](float v) { SetText(totalEarningTextMesh, Plus(static_cast<int>(v))); },
          [this, doubled] {
              // The doubled sum must be stored before MoneyAnimation starts, because the coins,
              // the credit and the counter all read it.
              _calculateScore = doubled;
              SetText(totalEarningTextMesh, Plus(_calculateScore));
              StartRoutine(MoneyAnimation());
          });
}

void GameOverPanel::StartMoneyAnimation() {
    // Shares its flag with SetDoubleMoney, so whichever of the two comes first is the only payout.
    if (_moneyStarted) return;
    _moneyStarted = true;
    StartRoutine(MoneyAnimation());
}

engine::Routine GameOverPanel::MoneyAnimation() {
    // Waits in real time, so a time scale of zero does not hold the payout back.
    co_await engine::RealSeconds(0.25f);
    if (CoinBurst* coins = coinsManager.Get()) {
        // The middle of the screen is the starting point when no total text is set.
        Vec2 from{engine::Canvas::ScreenWidth() * 0.5f, engine::Canvas::ScreenHeight() * 0.5f};
        if (engine::UiRect* r = totalEarningTransform.Get()) from = r->ScreenRect().Center();
        coins->Burst(from, _calculateScore);
    }
    // The single lines drop to zero as their money moves into the total.
    for (const auto* t : {&accuracyRateMoneyTextMesh, &headshotMoneyTextMesh, &explosionMoneyTextMesh, &levelCompleteMoneyTextMesh})
        SetText(*t, Plus(0));
    if (!_credited) {
        _credited = true;  // the earnings go in once, whatever is pressed later
        // Credited before the numbers roll, so the balance does not depend on the animation
        // finishing. The prepaid part is left out because the balance already holds it: a doubled
        // 300 with 200 prepaid passes 100.
        if (GameManager* gm = GameManager::Instance()) gm->SetTotalMoney(_calculateScore - _prepaid);
    }
    const int start = _currentScore, earned = _calculateScore;
    // This tween and the next share duration and easing, so the counter gains what the total
    // loses. The steps cut off fractions, and the completion writes the exact sum.
    Tween(static_cast<float>(start), static_cast<float>(start + earned), 1.25f, engine::Ease::InOutExpo,
          [this](float v) { SetMoneyTexts(static_cast<int>(v)); }, [this, start, earned] { SetMoneyTexts(start + earned); });
    // This tween's completion also decides where the player goes next, so it has to run even when
    // nothing was earned.
    Tween(static_cast<float>(earned), 0, 1.25f, engine::Ease::InOutExpo,
          [this](float v) { SetText(totalEarningTextMesh, Plus(static_cast<int>(v))); },
          [this] {
              SetText(totalEarningTextMesh, Plus(0));
              _moneyDone = true;
              if (_redirectToProgressPanel)
                  OpenProgressContent();
              else
                  GoToMenu(false);
          });
}

void GameOverPanel::OpenProgressContent() {
    Show(progressContent.Get());
    // _currentScore still holds the balance from before the payout, so the prize is added again
    // for display only.
    SetMoneyTexts(_currentScore + _calculateScore);
    SetActive(progressContentRewardedButton, true);
    ShowLater(progressContentContinueButton.Get(), 2.0f);
    engine::Ref<GameOverPanel> self(this);
    // The guard is _leaving here, because _moneyStarted is already true whenever the payout leads
    // to this view.
    auto showBoth = [self] {
        GameOverPanel* p = self.Get();
        if (!p || p->_leaving) return;
        SetActive(p->progressContentRewardedButton, true);
        SetActive(p->progressContentContinueButton, true);
    };
    auto hideBoth = [this] {
        engine::Tween::Cancel(_pendingShow);
        SetActive(progressContentRewardedButton, false);
        SetActive(progressContentContinueButton, false);
    };
    // Watching the ad calls the track's unlock, while plain continue calls halfUnlock. Both then
    // go to the menu.
    if (UiButton* b = progressContentRewardedButton.Get())
        b->onClick.Add(this, [this, self, showBoth, hideBoth] {
            if (_leaving) return;
            hideBoth();
            AdsController* ads = AdsController::Instance();
            if (!ads) {
                showBoth();
                return;
            }
            ads->OnOpenRewardedAdsForProgress(
                [self] {
                    GameOverPanel* p = self.Get();
                    // Tested again because the panel may have begun to leave while the ad was
                    // open.
                    if (!p || p->_leaving) return;
                    GameOverProgressTrack track = ProgressTrack();
                    if (track.unlock) track.unlock();
                    p->GoToMenu(false);
                },
                showBoth);
        });
    if (UiButton* b = progressContentContinueButton.Get())
        b->onClick.Add(this, [this, hideBoth] {
            if (_leaving) return;
            hideBoth();
            GameOverProgressTrack track = ProgressTrack();
            if (track.halfUnlock) track.halfUnlock();
            GoToMenu(false);
        });
}

void GameOverPanel::Lost(GameOverFailType failType) {
    Show(failedContent.Get());
    SetActive(rewardedFailButton, true);
    SetActive(continueFailButton, false);
    // A loss before a continue left these two buttons disabled, so a second loss in the same level
    // has to enable them again.
    SetInteractable(rewardedFailButton, true);
    SetInteractable(continueFailButton, true);
    GameManager* gm = GameManager::Instance();
    // The index picks both picture and text: 0 for no ammunition, 1 for a killed civilian. Lists
    // that are too short, or a picture that is not found, leave the present content.
    auto reason = [this](std::size_t i) {
        if (i < failImageNames.size())
            if (auto picture = Picture(failImageNames[i]))
                if (engine::UiImage* img = gameOverFailImage.Get()) img->SetSprite(*picture);
        if (i < failTexts.size()) SetText(gameOverFailTextMesh, failTexts[i]);
    };
    switch (failType) {
        case GameOverFailType::None: break;
        case GameOverFailType::OutOfAmmo:
            reason(0);
            SetActive(restartFailButton, false);
            // Without a manager the continue counts as unused and is offered.
            if (!(gm && gm->isExtraLives)) {
                SetActive(extraLivesContent.Get(), true);
                ShowLater(continueFailButton.Get(), 2.0f);
            } else {
                // The continue is spent: only the restart is left.
                SetActive(extraLivesContent.Get(), false);
                SetActive(rewardedFailButton, false);
                SetActive(continueFailButton, false);
                SetActive(restartFailButton, true);
            }
            break;
        case GameOverFailType::CivilianKilled:
            reason(1);
            // No continue is offered for this reason: the restart is the only button left.
            SetActive(extraLivesContent.Get(), false);
            SetActive(rewardedFailButton, false);
            SetActive(restartFailButton, true);
            break;
        default: throw std::out_of_range("game over fail type " + std::to_string(static_cast<int>(failType)));
    }

    engine::Ref<GameOverPanel> self(this);
    // These buttons are disabled rather than hidden during the ad, so they stay in view and the
    // delayed appearance of the continue button is not disturbed.
    auto enableBoth = [self] {
        GameOverPanel* p = self.Get();
        if (!p || p->_leaving) return;
        SetInteractable(p->rewardedFailButton, true);
        SetInteractable(p->continueFailButton, true);
    };
    if (UiButton* b = rewardedFailButton.Get())
        b->onClick.Add(this, [this, self, enableBoth] {
            SetInteractable(rewardedFailButton, false);
            SetInteractable(continueFailButton, false);
            // Recorded at the press, before it is known whether an ad can be shown; the event with
            // the other token follows only when the reward is granted.
            AnalyticEventController::SendEvent(extraAmmoToken, "levelcomplete_3ammo_clicked");
            AdsController* ads = AdsController::Instance();
            if (!ads) {
                enableBoth();
                return;
            }
            ads->OnOpenRewardedAdsForExtraLives(
                [self] {
                    GameOverPanel* p = self.Get();
                    if (!p || p->_leaving) return;
                    GameManager* manager = GameManager::Instance();
                    // The state is checked when the ad ends, not at the press, because the game
                    // may have moved on in between.
                    if (!manager || manager->isExtraLives || !manager->isGameOver) return;  // one continue per level
                    AnalyticEventController::SendEvent(p->extraAmmoPaidToken, "levelcomplete_3ammo_clicked");
                    manager->ExtraLives();
                },
                enableBoth);
        });
    if (UiButton* b = continueFailButton.Get())
        b->onClick.Add(this, [this] {
            SetInteractable(rewardedFailButton, false);
            SetInteractable(continueFailButton, false);
            GoToMenu(false);
        });
    if (UiButton* b = restartFailButton.Get())
        b->onClick.Add(this, [this] {
            SetActive(restartFailButton, false);
            // Passing true makes Leave store the auto-start key and load the level with autoStart
            // set.
            GoToMenu(true);
        });
}

// ---- leaving

void GameOverPanel::GoToMenu(bool autoStart) {
    if (_leaving) return;  // one reload, one milestone
    // Set before the routine's short wait, so presses and ad callbacks that arrive during it are
    // ignored.
    _leaving = true;
    StartRoutine(Leave(autoStart));
}

engine::Routine GameOverPanel::Leave(bool autoStart) {
    co_await engine::RealSeconds(0.1f);
    // Stored before LoadLevel, so the key is already in place when the level loads.
    if (autoStart) engine::Prefs::SetInt(BaseUIController::AutoStartKey, 0);
    if (GameManager* gm = GameManager::Instance()) gm->LoadLevel(autoStart);
}

// ---- coins

void CoinBurst::Burst(Vec2 fromScreen, int amount) {
    auto* rect = GetComponent<engine::UiRect>();
    if (!rect || amount <= 0) return;
    // One coin per 10 of money, but at least 6: 30 gives 6, and 250 gives 25 if maxCoins allows
    // it. The inner max keeps the upper bound from falling below 6, which std::clamp does not
    // permit.
    const int count = std::clamp(amount / 10, 6, std::max(6, maxCoins));
    // Without a target the coins fly to a point near the top right corner.
    Vec2 toScreen = target ? target->ScreenRect().Center()
                           : Vec2(engine::Canvas::ScreenWidth() * 0.9f, engine::Canvas::ScreenHeight() * 0.95f);
    // The coins are children of this rect, so both ends are converted to its local space; if
    // either conversion fails, no coin is made.
    auto fromLocal = rect->ScreenToLocal(fromScreen), toLocal = rect->ScreenToLocal(toScreen);
    if (!fromLocal || !toLocal) return;
    auto image = engine::Assets::LoadImage(coinSprite);
    engine::Random& random = engine::Random::Global();
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Coin", transform());
        auto* r = go->AddComponent<engine::UiRect>();
        r->sizeDelta = Vec2(coinSize);
        auto* img = go->AddComponent<engine::UiImage>();
        // Flying coins must not catch presses meant for the buttons below them.
        img->raycastTarget = false;
        if (image) {
            img->sprite.image = image;
            img->sprite.name = coinSprite;
        } else {
            img->color = engine::Color{1.0f, 0.8f, 0.2f, 1};
        }
        Coin c;
        c.object = engine::Ref<GameObject>(go);
        // A burst around the total first, then a curve up into the counter.
        Vec2 jitter{random.Range(-120.0f, 120.0f), random.Range(-60.0f, 140.0f)};
        c.from = *fromLocal + jitter;
        Vec2 mid = (c.from + *toLocal) * 0.5f;
        // The small offset avoids normalising a zero vector when a coin starts exactly on its
        // target.
        Vec2 dir = glm::normalize(*toLocal - c.from + Vec2(1e-3f));
        Vec2 side{-dir.y, dir.x};
        // The control point lies up to 420 units to either side of the path's middle and 80 to 260
        // higher, which gives each coin its own arc.
        c.control = mid + side * random.Range(-420.0f, 420.0f) + Vec2(0, random.Range(80.0f, 260.0f));
        c.to = *toLocal;
        // Spreads the starts evenly: with 10 coins over 0.5 seconds, coin 3 waits 0.15. The first
        // starts at once and the last a little before the spread ends.
        c.delay = spreadSeconds * static_cast<float>(i) / static_cast<float>(count);
        r->anchoredPosition = c.from;
        go->SetActive(c.delay <= 0);
        _coins.push_back(c);
    }
    _launched += count;
}

void CoinBurst::Update() {
    // Unscaled time keeps the coins flying while the game stands still.
    const float dt = engine::Time::unscaledDeltaTime;
    for (auto it = _coins.begin(); it != _coins.end();) {
        Coin& c = *it;
        c.age += dt;
        GameObject* go = c.object.Get();
        // A coin destroyed from elsewhere is dropped without counting as landed.
        if (!go) {
            it = _coins.erase(it);
            continue;
        }
        // Negative until the coin's delay has passed, then 0 to 1 over the flight. The lower limit
        // avoids dividing by a flight time of zero.
        float t = (c.age - c.delay) / std::max(0.01f, flightSeconds);
        if (t < 0) {
            ++it;
            continue;
        }
        if (!go->ActiveSelf()) go->SetActive(true);
        if (t >= 1) {
            engine::Destroy(go);
            it = _coins.erase(it);
            ++_landed;
            // Set to 1 rather than added to, so coins landing close together restart the counter's
            // bump without making it larger.
            _bump = 1;
            onCoinLanded.Raise();
            continue;
        }
        // Eased in: slow off the pile, fast into the counter.
        float e = t * t;
        // A quadratic Bezier curve. Halfway through the flight e is 0.25, and the start, control
        // and end points weigh 0.5625, 0.375 and 0.0625.
        Vec2 p = (1 - e) * (1 - e) * c.from + 2 * (1 - e) * e * c.control + e * e * c.to;
        if (auto* r = go->GetComponent<engine::UiRect>()) {
            r->anchoredPosition = p;
            // The coin shrinks from 1.15 to 0.7 of its size on the way.
            r->SetFeedbackScale(1.15f - 0.45f * e);
        }
        ++it;
    }
    if (engine::UiRect* t = target.Get()) {
        // The bump fades within a sixth of a second, taking the counter from 1.18 back to its
        // normal size.
        _bump = std::max(0.0f, _bump - dt * 6);
        t->SetFeedbackScale(1.0f + 0.18f * _bump);
    }
}

}  // namespace game
