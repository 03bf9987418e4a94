#pragma once
// The game-over screen: after a won level the statistics and their money, the
// progress item's bar, the doubled prize for a rewarded video, the coins that
// fly into the balance and, when the item is complete, its unlock offer; after
// a lost level the reason and the continue for a rewarded video (once per
// level) or the restart. Every way out reloads the scene.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_math/Glm.hpp"
#include "engine_tween/Ease.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"
#include "game_flow/GameTypes.hpp"
#include "game_ui/BasePanel.hpp"

namespace game {

// Coins that fly on curved paths from a point to the money counter; the
// counter gets a small bump as each one lands.
class CoinBurst : public engine::Component {
public:
    std::string coinSprite = "Sprites/GameOver/Coin";
    engine::Ref<engine::UiRect> target;  // where the coins land (the money counter's icon)
    int maxCoins = 24;                   // one coin stands for a share of a large sum
    float flightSeconds = 0.75f;
    float spreadSeconds = 0.6f;          // launches are spread over this long
    float coinSize = 84;

    // Launches coins for `amount` from a screen point (pixels).
    void Burst(engine::Vec2 fromScreen, int amount);
    int Flying() const { return static_cast<int>(_coins.size()); }
    int Launched() const { return _launched; }
    int Landed() const { return _landed; }
    // Raised once per landed coin.
    engine::Event<> onCoinLanded;

    void Update() override;
    const char* TypeName() const override { return "CoinBurst"; }

private:
    struct Coin {
        engine::Ref<engine::GameObject> object;
        engine::Vec2 from, control, to;  // local points of this object's rectangle
        float delay = 0, age = 0, spin = 0;
    };
    std::vector<Coin> _coins;
    int _launched = 0;
    int _landed = 0;
    float _bump = 0;
};

// What the screen knows of the progress track's current entry.
struct GameOverProgressItem {
    std::string spriteName;
    int itemType = 0;  // 0 weapon, 1 weapon skin, 2 outfit
    std::string name;
    int totalLevelNumber = 0;
};

// The progress track as the screen uses it (the store's, unless a test sets another).
struct GameOverProgressTrack {
    std::function<std::optional<GameOverProgressItem>()> current;
    std::function<int()> value;     // percent of the current entry
    std::function<void()> increase; // one won level
    std::function<void()> unlock;
    std::function<void()> halfUnlock;
    std::function<bool(int)> isFull;  // the store's rule for a full bar
};

class GameOverPanel : public BasePanel {
public:
    // ---- views and parts (scene references)
    engine::Ref<engine::GameObject> successContent, failedContent, progressContent;
    engine::Ref<engine::GameObject> progressBonusLayout;
    engine::Ref<engine::UiText> moneyTextMesh, progressMoneyTextMesh;
    engine::Ref<engine::UiImage> gameOverFailImage;
    engine::Ref<engine::UiText> gameOverFailTextMesh;
    std::vector<std::string> failImageNames;  // 0 out of ammunition, 1 civilian killed
    std::vector<std::string> failTexts;
    engine::Ref<engine::UiText> levelCompleteMoneyTextMesh;
    engine::Ref<engine::UiText> accuracyRateMoneyTextMesh, accuracyRateValueTextMesh;
    engine::Ref<engine::UiText> headshotMoneyTextMesh, headshotValueTextMesh;
    engine::Ref<engine::UiText> explosionMoneyTextMesh, explosionValueTextMesh;
    engine::Ref<engine::UiText> totalEarningTextMesh;
    engine::Ref<engine::UiRect> totalEarningTransform;
    engine::Ref<engine::UiButton> rewardedButton, continueButton;
    engine::Ref<engine::GameObject> extraLivesContent;
    engine::Ref<engine::UiButton> rewardedFailButton, continueFailButton, restartFailButton;
    engine::Ref<engine::UiImage> progressItemImage;
    engine::Ref<engine::GameObject> progressBlackLens;
    engine::Ref<engine::UiImage> progressFillBar;
    engine::Ref<engine::UiText> progressTextMesh;
    engine::Ref<engine::UiText> progressContentItemNameTextMesh;
    engine::Ref<engine::UiImage> progressContentWeaponImage, progressContentOutfitImage;
    engine::Ref<engine::UiButton> progressContentRewardedButton, progressContentContinueButton;
    engine::Ref<CoinBurst> coinsManager;

    // Attribution tokens of the two rewarded choices.
    std::string doubleRewardToken = "x2rw9k";
    std::string extraAmmoToken = "a3mo7c";
    std::string extraAmmoPaidToken = "a3mp4d";

    void Init() override;
    void GameOver(bool isSuccess, int multiple, int score, GameOverFailType gameOverFailType, bool isNormalLevel);
    // Waits 100 ms, then reloads: straight into the level when autoStart, else to the menu.
    void GoToMenu(bool autoStart);

    // ---- state, for the runner, the bot and tests
    int CurrentScore() const { return _currentScore; }
    int CalculateScore() const { return _calculateScore; }  // this level's earnings
    bool RedirectToProgressPanel() const { return _redirectToProgressPanel; }
    bool EarningsCredited() const { return _credited; }
    bool MoneyAnimationDone() const { return _moneyDone; }
    bool MoneyAnimationRunning() const { return _moneyStarted && !_moneyDone; }
    bool Leaving() const { return _leaving; }
    bool IsSuccess() const { return _isSuccess; }
    int ProgressShown() const { return _progressShown; }  // the percentage the bar shows

    // The track the screen uses (the store's by default).
    static void SetProgressTrack(std::optional<GameOverProgressTrack> track);
    static GameOverProgressTrack ProgressTrack();

    // Keeps the three views above the banner strip when one is on screen.
    void LateUpdate() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "GameOverPanel"; }

private:
    std::vector<engine::UiButton*> Buttons() const;
    void Show(engine::GameObject* view);
    void SetMoneyTexts(int money);
    // A contract comes with its price, already paid by the vehicle level.
    void Won(bool isNormalLevel, int contractPrice);
    void Lost(GameOverFailType failType);
    void StartProgress();
    void ShowProgressValue(float v);
    void OpenSuccessContentButtons();
    void SetDoubleMoney();
    void StartMoneyAnimation();
    engine::Routine MoneyAnimation();
    void OpenProgressContent();
    void ShowLater(engine::UiButton* button, float seconds);
    engine::Routine Leave(bool autoStart);
    int Tween(float from, float to, float seconds, engine::Ease ease, std::function<void(float)> step, std::function<void()> done);

    int _currentScore = 0;
    int _calculateScore = 0;
    int _prepaid = 0;  // part of _calculateScore already in the balance (a contract's price)
    bool _redirectToProgressPanel = false;
    bool _isSuccess = false;
    bool _credited = false;
    bool _moneyStarted = false;
    bool _moneyDone = false;
    bool _leaving = false;
    int _progressShown = -1;
    int _progressTarget = 0;
    std::vector<int> _tweens;
    int _pendingShow = -1;  // the tween that brings a continue button in
};

}  // namespace game
