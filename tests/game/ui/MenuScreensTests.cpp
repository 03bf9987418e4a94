/*
 * Checks the loading, menu, settings and rating screens by what they show, store and announce.
 * Many tests build a small scene in code with BuildMenuScene, store the keys that choose the
 * opening screen, call ui->Init() and then step a world by hand, because time passes only in the
 * frames they run. Later tests load the shipped interface instead and measure it as it stands.
 * Screens, stored settings and service modules share state, so a test that plays several runs
 * makes a new world for each and must rebuild the scene before it uses the fixture's pointers
 * again.
 */
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

#include "UiFixture.hpp"
#include "engine_input/Input.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_flow/Boot.hpp"
#include "game_services/AdsController.hpp"
#include "game_services/Audio.hpp"
#include "game_services/Modules.hpp"
#include "game_ui/MenuPanels.hpp"
#include "modules_consent/Agreva.hpp"
#include "modules_ratavo/Ratavo.hpp"

using namespace game;

namespace {

// A level catalogue of descriptions made in code: level n has slot n - 1, the
// map page and zone of the menu's layout, unless a test says otherwise.
class MapLevels : public game::LevelController {
public:
    // Keyed by level number, counted from 1. Looking up a new number inserts a null, which Level()
    // takes as the sign to create the description.
    std::map<int, LevelProperty*> levels;
    // Previews are counted instead of built, so a test can tell that the menu asked for one.
    int previews = 0;
    // Creates the description on first use and hands back the same pointer afterwards, so a test
    // can change a level before the menu reads it. Level 27 gets levelIndex 26, mapIndex 26 / 20 =
    // 1 and zoneIndex (26 % 20) / 5 = 1.
    LevelProperty* Level(int n) {
        auto& slot = levels[n];
        if (!slot) {
            slot = gameObject()->AddComponent<LevelProperty>();
            slot->levelIndex = n - 1;
            slot->mapIndex = (n - 1) / 20;
            slot->zoneIndex = ((n - 1) % 20) / 5;
        }
        return slot;
    }
    LevelProperty* GetLevelPropertyByLevelNumber(int n) override { return Level(n); }
    LevelProperty* GetCurrentLevelProperty() override { return Level(CurrentLevel()); }
    void PreviewLevel() override { ++previews; }
};

// The raw pointers refer to the scene built last and do not own it. BuildMenuScene sets them
// again, so a test that drops a world must build anew before it touches them.
struct MenuFixture : UiFixture {
    MapLevels* levels = nullptr;
    MenuPanel* menu = nullptr;
    LoadingPanel* loading = nullptr;
    PopupsController* popups = nullptr;
    SettingsPopup* settings = nullptr;
    RateUsPopup* rate = nullptr;
    engine::GameObject* consentScreen = nullptr;
    // Kept in the same order as the menu's own list: entry i is slot i of the map page, with i
    // from 0 to 19.
    std::vector<MissionCompleteImageController*> markers;
    // Values are appended in the order heard. Building a scene does not empty these lists, so a
    // test clears them just before the step it wants to measure.
    std::vector<bool> heardSfx;
    std::vector<float> heardSensitivity;

    // The modules are made after the base fixture is ready and shut down before it is torn down,
    // so they live strictly inside its lifetime.
    void SetUp() override {
        UiFixture::SetUp();
        Modules::CreatePlayerModules();
    }
    void TearDown() override {
        Modules::ShutdownPlayerModules();
        UiFixture::TearDown();
    }
    // Looked up on each call and not cached, because a test may shut the modules down and create
    // new ones; a kept reference would then point at the old module.
    static modules::Agreva& Consent() { return *Modules::Consent(); }
    static modules::Ratavo& Rating() { return *Modules::Rating(); }

    // Makes a child with a UiRect ahead of the wanted component. An inactive object is switched
    // off before either component goes on, so that C does not wake while the scene is being built.
    template <class C>
    static C* Add(const char* name, engine::Transform* parent, bool active = true) {
        auto* go = engine::GameObject::Create(name, parent);
        if (!active) go->SetActive(false);  // as in the shipped scene: awake at the first opening
        go->AddComponent<engine::UiRect>();
        return go->AddComponent<C>();
    }

    MissionCompleteImageController* Marker(engine::Transform* parent) {
        auto* m = Add<MissionCompleteImageController>("Marker", parent);
        auto* t = m->transform();
        m->levelNumberTextMesh = engine::Ref<engine::UiText>(Add<engine::UiText>("Number", t));
        m->circleFillImage = engine::Ref<engine::UiImage>(Add<engine::UiImage>("Circle", t));
        m->circleCanvasGroup = engine::Ref<engine::CanvasGroup>(Add<engine::CanvasGroup>("Pulse", t));
        // The done picture starts switched off, so finding it active later proves that the menu
        // turned it on.
        auto* done = Add<engine::UiImage>("Done", t);
        done->gameObject()->SetActive(false);
        m->timesImage = engine::Ref<engine::UiImage>(done);
        return m;
    }

    // The game scene's cast with the menu screens as the shipped scene has them.
    void BuildMenuScene(int currentLevel) {
        // The hub and the level catalogue are in place, with the current level set, before a
        // screen exists. ui->Init() is left to the caller, who first stores the keys that decide
        // which screen opens.
        auto* root = engine::GameObject::Create("Managers");
        hub = root->AddComponent<EventController>();
        levels = root->AddComponent<MapLevels>();
        levels->SetCurrentLevel(currentLevel);
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        auto* canvasGo = engine::GameObject::Create("Interface");
        canvasGo->AddComponent<engine::Canvas>();
        ui = canvasGo->AddComponent<UIController>();
        auto* t = canvasGo->transform();
        loading = AddPanel<LoadingPanel>("Loading", t);
        consentScreen = engine::GameObject::Create("Consent", loading->transform());
        consentScreen->AddComponent<ConsentScreen>();
        // Starts hidden, so a test that finds it active knows the loading screen opened it.
        consentScreen->SetActive(false);
        loading->consentScreen = engine::Ref<engine::GameObject>(consentScreen);
        loading->loadingFillBar = engine::Ref<engine::UiImage>(Add<engine::UiImage>("Bar", loading->transform()));
        menu = AddPanel<MenuPanel>("Menu", t);
        auto* holder = Add<engine::UiImage>("MapHolder", menu->transform());
        menu->mapHolder = engine::Ref<engine::UiRect>(holder->GetComponent<engine::UiRect>());
        menu->mapHolderImage = engine::Ref<engine::UiImage>(holder);
        menu->mapSprites = {"Sprites/Maps/Map0", "Sprites/Maps/Map1", "Sprites/Maps/Map2"};
        // One offset per zone, indexed 0 to 3: zone 1 moves the map to y = 450. The three sprites
        // above are indexed by map and not by zone.
        menu->mapOffsets = {{0, 900}, {0, 450}, {0, 0}, {0, -450}};
        markers.clear();
        // One page of the map holds twenty levels. Each marker goes into both lists, so the same
        // index works for either.
        for (int i = 0; i < 20; ++i) {
            markers.push_back(Marker(holder->transform()));
            menu->missionCompleteImageControllers.emplace_back(markers.back());
        }
        menu->bottomHolder = engine::Ref<engine::UiRect>(Add<engine::UiRect>("Bottom", menu->transform()));
        auto* gift = engine::GameObject::Create("Gift", menu->bottomHolder->transform());
        gift->AddComponent<engine::UiRect>();
        menu->dailyGiftButton = engine::Ref<engine::GameObject>(gift);
        AddPanel("DailyReward", t);
        AddPanel<GamePanel>("Game", t);
        AddPanel<BasePanel>("Store", t);  // the store screen has its own library and tests
        AddPanel<GameOverPanel>("GameOver", t);

        auto* holderGo = engine::GameObject::Create("Popups", t);
        holderGo->AddComponent<engine::UiRect>();
        auto* dim = engine::GameObject::Create("Dim", holderGo->transform());
        settings = Add<SettingsPopup>("Settings", holderGo->transform(), false);
        // Tests open the popup by this name and compare it with OpenPopupName(), so it must match
        // the string they use.
        settings->popupName = "Settings";
        auto* st = settings->transform();
        settings->sfxToggle = engine::Ref<engine::UiToggle>(Add<engine::UiToggle>("Sfx", st));
        settings->musicToggle = engine::Ref<engine::UiToggle>(Add<engine::UiToggle>("Music", st));
        settings->consentToggle = engine::Ref<engine::UiToggle>(Add<engine::UiToggle>("Consent", st));
        settings->restartLevelButton = engine::Ref<engine::UiButton>(Add<engine::UiButton>("Restart", st));
        settings->menuButton = engine::Ref<engine::UiButton>(Add<engine::UiButton>("Menu", st));
        settings->resumeButton = engine::Ref<engine::UiButton>(Add<engine::UiButton>("Resume", st));
        rate = Add<RateUsPopup>("RateUs", holderGo->transform(), false);
        rate->popupName = "RateUs";
        auto* rt = rate->transform();
        for (int i = 0; i < 4; ++i) {
            auto* star = Add<engine::UiButton>("Star", rt);
            star->gameObject()->AddComponent<engine::UiImage>();
            rate->otherStar.emplace_back(star);
        }
        // The fifth star is held apart from the other four because its press leads to a different
        // answer in the rating test.
        auto* last = Add<engine::UiButton>("Star", rt);
        last->gameObject()->AddComponent<engine::UiImage>();
        rate->lastStar = engine::Ref<engine::UiButton>(last);
        rate->continueObject = engine::Ref<engine::GameObject>(engine::GameObject::Create("Continue", rt));
        rate->thanksTextMesh = engine::Ref<engine::UiText>(Add<engine::UiText>("Thanks", rt));
        popups = holderGo->AddComponent<PopupsController>();
        popups->popups = {engine::Ref<BasePopup>(settings), engine::Ref<BasePopup>(rate)};
        popups->backgroundImage = engine::Ref<engine::GameObject>(dim);
        // Leaves the popups closed once the list and the backdrop are set, which is the state the
        // tests start from.
        popups->ClosePopups();
        holderGo->AddComponent<RatingPromptHost>();
        hub->OnStartStoryLevel.Add(hub, [this] { ++storyStarts; });
        hub->OnChangeSfxEvent.Add(hub, [this](bool on) { heardSfx.push_back(on); });
        hub->OnChangeAimSensitivityEvent.Add(hub, [this](float v) { heardSensitivity.push_back(v); });
    }
};

// ---- loading

TEST_F(MenuFixture, APlayerWhoNeverAnswersStaysOnTheLoadingScreen) {
    // The module is ready but holds no answer, so the loading screen has to ask.
    Consent().Initialize();
    BuildMenuScene(1);
    ui->Init();
    // Twenty seconds is far beyond the three or so that loading takes after an answer, so a
    // timeout hidden in the screen would show up here.
    world.RunSeconds(20, 1.0f / 30);
    EXPECT_EQ(Current(), "Loading");
    EXPECT_TRUE(loading->WaitingForConsent());
    EXPECT_TRUE(consentScreen->ActiveSelf());
    EXPECT_EQ(loading->loadingFillBar->fillAmount, 0.0f) << "the bar waits too";
}

// The daily reward comes in at level 4: levels 1 and 3 go on to the menu and leave its key unset,
// while 4 and 7 open the reward screen and store the key.
TEST_F(MenuFixture, TheFirstLoadingMovesOnAboutThreeSecondsAfterTheAnswer) {
    struct Case {
        int level;
        const char* after;
        bool dailyKey;
    } cases[] = {{1, "Menu", false}, {3, "Menu", false}, {4, "DailyReward", true}, {7, "DailyReward", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        engine::World w;
        UseFreshSettings();
        // A local world needs its own install before the scene is built, because the loading bar
        // and the marker pulse are tweens.
        engine::Tweens::Install(w);
        // Makes the next Init count as the first of an app run. Later scenes of the same run skip
        // the loading screen, so without this the second case would open elsewhere.
        BaseUIController::BeginAppRun();
        // The modules are made again after the settings are fresh, so no answer from the case
        // before is left and the question is asked each time.
        Modules::ShutdownPlayerModules();
        Modules::CreatePlayerModules();
        Consent().Initialize();
        BuildMenuScene(c.level);
        ui->Init();
        // Two seconds pass with the question open. They must not count towards the loading time,
        // which starts at the answer.
        w.RunSeconds(2, 1.0f / 30);
        ASSERT_EQ(Current(), "Loading");
        consentScreen->GetComponent<ConsentScreen>()->Answer(true);
        // Together with the 0.4 s below this brackets the change: still loading 2.8 s after the
        // answer, moved on by 3.2 s.
        w.RunSeconds(2.8f, 1.0f / 30);
        EXPECT_EQ(Current(), "Loading");
        EXPECT_FALSE(consentScreen->ActiveSelf());
        EXPECT_TRUE(engine::Tween::IsTweening(loading->TweenId())) << "the bar moves";
        w.RunSeconds(0.4f, 1.0f / 30);
        EXPECT_EQ(Current(), c.after);
        EXPECT_EQ(engine::Prefs::HasKey("IsShowDailyReward"), c.dailyKey);
        EXPECT_EQ(Consent().UserConsent(), modules::UserConsent::Yes);
    }
}

TEST_F(MenuFixture, AnAnswerGivenBeforeTheStartGoesStraightToTheBar) {
    // Set ahead of Initialize, so the answer is already known when the loading screen looks for it
    // and the question never opens.
    Consent().SetUserConsent(modules::UserConsent::No);
    Consent().Initialize();
    BuildMenuScene(2);
    ui->Init();
    world.RunFrames(2, 1.0f / 30);
    EXPECT_FALSE(consentScreen->ActiveSelf());
    // With the two frames above, about 3.17 s have passed since the start, enough for the bar to
    // run with no wait for an answer.
    world.RunSeconds(3.1f, 1.0f / 30);
    EXPECT_EQ(Current(), "Menu");
}

TEST_F(MenuFixture, ALateConsentCompletionNeverReachesALaterScene) {
    // The module completes only after the first scene is gone.
    {
        // This world ends at the closing brace and takes the scene with it, while the loading
        // screen is still waiting for the module.
        engine::World first;
        engine::Tweens::Install(first);
        BuildMenuScene(1);
        ui->Init();
        first.RunFrames(3, 1.0f / 30);
        EXPECT_FALSE(loading->ConsentRoutineStarted()) << "waits for the module";
    }
    engine::World second;
    engine::Tweens::Install(second);
    BuildMenuScene(1);
    ui->Init();
    ASSERT_EQ(Current(), "Menu");  // not the first scene of the run
    // Completing the module now releases whatever still waits on it. The current scene is already
    // on the menu, so a wait that outlived its scene would pull the player back or touch destroyed
    // objects.
    Consent().SetUserConsent(modules::UserConsent::Yes);
    Consent().Initialize();  // the first scene's waits fire into nothing
    // Four seconds outlast the three or so of a loading run, so a stray redirect would have
    // happened by now.
    second.RunSeconds(4, 1.0f / 30);
    EXPECT_EQ(Current(), "Menu");
    EXPECT_FALSE(loading->ConsentRoutineStarted());
}

TEST_F(MenuFixture, PlayStartsTheLevelWithoutARedirect) {
    Consent().SetUserConsent(modules::UserConsent::Yes);
    Consent().Initialize();
    BuildMenuScene(2);
    // With this key stored, Init opens the menu at once and not the loading screen. It has to be
    // set before Init, and many tests below use it to skip loading.
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    ASSERT_EQ(Current(), "Menu");
    menu->Play();
    EXPECT_EQ(Current(), "Loading");
    EXPECT_EQ(storyStarts, 1);
    EXPECT_FALSE(consentScreen->ActiveSelf());
    ui->BeforeStarting(true);  // the level starts behind the loading screen
    // Longer than the timed move from loading to the menu, so a timer started by Play() would have
    // fired within this span.
    world.RunSeconds(4, 1.0f / 30);
    EXPECT_EQ(Current(), "Game") << "no timed redirect to the menu over the level";
}

// ---- menu

TEST_F(MenuFixture, MarkerArithmetic) {
    // The expected bases equal the level minus its place in its group of five, counted 1 to 5,
    // minus five for each zone. Level 27 in zone 1 gives 27 - 2 - 5 = 20, so its page is numbered
    // from 21.
    EXPECT_EQ(MenuPanel::MarkerBase(7, 1), 0);
    EXPECT_EQ(MenuPanel::MarkerBase(10, 1), 0);  // r is 5, not 0: the group is 6..10
    EXPECT_EQ(MenuPanel::MarkerBase(5, 0), 0);
    EXPECT_EQ(MenuPanel::MarkerBase(27, 1), 20);
    EXPECT_EQ(MenuPanel::MarkerBase(40, 3), 20);
    // The level number is rounded up to the last of its group of five: 7 gives 10, 10 stays 10 and
    // 11 gives 15.
    for (auto [n, group] : std::vector<std::pair<int, int>>{{1, 5}, {5, 5}, {6, 10}, {7, 10}, {10, 10}, {11, 15}})
        EXPECT_EQ(MenuPanel::MapLevelNumber(n), group) << n;
}

TEST_F(MenuFixture, MarkersShowDoneCurrentAndToCome) {
    // Level 27 has index 26, so its slot is 26 % 20 = 6, its zone 6 / 5 = 1 and its page starts at
    // number 21. Levels 10 and 40 are the last of their groups, where an off-by-one would move the
    // zone.
    struct Case {
        int level;
        int slot;  // levelIndex mod 20 of the current level
        int zone;
        int firstNumber;
    } cases[] = {{7, 6, 1, 1}, {10, 9, 1, 1}, {1, 0, 0, 1}, {27, 6, 1, 21}, {40, 19, 3, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        engine::World w;
        UseFreshSettings();
        engine::Tweens::Install(w);
        BuildMenuScene(c.level);
        engine::Prefs::SetInt("LoadingPanel", 1);
        // The map picture comes from the last level of the group of five.
        levels->Level(MenuPanel::MapLevelNumber(c.level))->mapIndex = 2;
        ui->Init();
        EXPECT_EQ(menu->currentLevelIndex, c.slot);
        EXPECT_EQ(menu->currentZone, c.zone);
        // For level 7 the changed description is that of level 10, while level 7 itself still has
        // map 0. Finding 2 shows that the menu read the group's last level and not the current
        // one.
        EXPECT_EQ(menu->MapSpriteIndex(), 2);
        EXPECT_EQ(menu->mapHolderImage->sprite.name, "Sprites/Maps/Map2");
        EXPECT_EQ(menu->mapHolder->anchoredPosition, menu->mapOffsets[static_cast<std::size_t>(c.zone)]);
        // The slots split into three states: below the current slot they are done, with picture
        // and success colour; the current one pulses; later ones have neither. For level 10 that
        // is 0 to 8 done, 9 pulsing and 10 to 19 to come.
        for (int i = 0; i < 20; ++i) {
            auto* m = markers[static_cast<std::size_t>(i)];
            EXPECT_EQ(m->levelNumberTextMesh->text, std::to_string(c.firstNumber + i)) << i;
            EXPECT_EQ(m->timesImage->gameObject()->ActiveSelf(), i < c.slot) << i;
            EXPECT_EQ(m->circleFillImage->color == m->successColor, i < c.slot) << i;
            EXPECT_EQ(engine::Tween::IsTweening(m->TweenId()), i == c.slot) << i;
        }
        // The current marker pulses; the pulse goes with the marker.
        auto* current = markers[static_cast<std::size_t>(c.slot)];
        w.RunSeconds(0.5f, 1.0f / 30);
        EXPECT_GT(current->circleCanvasGroup->alpha, 0.0f);
        // The id is read while the marker still exists, since the pointer must not be used after
        // Destroy. The frame that follows lets the removal take effect before the tween is looked
        // up.
        int id = current->TweenId();
        engine::Destroy(current->gameObject());
        w.Frame(1.0f / 30);
        EXPECT_FALSE(engine::Tween::IsTweening(id));
    }
}

TEST_F(MenuFixture, TheDailyGiftAndTheLevelText) {
    // The two levels sit on either side of the limit: the gift button is hidden at 3 and shown
    // from 4.
    for (auto [level, gift] : std::vector<std::pair<int, bool>>{{3, false}, {4, true}}) {
        engine::World w;
        UseFreshSettings();
        engine::Tweens::Install(w);
        BuildMenuScene(level);
        engine::Prefs::SetInt("LoadingPanel", 1);
        // Stored as if the daily reward screen had already been shown; the loading test sees this
        // same key written when that screen opens.
        engine::Prefs::SetInt("IsShowDailyReward", 1);
        // BuildMenuScene leaves levelText unset. The text must be attached before Init, which
        // fills it in.
        auto* text = Add<engine::UiText>("Level", menu->transform());
        menu->levelText = engine::Ref<engine::UiText>(text);
        ui->Init();
        EXPECT_EQ(menu->dailyGiftButton->ActiveSelf(), gift) << level;
        EXPECT_EQ(text->text, "Level " + std::to_string(level));
        EXPECT_GE(levels->previews, 1) << "the level is built behind the menu";
    }
}

TEST_F(MenuFixture, TheRatingPromptIsRequestedOnceAlsoAcrossRestarts) {
    auto* path = "menu_rating_test.db";
    // The process id in the name keeps test processes that run side by side from sharing one
    // settings file.
    auto file = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + path);
    std::filesystem::remove(file);
    // Each call plays one app start on the same file and opens the menu twice, once through Init
    // and once on the way back from the store. What passes from call to call is the file and the
    // rating module, whose count of prompts therefore adds up: 0, 1 and still 1.
    auto openMenuTwice = [&](int level) {
        engine::World w;
        engine::Tweens::Install(w);
        engine::Prefs::Use(engine::SettingsStore::OpenFile(file));
        engine::Prefs::SetInt("RemoveAllPrefs2", 1);
        BaseUIController::BeginAppRun();
        engine::Prefs::SetInt("LoadingPanel", 1);
        engine::Prefs::SetInt("IsShowDailyReward", 1);
        BuildMenuScene(level);
        ui->Init();
        ui->OpenUIPanel("Store");
        ui->OpenUIPanel("Menu");
        // Turns down an open prompt so that none is left pending, which might otherwise hide a
        // second request at the next opening.
        if (rate->Answered() || Rating().IsPromptOpen()) Rating().OnDontWantToRate();
    };
    openMenuTwice(3);
    EXPECT_EQ(Rating().PromptsShown(), 0) << "not before level 4";
    openMenuTwice(4);
    EXPECT_EQ(Rating().PromptsShown(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("IsRateUsShow"), 1);
    openMenuTwice(9);  // the app started again
    EXPECT_EQ(Rating().PromptsShown(), 1);
    // Switches the settings back to memory first, so the file is no longer the store in use when
    // it is deleted.
    engine::Prefs::Use(engine::SettingsStore::InMemory());
    std::filesystem::remove(file);
}

TEST_F(MenuFixture, TheBottomRowKeepsClearOfTheBanner) {
    BuildMenuScene(2);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    EXPECT_EQ(menu->bottomHolder->anchoredPosition.y, 150) << "no banner yet";
    // The event is reached without a menu object and is raised by hand here, so no real banner is
    // needed. The row rises from 150 to 200 and must return to exactly 150, without drifting.
    AdsController::BannerVisibilityChanged().Raise(true);
    EXPECT_EQ(menu->bottomHolder->anchoredPosition.y, 200);
    AdsController::BannerVisibilityChanged().Raise(false);
    EXPECT_EQ(menu->bottomHolder->anchoredPosition.y, 150);
    // The event outlives the menu. Raising it after the menu is destroyed would reach a dead
    // object if the listener were still attached; there is no expectation because getting past the
    // call is the check.
    engine::Destroy(menu->gameObject());
    world.Frame(1.0f / 30);
    AdsController::BannerVisibilityChanged().Raise(true);  // the menu has gone with its scene
}

// ---- settings

TEST_F(MenuFixture, RestartIsOfferedInALevelOnlyAndTheLevelPauses) {
    BuildMenuScene(2);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    popups->OpenPopup("Settings");
    EXPECT_FALSE(settings->restartLevelButton->gameObject()->ActiveSelf());
    EXPECT_EQ(engine::Time::timeScale, 1.0f) << "the menu does not pause";
    settings->Resume();
    EXPECT_TRUE(popups->OpenPopupName().empty());

    // From here the scene counts as being in a level, which is what makes the popup offer a
    // restart and stop time.
    ui->BeforeStarting(true);
    engine::Time::timeScale = 0.3f;  // bullet time when the pause comes
    popups->OpenPopup("Settings");
    EXPECT_TRUE(settings->restartLevelButton->gameObject()->ActiveSelf());
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    // Closing gives back the time scale found at opening, here 0.3, and not a plain 1; otherwise a
    // pause would cut bullet time short.
    settings->Resume();
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.3f);
}

TEST_F(MenuFixture, TheBackKeyPausesClosesAndGoesBack) {
    BuildMenuScene(2);
    engine::Prefs::SetInt("LoadingPanel", 1);
    // BuildMenuScene adds no PauseControls, so this test brings its own before Init.
    auto* controls = engine::GameObject::Create("Pause", ui->transform())->AddComponent<PauseControls>();
    ui->Init();
    // The key goes down in one frame and up in the next, so that calling this again counts as a
    // new press and not as one long hold.
    auto back = [&] {
        engine::Input::InjectKeyDown(engine::Key::Escape);
        world.Frame(1.0f / 30);
        engine::Input::InjectKeyUp(engine::Key::Escape);
        world.Frame(1.0f / 30);
    };
    ui->OpenUIPanel("Store");
    back();
    EXPECT_EQ(Current(), "Menu");
    back();  // nothing behind the menu
    EXPECT_EQ(Current(), "Menu");
    // Goes menu, daily reward, store. The first press returns to the daily reward; the second
    // finds no older step and falls back to the menu.
    ui->OpenUIPanel("DailyReward");
    ui->OpenUIPanel("Store");
    back();
    EXPECT_EQ(Current(), "DailyReward");
    back();
    EXPECT_EQ(Current(), "Menu") << "one step of history, then the menu";

    ui->BeforeStarting(true);
    back();
    EXPECT_EQ(popups->OpenPopupName(), "Settings");
    EXPECT_EQ(engine::Time::timeScale, 0.0f);
    // The same key that opened the pause now closes it, lets time run again and leaves the player
    // in the level.
    back();
    EXPECT_TRUE(popups->OpenPopupName().empty());
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    EXPECT_EQ(Current(), "Game");
    (void)controls;
}

TEST_F(MenuFixture, SoundOffSurvivesARestart) {
    {
        engine::World w;
        engine::Tweens::Install(w);
        BuildMenuScene(2);
        engine::Prefs::SetInt("LoadingPanel", 1);
        ui->Init();
        popups->OpenPopup("Settings");
        // Opening the popup may announce switches itself, so the list is emptied to leave just the
        // player's flip.
        heardSfx.clear();
        settings->sfxToggle->SetIsOn(false);  // the player flips the switch
        EXPECT_EQ(engine::Prefs::GetInt("SFXValue"), 0);
        EXPECT_EQ(heardSfx, std::vector<bool>{false});
        EXPECT_FALSE(settings->IsOnSfx());
    }
    // The next run: the controller and the popup read the stored switch.
    engine::World w;
    engine::Tweens::Install(w);
    BuildMenuScene(2);
    // The new world stands for a restart: objects are gone but the stored settings remain. The
    // controller is initialised before the popup opens, so both have read the same stored value
    // and nothing differs.
    auto* audio = engine::GameObject::Create("Audio")->AddComponent<AudioController>();
    audio->Init();
    EXPECT_FALSE(audio->IsOnSfx());
    heardSfx.clear();
    popups->OpenPopup("Settings");
    EXPECT_FALSE(settings->IsOnSfx());
    EXPECT_FALSE(settings->sfxToggle->isOn);
    EXPECT_TRUE(settings->IsOnMusic());
    EXPECT_TRUE(heardSfx.empty()) << "the controller applies the same switches: nothing to announce";
}

TEST_F(MenuFixture, TheFirstOpeningAnnouncesOnlySwitchesTheControllerDoesNotApply) {
    BuildMenuScene(2);
    engine::Prefs::SetInt("LoadingPanel", 1);
    auto* audio = engine::GameObject::Create("Audio")->AddComponent<AudioController>();
    // The controller reads the settings now and does not see the later write to the store. That
    // leaves the sound switch on in the controller but off in the store, while the music switch
    // agrees in both.
    audio->Init();  // both on
    std::vector<bool> heardMusic;
    hub->OnChangeMusicEvent.Add(hub, [&](bool on) { heardMusic.push_back(on); });
    // The stored switches changed behind the controller's back (another scene wrote them).
    engine::Prefs::SetInt("SFXValue", 0);
    heardSfx.clear();
    popups->OpenPopup("Settings");
    EXPECT_EQ(heardSfx, std::vector<bool>{false});
    EXPECT_TRUE(heardMusic.empty()) << "an unchanged music switch would restart the music";
    // The announcement is what brings the controller back in line with the stored switch.
    EXPECT_FALSE(audio->IsOnSfx());
}

TEST_F(MenuFixture, RestartReplaysTheLevelAndMenuGoesToTheMenu) {
    struct Case {
        bool autoStart;
        const char* panel;
        int storyStarts;
    } cases[] = {{true, "", 1}, {false, "Menu", 0}};
    for (const auto& c : cases) {
        {
            engine::World w;
            engine::Tweens::Install(w);
            // Clears the settings for each case. The AutoStart key from the first case would
            // otherwise still be there and fail the second.
            UseFreshSettings();
            BuildMenuScene(5);
            engine::Prefs::SetInt("LoadingPanel", 1);
            ui->Init();
            ui->BeforeStarting(true);
            popups->OpenPopup("Settings");
            settings->RestartLevel(c.autoStart);
            EXPECT_EQ(engine::Time::timeScale, 1.0f) << "the next scene must not start paused";
        }
        // The old scene is gone, so the choice between replaying and the menu travels to the next
        // one through this stored key.
        EXPECT_EQ(engine::Prefs::HasKey("AutoStart"), c.autoStart);
        engine::World w;
        engine::Tweens::Install(w);
        // The counter belongs to the fixture and not to the scene, so starts heard in earlier
        // scenes and cases would add up without this reset.
        storyStarts = 0;
        BuildMenuScene(5);
        ui->Init();
        EXPECT_EQ(Current(), c.panel);
        EXPECT_EQ(storyStarts, c.storyStarts);
        EXPECT_EQ(levels->CurrentLevel(), 5);
    }
}

TEST_F(MenuFixture, SensitivityIsStoredInRangeAndAnnounced) {
    // Nothing has been stored yet, so this is the default.
    EXPECT_FLOAT_EQ(SettingsPopup::StoredSensitivity(), 1.0f);
    BuildMenuScene(2);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    // Values are limited to 0.25 to 2.5: 3.0 is stored as 2.5, 0.1 as 0.25, and the upper limit
    // itself passes unchanged. Listeners hear the limited value, not the one given.
    struct Case {
        float given, stored;
    } cases[] = {{1.5f, 1.5f}, {3.0f, 2.5f}, {0.1f, 0.25f}, {2.5f, 2.5f}};
    for (const auto& c : cases) {
        heardSensitivity.clear();
        settings->OnChangeSensitivity(c.given);
        EXPECT_FLOAT_EQ(engine::Prefs::GetFloat("AimSensitivity"), c.stored) << c.given;
        EXPECT_EQ(heardSensitivity, std::vector<float>{c.stored});
    }
    heardSensitivity.clear();
    // Not-a-number compares false with both limits, so plain limiting would let it through. It has
    // to be turned away, and the sign of that is that nothing is announced.
    settings->OnChangeSensitivity(std::nanf(""));
    EXPECT_TRUE(heardSensitivity.empty());
    // Writes past the popup, as an old or edited settings file might. Reading limits the value
    // too, so 40 comes back as 2.5.
    engine::Prefs::SetFloat("AimSensitivity", 40);
    EXPECT_FLOAT_EQ(SettingsPopup::StoredSensitivity(), 2.5f);
}

TEST_F(MenuFixture, TheConsentAnswerCanChangeInTheSettings) {
    Consent().SetUserConsent(modules::UserConsent::Yes);
    BuildMenuScene(2);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    popups->OpenPopup("Settings");
    EXPECT_TRUE(settings->consentToggle->isOn);
    // The flip reaches the consent module at once, with no need to close the popup, and works even
    // though the module was never initialised here.
    settings->consentToggle->SetIsOn(false);
    EXPECT_EQ(Consent().UserConsent(), modules::UserConsent::No);
}

// ---- rating

TEST_F(MenuFixture, TheRatingPopupThanksThenHandsOverTheAnswer) {
    // Star 4 is the last one and star 3 its nearest neighbour, so the pair pins down where the
    // answer changes; star 0 covers the other end.
    struct Case {
        int star;  // 0..4
        modules::RatavoAnswer answer;
    } cases[] = {{4, modules::RatavoAnswer::WantToRate}, {0, modules::RatavoAnswer::DontWantToRate},
                 {3, modules::RatavoAnswer::DontWantToRate}};
    BuildMenuScene(2);
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->Init();
    // The three cases share one scene on purpose. The popup must come back fresh each time, with
    // the thanks hidden again after the round before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.star);
        int dismissed = 0;
        // The callback holds a reference to a variable of this round, so it must have run before
        // the round ends; the count of 1 below confirms that it has.
        Rating().RequestJudgement([&] { ++dismissed; });
        ASSERT_EQ(popups->OpenPopupName(), "RateUs");
        EXPECT_FALSE(rate->thanksTextMesh->gameObject()->ActiveSelf());
        engine::UiButton* star = c.star == 4 ? rate->lastStar.Get() : rate->otherStar[static_cast<std::size_t>(c.star)].Get();
        star->onClick.Raise();
        EXPECT_TRUE(rate->thanksTextMesh->gameObject()->ActiveSelf());
        EXPECT_FALSE(rate->continueObject->ActiveSelf());
        EXPECT_FALSE(star->interactable);
        // The checks stand on either side of the 1.5 s: at 1.3 s the popup still waits, and by 1.7
        // s it has closed and passed on the answer once.
        world.RunSeconds(1.3f, 1.0f / 30);
        EXPECT_EQ(dismissed, 0) << "the thank-you stays 1.5 s";
        world.RunSeconds(0.4f, 1.0f / 30);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(Rating().LastAnswer(), c.answer);
        EXPECT_TRUE(popups->OpenPopupName().empty());
    }
}

}  // namespace

namespace {

// The shipped start shows one bar over two screens: the game scene's loading screen
// takes the bar over where the boot screen left it (from its very first frame, before
// the level is built) and only moves it on to full, through the consent question,
// until the menu replaces it.
TEST_F(MenuFixture, TheStartsBarRunsOnFromTheBootScreenIntoTheLoadingScreen) {
    // Has to come before a scene file is loaded, since the files name component types that must be
    // known by then.
    engine::RegisterUiTypes();
    // Filled in by the game scene's builder below. Being non-null is how the loop learns that the
    // boot screen has handed over.
    engine::GameObject* iface = nullptr;
    world.RegisterScene({"Boot", 0, [] { engine::SceneLoader::LoadSceneFile("Scenes/Boot"); }});
    world.RegisterScene({"GameScene", 1, [&] {
                             auto* root = engine::GameObject::Create("Managers");
                             hub = root->AddComponent<EventController>();
                             root->AddComponent<MapLevels>();
                             iface = engine::SceneLoader::Instantiate("Scenes/Parts/Interface");
                         }});
    world.LoadSceneNow("Boot");
    auto* loader = world.FindObjectOfType<MainLoader>();
    ASSERT_TRUE(loader && loader->loaderFillBar);
    const float dt = 1.0f / 60;
    float shown = 0;  // the bar on screen, frame by frame
    int frames = 0;
    // The fill is read before the frame, because the frame that builds the game scene also ends
    // the boot scene and its loader. So shown keeps the last boot value, and the loader is not
    // touched once iface is set. The limit of 200 frames stops a boot that never finishes.
    while (!iface && frames++ < 200) {
        shown = loader->loaderFillBar->fillAmount;
        world.Frame(dt);
    }
    ASSERT_NE(iface, nullptr);
    const float bootEnd = shown;
    EXPECT_GT(bootEnd, 0.3f) << "the boot screen fills a fair share";
    EXPECT_LT(bootEnd, 0.9f) << "and leaves the loading screen some to fill";

    ui = iface->GetComponentInChildren<UIController>(true);
    ASSERT_NE(ui, nullptr);
    // Hides the fixture's pointer of the same name, which is still null because this test does not
    // call BuildMenuScene.
    auto* loading = Panel<LoadingPanel>("Loading");
    ASSERT_TRUE(loading && loading->loadingFillBar && loading->consentScreen);
    engine::UiImage* bar = loading->loadingFillBar.Get();
    // Runs one frame and checks that the bar has not fallen below the last value seen, allowing
    // for rounding. Once the panel is hidden the value is no longer updated, so shown ends as the
    // last fill the player saw.
    auto step = [&](const char* when) {
        world.Frame(dt);
        if (!loading->gameObject()->ActiveInHierarchy()) return;
        EXPECT_GE(bar->fillAmount, shown - 1e-4f) << when << ": the bar went back";
        shown = bar->fillAmount;
    };
    EXPECT_TRUE(loading->gameObject()->ActiveInHierarchy());
    EXPECT_NEAR(bar->fillAmount, bootEnd, 1e-4f) << "the loading screen's first frame";
    // These frames run before ui->Init(), so the bar must already hold the boot screen's value
    // without help from Init.
    for (int i = 0; i < 3; ++i) step("before the level's build");

    Consent().Initialize();
    ui->Init();
    ASSERT_EQ(Current(), "Loading");
    for (int i = 0; i < 60; ++i) step("on the consent question");
    EXPECT_TRUE(loading->consentScreen->ActiveSelf());
    EXPECT_NEAR(shown, bootEnd, 1e-4f) << "the bar waits with the question where the boot screen left it";
    loading->consentScreen->GetComponent<ConsentScreen>()->Answer(true);
    // 400 frames at 60 a second are over six seconds, about twice what loading needs. The loop
    // ends early when the menu opens.
    for (int i = 0; i < 400 && Current() == "Loading"; ++i) step("after the answer");
    EXPECT_EQ(Current(), "Menu");
    EXPECT_GT(shown, 0.99f) << "full before the menu";
}

// The shipped screens: every reference the code relies on is there.
TEST_F(MenuFixture, TheShippedScreensAreComplete) {
    engine::RegisterUiTypes();
    auto* root = engine::GameObject::Create("Managers");
    hub = root->AddComponent<EventController>();
    root->AddComponent<MapLevels>();
    engine::GameObject* iface = engine::SceneLoader::Instantiate("Scenes/Parts/Interface");
    ASSERT_NE(iface, nullptr);
    ui = iface->GetComponentInChildren<UIController>(true);
    auto* shippedMenu = Panel<MenuPanel>("Menu");
    ASSERT_NE(shippedMenu, nullptr);
    EXPECT_EQ(shippedMenu->missionCompleteImageControllers.size(), 20u);
    // A missing marker ends the test here, before its fields are read through a null reference.
    for (auto& m : shippedMenu->missionCompleteImageControllers) {
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->levelNumberTextMesh && m->circleFillImage && m->circleCanvasGroup && m->timesImage);
    }
    EXPECT_EQ(shippedMenu->mapOffsets.size(), 4u);
    ASSERT_EQ(shippedMenu->mapSprites.size(), 3u);
    // A path that is set can still lead nowhere, so each picture is really loaded.
    for (const auto& path : shippedMenu->mapSprites) EXPECT_TRUE(engine::Assets::LoadImage(path)) << path;
    EXPECT_TRUE(shippedMenu->playButton && shippedMenu->levelText && shippedMenu->mapHolder && shippedMenu->mapHolderImage &&
                shippedMenu->dailyGiftButton && shippedMenu->bottomHolder);
    // The scene file holds the same height the menu uses without a banner, so the row need not
    // jump when the menu first opens.
    EXPECT_EQ(shippedMenu->bottomHolder->anchoredPosition.y, MenuPanel::BottomWithoutBanner);
    auto* shippedLoading = Panel<LoadingPanel>("Loading");
    ASSERT_NE(shippedLoading, nullptr);
    ASSERT_TRUE(shippedLoading->consentScreen && shippedLoading->loadingFillBar);
    auto* question = shippedLoading->consentScreen->GetComponent<ConsentScreen>();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(question->yesButton && question->noButton);

    auto* shippedPopups = iface->GetComponentInChildren<PopupsController>(true);
    ASSERT_NE(shippedPopups, nullptr);
    // The cast gives null both when no popup has this name and when it is of another type, so the
    // one check below covers both.
    auto* shippedSettings = dynamic_cast<SettingsPopup*>(shippedPopups->Find("Settings"));
    ASSERT_NE(shippedSettings, nullptr);
    // The sensitivity slider is checked here although BuildMenuScene never sets one; the tests
    // built in code call OnChangeSensitivity directly.
    EXPECT_TRUE(shippedSettings->sfxToggle && shippedSettings->musicToggle && shippedSettings->consentToggle &&
                shippedSettings->sensitivitySlider && shippedSettings->restartLevelButton && shippedSettings->menuButton &&
                shippedSettings->resumeButton);
    auto* shippedRate = dynamic_cast<RateUsPopup*>(shippedPopups->Find("RateUs"));
    ASSERT_NE(shippedRate, nullptr);
    EXPECT_EQ(shippedRate->otherStar.size(), 4u);
    EXPECT_TRUE(shippedRate->lastStar && shippedRate->continueObject && shippedRate->thanksTextMesh);
    EXPECT_NE(iface->GetComponentInChildren<RatingPromptHost>(true), nullptr);
    auto* pause = iface->GetComponentInChildren<PauseControls>(true);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->pauseButton);
}

// On a 9:16 phone each zone's ten markers stand inside the map's window, clear of the title.
TEST_F(MenuFixture, TheShippedMapKeepsTheZonesMarkersInsideItsWindow) {
    engine::RegisterUiTypes();
    auto* root = engine::GameObject::Create("Managers");
    hub = root->AddComponent<EventController>();
    root->AddComponent<MapLevels>();
    // Set before the interface is created, so that its layout is worked out for this size.
    engine::Canvas::SetScreenSize(540, 960);
    engine::GameObject* iface = engine::SceneLoader::Instantiate("Scenes/Parts/Interface");
    ASSERT_NE(iface, nullptr);
    ui = iface->GetComponentInChildren<UIController>(true);
    auto* shippedMenu = Panel<MenuPanel>("Menu");
    ASSERT_NE(shippedMenu, nullptr);
    // Init is not called, so the menu is switched on by hand before its rectangles are measured.
    shippedMenu->gameObject()->SetActive(true);
    ASSERT_TRUE(shippedMenu->mapHolder);
    engine::Transform* windowT = shippedMenu->mapHolder->transform()->Parent();
    ASSERT_NE(windowT, nullptr);
    // Measured once, because the map holder moves inside this window while the window itself stays
    // put. The marker rectangles are read again after each move.
    const engine::Rect window = windowT->gameObject()->GetComponent<engine::UiRect>()->ScreenRect();
    for (int zone = 0; zone < 4; ++zone) {
        SCOPED_TRACE(zone);
        // The zone is set directly and the placement run by itself, so no current level or Init is
        // needed.
        shippedMenu->currentZone = zone;
        shippedMenu->KeepMarkersInWindow();
        // A zone's own five markers and the next five must show: zone 1 covers indexes 5 to 14.
        // Zone 3 starts at 15 and is cut off at 20, which leaves five.
        const std::size_t first = static_cast<std::size_t>(zone) * 5;
        for (std::size_t i = first; i < std::min<std::size_t>(first + 10, 20); ++i) {
            const engine::Rect m = shippedMenu->missionCompleteImageControllers[i]->GetComponent<engine::UiRect>()->ScreenRect();
            EXPECT_GE(m.y, window.y) << "marker " << i + 1;
            EXPECT_LE(m.y + m.height, window.y + window.height) << "marker " << i + 1;
        }
    }
}

}  // namespace

namespace {

TEST_F(UiFixture, TheSensitivitySliderFollowsPressAndDrag) {
    engine::Ui::Install(world);
    engine::Ui::SetPointerSource(nullptr);
    engine::Canvas::SetScreenSize(1080, 1920);
    auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
    auto* go = engine::GameObject::Create("Slider", canvas->transform());
    auto* rect = go->AddComponent<engine::UiRect>();
    rect->sizeDelta = {600, 60};  // centred: x 240..840
    go->AddComponent<engine::UiImage>()->raycastTarget = true;
    auto* slider = go->AddComponent<ValueSlider>();
    slider->minValue = 0.25f;
    slider->maxValue = 2.5f;
    slider->value = 1;
    auto* fillGo = engine::GameObject::Create("Fill", go->transform());
    fillGo->AddComponent<engine::UiRect>();
    auto* fill = fillGo->AddComponent<engine::UiImage>();
    // The fill lies over the slider, so it must not catch the pointer; the press has to reach the
    // slider's own picture.
    fill->raycastTarget = false;
    slider->fill = engine::Ref<engine::UiImage>(fill);
    std::vector<float> heard;
    slider->onValueChanged.Add([&](float v) { heard.push_back(v); });
    auto frame = [&] { world.Frame(1.0f / 60); };
    frame();
    // One unit inside the right edge: (839 - 240) / 600 = 0.998, which gives 0.25 + 0.998 * 2.25,
    // about 2.496. That is why the checks allow 0.01.
    engine::Input::InjectPointerDown({839, 960});  // the right end
    frame();
    EXPECT_NEAR(slider->value, 2.5f, 0.01f);
    EXPECT_NEAR(fill->fillAmount, 1.0f, 0.01f);
    engine::Input::InjectPointerMove({600, 962});
    frame();
    // The pointer is now outside the slider, whose left edge is at 240. The drag must still be
    // followed, and the value stops at exactly the minimum of 0.25.
    engine::Input::InjectPointerMove({100, 962});  // past the left end
    frame();
    engine::Input::InjectPointerUp({100, 962});
    frame();
    EXPECT_FLOAT_EQ(slider->value, 0.25f);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);
    // A new press jumps straight to its place without a drag: (540 - 240) / 600 = 0.5, so the
    // value is 0.25 + 0.5 * 2.25 = 1.375.
    engine::Input::InjectPointerDown({540, 960});  // the middle
    frame();
    engine::Input::InjectPointerUp({540, 960});
    frame();
    EXPECT_NEAR(slider->value, 1.375f, 0.01f);
    // At least the first press, the drag and the second press must be heard. The count is a lower
    // bound because the drag is made of two moves, and each may be reported.
    ASSERT_GE(heard.size(), 3u);
    EXPECT_NEAR(heard.front(), 2.5f, 0.01f);
    EXPECT_NEAR(heard.back(), 1.375f, 0.01f);
    engine::Ui::SetPointerSource(nullptr);
}

}  // namespace
