/*
 * Keeps the daily gift calendar: its clock, the stored day and time of the last claim, and the
 * granting of gifts into the reward store. The clock is read from the device at start and at each
 * pause change, and TickTime carries it on in between. CheckRewards turns the stored claim into
 * lastReward and availableReward, where 0 means nothing to claim, and the panel reads both.
 * ClaimPrize grants and stores as one step, tells the panel and checks again. The seventh gift
 * sets a stored flag that ends the calendar for good.
 */
#include "game_missions/DailyRewards.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_platform/Clock.h"
#include "engine_platform/SettingsStore.h"
#include "game_flow/GameLogger.hpp"
#include "game_missions/DailyGiftPanel.hpp"
#include "game_missions/DateText.hpp"
#include "game_ui/UIController.hpp"
#include "modules_framework/PauseStateManager.hpp"

namespace game {

using namespace std::chrono;

RewardStore& GameRewardStore();  // RewardStoreGame.cpp

// ---- clock

void DailyRewardsCore::Awake() {
    // One instance is live at a time: a later one destroys its own game object and leaves the
    // first registered.
    DailyRewardsCore* live = _instance.Get();
    if (live && live != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<DailyRewardsCore>(this);
}

void DailyRewardsCore::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the live instance.
    if (_instance.Get() == this) _instance = {};
}

void DailyRewardsCore::InitializeDate() {
    now = engine::Clock::Now();
    isInitialized = true;
}

void DailyRewardsCore::TickTime() {
    if (!isInitialized) return;
    // Unscaled time keeps the countdown running at real speed while the game is slowed or stopped.
    now += duration_cast<Span>(duration<double>(engine::Time::unscaledDeltaTime));
}

std::string DailyRewardsCore::GetFormattedTime(Span span) {
    // A negative span shows as zero. 3725 s gives 01:02:05, and 90000 s gives 25:00:00.
    long long total = std::max<long long>(0, duration_cast<seconds>(span).count());
    long long h = total / 3600;
    // The hours within a day; a wait longer than a day (a clock set back) shows all its hours.
    if (h < 24) h %= 24;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", h, (total / 60) % 60, total % 60);
    return buf;
}

// ---- granting

RewardStore& DailyRewardController::Store() { return _store ? *_store : GameRewardStore(); }

// The key's presence alone counts, not its value.
void DailyRewardController::InitFinish() { isFinish = engine::Prefs::HasKey(DailyFinishKey); }

// Runs inside ClaimPrize's atomic step, so an exception from here fails the whole claim and the
// day isn't stored as claimed.
void DailyRewardController::OnClaimPrizeDailyRewards(int day) {
    GameLogger::LogMessage("OnClaimPrizeDailyRewards");
    DailyRewards* daily = DailyRewards::Instance();
    if (!daily) return;
    // Must stay a reference into the calendar's list: IsLastReward compares addresses, and a copy
    // would never be recognised as the last gift.
    const Reward& reward = daily->GetReward(day);
    RewardStore& store = Store();
    switch (reward.rewardType) {
        case RewardType::Coin:
            store.AddMoney(reward.reward);
            break;
        case RewardType::Outfit:
            store.UnlockOutfit(reward.itemId);
            break;
        case RewardType::Weapon:
            store.UnlockWeapon(reward.itemId);
            break;
        case RewardType::WeaponSkin:
            if (store.OwnsWeapon(reward.itemId)) {
                store.UnlockWeaponSkin(reward.itemId, reward.weaponIndex);
            } else {
                // A skin for a weapon the player lacks can't be worn: its weapon's worth in money instead.
                int value = store.WeaponValue(reward.itemId);
                GameLogger::LogWarning("Daily reward skin " + std::to_string(reward.weaponIndex) + " of weapon " +
                                       std::to_string(reward.itemId) + " is for a weapon not owned; paid " +
                                       std::to_string(value) + " instead");
                store.AddMoney(value);
            }
            break;
        default:
            throw std::out_of_range("reward type " + std::to_string(static_cast<int>(reward.rewardType)));
    }
    if (daily->IsLastReward(reward)) {
        isFinish = true;
        engine::Prefs::SetInt(DailyFinishKey, 1);
    }
}

// ---- calendar

void DailyRewards::Start() {
    if (!_subscribed) {
        _subscribed = true;
        // The callback holds a Ref instead of a bare this, so it can tell when the calendar is
        // gone.
        engine::Ref<DailyRewards> self(this);
        _pauseSubscription = modules::PauseStateManager::Paused().Subscribe([self](bool init, const bool& paused) {
            // The initial call is ignored because InitializeTimer below reads the clock and checks
            // the rewards at start.
            if (init) return;
            if (DailyRewards* d = self.Get()) d->OnApplicationPause(paused);
        });
    }
    InitializeTimer();
}

void DailyRewards::OnDestroy() {
    if (_subscribed) modules::PauseStateManager::Paused().Unsubscribe(_pauseSubscription);
    _subscribed = false;
    DailyRewardsCore::OnDestroy();
}

DailyRewardController* DailyRewards::Controller() {
    if (!dailyRewardController) dailyRewardController = engine::Ref<DailyRewardController>(GetComponent<DailyRewardController>());
    return dailyRewardController.Get();
}

// The gift screen once it is built: one built later reads the calendar at its Init.
DailyGiftPanel* DailyRewards::Panel() {
    if (!dailyGiftPanel)
        if (BaseUIController* ui = BaseUIController::Instance())
            dailyGiftPanel = engine::Ref<DailyGiftPanel>(dynamic_cast<DailyGiftPanel*>(ui->BuiltPanel("DailyReward")));
    return dailyGiftPanel.Get();
}

void DailyRewards::InitializeTimer() {
    InitializeDate();
    // The offset has to be loaded before CheckRewards, which adds it to the clock.
    debugTime = duration_cast<Span>(hours{engine::Prefs::GetInt(DebugTimeKey, 0)});
    CheckRewards();
    if (DailyGiftPanel* panel = Panel()) panel->OnInitialize(false, "");
}

void DailyRewards::OnApplicationPause(bool paused) {
    // TickTime adds only frame time, so time spent in the background would be missing without a
    // fresh reading.
    now = engine::Clock::Now();
    CheckRewards();
    // Back in the app: the cards follow the clock too.
    if (!paused)
        if (DailyGiftPanel* panel = Panel()) panel->OnInitialize(false, "");
}

// Rebuilds the counters from the stored keys and the clock. It writes no key, so it can be called
// freely; a new round begun here is stored only by the next claim.
void DailyRewards::CheckRewards() {
    if (!isInitialized) InitializeDate();
    const std::string text = engine::Prefs::GetString(LastRewardTimeKey);
    lastReward = engine::Prefs::GetInt(LastRewardKey, 0);
    // No stored time means nothing was claimed yet, so day 1 is open at once.
    if (text.empty()) {
        availableReward = 1;
        return;
    }
    const TimePoint current = now + debugTime;
    auto read = DateText::ReadStored(text, current, TimePoint::max());
    if (!read) {
        // An unreadable claim time: the next day may be claimed once, which writes a good time again.
        GameLogger::LogWarning("Daily rewards : claim time \"" + text + "\" can't be read");
        lastRewardTime = current - hours{24};
    } else {
        lastRewardTime = read->time;
    }
    const auto elapsed = current - lastRewardTime;
    const long long elapsedHours = duration_cast<hours>(elapsed).count();
    GameLogger::LogMessage(" Last claim was " + std::to_string(elapsedHours) + " hours ago.");
    if (elapsed < Span::zero()) {
        // The clock was set back past the last claim: wait until a day after it by this clock.
        availableReward = 0;
        return;
    }
    // Whole days decide: 23 hours is 0 and the player waits, 24 to 47 hours is 1 and the next day
    // opens, and from 48 hours on the calendar falls back to day 1.
    const long long days = elapsedHours / 24;
    if (days == 0) {
        availableReward = 0;
    } else if (days == 1) {
        // After the last day the calendar starts over: with 7 days and lastReward 7, day 1 opens
        // again, unless the finish flag below closes it.
        if (lastReward == static_cast<int>(rewards.size())) {
            availableReward = 1;
            lastReward = 0;
        } else {
            availableReward = lastReward + 1;
            GameLogger::LogMessage(" Player can claim prize " + std::to_string(availableReward));
        }
    } else {
        availableReward = 1;
        lastReward = 0;
        GameLogger::LogMessage(" Prize reset ");
    }
    DailyRewardController* controller = Controller();
    if (controller && controller->isFinish) availableReward = 0;  // finished for good
}

void DailyRewards::ClaimPrize() {
    DailyRewardController* controller = Controller();
    if (!DailyRewardController::Store().Ready()) {
        // Granting into a store that hasn't loaded would lose the reward and still close the day.
        GameLogger::LogWarning("Daily rewards : the store is not ready; the claim waits");
        return;
    }
    // The range test also ensures that GetReward won't throw for this day.
    if (availableReward >= 1 && availableReward <= static_cast<int>(rewards.size()) && controller) {
        const int day = availableReward;
        // Includes the offset, just as CheckRewards does, so the check after the claim finds no
        // time elapsed and closes the day.
        const TimePoint claimedAt = now + debugTime;
        // The grant and the calendar's keys go to disk together or not at all.
        try {
            DailyRewardController::Store().Atomically([&] {
                controller->OnClaimPrizeDailyRewards(day);
                engine::Prefs::SetInt(LastRewardKey, day);
                engine::Prefs::SetString(LastRewardTimeKey, DateText::FormatRoundTrip(claimedAt));
                // The offset is stored with the claim time that contains it; without it, a restart
                // would see that claim lying in the future.
                engine::Prefs::SetInt(DebugTimeKey, static_cast<int>(duration_cast<hours>(debugTime).count()));
            });
        } catch (const std::exception& e) {
            GameLogger::LogError(std::string("Daily rewards : the claim of day ") + std::to_string(day) + " failed, nothing stored : " + e.what());
            // Reads the stored keys again, so the counters in memory match what was really saved.
            CheckRewards();
            return;
        }
        if (DailyGiftPanel* panel = Panel()) panel->OnClaimPrize(day);
        const Reward& r = GetReward(day);
        GameLogger::LogMessage(" Reward [" + (r.reward >= 1 ? std::to_string(r.reward) + " " : std::string()) + r.unit +
                               "] Claimed!");
    } else {
        // Also reached when no gift is waiting or the controller is missing, not only on a second
        // tap.
        GameLogger::LogError("Error! The player is trying to claim the same reward twice.");
    }
    CheckRewards();
}

const Reward& DailyRewards::GetReward(int day) const {
    // Days count from 1, so day 1 is rewards[0]; anything outside the list throws instead of
    // reading past it.
    if (day < 1 || day > static_cast<int>(rewards.size()))
        throw std::out_of_range("daily reward day " + std::to_string(day) + " of " + std::to_string(rewards.size()));
    return rewards[static_cast<std::size_t>(day - 1)];
}

// Day 7 is at index 6 and is recognised by its address, so a second entry with the same contents
// doesn't count. A calendar shorter than 7 days never finishes.
bool DailyRewards::IsLastReward(const Reward& reward) const { return rewards.size() >= 7 && &reward == &rewards[6]; }

// The wait still left: a claim 10 hours ago gives 14 hours, and zero or less means the 24 hours
// are over. A debug offset shortens it.
DailyRewardsCore::Span DailyRewards::GetTimeDifference() const { return lastRewardTime - now - debugTime + hours{24}; }

// Removes only the stored claim and offset. The finish flag's key stays, and the fields in memory
// are left to the caller.
void DailyRewards::Reset() {
    engine::Prefs::DeleteKey(LastRewardKey);
    engine::Prefs::DeleteKey(LastRewardTimeKey);
    engine::Prefs::DeleteKey(DebugTimeKey);
}

}  // namespace game
