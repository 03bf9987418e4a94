// Level load: the level copied into the world and its navigation mesh, for every
// shipped level. The first build of a level reads the bake shipped beside it
// (LoadLevel), a retry finds the mesh kept from the first (RetryLevel), and a
// level without a usable bake, as an overlay's, bakes at load (BakeLevel).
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

enum class Mode { First, Retry, Bake };

void LoadLevel(benchmark::State& state, const std::string& name, Mode mode) {
    Setup();
    World world;
    Physics::Install(world);
    Nav::Install(world);
    auto asset = game::LevelAssets::Load(name);
    if (!asset) {
        state.SkipWithError(("no level " + name).c_str());
        return;
    }
    const auto source = mode == Mode::Bake ? game::LevelNavSource::Bake : game::LevelNavSource::ShippedOrBake;
    double bake = 0, build = 0;
    int polygons = 0, fromFile = 0;
    auto forget = [&] {
        Nav::ClearBakeCache();
        game::LevelAssets::ClearCache();  // the shipped bakes read so far; `asset` stays alive
    };
    if (mode == Mode::Retry) {
        forget();
        DestroyImmediate(game::BuildLevelContent(*asset).root);
    }
    for (auto _ : state) {
        if (mode != Mode::Retry) {
            state.PauseTiming();
            forget();
            state.ResumeTiming();
        }
        game::BuiltLevel level = game::BuildLevelContent(*asset, source);
        bake += level.bake.milliseconds;
        build += level.instantiateMilliseconds;
        polygons = level.bake.polygonCount;
        fromFile += level.navFromFile ? 1 : 0;
        state.PauseTiming();
        DestroyImmediate(level.root);
        state.ResumeTiming();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["nav_ms"] = bake / n;
    state.counters["copy_ms"] = build / n;
    state.counters["polygons"] = polygons;
    state.counters["from_file"] = fromFile / n;
}

[[maybe_unused]] const bool registered = [] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(LS_CONTENT_DIR) / "Levels"))
        if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        for (auto [label, mode] : {std::pair{"LoadLevel/", Mode::First}, {"RetryLevel/", Mode::Retry}, {"BakeLevel/", Mode::Bake}})
            benchmark::RegisterBenchmark((label + name).c_str(), [name, mode](benchmark::State& s) { LoadLevel(s, name, mode); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
    }
    return true;
}();

}  // namespace
