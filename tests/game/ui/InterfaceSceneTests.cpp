#include "UiFixture.hpp"
#include <functional>
#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Ui.hpp"
#include "game_ui/InGameHud.hpp"
#include "game_ui/MenuPanels.hpp"

using namespace game;

// The shipped interface: every panel name, the kinds the controller needs,
// and a complete first screen.
TEST_F(UiFixture, ShippedInterfaceHasEveryPanel) {
    engine::RegisterUiTypes();
    engine::GameObject* iface = LoadShippedInterface();
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(ui, nullptr);
    const char* names[] = {"Loading", "Menu", "DailyReward", "Game", "VehicleGame", "Finish",
                           "GameOver", "Tutorial", "Mission", "Store", "Story", "Map", "Introduction"};
    for (const char* n : names) EXPECT_NE(ui->GetPanel(n), nullptr) << n;
    EXPECT_NE(Panel<LoadingPanel>("Loading"), nullptr);
    EXPECT_NE(Panel<MenuPanel>("Menu"), nullptr);
    EXPECT_NE(Panel<GamePanel>("Game"), nullptr);
    EXPECT_NE(Panel<TutorialPanel>("Tutorial"), nullptr);
    EXPECT_NE(Panel<GameOverPanel>("GameOver"), nullptr);
    EXPECT_NE(Panel<FinishPanel>("Finish"), nullptr);
    auto* game = Panel<GamePanel>("Game");
    EXPECT_EQ(game->bossSprites.size(), 12u);
    // The scene data must have connected these references; tests that wire the widgets by hand
    // would not notice a gap.
    EXPECT_TRUE(game->bulletCountText && game->reloadTimerImage && game->bossImage && game->tapToRunText);
    EXPECT_NE(iface->GetComponentInChildren<TutorialController>(true), nullptr);
    EXPECT_NE(iface->GetComponentInChildren<GameStatController>(true), nullptr);

    gm->InitLevel();
    EXPECT_EQ(Current(), "Loading");
    EXPECT_EQ(VisiblePanels(), 1);

    // The menu's play button starts the story level.
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->OpenPanel("Menu");
    // Play goes through the loading screen first, so that is the panel expected after the press.
    Panel<MenuPanel>("Menu")->Play();
    EXPECT_EQ(Current(), "Loading");

    ui->SendAlert("No ads available.", 2);
    EXPECT_FALSE(dynamic_cast<UIController*>(ui)->AlertAvailable());
}

// Between the scene's load and the level's build (the catalogue may take frames to come) the
// loading screen already covers everything: no frame of the scope overlay or the bare scene.
TEST_F(UiFixture, TheLoadingScreenCoversTheSceneUntilTheLevelIsBuilt) {
    engine::RegisterUiTypes();
    engine::GameObject* iface = LoadShippedInterface();
    ASSERT_TRUE(iface && ui);
    // InitLevel has not run yet, so the cover seen here comes from the interface's load alone.
    world.RunFrames(2, 1.0f / 60);
    auto* loading = Panel<LoadingPanel>("Loading");
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(VisiblePanels(), 1);
    // Full alpha and anchors from 0, 0 to 1, 1 are both needed: the first hides what lies behind,
    // the second stretches the cover with its parent.
    auto* cover = loading->GetComponent<engine::UiImage>();
    ASSERT_NE(cover, nullptr);
    EXPECT_FLOAT_EQ(cover->color.a, 1.0f);
    auto rect = loading->GetComponent<engine::UiRect>();
    EXPECT_EQ(rect->anchorMin, engine::Vec2(0, 0));
    EXPECT_EQ(rect->anchorMax, engine::Vec2(1, 1));
    // Drawn above the scope's canvas.
    auto player = engine::Assets::LoadJson("Scenes/Parts/Player");
    ASSERT_TRUE(player);
    // -1 marks the canvas as not found, so a renamed object fails at the assertion below and does
    // not pass as a low order. A canvas without a sort order counts as 0.
    int scopeOrder = -1;
    // Held in a std::function because the search calls itself for the children, which needs a name
    // for it inside its own body.
    std::function<void(const engine::Json&)> find = [&](const engine::Json& n) {
        if (n.value("name", "") == "ScopeCanvas")
            for (const auto& c : n["components"])
                if (c.value("type", "") == "Canvas") scopeOrder = c.value("sortOrder", 0);
        if (n.contains("children"))
            for (const auto& c : n["children"]) find(c);
    };
    find(*player);
    ASSERT_GE(scopeOrder, 0);
    EXPECT_GT(iface->GetComponent<engine::Canvas>()->sortOrder, scopeOrder);

    // Building the first level of the run keeps it; a later scene's menu replaces it.
    gm->InitLevel();
    EXPECT_EQ(Current(), "Loading");
    EXPECT_EQ(VisiblePanels(), 1);
}

// On the shipped layout, in portrait and landscape, the arrows toward enemies off the screen (in
// front or behind) never lie over the corner widgets: pause button, boss portrait once it has
// slid into its corner, bullet counter and enemies-left line.
TEST_F(UiFixture, EdgeArrowsKeepClearOfTheCornerWidgets) {
    engine::RegisterUiTypes();
    engine::GameObject* iface = LoadShippedInterface();
    ASSERT_TRUE(iface && ui);
    engine::Prefs::SetInt("LoadingPanel", 1);
    gm->InitLevel();
    ui->OpenPanel("Game");
    auto* game = Panel<GamePanel>("Game");
    ASSERT_NE(game, nullptr);
    game->OnBossLevel();
    // Long enough for the portrait to leave the middle and settle in its corner, the position the
    // arrows have to avoid.
    world.RunSeconds(2.5f, 1.0f / 60);
    auto* hud = iface->GetComponentInChildren<InGameHud>(true);
    auto* pause = iface->GetComponentInChildren<PauseControls>(true);
    ASSERT_TRUE(game && hud && pause && pause->pauseButton && game->bossImage && game->bulletHolderImage);
    ASSERT_TRUE(game->bossImage->gameObject()->ActiveInHierarchy());
    engine::GameObject* label = nullptr;
    for (int i = 0; i < hud->transform()->ChildCount(); ++i)
        if (hud->transform()->GetChild(i)->gameObject()->Name() == "EnemiesLeft") label = hud->transform()->GetChild(i)->gameObject();
    ASSERT_NE(label, nullptr);
    // For the bullet counter the rectangle is that of the holder image's parent, so the group
    // around the icon is measured and not the icon alone.
    struct Widget {
        const char* name;
        engine::UiRect* rect;
    } widgets[] = {
        {"pause button", pause->pauseButton->GetComponent<engine::UiRect>()},
        {"boss portrait", game->bossImage->GetComponent<engine::UiRect>()},
        {"bullet counter", game->bulletHolderImage->transform()->Parent()->GetComponent<engine::UiRect>()},
        {"enemies left", label->GetComponent<engine::UiRect>()},
    };
    // The probe has the size of an arrow and is anchored at the lower left, so a place from
    // ArrowFor can be used as its position unchanged, and ScreenRect turns it into the same pixels
    // as the widgets.
    auto* probeObject = engine::GameObject::Create("Probe", hud->transform());
    auto* probe = probeObject->AddComponent<engine::UiRect>();
    probe->anchorMin = probe->anchorMax = engine::Vec2(0, 0);
    probe->sizeDelta = engine::Vec2(InGameHud::arrowSize);
    auto* canvas = iface->GetComponent<engine::Canvas>();
    for (engine::Vec2 screen : {engine::Vec2(1080, 1920), engine::Vec2(540, 960), engine::Vec2(1280, 720)}) {
        // Canvas and Input each take a screen size, and both must agree before sizes are read.
        engine::Canvas::SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        engine::Input::SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
        // ArrowFor works in canvas units, while the overlap is tested in screen pixels; the two
        // differ when the canvas is scaled.
        const engine::Vec2 size = canvas->Size();
        // Steps of 3 degrees, in front and behind, give 240 targets per screen size.
        for (int degrees = 0; degrees < 360; degrees += 3)
            for (bool behind : {false, true}) {
                const float a = degrees * engine::Math::Deg2Rad;
                const engine::Vec2 dir(std::cos(a), std::sin(a));
                // From the centre the edge is at most half a diagonal away, so a full diagonal is
                // off the screen in any direction. Behind the camera 100 units suffice, because
                // such a target needs an arrow even when it projects inside the view.
                const engine::Vec2 target = size * 0.5f + dir * (behind ? 100.0f : glm::length(size));
                auto place = InGameHud::ArrowFor(target, behind, size, false, hud->keepClear);
                ASSERT_TRUE(place.has_value());
                probe->anchoredPosition = place->position;
                const engine::Rect arrow = probe->ScreenRect();
                EXPECT_GE(arrow.x, 0.0f);
                EXPECT_LE(arrow.x + arrow.width, screen.x);
                for (const Widget& w : widgets)
                    EXPECT_FALSE(arrow.Overlaps(w.rect->ScreenRect()))
                        << w.name << " at " << screen.x << "x" << screen.y << ", " << degrees << " degrees"
                        << (behind ? " behind" : "");
                // Still pointing the target's way.
                const engine::Vec2 toward = behind ? -dir : dir;
                // Both vectors have length 1, so 0.3 allows a deviation of about 72 degrees.
                // Keeping clear of a widget may turn the arrow that far, but no further.
                EXPECT_GT(glm::dot(engine::Vec2(std::cos(place->angleDegrees * engine::Math::Deg2Rad),
                                                std::sin(place->angleDegrees * engine::Math::Deg2Rad)),
                                   toward),
                          0.3f);
            }
    }
    engine::Canvas::SetScreenSize(1080, 1920);
}

// Over a tutorial step the pause button still pauses; its taps and the pause
// screen's are not the step's, and resuming leaves the step frozen and waiting.
TEST_F(UiFixture, ThePauseButtonWorksOverATutorialStep) {
    engine::RegisterUiTypes();
    // Needed here because this test taps by pointer input and does not call the handlers directly.
    engine::Ui::Install(world);
    engine::GameObject* iface = LoadShippedInterface();
    ASSERT_NE(iface, nullptr);
    tutorials = iface->GetComponentInChildren<TutorialController>(true);
    auto* pause = iface->GetComponentInChildren<PauseControls>(true);
    ASSERT_TRUE(ui && tutorials && pause);
    engine::Prefs::SetInt("LoadingPanel", 1);
    gm->InitLevel();
    world.RunFrames(3, 1.0f / 50);
    ui->OpenPanel("Game");
    // The step is requested with the game panel open, the screen it returns to at the end.
    ASSERT_TRUE(tutorials->Request("Input"));
    world.Frame(1.0f / 50);
    ASSERT_EQ(Current(), "Tutorial");
    // Press and release fall in separate frames, so each is seen by a frame of its own.
    auto tap = [&](engine::Vec2 at) {
        engine::Input::InjectPointerDown(at);
        world.Frame(1.0f / 50);
        engine::Input::InjectPointerUp(at);
        world.Frame(1.0f / 50);
    };
    auto centre = [](engine::Component* c) { return c->GetComponent<engine::UiRect>()->ScreenRect().Center(); };
    engine::GameObject* button = pause->pauseButton.Get();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->ActiveInHierarchy()) << "the pause button shows over the step";

    tap(centre(button->transform()));
    EXPECT_EQ(PopupsController::Instance()->OpenPopupName(), "Settings");
    // Built at its first opening.
    auto* settings = iface->GetComponentInChildren<SettingsPopup>(true);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(Current(), "Tutorial") << "the pause tap is not the step's";
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);

    // The pause and the step both hold time at 0. Resuming may release the pause's hold but not
    // the step's, so the scale stays 0 here and returns to 1 after the step's own tap at the
    // middle of the screen.
    tap(centre(settings->resumeButton.Get()));
    EXPECT_EQ(PopupsController::Instance()->OpenPopupName(), "");
    EXPECT_EQ(Current(), "Tutorial") << "nor is the resume tap";
    EXPECT_TRUE(gm->isTutorial);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f) << "the step keeps the level frozen";

    tap({540, 960});
    EXPECT_EQ(Current(), "Game");
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

// On a narrow phone the screens' subtitles stay inside the screen (their text fits by shrinking).
TEST_F(UiFixture, ScreenSubtitlesStayInsideANarrowScreen) {
    engine::RegisterUiTypes();
    // The narrow size is set before the interface is instantiated, so the layout is measured for a
    // width of 540 pixels.
    engine::Input::SetScreenSize(540, 1200);
    auto* root = engine::GameObject::Create("Managers");
    hub = root->AddComponent<EventController>();
    level = root->AddComponent<LevelController>();
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    engine::GameObject* iface = engine::SceneLoader::Instantiate("Scenes/Parts/Interface");
    ASSERT_NE(iface, nullptr);
    ui = iface->GetComponentInChildren<UIController>(true);
    ASSERT_NE(ui, nullptr);
    for (const char* name : {"Mission", "DailyReward"}) {
        BasePanel* panel = ui->GetPanel(name);
        ASSERT_NE(panel, nullptr) << name;
        engine::Transform* subtitle = panel->transform()->Find("Subtitle");
        ASSERT_NE(subtitle, nullptr) << name;
        const engine::Rect r = subtitle->gameObject()->GetComponent<engine::UiRect>()->ScreenRect();
        EXPECT_GE(r.x, 0.0f) << name;
        EXPECT_LE(r.x + r.width, 540.0f) << name;
    }
    // The screen size outlives the test, so it is put back for those that follow.
    engine::Input::SetScreenSize(1080, 1920);
}

// The screens a level run never opens wait as stand-ins: a start builds none of them, and each
// is built at its first opening in its stand-in's place (parent, sibling order, name), once.
TEST_F(UiFixture, ScreensALevelNeverOpensAreBuiltAtTheirFirstOpeningInTheirPlace) {
    engine::RegisterUiTypes();
    engine::GameObject* iface = LoadShippedInterface();
    ASSERT_TRUE(iface && ui);
    gm->InitLevel();  // the run's first scene: the loading screen, then the level or the menu
    world.RunFrames(2, 1.0f / 60);
    ASSERT_EQ(Current(), "Loading");
    const char* lazy[] = {"Menu", "DailyReward", "VehicleGame", "Mission", "Store", "Story"};
    auto countNamed = [&](const std::string& name) {
        int n = 0;
        for (BasePanel* p : iface->GetComponentsInChildren<BasePanel>(true))
            if (p->panelName == name && !dynamic_cast<LazyPanel*>(p)) ++n;
        return n;
    };
    for (const char* name : lazy) {
        EXPECT_EQ(countNamed(name), 0) << name << " is built at start";
        // BuiltPanel looks without building, unlike GetPanel, so this check does not change what
        // it measures.
        EXPECT_EQ(ui->BuiltPanel(name), nullptr) << name;
    }
    EXPECT_TRUE(iface->GetComponentsInChildren<SettingsPopup>(true).empty());
    EXPECT_TRUE(iface->GetComponentsInChildren<RateUsPopup>(true).empty());
    EXPECT_NE(ui->BuiltPanel("Game"), nullptr) << "the level's own screens are there from the start";

    for (const char* name : lazy) {
        BasePanel* standIn = nullptr;
        for (auto& r : ui->panels)
            if (r && r->panelName == name) standIn = r.Get();
        ASSERT_NE(dynamic_cast<LazyPanel*>(standIn), nullptr) << name;
        engine::Transform* parent = standIn->transform()->Parent();
        const int index = standIn->transform()->GetSiblingIndex();
        const std::string objectName = standIn->gameObject()->Name();
        ui->OpenPanel(name);
        world.RunFrames(1, 1.0f / 60);  // the stand-in goes at the frame's end
        ASSERT_EQ(Current(), name);
        BasePanel* built = ui->CurrentPanel();
        EXPECT_EQ(dynamic_cast<LazyPanel*>(built), nullptr) << name;
        EXPECT_EQ(ui->BuiltPanel(name), built);
        EXPECT_EQ(built->transform()->Parent(), parent) << name;
        EXPECT_EQ(built->transform()->GetSiblingIndex(), index) << name;
        EXPECT_EQ(built->gameObject()->Name(), objectName) << name;
        EXPECT_EQ(VisiblePanels(), 1) << name;
        EXPECT_EQ(countNamed(name), 1) << name;
    }
    // Opened again: the same screen, not another one.
    BasePanel* store = ui->GetPanel("Store");
    ui->OpenPanel("Menu");
    ui->OpenPanel("Store");
    EXPECT_EQ(ui->CurrentPanel(), store);
    EXPECT_EQ(countNamed("Store"), 1);

    PopupsController* popups = PopupsController::Instance();
    ASSERT_NE(popups, nullptr);
    EXPECT_FALSE(popups->IsOpen("Settings"));
    popups->OpenPopup("Settings");
    world.RunFrames(1, 1.0f / 60);
    EXPECT_EQ(popups->OpenPopupName(), "Settings");
    auto settings = iface->GetComponentsInChildren<SettingsPopup>(true);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0]->transform()->Parent(), popups->transform());
    EXPECT_EQ(settings[0]->transform()->GetSiblingIndex(), 1) << "after the dim, before the rating popup";
    // Find builds the popup as opening would, but leaves it closed, so the settings stay the open
    // one.
    BasePopup* rate = popups->Find("RateUs");
    EXPECT_NE(dynamic_cast<RateUsPopup*>(rate), nullptr);
    EXPECT_EQ(rate, iface->GetComponentInChildren<RateUsPopup>(true));
    EXPECT_FALSE(popups->IsOpen("RateUs")) << "found, built, still closed";
    EXPECT_EQ(popups->OpenPopupName(), "Settings");
}
