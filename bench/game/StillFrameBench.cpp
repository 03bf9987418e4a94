// One drawn frame of a level, held still and drawn again and again in an offscreen 1280x720
// window: the bot plays the level until the view asked for (run or scope) has been on for a
// while past LS_BENCH_AT game seconds (8 by default), then the same world is drawn
// LS_BENCH_DRAWS times (120). Reports medians of the wall time per frame (draw and wait for the
// rasteriser), of the game thread's own CPU time in it and of the rasteriser threads' CPU time,
// and the last frame's draws (the shadow map is redrawn every third frame). Steadier than the
// whole level's frame mean: the same frame each time. LS_BENCH_SHOT=PATH writes the frame as a
// PNG. Run with LP_NUM_THREADS=2.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "Game.hpp"
#include "WindowedRun.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_render/Renderer.hpp"
#include "game_player/Character.hpp"

namespace {

double Seconds(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void StillFrame(benchmark::State& state) {
    bench_game::UseOffscreenWindow();
    const int level = bench_game::BenchLevel(static_cast<int>(state.range(0)));
    const bool wantScope = state.range(1) != 0;
    const double at = std::getenv("LS_BENCH_AT") ? std::atof(std::getenv("LS_BENCH_AT")) : 8.0;
    const int kDraws = std::getenv("LS_BENCH_DRAWS") ? std::atoi(std::getenv("LS_BENCH_DRAWS")) : 120;
    std::vector<double> wall, game, raster;
    engine::RendererStats stats;
    for (auto _ : state) {
        longshot::Options o = bench_game::WindowedBotRun(level, "ls_bench_still", at + 40);
        int onFor = 0;
        bool done = false;
        o.frameProbe = [&](double) {
            if (done) return;
            engine::World& w = engine::World::Current();
            auto* rs = w.GetSystem<engine::RenderSystem>();
            auto* c = w.FindObjectOfType<game::Character>();
            if (!rs || !c || c->characterStatusData.isBulletCamera || engine::Time::time < at) return;
            const bool inScope = c->firstPersonParent && c->firstPersonParent->ActiveInHierarchy();
            // A few frames into the view, so the camera has settled.
            onFor = inScope == wantScope ? onFor + 1 : 0;
            if (onFor < 20) return;
            done = true;
            engine::Renderer& r = rs->GetRenderer();
            const int width = rs->GetWindow().Width(), height = rs->GetWindow().Height();
            r.Finish();
            for (int k = 0; k < kDraws; ++k) {
                const double w0 = Seconds(CLOCK_MONOTONIC), g0 = Seconds(CLOCK_THREAD_CPUTIME_ID), p0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                r.DrawFrame(width, height);
                r.Finish();
                const double w1 = Seconds(CLOCK_MONOTONIC), g1 = Seconds(CLOCK_THREAD_CPUTIME_ID), p1 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
                wall.push_back((w1 - w0) * 1000.0);
                game.push_back((g1 - g0) * 1000.0);
                raster.push_back(((p1 - p0) - (g1 - g0)) * 1000.0);
            }
            stats = r.Stats();
            if (const char* shot = std::getenv("LS_BENCH_SHOT")) r.Screenshot(shot, width, height);
            // Ends the run as closing the window would.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        };
        longshot::Run(o);
        std::filesystem::remove_all(o.dataDir);
        if (!done) state.SkipWithError("the view never came");
    }
    state.counters["wall_ms"] = Median(wall);
    state.counters["game_thread_ms"] = Median(game);
    state.counters["raster_cpu_ms"] = Median(raster);
    state.counters["draws"] = stats.drawCalls;
    state.counters["tris"] = stats.triangles;
    state.counters["casters"] = stats.shadowCasters;
    state.counters["particles"] = stats.particles;
}
// Level 49, the barricaded street (the busiest); 29, the night avenue; 46, the embassy street.
BENCHMARK(StillFrame)->ArgNames({"level", "scope"})->ArgsProduct({{49, 29, 46}, {0, 1}})->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
