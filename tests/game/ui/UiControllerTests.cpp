/*
 * Checks how the UI controller picks and switches panels, and how alerts, popups and two small
 * animations behave beside it. Most tests build the fixture's scene, store the keys that steer the
 * first screen, call Init and then compare the current and previous panel names. Order matters:
 * the first controller of an app run clears the per-run keys, so they are stored after the scene
 * is built or after the run was begun by hand. Later steps go through the controller's public
 * calls, with frames run wherever a fade, wait or tween needs time.
 */
#include <optional>

#include "UiFixture.hpp"
#include "game_ui/Decor.hpp"

using namespace game;

namespace {
// One row of stored keys and a level, with the screen, story start count and daily key expected
// after Init.
struct FirstScreenCase {
    const char* name;
    bool loadingKey;              // a scene of this run already started
    // Empty leaves the key unset, which is not the same as 0: a stored 0 starts the story level,
    // another value opens nothing, and no key leads on to the menu.
    std::optional<int> autoStart;
    int level;
    bool dailyKey;
    const char* current;          // "" for none
    const char* previous;
    int storyStarts;
    bool dailyKeyAfter;
};
}  // namespace

TEST_F(UiFixture, FirstScreenFollowsTheStoredKeys) {
    // The rows follow the order of the choice. A missing loading key wins over AutoStart,
    // AutoStart wins over the menu, and the daily reward needs level 4 and no daily key. In the
    // level 4 row the menu opens first and the reward replaces it, which is why Menu is the
    // previous panel.
    const FirstScreenCase cases[] = {
        {"first scene ignores AutoStart", false, 0, 7, false, "Loading", "", 0, false},
        {"immediate start", true, 0, 7, false, "", "", 1, false},
        {"AutoStart other than 0 opens nothing", true, 1, 7, false, "", "", 0, false},
        {"level 3 has no daily reward", true, std::nullopt, 3, false, "Menu", "", 0, false},
        {"level 4 shows the daily reward over the menu", true, std::nullopt, 4, false, "DailyReward", "Menu", 0, true},
        {"daily reward once per run", true, std::nullopt, 4, true, "Menu", "", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        UseFreshSettings();
        engine::Tweens::Install(w);
        // Comes before the keys are stored. With the run already begun, the controller made by
        // BuildScene leaves them alone, whereas the first controller of a new run would clear
        // them.
        BaseUIController::BeginAppRun();  // this process is the app's run
        if (c.loadingKey) engine::Prefs::SetInt("LoadingPanel", 1);
        if (c.autoStart) engine::Prefs::SetInt("AutoStart", *c.autoStart);
        if (c.dailyKey) engine::Prefs::SetInt("IsShowDailyReward", 1);
        storyStarts = 0;
        BuildScene(c.level);
        ui->Init();
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(Previous(), c.previous);
        EXPECT_EQ(storyStarts, c.storyStarts);
        EXPECT_EQ(engine::Prefs::HasKey("IsShowDailyReward"), c.dailyKeyAfter);
        // The first row starts without this key and still ends with it, so the next scene of the
        // run skips the loading screen.
        EXPECT_TRUE(engine::Prefs::HasKey("LoadingPanel"));
        // The menu under a daily reward is hidden too, so one panel at most is active; rows that
        // open nothing have none.
        EXPECT_LE(VisiblePanels(), 1);
    }
}

TEST_F(UiFixture, DailyRewardOpensOnlyOnceAcrossSceneReloadsOfOneRun) {
    BaseUIController::BeginAppRun();
    engine::Prefs::SetInt("LoadingPanel", 1);
    {
        engine::World first;
        engine::Tweens::Install(first);
        BuildScene(4);
        ui->Init();
        EXPECT_EQ(Current(), "DailyReward");
    }
    // The scene reloads: a new world with a new cast, the stored keys stay.
    std::string second;
    {
        engine::World reloaded;
        engine::Tweens::Install(reloaded);
        BuildScene(4);
        ui->Init();
        // Copied out as text because ui points into this world's scene, which ends with the block.
        second = Current();
    }
    EXPECT_EQ(second, "Menu");
}

TEST_F(UiFixture, KeysLeftByAKilledAppAreClearedAtTheNextStart) {
    // The last run ended without a quit: its per-run keys are still stored.
    engine::Prefs::SetInt("LoadingPanel", 1);
    engine::Prefs::SetInt("IsShowDailyReward", 1);
    engine::Prefs::SetInt("Level", 9);
    BuildScene(9);  // the first controller of the process begins the run
    ui->Init();
    EXPECT_EQ(Current(), "Loading");
    EXPECT_FALSE(engine::Prefs::HasKey("IsShowDailyReward"));
    EXPECT_EQ(engine::Prefs::GetInt("Level"), 9);  // progress is kept

    // Init stored the loading key again after the run start had cleared it; ending the run removes
    // it once more.
    BaseUIController::EndAppRun();
    EXPECT_FALSE(engine::Prefs::HasKey("LoadingPanel"));
}

TEST_F(UiFixture, LoadingScreenMovesOnToMenuOrDailyReward) {
    BuildScene(2);
    ui->Init();
    ASSERT_EQ(Current(), "Loading");
    // BuildScene gives the loading panel a wait of 1 s, so 1.2 s gets past it. Level 2 is too low
    // for the daily reward, which leaves the menu.
    world.RunSeconds(1.2f, 1.0f / 30);
    EXPECT_EQ(Current(), "Menu");
}

TEST_F(UiFixture, BackPanelKeepsOneStep) {
    BuildScene(1);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    ASSERT_EQ(Current(), "Menu");
    ui->BackPanel();  // nothing before the menu
    EXPECT_EQ(Current(), "Menu");

    ui->OpenUIPanel("Store");
    EXPECT_EQ(Current(), "Store");
    // Going back uses up the single remembered step: Menu returns, Previous becomes empty, and the
    // next call has nowhere to go.
    ui->BackPanel();
    EXPECT_EQ(Current(), "Menu");
    EXPECT_EQ(Previous(), "");
    ui->BackPanel();
    EXPECT_EQ(Current(), "Menu");
    EXPECT_EQ(VisiblePanels(), 1);
}

TEST_F(UiFixture, ReopeningTheCurrentPanelMakesItItsOwnPrevious) {
    BuildScene(1);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    // The outgoing panel must be hidden before the requested one is shown. In the other order a
    // reopened panel would hide itself.
    ui->OpenPanel("Menu");
    EXPECT_EQ(Current(), "Menu");
    EXPECT_EQ(Previous(), "Menu");
    EXPECT_TRUE(ui->GetPanel("Menu")->gameObject()->ActiveSelf());
}

TEST_F(UiFixture, UnknownPanelHidesEverythingAndKeepsTheOldCurrent) {
    BuildScene(1);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    // Hiding happens even though the name finds no panel, and the current panel is not replaced.
    // CurrentPanel can therefore return a panel that is not on screen.
    ui->OpenPanel("NoSuchPanel");
    EXPECT_EQ(VisiblePanels(), 0);
    EXPECT_EQ(Current(), "Menu");
    EXPECT_FALSE(ui->CurrentPanel()->gameObject()->ActiveSelf());
}

TEST_F(UiFixture, StoreAndMissionOpeningsAreRecordedEveryTime) {
    BuildScene(1);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    // Drops anything tracked while the scene started, so the list holds just the four openings
    // below.
    tracked.clear();
    ui->OpenUIPanel("Store");
    ui->OpenUIPanel("Store");
    ui->OpenUIPanel("Mission");
    ui->OpenUIPanel("Menu");
    // Opening the store twice in a row counts twice, and the menu adds no token.
    EXPECT_EQ(tracked, (std::vector<std::string>{ui->shopOpenToken, ui->shopOpenToken, ui->contractsMenuToken}));
}

TEST_F(UiFixture, LifecycleStepsOpenTheirPanels) {
    BuildScene(2);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    ui->BeforeStarting(true);
    EXPECT_EQ(Current(), "Game");
    ui->BeforeStarting(false);
    EXPECT_EQ(Current(), "VehicleGame");
    // BuildScene makes bare panels, so the score text has to be attached before BeforeFinishing
    // writes into it.
    auto* finish = Panel<FinishPanel>("Finish");
    auto* score = engine::GameObject::Create("Score", finish->transform())->AddComponent<engine::UiText>();
    finish->scoreText = engine::Ref<engine::UiText>(score);
    ui->BeforeFinishing(7);
    EXPECT_EQ(Current(), "Finish");
    EXPECT_EQ(score->text, "+ 7");
    auto* over = Panel<GameOverPanel>("GameOver");
    // The views start inactive, so an active one was switched on by the panel itself.
    auto view = [&](const char* name) {
        auto* go = engine::GameObject::Create(name, over->transform());
        go->SetActive(false);
        return engine::Ref<engine::GameObject>(go);
    };
    over->successContent = view("Success");
    over->failedContent = view("Failed");
    ui->BeforeGameOver(false, 1, 0, GameOverFailType::OutOfAmmo);
    EXPECT_EQ(Current(), "GameOver");
    EXPECT_FALSE(over->IsSuccess());
    EXPECT_TRUE(over->failedContent->ActiveSelf());
    EXPECT_FALSE(over->successContent->ActiveSelf());
    // The same panel is opened again with the opposite result, so the view left on by the first
    // call has to be switched off.
    ui->BeforeGameOver(true, 1, 0, GameOverFailType::None);
    EXPECT_TRUE(over->successContent->ActiveSelf());
    EXPECT_FALSE(over->failedContent->ActiveSelf());
    over->GoToMenu(true);
    // The key is not expected at once, so frames run for up to a second until it appears. The
    // default of -1 below tells a missing key from a stored 0, the value that starts the next
    // scene's level immediately.
    world.RunUntil([] { return engine::Prefs::HasKey("AutoStart"); }, 1.0f);
    EXPECT_EQ(engine::Prefs::GetInt("AutoStart", -1), 0);
}

TEST_F(UiFixture, AnAlertWhileOneShowsIsDropped) {
    BuildScene(1);
    auto* alertRoot = engine::GameObject::Create("Alerts", ui->transform());
    ui->alertPanel = engine::Ref<engine::UiRect>(alertRoot->AddComponent<engine::UiRect>());
    auto* proto = engine::GameObject::Create("AlertPrototype", ui->transform());
    proto->AddComponent<engine::UiRect>();
    proto->AddComponent<engine::CanvasGroup>();
    proto->AddComponent<AlertController>();
    engine::GameObject::Create("Text", proto->transform())->AddComponent<engine::UiText>();
    // The prototype stays inactive as a template; the alerts on show are looked for under
    // alertRoot.
    proto->SetActive(false);
    ui->alertPrototype = engine::Ref<engine::GameObject>(proto);

    auto alertTexts = [&] {
        std::vector<std::string> out;
        for (engine::Transform* c : alertRoot->transform()->Children())
            if (auto* t = c->gameObject()->GetComponentInChildren<engine::UiText>(true)) out.push_back(t->text);
        return out;
    };
    ui->SendAlert("No ads available.", 2);
    world.RunFrames(3, 1.0f / 30);
    // Sent about 0.1 s after the first, while that one is still fading in. It is dropped and not
    // queued, so it does not turn up later either.
    ui->SendAlert("Second", 2);
    world.RunFrames(3, 1.0f / 30);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"No ads available."});
    EXPECT_FALSE(ui->AlertAvailable());
    auto* group = alertRoot->transform()->Children()[0]->gameObject()->GetComponent<engine::CanvasGroup>();
    // Six frames at 30 per second are 0.2 s, part way through a fade of about half a second.
    EXPECT_GT(group->alpha, 0.0f);
    EXPECT_LT(group->alpha, 1.0f);  // still fading in

    // About half a second in, two seconds on screen, half a second out.
    world.RunSeconds(3.2f, 1.0f / 30);
    // By now 0.2 + 3.2 = 3.4 s have passed, more than the 0.5 + 2 + 0.5 = 3 s an alert lives, so
    // its object is gone and the next alert is accepted.
    EXPECT_TRUE(alertTexts().empty());
    EXPECT_TRUE(ui->AlertAvailable());
    ui->SendAlert("Third", 1);
    world.RunFrames(2, 1.0f / 30);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Third"});
}

TEST_F(UiFixture, PopupsOpenOneAtATimeOverThePanel) {
    BuildScene(1);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    auto* holder = engine::GameObject::Create("Popups", ui->transform());
    auto* dim = engine::GameObject::Create("Dim", holder->transform());
    auto* settings = engine::GameObject::Create("Settings", holder->transform())->AddComponent<BasePopup>();
    settings->popupName = "Settings";
    auto* rate = engine::GameObject::Create("Rate", holder->transform())->AddComponent<BasePopup>();
    rate->popupName = "Rate";
    auto* popups = holder->AddComponent<PopupsController>();
    popups->popups = {engine::Ref<BasePopup>(settings), engine::Ref<BasePopup>(rate)};
    popups->backgroundImage = engine::Ref<engine::GameObject>(dim);
    // The popups and the dimmed background are created active; closing first gives a known start
    // with all of them hidden.
    popups->ClosePopups();
    EXPECT_FALSE(dim->ActiveSelf());
    popups->OpenPopup("Rate");
    EXPECT_TRUE(dim->ActiveSelf());
    EXPECT_TRUE(rate->gameObject()->ActiveSelf());
    EXPECT_FALSE(settings->gameObject()->ActiveSelf());
    EXPECT_EQ(Current(), "Menu");  // panels untouched
    popups->ClosePopups();
    EXPECT_FALSE(rate->gameObject()->ActiveSelf());
    EXPECT_FALSE(dim->ActiveSelf());
}

TEST_F(UiFixture, ScalePulseKeepsMovingWhileTheGameIsFrozen) {
    auto* go = engine::GameObject::Create("Badge");
    go->AddComponent<engine::UiRect>();
    auto* pulse = go->AddComponent<UIAnimation>();
    pulse->scaleFactor = 0.5f;
    pulse->time = 0.5f;
    engine::Time::timeScale = 0;
    // With the time scale at 0 the pulse can only advance on unscaled time. After its 0.5 s the
    // scale should be close to the factor 0.5, hence the bound of 0.6.
    world.RunSeconds(0.5f, 1.0f / 50);
    EXPECT_LT(go->transform()->LocalScale().x, 0.6f);
    // Read before the destroy, since pulse goes away with its object. The tween must end with it,
    // or it would go on driving a transform that no longer exists.
    int id = pulse->TweenId();
    engine::Destroy(go);
    world.Frame(1.0f / 50);
    EXPECT_FALSE(engine::Tween::IsTweening(id));
}

TEST_F(UiFixture, RotaterBreathesBetweenItsScales) {
    auto* go = engine::GameObject::Create("Badge");
    auto* r = go->AddComponent<UIRotater>();
    r->minScale = 1;
    r->maxScale = 1.2f;
    r->scaleSpeed = 1;
    // At speed 1 a step of 0.01 s changes the scale by 0.01, so the tolerance below allows for
    // about three steps of drift at the turning point.
    world.RunSeconds(0.3f, 0.01f);
    EXPECT_NEAR(r->CurrentScale(), 1.1f, 0.03f);  // up to 1.2 in 0.2 s, then back down
    EXPECT_NE(go->transform()->Rotation(), engine::Quat(1, 0, 0, 0));
}
