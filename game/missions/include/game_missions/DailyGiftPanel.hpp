#pragma once
// The daily gift screen: seven day cards, the claim button, the countdown to
// the next claim and the popup that shows what was given.
#include <string>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_missions/DailyRewards.hpp"
#include "game_ui/BasePanel.hpp"

namespace game {

class DailyRewardUI : public engine::Component {
public:
    bool showRewardName = true;
    engine::Ref<engine::UiText> textDay;
    engine::Ref<engine::UiText> textReward;
    engine::Ref<engine::UiText> itemName;
    engine::Ref<engine::UiImage> imageRewardBackground;
    engine::Ref<engine::UiImage> imageReward;
    engine::Ref<engine::GameObject> claimedObject;
    engine::Ref<engine::GameObject> checkIconObject;
    int day = 0;
    Reward reward;
    DailyRewardState state = DailyRewardState::UNCLAIMED_UNAVAILABLE;

    void Awake() override;
    void OnDestroy() override;
    void Initialize();
    void Refresh();
    bool IsPulsing() const;

    const char* TypeName() const override { return "DailyRewardUI"; }

private:
    int _tweenId = -1;
};

class DailyGiftPanel : public BasePanel {
public:
    std::vector<engine::Ref<DailyRewardUI>> dailyRewardUis;  // day 1 first
    engine::Ref<engine::UiButton> buttonClaim;
    engine::Ref<engine::UiButton> buttonClose;
    engine::Ref<engine::UiButton> buttonCloseWindow;
    engine::Ref<engine::UiText> textTimeDue;
    engine::Ref<engine::GameObject> panelReward;
    engine::Ref<engine::UiText> textReward;
    engine::Ref<engine::UiImage> imageReward;
    engine::Ref<engine::UiButton> buttonCloseReward;
    bool readyToClaim = false;
    engine::Ref<DailyRewards> dailyRewards;
    bool isDebug = false;
    engine::Ref<engine::GameObject> panelDebug;
    engine::Ref<engine::UiButton> buttonAdvanceDay;
    engine::Ref<engine::UiButton> buttonAdvanceHour;
    engine::Ref<engine::UiButton> buttonReset;
    engine::Ref<engine::UiButton> buttonReloadScene;
    // Where the day cards are laid out: one row when all seven fit, else rows of four.
    engine::Ref<engine::UiRect> cardsHolder;
    engine::Vec2 cardSize{220, 280};
    float cardGap = 20;

    void Init() override;
    void OnOpen() override;
    void UpdateUI();
    void OnClaimPrize(int day);
    void OnInitialize(bool error, const std::string& errorMessage);
    void Update() override;
    void LateUpdate() override;

    // The buttons' actions, for scripts and tests as for taps.
    void Claim();
    void Close();

    bool IsFinish() const { return _isFinish; }
    bool IsInitialized() const { return _initialized; }
    const char* TypeName() const override { return "DailyGiftPanel"; }

private:
    DailyRewards* Rewards();
    void InitCards();
    void CheckCountdown();
    bool _isFinish = false;
    bool _initialized = false;
    bool _wired = false;
    engine::Vec2 _laidOut{-1, -1};
};

}  // namespace game
