// The drawn frame of a whole level played by the bot in an offscreen 1280x720
// window: draw-and-swap time per frame, split into the run view and the scope
// view. Run with LP_NUM_THREADS=2 for a phone-like software rasteriser; LS_BENCH_SECONDS
// shortens the level (game seconds, 60 by default).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Game.hpp"
#include "WindowedRun.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_render/Renderer.hpp"
#include "game_player/Character.hpp"

namespace {

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

void LevelFrame(benchmark::State& state) {
    bench_game::UseOffscreenWindow();
    const int level = bench_game::BenchLevel(static_cast<int>(state.range(0)));
    std::vector<double> run, scope, runDraws, scopeDraws, runTris, scopeTris, scopeCams;
    for (auto _ : state) {
        longshot::Options o = bench_game::WindowedBotRun(
            level, "ls_bench_frame", std::getenv("LS_BENCH_SECONDS") ? std::atof(std::getenv("LS_BENCH_SECONDS")) : 60);
        o.frameProbe = [&](double) {
            engine::World& w = engine::World::Current();
            auto* rs = w.GetSystem<engine::RenderSystem>();
            auto* c = w.FindObjectOfType<game::Character>();
            if (!rs || !c) return;
            rs->SetSyncTiming(true);
            if (c->characterStatusData.isBulletCamera) return;
            const bool inScope = c->firstPersonParent && c->firstPersonParent->ActiveInHierarchy();
            (inScope ? scope : run).push_back(rs->LastDrawSeconds() * 1000.0);
            const engine::RendererStats& st = rs->GetRenderer().Stats();
            (inScope ? scopeDraws : runDraws).push_back(st.drawCalls);
            (inScope ? scopeTris : runTris).push_back(st.triangles);
            if (inScope) scopeCams.push_back(st.cameras);
        };
        if (longshot::Run(o) != 0) state.SkipWithError("the level did not run");
        std::filesystem::remove_all(o.dataDir);
    }
    state.counters["run_mean_ms"] = Mean(run);
    state.counters["run_p95_ms"] = Percentile(run, 0.95);
    state.counters["scope_mean_ms"] = Mean(scope);
    state.counters["scope_p95_ms"] = Percentile(scope, 0.95);
    state.counters["frames"] = static_cast<double>(run.size() + scope.size());
    state.counters["run_draws"] = Mean(runDraws);
    state.counters["scope_draws"] = Mean(scopeDraws);
    state.counters["run_tris"] = Mean(runTris);
    state.counters["scope_tris"] = Mean(scopeTris);
    state.counters["scope_cameras"] = Mean(scopeCams);
}
// Level 49, the barricaded street: the most enemies, props and civilians.
BENCHMARK(LevelFrame)->Arg(49)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
