/*
 * Times integer writes to an on-disk settings store, with syncing of every write off and on, and
 * reads of one key out of 100. Opening and filling the store come before the timed loop and are
 * not counted. The store is declared after its temporary folder, so it is destroyed before the
 * folder is deleted.
 */
#include "engine_platform/SettingsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace engine;

namespace {

// A database file in a fresh temp folder, removed afterwards.
class TempDb {
public:
    TempDb() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ls-bench-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so pattern names the real folder only once
        // the call has succeeded.
        if (mkdtemp(pattern.data()) != nullptr) _dir = pattern;
    }
    ~TempDb() {
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    std::filesystem::path File() const { return _dir / "settings.db"; }

private:
    std::filesystem::path _dir;
};

void BM_SetInt(benchmark::State& state, bool syncEveryWrite) {
    TempDb db;
    SettingsOptions options;
    options.syncEveryWrite = syncEveryWrite;
    auto store = SettingsStore::OpenFile(db.File(), options);
    std::int32_t value = 0;
    for (auto _ : state) store->SetInt("coins", ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_SetInt, wal_normal, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SetInt, wal_full, true)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    TempDb db;
    auto store = SettingsStore::OpenFile(db.File());
    for (int i = 0; i < 100; ++i) store->SetInt("key" + std::to_string(i), i);
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("key42"));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond);

} // namespace
