// The frames around a level's build in a window, as a player meets them: the
// boot and loading screens, the frame that builds the level and the first frames
// that draw it. Reports the build frame, the worst frame from the game scene's
// load until two seconds after the build, and how many of those passed 33 ms
// (work only: the frame pacing's sleep is left out).
//
// Run under a display (xvfb-run) or SDL_VIDEODRIVER=offscreen, with
// LP_NUM_THREADS=2 for a phone-like software rasteriser. LS_BENCH_LEVEL plays
// another level (0: the player's way in, through the menu's play button);
// LS_BENCH_FRAMES=1 prints every frame of the window on stderr.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Game.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_render/Renderer.hpp"
#include "game_levels/LevelController.hpp"

namespace {

struct FrameRecord {
    double workMs = 0;  // the frame less its pacing sleep
    double drawMs = 0;  // draw and swap
    bool gameScene = false;
    bool built = false;  // the level existed at the end of this frame
    int frameCount = 0;  // Time::frameCount after the frame
};

void BuildFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int level = std::getenv("LS_BENCH_LEVEL") ? std::atoi(std::getenv("LS_BENCH_LEVEL")) : static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
    const bool print = std::getenv("LS_BENCH_FRAMES") != nullptr;
    double buildMs = 0, worstMs = 0, afterMs = 0;
    int over = 0;
    for (auto _ : state) {
        auto dir = std::filesystem::temp_directory_path() / ("ls_bench_build_" + std::to_string(level));
        std::filesystem::remove_all(dir);
        std::vector<FrameRecord> frames;
        longshot::Options o;
        o.bot = true;
        o.level = level;
        o.seed = 1;
        o.dataDir = dir;
        // Level 0 starts where a player does: the loading screen, the menu, its play button.
        o.maxSeconds = std::getenv("LS_BENCH_SECONDS") ? std::atof(std::getenv("LS_BENCH_SECONDS")) : level > 0 ? 4 : 12;
        o.width = width;
        o.height = height;
        o.frameProbe = [&](double seconds) {
            engine::World& w = engine::World::Current();
            auto* rs = w.GetSystem<engine::RenderSystem>();
            FrameRecord f;
            f.workMs = (seconds - (rs ? rs->LastPaceSeconds() : 0.0)) * 1000.0;
            f.drawMs = rs ? rs->LastDrawSeconds() * 1000.0 : 0.0;
            f.gameScene = w.ActiveSceneName() == "GameScene";
            f.frameCount = engine::Time::frameCount;
            auto* lc = game::levels::LevelController::Instance();
            f.built = lc && lc->IsCreatedLevel();
            frames.push_back(f);
        };
        if (longshot::Run(o) != 0) state.SkipWithError("the level did not run");
        std::filesystem::remove_all(dir);
        std::size_t first = frames.size(), build = frames.size();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (first == frames.size() && frames[i].gameScene) first = i;
            if (build == frames.size() && frames[i].built) build = i;
        }
        if (build == frames.size()) {
            state.SkipWithError("the level was never built");
            return;
        }
        // Two seconds of frames after the build, at the frame times seen.
        std::size_t last = build;
        for (double t = 0; last + 1 < frames.size() && t < 2000.0;) t += std::max(frames[++last].workMs, 1000.0 / 60.0);
        buildMs = frames[build].workMs;
        worstMs = afterMs = 0;
        over = 0;
        for (std::size_t i = first; i <= last; ++i) {
            worstMs = std::max(worstMs, frames[i].workMs);
            if (i > build) afterMs = std::max(afterMs, frames[i].workMs);
            if (frames[i].workMs > 33.0) ++over;
        }
        if (print)
            for (std::size_t i = first > 5 ? first - 5 : 0; i <= last; ++i)
                std::fprintf(stderr, "frame %4d %7.2f ms (simulation %6.2f, draw %6.2f)%s%s\n", frames[i].frameCount, frames[i].workMs,
                             frames[i].workMs - frames[i].drawMs, frames[i].drawMs,
                             frames[i].gameScene ? "" : " boot", i == build ? "  <- level built" : "");
    }
    state.counters["build_frame_ms"] = buildMs;
    state.counters["next_worst_ms"] = afterMs;
    state.counters["worst_ms"] = worstMs;
    state.counters["over_33ms"] = over;
}

// The player's way in (0), level 1, the busiest (49) and the two slowest loads
// (45, 57); landscape and portrait.
BENCHMARK(BuildFrame)
    ->ArgsProduct({{0, 1, 45, 49, 57}, {1280}, {720}})
    ->ArgsProduct({{0, 1, 45, 49, 57}, {540}, {960}})
    ->ArgNames({"level", "w", "h"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
