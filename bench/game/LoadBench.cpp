// Level load: the level copied into the world and its navigation mesh, for every
// shipped level; the first build of a level bakes, a retry finds the mesh in the
// bake cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Game.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "game_levels/LevelAssets.hpp"

using namespace engine;

namespace {

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    Log::SetStderr(false);
    Prefs::Use(SettingsStore::InMemory());
    Paths::SetContentRoots({LS_CONTENT_DIR});
    longshot::RegisterAllTypes();
}

void LoadLevel(benchmark::State& state, const std::string& name, bool retry) {
    Setup();
    World world;
    Physics::Install(world);
    Nav::Install(world);
    auto asset = game::LevelAssets::Load(name);
    if (!asset) {
        state.SkipWithError(("no level " + name).c_str());
        return;
    }
    double bake = 0, build = 0;
    int polygons = 0;
    if (retry) {
        Nav::ClearBakeCache();
        DestroyImmediate(game::BuildLevelContent(*asset).root);
    }
    for (auto _ : state) {
        if (!retry) Nav::ClearBakeCache();
        game::BuiltLevel level = game::BuildLevelContent(*asset);
        bake += level.bake.milliseconds;
        build += level.instantiateMilliseconds;
        polygons = level.bake.polygonCount;
        state.PauseTiming();
        DestroyImmediate(level.root);
        state.ResumeTiming();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["bake_ms"] = bake / n;
    state.counters["copy_ms"] = build / n;
    state.counters["polygons"] = polygons;
}

[[maybe_unused]] const bool registered = [] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(LS_CONTENT_DIR) / "Levels"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        benchmark::RegisterBenchmark(("LoadLevel/" + name).c_str(), [name](benchmark::State& s) { LoadLevel(s, name, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("RetryLevel/" + name).c_str(), [name](benchmark::State& s) { LoadLevel(s, name, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    return true;
}();

}  // namespace
