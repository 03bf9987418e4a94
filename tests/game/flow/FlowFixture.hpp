/*
 * Gives each flow test a world with in-memory settings, the shipped content and a recorder for
 * attribution tokens. SetUp must run before BuildScene, since the managers read settings as they
 * are created. Tests store their settings between the two and then drive the returned game
 * manager.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_flow/Attribution.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"

// A scene with a hub, a level controller and a game manager, built in code.
struct FlowFixture : ::testing::Test {
    engine::World world;
    std::vector<std::string> tracked;

    void SetUp() override {
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        engine::Assets::ClearCache();
        game::RegisterFlowTypes();
        engine::Tweens::Install(world);
        game::Attribution::SetService([this](const std::string& t) { tracked.push_back(t); });
    }
    void TearDown() override {
        // The service captures this fixture, so it is taken out before the fixture goes.
        game::Attribution::SetService(nullptr);
        // Building a game manager switches logging off for the whole process; the next test needs
        // it back.
        engine::Log::SetEnabled(true);
    }

    game::GameManager* BuildScene() {
        auto* root = engine::GameObject::Create("Managers");
        root->AddComponent<game::EventController>()->priority = 0;
        auto* lc = root->AddComponent<game::LevelController>();
        lc->priority = 1;
        return engine::GameObject::Create("GameManager")->AddComponent<game::GameManager>();
    }
};
