/*
 * Layers a playable progression scene by inheritance: the mission fixture puts a fake clock and an
 * in-memory reward store under the UI fixture, and the daily scene adds a gift screen of seven
 * cards. The clock and the store pointer are static state, so they are installed before a test and
 * taken out before the UI fixture goes down. A daily test calls Build first, moves time with Later
 * or Restart, then reads the cards, the buttons and the store's fields to see what was granted.
 */
#pragma once
// A game scene built in code for the progression screens: hub, level, game
// manager, UI controller with the panels, a fake clock, a fake reward store.
#include "../ui/UiFixture.hpp"

#include <map>

#include "engine_platform/Clock.h"
#include "game_missions/DailyGiftPanel.hpp"
#include "game_missions/DailyRewards.hpp"
#include "game_missions/MissionController.hpp"
#include "game_missions/MissionPanel.hpp"
#include "game_missions/Missions.hpp"
#include "game_missions/StoryPanel.hpp"
#include "game_economy/DatabaseConfig.hpp"
#include "game_economy/StoreController.hpp"

// Records what the rewards ask of the store.
struct FakeStore : game::RewardStore {
    int money = 0;
    // One weapon is owned from the start, so a test can grant a weapon the player already has as
    // well as a new one.
    std::vector<int> weapons{1};
    std::vector<int> outfits;
    std::vector<std::pair<int, int>> skins;
    std::map<int, int> prices{{1, 0}, {2, 1500}, {3, 4000}};
    int batches = 0;
    void AddMoney(int amount) override { money += amount; }
    bool OwnsWeapon(int id) override { return std::find(weapons.begin(), weapons.end(), id) != weapons.end(); }
    // The count check comes first because operator[] would insert a zero price for an unknown id.
    // With the prices above, id 2 gives 1500 and id 9 gives 0.
    int WeaponValue(int id) override { return prices.count(id) ? prices[id] : 0; }
    void UnlockOutfit(int id) override { outfits.push_back(id); }
    // Appends without looking for duplicates, so a weapon granted twice shows up as two entries.
    void UnlockWeapon(int id) override { weapons.push_back(id); }
    void UnlockWeaponSkin(int id, int index) override { skins.emplace_back(id, index); }
    // Runs the writes at once in the caller and only counts the batch. Nothing is rolled back: if
    // the writes throw, what they had already changed stays.
    void Atomically(const std::function<void()>& writes) override {
        ++batches;
        writes();
    }
};

struct MissionsFixture : UiFixture {
    using TimePoint = std::chrono::system_clock::time_point;
    FakeStore store;
    // Midnight UTC of the given day plus nine hours, which leaves 15 hours to the next UTC
    // midnight. A fixed start keeps the results independent of the machine's clock.
    TimePoint start = engine::Clock::TimePoint{std::chrono::sys_days{std::chrono::year{2026} / 12 / 24}} + std::chrono::hours{9};

    void SetUp() override {
        UiFixture::SetUp();
        game::RegisterMissionTypes();
        // The fake time is in place before a test builds its scene, so components created there
        // never see the real time first.
        engine::Clock::SetFake(start, std::chrono::hours{1});
        game::DailyRewardController::SetRewardStore(&store);
    }
    void TearDown() override {
        // The controller was given the address of a fixture member. It has to be cleared while
        // that member still lives, or the static pointer would dangle into the next test.
        game::DailyRewardController::SetRewardStore(nullptr);
        engine::Clock::UseReal();
        UiFixture::TearDown();
    }
    void Frames(int n, float dt = 1.0f / 60) { world.RunFrames(n, dt); }

    // Makes a named object under the parent, with its rect added before T, and returns the new
    // component so that the caller can wire it. The object owns the component; the pointer is only
    // borrowed.
    template <class T>
    static T* Child(engine::GameObject* parent, const char* name) {
        auto* go = engine::GameObject::Create(name, parent->transform());
        go->AddComponent<engine::UiRect>();
        return go->AddComponent<T>();
    }
};

// The daily gift screen with seven day cards, as the scene lays it out.
struct DailyScene : MissionsFixture {
    game::DailyRewards* daily = nullptr;
    game::DailyRewardController* controller = nullptr;
    game::DailyGiftPanel* panel = nullptr;
    engine::UiText* timeDue = nullptr;
    engine::UiText* caption = nullptr;  // over the time pill
    engine::GameObject* countdownGroup = nullptr;

    // One reward for each of the seven cards. Coins fall on days 1, 3 and 7 and add up to 2750;
    // the other days cover an outfit, two weapon skins and a weapon.
    static std::vector<game::Reward> Calendar() {
        using game::RewardType;
        auto coin = [](int amount) { return game::Reward{"$", RewardType::Coin, amount, 0, 0, {}, "RewardCoins"}; };
        return {coin(250),
                game::Reward{"Desert Scout", RewardType::Outfit, 0, 2, 0, {}, "RewardOutfit"},
                coin(500),
                game::Reward{"Tiger Stripe", RewardType::WeaponSkin, 0, 1, 2, {}, "RewardSkin"},
                game::Reward{"Marksman", RewardType::Weapon, 0, 2, 0, {}, "RewardWeapon"},
                game::Reward{"Marksman Frost", RewardType::WeaponSkin, 0, 2, 1, {}, "RewardSkin"},
                coin(2000)};
    }

    void Build(std::vector<game::Reward> rewards = Calendar()) {
        BuildScene(5);
        engine::Prefs::SetInt("LoadingPanel", 1);
        auto* core = engine::GameObject::Create("DailyRewards");
        controller = core->AddComponent<game::DailyRewardController>();
        daily = core->AddComponent<game::DailyRewards>();
        daily->rewards = std::move(rewards);
        // The scene's stand-in panel gives way to the real one.
        ui->panels.erase(std::remove_if(ui->panels.begin(), ui->panels.end(),
                                        [](auto& r) { return r && r->panelName == "DailyReward"; }),
                         ui->panels.end());
        panel = AddPanel<game::DailyGiftPanel>("DailyReward", ui->transform());
        // The number of cards is fixed, whatever the length of the rewards passed in.
        for (int i = 0; i < 7; ++i) {
            auto* card = Child<game::DailyRewardUI>(panel->gameObject(), "Day");
            card->textDay = engine::Ref<engine::UiText>(Child<engine::UiText>(card->gameObject(), "DayText"));
            card->textReward = engine::Ref<engine::UiText>(Child<engine::UiText>(card->gameObject(), "Amount"));
            card->itemName = engine::Ref<engine::UiText>(Child<engine::UiText>(card->gameObject(), "Item"));
            card->imageRewardBackground = engine::Ref<engine::UiImage>(Child<engine::UiImage>(card->gameObject(), "Bg"));
            card->imageReward = engine::Ref<engine::UiImage>(Child<engine::UiImage>(card->gameObject(), "Icon"));
            card->claimedObject = engine::Ref<engine::GameObject>(Child<engine::UiImage>(card->gameObject(), "Claimed")->gameObject());
            card->checkIconObject = engine::Ref<engine::GameObject>(Child<engine::UiImage>(card->gameObject(), "Check")->gameObject());
            panel->dailyRewardUis.emplace_back(card);
        }
        panel->buttonClaim = engine::Ref<engine::UiButton>(Child<engine::UiButton>(panel->gameObject(), "Claim"));
        panel->buttonClose = engine::Ref<engine::UiButton>(Child<engine::UiButton>(panel->gameObject(), "Close"));
        // The panel receives only the time text. The caption and the group stay with the fixture
        // for tests to inspect; the text lies two levels below the group, as Countdown, Pill,
        // Time.
        countdownGroup = Child<engine::UiImage>(panel->gameObject(), "Countdown")->gameObject();
        caption = Child<engine::UiText>(countdownGroup, "Caption");
        caption->SetText("NEXT GIFT IN");
        auto* inner = Child<engine::UiImage>(countdownGroup, "Pill");
        timeDue = Child<engine::UiText>(inner->gameObject(), "Time");
        panel->textTimeDue = engine::Ref<engine::UiText>(timeDue);
        auto* popup = Child<engine::UiImage>(panel->gameObject(), "Popup");
        panel->panelReward = engine::Ref<engine::GameObject>(popup->gameObject());
        panel->textReward = engine::Ref<engine::UiText>(Child<engine::UiText>(popup->gameObject(), "Text"));
        panel->imageReward = engine::Ref<engine::UiImage>(Child<engine::UiImage>(popup->gameObject(), "Icon"));
        // All references are set by now, so the panel's first frame already finds a complete
        // screen. Opening comes after that frame, and one more frame lets the opened panel update
        // before the test looks at it.
        gm->InitLevel();
        Frames(1);
        ui->OpenUIPanel("DailyReward");
        Frames(1);
    }

    // Closes and reopens the app at the fake clock's time: a new scene reads the store again.
    void Restart() {
        // Roots are collected first because destroying objects while walking the world's list
        // could disturb the walk. Children go with their roots.
        std::vector<engine::GameObject*> roots;
        for (engine::GameObject* go : world.Objects())
            if (!go->transform()->Parent()) roots.push_back(go);
        for (engine::GameObject* go : roots) engine::Destroy(go);
        Frames(1);
        game::BaseUIController::ResetAppRun();
        // Uses the default calendar, even if the test first built with its own rewards. The
        // fixture's pointers now lead to the new scene; copies taken before the restart are no
        // longer valid.
        Build();
    }

    // Moves the clock and reports the return to the app, but runs no frame itself.
    void Later(std::chrono::minutes m) {
        engine::Clock::Advance(m);
        daily->OnApplicationPause(false);  // back in the app
    }

    // In card order, so index 0 is day 1.
    std::vector<game::DailyRewardState> States() const {
        std::vector<game::DailyRewardState> out;
        for (auto& c : panel->dailyRewardUis) out.push_back(c->state);
        return out;
    }
    // Reads the button's own flag and ignores its parents, so it says nothing about whether the
    // panel is open.
    bool ClaimShown() const { return panel->buttonClaim->gameObject()->ActiveSelf(); }
    bool CloseShown() const { return panel->buttonClose->gameObject()->ActiveSelf(); }
};
