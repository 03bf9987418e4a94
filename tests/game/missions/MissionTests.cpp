/*
 * Checks how missions lock, count down, unlock and are saved. Build makes a panel with a card
 * template and a controller with the configured list, then starts the level; the panel makes its
 * cards from the template and shows the controller's missions on them. The state goes through the
 * pref "Mission" as JSON, which Restart leaves in place, so what one run stored is what the next
 * one reads. The clock stands at 09:00 on 24 December 2026, UTC+1, until a test advances it, and
 * the expected countdowns are counted from there.
 */
#include "MissionsFixture.hpp"

#include "game_missions/DateText.hpp"

using namespace game;
using namespace std::chrono;

namespace {

struct MissionScene : MissionsFixture {
    MissionController* missions = nullptr;
    MissionPanel* panel = nullptr;
    std::vector<int> started;  // mission ids of the start events

    // All three are marked active and have no unlock time. The first start still locks missions 2
    // and 3, so these flags do not decide what is open.
    static MissionList Configured() {
        MissionList list;
        list.missions = {Mission{1, 101, {}, "MissionDowntown", "Downtown Escort", 1200, true, MissionLevelType::City, ""},
                         Mission{2, 102, {}, "MissionDesert", "Desert Convoy", 1500, true, MissionLevelType::Desert, ""},
                         Mission{3, 103, {}, "MissionHarbour", "Harbour Run", 1800, true, MissionLevelType::City, ""}};
        return list;
    }

    // withScreen false: a start whose contracts screen is not built (as a level run's).
    void Build(MissionList list = Configured(), bool withScreen = true) {
        BuildScene(2);
        engine::Prefs::SetInt("LoadingPanel", 1);
        // Removes any panel the fixture made under that name, so the one added below is the one
        // that opens. The test for r lets empty entries stay in the list.
        ui->panels.erase(std::remove_if(ui->panels.begin(), ui->panels.end(), [](auto& r) { return r && r->panelName == "Mission"; }),
                         ui->panels.end());
        if (!withScreen) {
            panel = nullptr;
            auto* mc = engine::GameObject::Create("Missions");
            missions = mc->AddComponent<MissionController>();
            missions->priority = 6;
            missions->missionList = std::move(list);
            gm->InitLevel();
            Frames(1);
            return;
        }
        panel = AddPanel<MissionPanel>("Mission", ui->transform());
        panel->missionsHolder = engine::Ref<engine::UiRect>(Child<engine::UiRect>(panel->gameObject(), "Holder"));
        auto* card = engine::GameObject::Create("Card", panel->transform());
        card->AddComponent<engine::UiRect>();
        card->AddComponent<engine::UiImage>();
        auto* c = card->AddComponent<MissionItemContainer>();
        c->button = engine::Ref<engine::UiButton>(card->AddComponent<engine::UiButton>());
        c->missionImage = engine::Ref<engine::UiImage>(Child<engine::UiImage>(card, "Picture"));
        c->missionNameTextMesh = engine::Ref<engine::UiText>(Child<engine::UiText>(card, "Name"));
        c->missionPriceTextMesh = engine::Ref<engine::UiText>(Child<engine::UiText>(card, "Price"));
        c->unlockLens = engine::Ref<engine::GameObject>(Child<engine::UiImage>(card, "Lens")->gameObject());
        auto* timer = Child<engine::UiImage>(card, "Timer");
        c->timer = engine::Ref<engine::GameObject>(timer->gameObject());
        c->expireTimeTextMesh = engine::Ref<engine::UiText>(Child<engine::UiText>(timer->gameObject(), "Time"));
        panel->missionItemTemplate = engine::Ref<engine::GameObject>(card);
        auto* mc = engine::GameObject::Create("Missions");
        missions = mc->AddComponent<MissionController>();
        missions->priority = 6;  // after the UI controller, whose panels listen for the first change
        missions->missionList = std::move(list);
        // Added before InitLevel so that no start is missed; a null mission is noted as -1 and
        // can't pass for a real id.
        hub->OnStartVehicleLevel.Add(hub, [this](Mission* m) { started.push_back(m ? m->id : -1); });
        gm->InitLevel();
        ui->OpenUIPanel("Mission");
        Frames(1);
    }

    void Restart(MissionList list = Configured(), bool withScreen = true) {
        // The roots are collected before any is destroyed, so the list is not changed while it is
        // walked. Only objects without a parent are named, since children go with their root.
        std::vector<engine::GameObject*> roots;
        for (engine::GameObject* go : world.Objects())
            if (!go->transform()->Parent()) roots.push_back(go);
        for (engine::GameObject* go : roots) engine::Destroy(go);
        // One frame lets the old scene go before the new one is built. The prefs are not cleared,
        // which is what makes this a restart and not a new game.
        Frames(1);
        started.clear();
        game::BaseUIController::ResetAppRun();
        Build(std::move(list), withScreen);
    }

    MissionItemContainer* Card(std::size_t i) const { return panel->Cards().at(i).Get(); }
    std::string Countdown(std::size_t i) const { return Card(i)->expireTimeTextMesh->text; }
    bool Locked(std::size_t i) const { return Card(i)->unlockLens->ActiveSelf() && Card(i)->timer->ActiveSelf(); }
    void Tap(std::size_t i) { Card(i)->button->onClick.Raise(); }
    void Later(seconds s) {
        engine::Clock::Advance(s);
        Frames(1);
    }
    // Restarts nothing: it reads the saved text as the next start would find it. The text has to
    // be readable, and an id that isn't there gives a default Mission.
    Mission StoredAfterRestart(int id) {
        auto state = MissionController::FromJson(engine::Prefs::GetString("Mission"));
        for (auto& m : state->missions)
            if (m.id == id) return m;
        return {};
    }
    static std::string Iso(TimePoint t) { return DateText::FormatRoundTrip(t, hours{1}); }
};

TEST_F(MissionScene, FirstStartOpensTheFirstMissionAndLocksTheOthersTenMinutesApart) {
    Build();
    ASSERT_EQ(panel->Cards().size(), 3u);
    EXPECT_FALSE(Locked(0));
    EXPECT_TRUE(Locked(1));
    EXPECT_EQ(Countdown(1), "10m:00s");
    EXPECT_EQ(Countdown(2), "20m:00s");
    EXPECT_EQ(Card(0)->missionNameTextMesh->text, "Downtown Escort");
    EXPECT_EQ(Card(1)->missionPriceTextMesh->text, "$1500");
    // Field names and order are compared as text, up to the end of the first mission, because
    // saved games hold exactly this form. An open mission carries the start time as its unlock
    // time.
    const std::string expected = R"({"missions":[{"id":1,"levelId":101,"missionSprite":null,"missionSpriteName":"MissionDowntown",)"
                                 R"("missionName":"Downtown Escort","missionPrice":1200,"isActive":true,"missionLevelType":0,)"
                                 R"("UnlockDateTime":"2026-12-24T09:00:00.0000000+01:00"},)";
    EXPECT_EQ(engine::Prefs::GetString("Mission").substr(0, expected.size()), expected);
}

TEST_F(MissionScene, ALockedMissionCountsDownAndUnlocksItselfWhileThePanelIsOpen) {
    Build();
    // 9 min 53 s of the ten leave 7 s, and the 8 s further down end one second past the lock.
    Later(minutes{9} + seconds{53});
    EXPECT_EQ(Countdown(1), "0m:07s");
    EXPECT_TRUE(Locked(1));
    Tap(1);
    EXPECT_TRUE(started.empty()) << "a locked card has no action";
    Later(seconds{8});
    EXPECT_FALSE(Locked(1));
    EXPECT_TRUE(StoredAfterRestart(2).isActive);
    Tap(1);
    EXPECT_EQ(started, std::vector<int>{2});
}

TEST_F(MissionScene, LaterChangesReinitialiseTheSameCards) {
    Build();
    std::vector<MissionItemContainer*> before;
    for (auto& c : panel->Cards()) before.push_back(c.Get());
    missions->LockMission(missions->missionSerializeList.missions[0]);
    ASSERT_EQ(panel->Cards().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Card(i), before[i]);
    EXPECT_TRUE(Locked(0));
    // The lock shows at once, but the countdown text needs a frame. Four hours read 240 minutes,
    // as the text has no hours.
    Frames(1);
    EXPECT_EQ(Countdown(0), "240m:00s");
}

TEST_F(MissionScene, APlayedMissionLocksForFourHoursAcrossRestarts) {
    Build();
    missions->LockMission(missions->missionSerializeList.missions[0]);
    Restart();
    EXPECT_TRUE(Locked(0));
    Later(hours{2});
    EXPECT_EQ(Countdown(0), "120m:00s");
    EXPECT_FALSE(Locked(1)) << "mission 2's ten minutes are long past";
    // Advance is used without a frame, so CheckMissions has to do the unlocking. 2 h and 2 h 1 s
    // pass the four hours by a second.
    engine::Clock::Advance(hours{2} + seconds{1});
    missions->CheckMissions();
    EXPECT_FALSE(Locked(0));
    EXPECT_TRUE(StoredAfterRestart(1).isActive);
}

// The cards' countdown check unlocks what is due when the cards are first made; a start
// that makes no cards (the screen is built at its first opening) unlocks and stores the same.
TEST_F(MissionScene, AStartWithoutTheContractsScreenStillUnlocksAndStoresTheDueMissions) {
    Build();
    missions->LockMission(missions->missionSerializeList.missions[0]);
    ui->OpenPanel("Game");  // the cards stop counting
    engine::Clock::Advance(minutes{25});
    Restart(Configured(), false);
    EXPECT_FALSE(StoredAfterRestart(1).isActive) << "still locked for hours";
    EXPECT_TRUE(StoredAfterRestart(2).isActive);
    EXPECT_TRUE(StoredAfterRestart(3).isActive);
    // The screen built now shows them open, and the countdown of the locked one.
    auto* late = AddPanel<MissionPanel>("Mission", ui->transform());
    late->missionsHolder = engine::Ref<engine::UiRect>(Child<engine::UiRect>(late->gameObject(), "Holder"));
    auto* card = engine::GameObject::Create("Card", late->transform());
    card->AddComponent<engine::UiRect>();
    auto* c = card->AddComponent<MissionItemContainer>();
    c->unlockLens = engine::Ref<engine::GameObject>(Child<engine::UiImage>(card, "Lens")->gameObject());
    late->missionItemTemplate = engine::Ref<engine::GameObject>(card);
    late->Init();
    ASSERT_EQ(late->Cards().size(), 3u);
    EXPECT_TRUE(late->Cards()[0]->unlockLens->ActiveSelf());
    EXPECT_FALSE(late->Cards()[1]->unlockLens->ActiveSelf());
    EXPECT_FALSE(late->Cards()[2]->unlockLens->ActiveSelf());
}

TEST_F(MissionScene, StoredUnlockTimesInLocalFormatsAreReadAndRewritten) {
    struct Case {
        const char* stored;
        const char* countdown;  // "" when the mission is due at once
    } cases[] = {
        {"12/24/2026 9:05:00 AM", "5m:00s"},  // US
        {"24.12.2026 09:30:00", "30m:00s"},   // German
        {"24/12/2026 10:00:00", "60m:00s"},   // British
        {"garbage", ""},                      // unreadable: due
        {"12/25/2027 9:00:00 AM", ""},        // a year ahead can't be a lock: due
    };
    for (const auto& c : cases) {
        engine::Prefs::SetString("Mission", R"({"missions":[{"id":1,"levelId":101,"isActive":true,"UnlockDateTime":"2026-12-24T09:00:00.0000000+01:00"},)"
                                            R"({"id":2,"levelId":102,"isActive":false,"missionLevelType":1,"UnlockDateTime":")" +
                                                std::string(c.stored) + "\"}]}");
        // The state is written before Restart, which also does the first build, so each start
        // reads it. The clock stays at 09:00, and 9:05 gives five minutes.
        Restart();
        if (*c.countdown) {
            EXPECT_TRUE(Locked(1)) << c.stored;
            EXPECT_EQ(Countdown(1), c.countdown) << c.stored;
        } else {
            EXPECT_FALSE(Locked(1)) << c.stored;
        }
        // Texts that could not be read or lay too far ahead are replaced as well, so the old
        // formats do not outlive one start.
        const std::string rewritten = StoredAfterRestart(2).UnlockDateTime;
        EXPECT_TRUE(DateText::ParseRoundTrip(rewritten)) << c.stored << " -> " << rewritten;
    }
}

TEST_F(MissionScene, AClockSetBackNeverLocksLongerThanALock) {
    Build();
    missions->LockMission(missions->missionSerializeList.missions[0]);
    // By the new clock the stored unlock lies 48 + 4 = 52 h ahead; the wait is cut to the four
    // hours of a full lock.
    engine::Clock::Advance(-hours{48});
    Restart();
    Frames(1);
    EXPECT_EQ(Countdown(0), "240m:00s");
}

TEST_F(MissionScene, StoredMissionsWithoutTwinAreSkippedAndKept) {
    const std::string stored =
        R"({"missions":[{"id":9,"levelId":109,"isActive":true,"UnlockDateTime":"2026-12-24T09:00:00.0000000+01:00"},)"
        R"({"id":2,"levelId":102,"isActive":true,"UnlockDateTime":"2026-12-24T09:00:00.0000000+01:00"}]})";
    engine::Prefs::SetString("Mission", stored);
    Build();
    ASSERT_EQ(panel->Cards().size(), 3u) << "mission 2 kept, 1 and 3 added from the configuration";
    // The stored order comes first, so mission 2 takes the first card and the added ones follow
    // it.
    EXPECT_EQ(Card(0)->StoredMission().id, 2);
    EXPECT_FALSE(Locked(0));
    // The whole text as it was, with mission 9 in it, is kept when the state is rewritten without
    // it.
    EXPECT_EQ(engine::Prefs::GetString("MissionBackup"), stored);
    EXPECT_EQ(engine::Prefs::GetString("Mission").find("\"id\":9"), std::string::npos);
}

TEST_F(MissionScene, AnUnreadableStateIsKeptAsideAndTheMissionsStartAfresh) {
    // Broken JSON, a root that is no object, a mission without an id and a list that is no array.
    // Each round writes over the state the last one saved, and the backup must hold the newest bad
    // text.
    for (const char* bad : {"{not json", "[]", R"({"missions":[{"levelId":3}]})", R"({"missions":7})"}) {
        engine::Prefs::SetString("Mission", bad);
        Restart();
        EXPECT_EQ(engine::Prefs::GetString("MissionBackup"), bad);
        ASSERT_EQ(panel->Cards().size(), 3u) << bad;
        EXPECT_FALSE(Locked(0));
        EXPECT_TRUE(Locked(1));
    }
}

}  // namespace
