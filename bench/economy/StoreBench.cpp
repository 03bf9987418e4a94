// What a purchase costs: one store operation stores the balance and the owned
// list in one commit of the stored settings (a file database, as in the game).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "game_economy/DatabaseConfig.hpp"
#include "game_economy/StoreController.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"

using namespace game;

namespace {

struct Scene {
    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
    GameManager* gm = nullptr;
    StoreController* store = nullptr;

    Scene() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ls-bench-store-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
        engine::Prefs::Use(engine::SettingsStore::OpenFile(dir / "settings.db"));
        engine::Prefs::SetInt("RemoveAllPrefs2", 1);
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        RegisterFlowTypes();
        RegisterEconomyTypes();
        world = std::make_unique<engine::World>();
        engine::GameObject::Create("Managers")->AddComponent<EventController>();
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        engine::Log::SetEnabled(false);
        GameLogger::isLogging = false;
        store = StoreController::Instance();
        auto config = engine::Assets::LoadConfig<DatabaseConfig>(DatabaseConfig::kAssetPath);
        store->FetchData(config->database);
    }
    ~Scene() {
        world.reset();
        engine::Prefs::Use(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Buy an outfit and select another: two store operations, two commits.
void BM_OutfitPurchaseAndSelect(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.store->databaseSerialize.databaseOutfitItems.resize(1);
        scene.gm->SetTotalMoney(1000000 - scene.gm->TotalMoney());
        state.ResumeTiming();
        scene.store->UnlockOutfit(2, true, false, false, false);
        scene.store->SelectOutfit(1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_OutfitPurchaseAndSelect)->Unit(benchmark::kMicrosecond);

// A scene start's reload of the stored owned list, track and percentage.
void BM_ReloadAtSceneStart(benchmark::State& state) {
    Scene scene;
    const Database catalogue = scene.store->Database();
    for (auto _ : state) scene.store->FetchData(catalogue);
}
BENCHMARK(BM_ReloadAtSceneStart)->Unit(benchmark::kMicrosecond);

}  // namespace
