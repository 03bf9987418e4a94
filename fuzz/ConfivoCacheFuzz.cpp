// The remote-settings cache as the next start loads it: any dictionary of
// cached values applied to the game's registered configurations. A cached
// value either fits the field's rules or is dropped; nothing crashes, and the
// catalogue that comes out passes the catalogue rules.
#include <cstdlib>
#include <exception>
#include <span>

#include "FuzzSupport.hpp"
#include "ToolTypes.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Network.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "game_levels/LevelConfig.hpp"
#include "modules_framework/Kitmoor.hpp"
#include "modules_framework/TimeoutManager.hpp"
#include "modules_remote_settings/Confivo.hpp"
#include "modules_remote_settings/FirebaseRemoteConfigService.hpp"
#include "modules_storage/StorvikCodec.hpp"
#include "modules_storage/StorvikSettingsStore.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const modules::StorvikKey key = [] {
        engine::Log::SetEnabled(false);
        longshot_tools::RegisterContentTypes();
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        modules::Storvik::Configure({"fuzz cache key"});
        engine::Network::SetFake(true);
        return modules::StorvikCodec::KeyFromText("fuzz cache key");
    }();
    modules::StorvikValues values;
    try {
        values = modules::StorvikCodec::Deserialize(std::span<const unsigned char>(data, size));
    } catch (const modules::StorvikFormatError&) {
        return 0;
    }
    engine::Prefs::Use(engine::SettingsStore::InMemory());
    engine::Prefs::SetString(modules::Confivo::kCacheId, modules::StorvikCodec::Encode(values, key));
    engine::World world;
    modules::TimeoutManager::Reset();
    modules::Kitmoor::CreateManagers();
    engine::Assets::ClearCache();
    {
        modules::Confivo confivo;
        auto confivoConfig = std::make_shared<modules::ConfivoConfig>();
        confivoConfig->settingProviderMap = {{game::LevelConfig::kRemoteKey, modules::FirebaseRemoteConfigService::kName}};
        confivo.SetConfig(confivoConfig);
        // No URL: the service fails at once, so only the cache applies.
        confivo.RegisterService(modules::FirebaseRemoteConfigService::kName,
                                std::make_shared<modules::FirebaseRemoteConfigService>());
        auto levels = engine::Assets::LoadConfig<game::LevelConfig>(game::LevelConfig::kAssetPath);
        if (!levels) __builtin_trap();
        confivo.RegisterConfig(levels);
        for (const std::string& path : {std::string("Configs/DatabaseConfig")})
            if (engine::Assets::Exists(path)) confivo.RegisterConfigPath(path);
        confivo.Initialize();
        world.RunUntil([&] { return confivo.InitCompleted(); }, 2.0f);
        if (!game::LevelConfig::CheckCatalogue(levels->levelData).empty()) __builtin_trap();
    }
    modules::TimeoutManager::Reset();
    return 0;
}
