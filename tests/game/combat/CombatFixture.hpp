/*
 * Builds a small world for combat tests and records what the fight reports. SetUp resets shared
 * engine state, registers the component types, installs the systems and subscribes recorders to
 * the hub and to a static event; these fill stats, deaths, groupDeaths and shotsAtPlayer, which
 * tests read back. SpawnEnemy places a template and initialises it, and Shoot carries a ray
 * through casting, classification and the handlers of the objects it struck. World time moves when
 * a frame runs, and SpawnEnemy runs one itself.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Random.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/Combat.hpp"
#include "game_flow/Attribution.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"
#include "engine_render/ParticleSystem.hpp"
#include "engine_nav/NavMeshAgent.hpp"
#include "engine_platform/Log.h"
#include <set>
#include <tuple>

// A level-less scene: hub, game manager, physics; enemies from the shipped templates.
struct CombatFixture : ::testing::Test {
    engine::World world;
    game::EventController* hub = nullptr;
    game::GameManager* gm = nullptr;
    // Amount and statistic of each report, in the order raised.
    std::vector<std::pair<int, game::GameStatType>> stats;
    // For counting only: a controller can be destroyed soon after its report, so these pointers
    // must not be followed later.
    std::vector<game::EnemyController*> deaths;
    std::vector<std::vector<engine::Ref<game::EnemyController>>> groupDeaths;
    int shotsAtPlayer = 0;

    void SetUp() override {
        engine::Time::Reset();
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        engine::Assets::ClearCache();
        // A fixed seed makes the random draws repeat from run to run.
        engine::Random::InitState(7);
        engine::RegisterPhysicsTypes();
        engine::RegisterNavTypes();
        engine::RegisterAnimTypes();
        engine::RegisterCameraTypes();
        engine::RegisterRenderTypes();
        engine::RegisterAudioTypes();
        game::RegisterFlowTypes();
        game::RegisterCombatTypes();
        engine::Tweens::Install(world);
        engine::Physics::Install(world);
        engine::Nav::Install(world);
        engine::Audio::Install(world, true);
        auto* managers = engine::GameObject::Create("Managers");
        hub = managers->AddComponent<game::EventController>();
        gm = engine::GameObject::Create("GameManager")->AddComponent<game::GameManager>();
        hub->OnChangeGameStatData.Add([this](int n, game::GameStatType t) { stats.push_back({n, t}); });
        hub->OnEnemyDeadEvent.Add([this](game::EnemyController* e) { deaths.push_back(e); });
        hub->OnMultipleEnemyDeadEvent.Add(
            [this](const std::vector<engine::Ref<game::EnemyController>>& l) { groupDeaths.push_back(l); });
        // The event is static and outlives a fixture, so handlers from earlier use are dropped
        // before this one is added.
        game::EnemyController::OnFiredAtPlayer.Clear();
        game::EnemyController::OnFiredAtPlayer.Add([this](game::EnemyController*) { ++shotsAtPlayer; });
    }
    // The handler captures this; left in the static event, it would point at a destroyed fixture.
    void TearDown() override { game::EnemyController::OnFiredAtPlayer.Clear(); }

    // Adds up amounts, not entries: {1, KillCount}, {2, Explosion}, {1, KillCount} gives 2 for
    // KillCount.
    int Count(game::GameStatType t) const {
        int n = 0;
        for (auto& s : stats) n += s.second == t ? s.first : 0;
        return n;
    }

    // The default yaw of 180 turns the enemy towards -Z, which faces a shooter near the origin. A
    // missing template or controller fails the test and returns null.
    game::EnemyController* SpawnEnemy(const std::string& tmpl, engine::Vec3 at, float yaw = 180) {
        engine::GameObject* go = engine::SceneLoader::Instantiate(tmpl);
        EXPECT_NE(go, nullptr) << tmpl;
        if (!go) return nullptr;
        go->transform()->SetPositionAndRotation(at, engine::Math::Euler(0, yaw, 0));
        auto* e = go->GetComponent<game::EnemyController>();
        EXPECT_NE(e, nullptr) << tmpl;
        world.Frame(1.0f / 60);
        if (e) e->Init();
        return e;
    }

    // World centre of a limb's hit collider (poses move the limbs).
    static engine::Vec3 Aim(game::EnemyController* e, const std::string& bone) {
        // If no hit collider sits on the named bone, t stays at the enemy's root.
        engine::Transform* t = e->transform();
        for (auto* h : e->gameObject()->GetComponentsInChildren<game::EnemyHit>())
            if (h->gameObject()->Name() == bone) t = h->transform();
        engine::Vec3 c(0.0f);
        if (auto* col = t->gameObject()->GetComponent<engine::Collider>()) c = col->center;
        return t->TransformPoint(c);
    }

    // The shot as the fire routine walks it: nearest first, one hit per enemy.
    game::ShotClassification Shoot(engine::Vec3 from, engine::Vec3 dir) {
        auto c = game::ClassifyShot(game::CastShot(from, dir));
        // The direction handed on runs from the muzzle to the hit point and is not normalised.
        // Objects without a shootable, such as walls, are skipped.
        for (const auto& h : c.filteredHits)
            if (auto* s = game::BaseShootable::Find(h.gameObject())) s->OnEnemyShot(h.point - from, h);
        return c;
    }
};
