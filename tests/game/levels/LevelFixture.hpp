/*
 * Shared setup for the level tests: two gtest fixtures and a temporary content folder. Both
 * fixtures put settings in memory, point the content roots at the shipped folder, empty the asset
 * caches, register the component types and install the world's systems, in that order.
 * ShippedLevelWorld stops there, while LevelFixture also resets time and the level config and can
 * build a hub, manager and level controller through MakeScene. TempContent holds JSON written by a
 * test, which counts only once its folder is passed on as a content root or to the validator.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_combat/Combat.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"
#include "game_levels/Levels.hpp"
#include "game_player/Player.hpp"

// Both fixtures call this from SetUp, so in a process that runs several tests the same types are
// registered again each time.
inline void RegisterLevelTestTypes() {
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterAnimTypes();
    engine::RegisterCameraTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterAudioTypes();
    game::RegisterFlowTypes();
    game::RegisterPlayerTypes();
    game::RegisterCombatTypes();
    game::RegisterLevelTypes();
}

// A folder of fixture content laid over the shipped content; removed at the end.
struct TempContent {
    // The path depends only on gtest's seed and the test's name, so each TempContent built within
    // one test uses the same folder and starts by emptying it. It has to be built while a test is
    // running, because current_test_info() is null outside one.
    std::filesystem::path dir;
    TempContent() {
        dir = std::filesystem::temp_directory_path() /
              ("ls_levels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TempContent() { std::filesystem::remove_all(dir); }
    // The path is relative and has no extension: "Levels/Fixture" becomes Levels/Fixture.json
    // under dir. Missing parent folders are made, an existing file is replaced, and the temporary
    // stream closes before the call returns, so the file can be read at once.
    void Write(const std::string& path, const nlohmann::json& j) const {
        auto file = dir / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << j.dump(1);
    }
};

// A world with physics and navigation over the shipped content, for tests that
// load shipped levels on their own (no level controller).
struct ShippedLevelWorld : ::testing::Test {
    engine::World world;
    void SetUp() override {
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        // The caches are emptied after the roots are set, so a file found under an earlier test's
        // overlay is not served again here.
        engine::Assets::ClearCache();
        game::LevelAssets::ClearCache();
        engine::Nav::ClearBakeCache();
        RegisterLevelTestTypes();
        engine::Physics::Install(world);
        engine::Nav::Install(world);
    }
    // LevelFixture does not clear the bake cache in its own SetUp, so meshes baked here are
    // dropped before another fixture can meet them.
    void TearDown() override { engine::Nav::ClearBakeCache(); }
};

// The pieces of the game scene the level controller talks to, built in code.
struct LevelFixture : ::testing::Test {
    engine::World world;
    // These three stay null until MakeScene runs. They point at components held by game objects,
    // so the fixture must not delete them.
    game::EventController* hub = nullptr;
    game::GameManager* gm = nullptr;
    game::levels::LevelController* lc = nullptr;

    void SetUp() override {
        engine::Time::Reset();
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        engine::Assets::ClearCache();
        game::LevelAssets::ClearCache();
        game::LevelConfig::Reset();
        RegisterLevelTestTypes();
        engine::Tweens::Install(world);
        engine::Physics::Install(world);
        engine::Nav::Install(world);
    }
    void TearDown() override {
        game::LevelConfig::Reset();
        game::LevelAssets::ClearCache();
        engine::Log::SetEnabled(true);
    }

    // Hub, manager and level controller; `beforeWake` runs before their Awake.
    void MakeScene(int debugLevel = -1) {
        // Awake is held back until EndBatch, so debugLevel and priority are already set when the
        // level controller wakes, and the three components exist before the first of them does.
        world.BeginBatch();
        auto* managers = engine::GameObject::Create("Managers");
        hub = managers->AddComponent<game::EventController>();
        auto* level = engine::GameObject::Create("LevelController");
        lc = level->AddComponent<game::levels::LevelController>();
        lc->debugLevel = debugLevel;
        lc->priority = 1;
        gm = engine::GameObject::Create("GameManager")->AddComponent<game::GameManager>();
        world.EndBatch();
    }

    static game::LevelDataModelList Catalogue(std::initializer_list<game::LevelDataModel> entries) {
        game::LevelDataModelList list;
        list.levelDataList = entries;
        return list;
    }
};
