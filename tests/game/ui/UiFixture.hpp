/*
 * Sets up the shared ground for the UI tests: fresh settings, registered types, and a scene of
 * managers and panels made in code or loaded from the shipped interface. SetUp resets the
 * process-wide state and installs tweens and input into the world, and a test then calls
 * BuildScene or LoadShippedInterface to fill the pointers. The small readers at the end turn the
 * controller's state into names and counts that are easy to compare. They need ui to be set, so
 * they come after one of those two calls.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "game_store/StorePanel.hpp"
#include "engine_input/Input.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_flow/Attribution.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"
#include "game_progression/Progression.hpp"
#include "game_progression/TutorialController.hpp"
#include "game_ui/GameUi.hpp"
#include "game_ui/Panels.hpp"
#include "game_ui/UIController.hpp"
#include "game_missions/Missions.hpp"
#include "game_progression/GameStatController.hpp"

// A game scene built in code: hub, level controller, game manager, the UI
// controller with one panel per name, and the tutorial controller.
struct UiFixture : ::testing::Test {
    engine::World world;
    std::vector<std::string> tracked;
    // These pointers own nothing; the objects belong to the scene. They are null until a scene is
    // made, and tutorials is filled by BuildScene alone.
    game::EventController* hub = nullptr;
    game::LevelController* level = nullptr;
    game::GameManager* gm = nullptr;
    game::UIController* ui = nullptr;
    game::TutorialController* tutorials = nullptr;
    int storyStarts = 0;

    void SetUp() override {
        UseFreshSettings();
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        engine::Assets::ClearCache();
        engine::Time::Reset();
        engine::RegisterUiTypes();
        game::RegisterFlowTypes();
        game::RegisterProgressionTypes();
        game::RegisterUiGameTypes();
        game::RegisterMissionTypes();  // the shipped interface holds the contracts, daily gift and story screens
        game::RegisterStoreTypes();    // and the store
        // Tweens and input are tied to one world. A test that makes another world has to install
        // what it needs there as well.
        engine::Tweens::Install(world);
        engine::Input::Install(world);
        engine::Input::SetScreenSize(1080, 1920);
        // The callback captures this fixture, so TearDown must clear the service before the
        // fixture is gone.
        game::Attribution::SetService([this](const std::string& t) { tracked.push_back(t); });
        // Makes the next controller the first of a new run, which clears the per-run keys. Keys a
        // test wants to keep are stored after that, or after BeginAppRun.
        game::BaseUIController::ResetAppRun();
    }
    void TearDown() override {
        game::Attribution::SetService(nullptr);
        engine::Log::SetEnabled(true);
        // The time scale is global and some tests leave it at 0, which would freeze the tests that
        // follow.
        engine::Time::timeScale = 1;
    }

    // A store past the game manager's one-time wipe.
    static void UseFreshSettings() {
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        // With this key present the game manager skips its wipe, so keys stored before the scene
        // is built survive it.
        engine::Prefs::SetInt("RemoveAllPrefs2", 1);
    }

    template <class P = game::BasePanel>
    P* AddPanel(const std::string& name, engine::Transform* parent) {
        // Needs ui to be set already, because the new panel is added to its list. The name goes on
        // both the object and panelName, the field Current and Previous report.
        auto* go = engine::GameObject::Create(name, parent);
        go->AddComponent<engine::UiRect>();
        auto* p = go->AddComponent<P>();
        p->panelName = name;
        ui->panels.emplace_back(p);
        return p;
    }

    // The shipped interface under a hub, a level controller and a game manager; null when it doesn't load.
    engine::GameObject* LoadShippedInterface() {
        auto* root = engine::GameObject::Create("Managers");
        hub = root->AddComponent<game::EventController>();
        level = root->AddComponent<game::LevelController>();
        gm = engine::GameObject::Create("GameManager")->AddComponent<game::GameManager>();
        engine::GameObject* iface = engine::SceneLoader::Instantiate("Scenes/Parts/Interface");
        // When the load fails ui keeps its old value, so callers check the returned pointer before
        // using it.
        if (iface) ui = iface->GetComponentInChildren<game::UIController>(true);
        return iface;
    }

    // Every panel name of the scene, with the kinds the controller relies on.
    void BuildScene(int currentLevel = 1) {
        auto* root = engine::GameObject::Create("Managers");
        hub = root->AddComponent<game::EventController>();
        level = root->AddComponent<game::LevelController>();
        level->priority = 1;
        // Set while building because the first screen chosen by Init depends on the level.
        level->SetCurrentLevel(currentLevel);
        gm = engine::GameObject::Create("GameManager")->AddComponent<game::GameManager>();
        tutorials = engine::GameObject::Create("Tutorial")->AddComponent<game::TutorialController>();
        tutorials->priority = 3;
        auto* canvasGo = engine::GameObject::Create("Interface");
        canvasGo->AddComponent<engine::Canvas>();
        ui = canvasGo->AddComponent<game::UIController>();
        ui->priority = 5;
        auto* t = canvasGo->transform();
        AddPanel<game::LoadingPanel>("Loading", t)->waitTime = 1;
        AddPanel<game::MenuPanel>("Menu", t);
        AddPanel("DailyReward", t);
        AddPanel<game::GamePanel>("Game", t);
        AddPanel<game::VehicleGamePanel>("VehicleGame", t);
        AddPanel<game::FinishPanel>("Finish", t);
        AddPanel<game::GameOverPanel>("GameOver", t);
        AddPanel<game::TutorialPanel>("Tutorial", t);
        AddPanel("Mission", t);
        AddPanel("Store", t);  // the store screen has its own library and tests
        // Building a scene does not reset this count, so a test that builds several sets it to
        // zero itself.
        hub->OnStartStoryLevel.Add(hub, [this] { ++storyStarts; });
    }

    std::string Current() const {
        game::BasePanel* p = ui->CurrentPanel();
        // An empty string stands for no panel, so a test can compare names without a null check.
        return p ? p->panelName : "";
    }
    std::string Previous() const {
        game::BasePanel* p = ui->PreviousPanel();
        return p ? p->panelName : "";
    }
    int VisiblePanels() const {
        int n = 0;
        for (auto& r : ui->panels)
            if (r && r->gameObject()->ActiveSelf()) ++n;
        return n;
    }
    template <class P>
    P* Panel(const std::string& name) const {
        // The cast gives null when the panel found is of another kind than P.
        return dynamic_cast<P*>(ui->GetPanel(name));
    }
};
