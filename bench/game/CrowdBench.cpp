// One simulated frame of the busiest shipped level laid over with a crowd of
// enemies, as the game plays it: the current point's enemies shown, in cover
// and firing; the other points' enemies hidden; the dead of earlier points
// lying where they fell. The cost of a crowd, and of the bodies it leaves behind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "Game.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Random.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_physics/Rigidbody.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_combat/Combat.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameManager.hpp"
#include "game_levels/LevelAssets.hpp"

using namespace engine;

namespace {

constexpr const char* kBusiestLevel = "City2_Barricade";  // level 49: the most enemies, props and civilians
constexpr int kShown = 10;  // living enemies at the current point

struct Crowd {
    World world;
    std::vector<game::EnemyController*> enemies;
    std::vector<Rigidbody*> deadBodies;
    std::vector<GameObject*> roots;

    Crowd(int count, int dead) {
        Log::SetStderr(false);
        Prefs::Use(SettingsStore::InMemory());
        Paths::SetContentRoots({LS_CONTENT_DIR});
        Random::InitState(7);
        longshot::RegisterAllTypes();
        Tweens::Install(world);
        Physics::Install(world);
        Nav::Install(world);
        Audio::Install(world, true);
        auto* managers = GameObject::Create("Managers");
        managers->AddComponent<game::EventController>();
        GameObject::Create("GameManager")->AddComponent<game::GameManager>();
        auto asset = game::LevelAssets::Load(kBusiestLevel);
        if (!asset) std::abort();
        game::BuiltLevel level = game::BuildLevelContent(*asset);
        // The level's own enemies wait at points not reached yet: hidden, as the character leaves them.
        for (auto* e : level.root->GetComponentsInChildren<game::EnemyController>()) e->gameObject()->SetActive(false);
        // Enemies on a grid over the walked area, each snapped onto the navigation
        // mesh; those to be shot stand apart, so the living don't walk into the bodies.
        for (int i = 0; i < count; ++i) {
            int row = i < dead ? i / 10 : (dead + 9) / 10 * 2 + 1 + (i - dead) / 20;
            int column = i < dead ? (i % 10) * 2 : i % 20;
            Vec3 wish((column - 10) * 2.0f, 0, 6.0f + row * 3.0f);
            NavMeshHit hit;
            if (Nav::SamplePosition(wish, 6.0f, hit)) wish = hit.position;
            GameObject* go = SceneLoader::Instantiate(i % 2 ? "Characters/Enemy_Rifle" : "Characters/Enemy_Pistol");
            go->transform()->SetPositionAndRotation(wish, Math::Euler(0, 180, 0));
            enemies.push_back(go->GetComponent<game::EnemyController>());
            roots.push_back(go);
        }
        world.RunSeconds(1.0f);
        // Shoot the first `dead` in the chest from the front, then let them fall and settle.
        for (int i = 0; i < dead && i < count; ++i) {
            game::EnemyController* e = enemies[i];
            Collider* chest = nullptr;
            for (Collider* c : e->gameObject()->GetComponentsInChildren<Collider>())
                if (c->gameObject()->Name() == "chest") chest = c;
            if (!chest) std::abort();
            RaycastHit hit;
            hit.collider = chest;
            hit.transform = chest->transform();
            hit.rigidbody = chest->attachedRigidbody();
            hit.point = chest->transform()->Position();
            Vec3 dir = -e->transform()->Forward();
            hit.normal = -dir;
            e->Hit(dir, hit, game::BodyPart::Body, false);
            for (Rigidbody* rb : e->gameObject()->GetComponentsInChildren<Rigidbody>(true)) deadBodies.push_back(rb);
        }
        // The living: the current point's shown and fighting, the rest hidden until their point.
        Vec3 player(0, 0, 0);
        for (int i = dead; i < count; ++i) {
            game::EnemyController* e = enemies[i];
            if (i - dead < kShown) {
                e->Init();
                e->CoverFacing(&player);
            } else {
                e->gameObject()->SetActive(false);
            }
        }
        world.RunSeconds(10.0f);
    }

    int Sleeping() const {
        int n = 0;
        for (Rigidbody* rb : deadBodies) n += rb->IsSleeping() ? 1 : 0;
        return n;
    }
};

// Out of line so an instruction count can be limited to the measured frames.
[[gnu::noinline]] void MeasuredFrame(World& world) { world.Frame(1.0f / 60); }

void BM_CrowdFrame(benchmark::State& state) {
    Crowd crowd(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) MeasuredFrame(crowd.world);
    state.counters["deadBodies"] = static_cast<double>(crowd.deadBodies.size());
    state.counters["sleeping"] = crowd.Sleeping();
}
// 200 enemies with 50 dead, and the 150 living alone: the difference is what the dead cost.
BENCHMARK(BM_CrowdFrame)->Args({200, 50})->Args({150, 0})->Unit(benchmark::kMillisecond);

}  // namespace
