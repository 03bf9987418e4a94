/*
 * Times combat through two scenes built from the shared yard helpers. The first runs whole world
 * frames while twenty enemies fight, and counts their shots through a static event; the second
 * leaves the world still and repeats one ray cast with its classification. Both build the scene
 * and step the world before the timed loop, so setup stays out of the result.
 */
#include <benchmark/benchmark.h>

#include "CombatScene.hpp"

using namespace engine;
using namespace game;

// One frame of a busy point: 20 enemies in cover behind crates, all firing bursts.
static void BM_BusyFrameTwentyEnemiesFiring(benchmark::State& state) {
    World world;
    combat_scene::Setup(world);
    combat_scene::Yard();
    Vec3 player(0, 0, 0);
    std::vector<EnemyController*> enemies;
    for (int i = 0; i < 20; ++i) {
        // Five columns, rows six units apart: i = 7 gives x = 0 and z = 26. The crate goes one
        // unit nearer the player at the origin, between the two.
        Vec3 at((i % 5 - 2) * 3.0f, 0, 20.0f + (i / 5) * 6.0f);
        combat_scene::Box("Crate", at + Vec3(0, 0.5f, -1), {1.6f, 1, 0.6f}, {0.6f, 0.45f, 0.26f, 1});
        enemies.push_back(combat_scene::Enemy(i % 2 ? "Characters/Enemy_Rifle" : "Characters/Enemy_Pistol", at));
    }
    world.Frame(1.0f / 60);
    for (auto* e : enemies) {
        e->Init();
        e->CoverFacing(&player);
    }
    int shots = 0;
    EnemyController::OnFiredAtPlayer.Add([&](EnemyController*) { ++shots; });
    world.RunSeconds(2.0f);  // past the first burst delays
    for (auto _ : state) world.Frame(1.0f / 60);
    state.counters["shotsPerFrame"] = benchmark::Counter(shots, benchmark::Counter::kAvgIterations);
    // The event is static and its handler refers to the local shots, so it must be cleared before
    // this function returns. The library may also call the function several times, and handlers
    // would pile up.
    EnemyController::OnFiredAtPlayer.Clear();
}
BENCHMARK(BM_BusyFrameTwentyEnemiesFiring)->Unit(benchmark::kMicrosecond);

// One shot's ray walk: the 200-unit ray through a line of enemies and props, classified.
static void BM_ShotRayWalk(benchmark::State& state) {
    World world;
    combat_scene::Setup(world);
    combat_scene::Yard();
    for (int i = 0; i < 8; ++i) combat_scene::Enemy("Characters/Enemy_Rifle", Vec3(0, 0, 10.0f + i * 4.0f));
    // Where i % 8 is 4 the wall sits at x = 0, so five walls, at z = 50 to 98, stand in the ray's
    // line behind the enemies at z = 10 to 38.
    for (int i = 0; i < 40; ++i)
        combat_scene::Box("Wall", Vec3((i % 8 - 4) * 5.0f, 1.5f, 50.0f + (i / 8) * 12.0f), {3, 3, 0.4f},
                          {0.7f, 0.7f, 0.72f, 1});
    world.Frame(1.0f / 60);
    std::size_t hits = 0;
    for (auto _ : state) {
        auto shot = ClassifyShot(CastShot(Vec3(0, 1.76f, 0), Vec3(0, 0, 1)));
        hits += shot.filteredHits.size();
        benchmark::DoNotOptimize(shot);
    }
    state.counters["hitsActedOn"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShotRayWalk)->Unit(benchmark::kMicrosecond);
