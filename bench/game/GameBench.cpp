// Whole levels played headless by the bot: game seconds simulated per wall
// second, and the process's peak memory. Pin it to one core (taskset -c N) for
// figures comparable with a single-core phone budget.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Game.hpp"
#include "engine_core/Time.hpp"

namespace {

void PlayLevel(benchmark::State& state) {
    int level = static_cast<int>(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        auto dir = std::filesystem::temp_directory_path() / ("ls_bench_game_" + std::to_string(level));
        std::filesystem::remove_all(dir);
        longshot::Options o;
        o.headless = true;
        o.bot = true;
        o.level = level;
        o.seed = 1;
        o.dataDir = dir;
        o.maxSeconds = 240;
        auto start = std::chrono::steady_clock::now();
        int code = longshot::Run(o);  // prints its report line, too
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += engine::Time::time;
        if (code != 0) state.SkipWithError("the level did not run");
        std::filesystem::remove_all(dir);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// Every level of the shipped catalogue, one row each: the table of headless speeds
// (level 1 is the first rooftop; level 49, the barricaded street, is the busiest).
int CatalogueSize() {
    std::ifstream in(std::filesystem::path(LS_CONTENT_DIR) / "Configs/LevelConfig.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int n = 0;
    for (std::size_t at = text.find("\"levelName\""); at != std::string::npos; at = text.find("\"levelName\"", at + 1)) ++n;
    return n;
}
[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark("PlayLevel", PlayLevel)->DenseRange(1, std::max(1, CatalogueSize()))->Unit(benchmark::kMillisecond)->Iterations(3);
    return true;
}();

}  // namespace
