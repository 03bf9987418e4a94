/*
 * Shows the gift calendar as day cards with a claim button, a countdown and a reward popup. The
 * panel grants nothing itself: a claim goes to the calendar object, which calls back OnClaimPrize
 * for the popup, and UpdateUI then reads the calendar's counters and gives each card its state.
 * Each frame Update moves the calendar's clock on and CheckCountdown shows the time left, or
 * redraws once it reaches zero. UpdateUI does nothing until Init has filled the cards and set
 * _initialized.
 */
#include "game_missions/DailyGiftPanel.hpp"

#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_tween/Tween.hpp"
#include "game_flow/DevHooks.hpp"
#include "game_flow/GameManager.hpp"
#include "game_missions/ArtLookup.hpp"
#include "game_services/Audio.hpp"
#include "game_ui/UIController.hpp"

namespace game {

using namespace std::chrono;

// ---- one day

void DailyRewardUI::Awake() {
    if (engine::GameObject* g = claimedObject.Get()) g->SetActive(false);
}

// The pulse loops without end, so it has to be stopped when the card goes away.
void DailyRewardUI::OnDestroy() { engine::Tween::Cancel(_tweenId); }

// Needs day and reward set beforehand, as InitCards does. It hides the check mark even on a
// claimed day, so a Refresh must follow to bring it back.
void DailyRewardUI::Initialize() {
    if (engine::UiText* t = textDay.Get()) t->SetText("Day " + std::to_string(day));
    if (engine::GameObject* g = checkIconObject.Get()) g->SetActive(false);
    engine::UiText* amount = textReward.Get();
    if (reward.rewardType == RewardType::Coin) {
        if (amount) {
            amount->gameObject()->SetActive(true);
            // A coin reward of 500 with the unit "Coins" shows "500 Coins" when showRewardName is
            // set and "500" otherwise; below 1 there is no amount to show and the unit stands
            // alone.
            if (reward.reward >= 1)
                amount->SetText(showRewardName ? std::to_string(reward.reward) + " " + reward.unit : std::to_string(reward.reward));
            else
                amount->SetText(reward.unit);
        }
        if (engine::UiText* n = itemName.Get()) n->SetText("");
    } else {
        // Both branches set the amount's visibility and the name, so a card filled again with
        // another kind of reward keeps nothing of the old one.
        if (amount) amount->gameObject()->SetActive(false);
        if (engine::UiText* n = itemName.Get()) n->SetText(reward.unit);
    }
    if (engine::UiImage* image = imageReward.Get())
        if (auto s = ArtLookup::Sprite(reward.spriteName)) image->SetSprite(*s);
}

bool DailyRewardUI::IsPulsing() const { return _tweenId >= 0 && engine::Tween::IsTweening(_tweenId); }

void DailyRewardUI::Refresh() {
    engine::UiImage* bg = imageRewardBackground.Get();
    switch (state) {
        case DailyRewardState::UNCLAIMED_AVAILABLE:
            // UpdateUI refreshes the cards again and again; without this test each refresh would
            // start another endless pulse and lose the id of the one before.
            if (bg && !IsPulsing())
                _tweenId = engine::Tween::Scale(bg->transform(), {1.05f, 1.05f, 1.05f}, 0.25f)
                               .SetEase(engine::Ease::InExpo)
                               .SetLoops(-1, engine::LoopType::PingPong)
                               .SetTarget(bg)
                               .Id();
            break;
        case DailyRewardState::UNCLAIMED_UNAVAILABLE:
            break;
        case DailyRewardState::CLAIMED:
            if (engine::GameObject* g = checkIconObject.Get()) g->SetActive(true);
            if (engine::GameObject* g = claimedObject.Get()) g->SetActive(true);
            // The pulse may be stopped partway toward 1.05, so the scale is put back to 1.
            if (bg) {
                engine::Tween::CancelAll(bg);
                bg->transform()->SetLocalScale({1, 1, 1});
            }
            _tweenId = -1;
            break;
    }
}

// ---- the panel

DailyRewards* DailyGiftPanel::Rewards() {
    // Looked up at first need and kept. It stays null while no calendar is live, which is why
    // callers test the result.
    if (!dailyRewards) dailyRewards = engine::Ref<DailyRewards>(DailyRewards::Instance());
    return dailyRewards.Get();
}

void DailyGiftPanel::InitCards() {
    DailyRewards* daily = Rewards();
    if (!daily) return;
    for (std::size_t i = 0; i < dailyRewardUis.size(); ++i) {
        DailyRewardUI* card = dailyRewardUis[i].Get();
        // Cards beyond the calendar's length are skipped, since GetReward throws for a day it
        // doesn't hold.
        if (!card || i >= daily->rewards.size()) continue;
        card->day = static_cast<int>(i) + 1;
        card->reward = daily->GetReward(card->day);
        card->Initialize();
    }
}

void DailyGiftPanel::Init() {
    BasePanel::Init();
    DailyRewards* daily = Rewards();
    DailyRewardController* controller = daily ? daily->Controller() : nullptr;
    // InitFinish reads the stored finish flag, so it has to run before the copy into _isFinish.
    if (controller) controller->InitFinish();
    _isFinish = controller && controller->isFinish;
    InitCards();
    // The testers' clock buttons: never for players, whatever the scene says.
    if (engine::GameObject* dbg = panelDebug.Get()) dbg->SetActive(isDebug && DevHooks::Enabled());
    if (engine::UiButton* b = buttonClose.Get()) b->gameObject()->SetActive(false);
    if (engine::GameObject* popup = panelReward.Get()) popup->SetActive(false);
    // The handlers are added once even if Init runs again; a second set would make one tap claim
    // twice.
    if (!_wired) {
        _wired = true;
        if (engine::UiButton* b = buttonClaim.Get()) b->onClick.Add(this, [this] { Claim(); });
        if (engine::UiButton* b = buttonCloseReward.Get())
            b->onClick.Add(this, [this] {
                HapticController::TriggerLight();
                if (engine::GameObject* popup = panelReward.Get()) popup->SetActive(false);
            });
        for (engine::UiButton* b : {buttonClose.Get(), buttonCloseWindow.Get()})
            if (b) b->onClick.Add(this, [this] { Close(); });
        if (engine::UiButton* b = buttonAdvanceDay.Get())
            b->onClick.Add(this, [this] {
                // Only the offset moves, not the clock itself; UpdateUI has the calendar judge the
                // waiting time again with the offset added.
                if (DailyRewards* d = Rewards()) d->debugTime += hours{24};
                UpdateUI();
            });
        if (engine::UiButton* b = buttonAdvanceHour.Get())
            b->onClick.Add(this, [this] {
                if (DailyRewards* d = Rewards()) d->debugTime += hours{1};
                UpdateUI();
            });
        if (engine::UiButton* b = buttonReset.Get())
            b->onClick.Add(this, [this] {
                if (DailyRewards* d = Rewards()) {
                    d->Reset();
                    d->debugTime = DailyRewardsCore::Span::zero();
                    d->lastRewardTime = DailyRewardsCore::TimePoint::min();
                }
                readyToClaim = false;
            });
        if (engine::UiButton* b = buttonReloadScene.Get())
            b->onClick.Add(this, [] {
                if (GameManager* gm = GameManager::Instance()) gm->LoadLevel(false);
            });
    }
    // Must come before the call below, because UpdateUI returns at once while this is false.
    _initialized = true;
    UpdateUI();
}

void DailyGiftPanel::OnOpen() { UpdateUI(); }

// ClaimPrize opens the popup through OnClaimPrize before it returns. UpdateUI then sets
// readyToClaim from the calendar again, so a claim that failed or had to wait for the store leaves
// the gift on offer.
void DailyGiftPanel::Claim() {
    HapticController::TriggerLight();
    if (DailyRewards* d = Rewards()) d->ClaimPrize();
    readyToClaim = false;
    UpdateUI();
}

void DailyGiftPanel::Close() {
    if (BaseUIController* ui = BaseUIController::Instance()) ui->OpenUIPanel("Menu");
    HapticController::TriggerLight();
}

// Brings the cards, buttons and caption in line with the calendar. It can be called at any time
// and as often as needed, since it derives everything from the calendar's present counters.
void DailyGiftPanel::UpdateUI() {
    DailyRewards* daily = Rewards();
    if (!daily || !_initialized) return;
    DailyRewardController* controller = daily->Controller();
    _isFinish = controller && controller->isFinish;
    // Recomputes availableReward and lastReward from the stored claim, so it must run before
    // either is read below.
    daily->CheckRewards();
    const int count = static_cast<int>(daily->rewards.size());
    const bool available = daily->availableReward >= 1;
    for (auto& ref : dailyRewardUis) {
        DailyRewardUI* card = ref.Get();
        if (!card) continue;
        // With 7 days, lastReward 3 and availableReward 4, cards 1 to 3 are claimed, card 4 is
        // available and 5 to 7 are not yet. When lastReward equals the count, the whole calendar
        // shows as claimed until CheckRewards starts a new round.
        if (_isFinish || daily->lastReward == count)
            card->state = DailyRewardState::CLAIMED;
        else if (card->day == daily->availableReward)
            card->state = DailyRewardState::UNCLAIMED_AVAILABLE;
        else if (card->day > daily->lastReward)
            card->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
        else
            card->state = DailyRewardState::CLAIMED;
        card->Refresh();
    }
    engine::GameObject* claim = buttonClaim ? buttonClaim->gameObject() : nullptr;
    engine::GameObject* close = buttonClose ? buttonClose->gameObject() : nullptr;
    if (_isFinish) {
        if (claim) claim->SetActive(false);
        if (close) close->SetActive(true);
        // The text sits in a pill inside a group, so hiding the grandparent takes the caption away
        // together with the countdown.
        if (engine::UiText* t = textTimeDue.Get())
            if (engine::Transform* p = t->transform()->Parent())
                if (engine::Transform* group = p->Parent()) group->gameObject()->SetActive(false);
    } else if (daily->lastReward == count) {
        if (claim) claim->SetActive(false);
        if (close) close->SetActive(true);
    } else {
        // Exactly one of the two buttons shows: the panel offers this close button only when there
        // is nothing to claim.
        if (claim) claim->SetActive(available);
        if (close) close->SetActive(!available);
        // Without a ready gift the text is left alone here, because CheckCountdown writes the
        // remaining time into it.
        if (available)
            if (engine::UiText* t = textTimeDue.Get()) t->SetText("CLAIM NOW");
        // The caption over the pill says what the pill holds: a ready gift or the time to the next one.
        if (engine::UiText* t = textTimeDue.Get())
            if (engine::Transform* pill = t->transform()->Parent())
                if (engine::Transform* group = pill->Parent())
                    for (engine::Transform* child : group->Children())
                        if (child->gameObject()->Name() == "Caption")
                            if (auto* caption = child->gameObject()->GetComponent<engine::UiText>())
                                caption->SetText(available ? "YOUR GIFT IS READY" : "NEXT GIFT IN");
    }
    // While this is true CheckCountdown stays idle, so "CLAIM NOW" isn't overwritten by a time.
    readyToClaim = available;
}

// Called by the calendar once the grant has been stored, so the popup never announces a gift that
// failed to save.
void DailyGiftPanel::OnClaimPrize(int day) {
    DailyRewards* daily = Rewards();
    if (!daily) return;
    const Reward& r = daily->GetReward(day);
    if (engine::UiImage* image = imageReward.Get())
        if (auto s = ArtLookup::Sprite(r.spriteName)) image->SetSprite(*s);
    if (engine::UiText* t = textReward.Get())
        t->SetText(r.reward >= 1 ? "You got " + std::to_string(r.reward) + " " + r.unit + "!" : "You got " + r.unit + "!");
    if (engine::GameObject* popup = panelReward.Get()) popup->SetActive(true);
}

// The calendar calls this when its timer starts and when the app comes back. Before Init it does
// nothing, since Init fills the cards and updates the screen itself.
void DailyGiftPanel::OnInitialize(bool error, const std::string& /*errorMessage*/) {
    if (error || !_initialized) return;
    InitCards();
    UpdateUI();
    CheckCountdown();
}

void DailyGiftPanel::CheckCountdown() {
    DailyRewards* daily = Rewards();
    if (!daily || readyToClaim || _isFinish) return;
    const auto left = daily->GetTimeDifference();
    // Zero is reached at 24 full hours, the same moment from which CheckRewards offers a gift, so
    // the redraw finds one ready. UpdateUI replaces readyToClaim with the calendar's own answer.
    if (left <= DailyRewardsCore::Span::zero()) {
        readyToClaim = true;
        UpdateUI();
    } else if (engine::UiText* t = textTimeDue.Get()) {
        t->SetText(DailyRewardsCore::GetFormattedTime(left));
    }
}

// Lays the cards out in one row if they fit, otherwise in rows of four, scaled to the holder and
// centred in it.
void DailyGiftPanel::LateUpdate() {
    engine::UiRect* holder = cardsHolder.Get();
    if (!holder || dailyRewardUis.empty()) return;
    engine::Rect r = holder->LocalRect();
    engine::Vec2 size{r.width, r.height};
    // The layout is redone only when the holder's size changes, for example when the screen turns.
    if (size == _laidOut) return;
    _laidOut = size;
    const int count = static_cast<int>(dailyRewardUis.size());
    // Say 7 cards of width 200 with a gap of 20: one row needs 7 * 200 + 6 * 20 = 1520. A holder
    // 1600 wide takes it; one 1000 wide gets rows of 4, and rounding up gives (7 + 3) / 4 = 2
    // rows.
    const float rowWidth = count * cardSize.x + (count - 1) * cardGap;
    const int perRow = rowWidth <= size.x ? count : 4;
    const int rows = (count + perRow - 1) / perRow;
    const float needW = perRow * cardSize.x + (perRow - 1) * cardGap, needH = rows * cardSize.y + (rows - 1) * cardGap;
    // The tighter direction decides, and cards never grow past 1.25. In the example the rows need
    // 860, so a width of 1000 allows about 1.16 if the height does too.
    const float scale = std::min({1.25f, size.x / needW, size.y / needH});
    for (int i = 0; i < count; ++i) {
        DailyRewardUI* card = dailyRewardUis[static_cast<std::size_t>(i)].Get();
        auto* rect = card ? card->GetComponent<engine::UiRect>() : nullptr;
        if (!rect) continue;
        const int row = i / perRow, col = i % perRow;
        // The last row may be shorter and is centred by its own count: 4 cards sit at steps -1.5,
        // -0.5, 0.5 and 1.5 from the middle, the 3 below them at -1, 0 and 1.
        const int inRow = std::min(perRow, count - row * perRow);
        rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
        rect->sizeDelta = cardSize;
        card->transform()->SetLocalScale({scale, scale, 1});
        rect->anchoredPosition = {(col - (inRow - 1) / 2.0f) * (cardSize.x + cardGap) * scale,
                                  ((rows - 1) / 2.0f - row) * (cardSize.y + cardGap) * scale};
    }
}

void DailyGiftPanel::Update() {
    // The clock moves first, so the countdown below works with this frame's time.
    if (DailyRewards* daily = Rewards()) daily->TickTime();
    CheckCountdown();
}

}  // namespace game
