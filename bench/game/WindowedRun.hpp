#pragma once
// The drawn-frame benchmarks' run: the bot plays a level in a 1280x720 window on SDL's
// offscreen driver (no display needed), from a fresh data folder each time.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Game.hpp"

namespace bench_game {

inline void UseOffscreenWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// LS_BENCH_LEVEL, when set, plays that level instead of `level`.
inline int BenchLevel(int level) { return std::getenv("LS_BENCH_LEVEL") ? std::atoi(std::getenv("LS_BENCH_LEVEL")) : level; }

inline longshot::Options WindowedBotRun(int level, const std::string& folderName, double maxSeconds) {
    const auto dir = std::filesystem::temp_directory_path() / (folderName + "_" + std::to_string(level));
    std::filesystem::remove_all(dir);
    longshot::Options o;
    o.bot = true;
    o.level = level;
    o.seed = 1;
    o.dataDir = dir;
    o.maxSeconds = static_cast<float>(maxSeconds);
    o.width = 1280;
    o.height = 720;
    return o;
}

}  // namespace bench_game
