// Whole levels played headless by the bot: game seconds simulated per wall
// second, and the process's peak memory. Pin it to one core (taskset -c N) for
// figures comparable with a single-core phone budget.
//   PlayLevel: in this process (later runs reuse the caches).
//   PlayLevelProcess: the game executable started for each run, as a player's or a
//   script's run is: start-up, dynamic linking and teardown included.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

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
// Runs the game executable for one level; the result line's gameSeconds, or < 0.
double RunGameProcess(int level, const std::filesystem::path& dataDir, const std::filesystem::path& out) {
    std::vector<std::string> args = {LS_GAME_EXE, "--headless", "--bot", "--seed", "1", "--level", std::to_string(level),
                                     "--data-dir", dataDir.string(), "--max-seconds", "240"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("\"gameSeconds\":([0-9.]+)"))) return -1;
    return std::stod(m[1]);
}

void PlayLevelProcess(benchmark::State& state) {
    int level = static_cast<int>(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    const auto dir = std::filesystem::temp_directory_path() / ("ls_bench_game_process_" + std::to_string(level));
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto start = std::chrono::steady_clock::now();
        double g = RunGameProcess(level, dir / "data", dir / "report.jsonl");
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (g < 0) {
            state.SkipWithError("the game did not run the level");
            break;
        }
        gameSeconds += g;
    }
    std::filesystem::remove_all(dir);
    if (wallSeconds > 0) state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["game_s"] = gameSeconds / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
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
    benchmark::RegisterBenchmark("PlayLevelProcess", PlayLevelProcess)
        ->DenseRange(1, std::max(1, CatalogueSize()))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    return true;
}();

}  // namespace
