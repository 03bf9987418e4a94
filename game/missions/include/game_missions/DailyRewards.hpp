#pragma once
// The seven-day reward calendar: one claim per day, the next one 24 to 48
// hours after the previous; a missed day starts again at day 1; finished for
// good after day 7.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_ui/Graphics.hpp"

namespace game {

class DailyGiftPanel;

enum class RewardType { Coin = 0, Outfit = 1, Weapon = 2, WeaponSkin = 3 };
enum class DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

class Reward {
public:
    std::string unit;  // the currency word for money, the item's name for items
    RewardType rewardType = RewardType::Coin;
    int reward = 0;       // money; 0 or less for items
    int itemId = 0;       // weapon or outfit id; the weapon of a skin
    int weaponIndex = 0;  // skin index
    engine::Sprite sprite;  // not used: pictures are found by name
    std::string spriteName;
};

// What the rewards are granted through: the store and the balance. Tests and
// tools may put in their own.
class RewardStore {
public:
    virtual ~RewardStore() = default;
    // False while the store hasn't loaded its catalogue: a claim then waits.
    virtual bool Ready() { return true; }
    virtual void AddMoney(int amount) = 0;
    virtual bool OwnsWeapon(int weaponId) = 0;
    // The catalogue price of a weapon; 0 when unknown.
    virtual int WeaponValue(int weaponId) = 0;
    virtual void UnlockOutfit(int outfitId) = 0;
    virtual void UnlockWeapon(int weaponId) = 0;
    virtual void UnlockWeaponSkin(int weaponId, int skinIndex) = 0;
    // Runs `writes` so that every stored key they change is committed at once.
    virtual void Atomically(const std::function<void()>& writes) { writes(); }
};

class DailyRewardsCore : public engine::Component {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Span = std::chrono::system_clock::duration;

    static DailyRewardsCore* Instance() { return _instance.Get(); }

    TimePoint now{};
    bool isInitialized = false;

    void InitializeDate();
    void TickTime();
    // "hh:mm:ss" of a span; never negative.
    static std::string GetFormattedTime(Span span);

    void Awake() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "DailyRewardsCore"; }

private:
    static inline engine::Ref<DailyRewardsCore> _instance;
};

class DailyRewardController : public engine::Component {
public:
    static constexpr const char* DailyFinishKey = "DailyFinish,";
    bool isFinish = false;

    void InitFinish();
    void OnClaimPrizeDailyRewards(int day);

    // Where rewards go; the game's store unless one was set.
    static void SetRewardStore(RewardStore* store) { _store = store; }
    static RewardStore& Store();

    const char* TypeName() const override { return "DailyRewardController"; }

private:
    static inline RewardStore* _store = nullptr;
};

class DailyRewards : public DailyRewardsCore {
public:
    static constexpr const char* LastRewardKey = "LastReward";
    static constexpr const char* LastRewardTimeKey = "LastRewardTime";
    static constexpr const char* DebugTimeKey = "DebugTime";
    static DailyRewards* Instance() { return dynamic_cast<DailyRewards*>(DailyRewardsCore::Instance()); }

    std::vector<Reward> rewards;  // day 1 first
    TimePoint lastRewardTime{};
    int availableReward = 0;  // the day that can be claimed now, 0 when none
    int lastReward = 0;       // the last day claimed, 0 when none
    Span debugTime{0};
    engine::Ref<DailyRewardController> dailyRewardController;
    engine::Ref<DailyGiftPanel> dailyGiftPanel;

    void Start() override;
    void OnDestroy() override;
    void InitializeTimer();
    void CheckRewards();
    void ClaimPrize();
    const Reward& GetReward(int day) const;
    bool IsLastReward(const Reward& reward) const;
    Span GetTimeDifference() const;
    void Reset();
    // Pause and resume of the app: the clock is read again.
    void OnApplicationPause(bool paused);

    DailyRewardController* Controller();
    DailyGiftPanel* Panel();

    const char* TypeName() const override { return "DailyRewards"; }

private:
    int _pauseSubscription = 0;
    bool _subscribed = false;
};

}  // namespace game
