/*
 * Creates, starts and shuts down the game's modules. The remote settings module is owned here and
 * registered with Kitmoor, so Create has to come before Start for it to take part.
 */
#include "game_services/Modules.hpp"

#include <memory>

#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "modules_framework/Kitmoor.hpp"
#include "modules_remote_settings/Confivo.hpp"
#include "modules_remote_settings/FirebaseRemoteConfigService.hpp"

namespace game {

namespace {
std::unique_ptr<modules::Confivo> g_confivo;
}

void Modules::Create() {
    CreatePlayerModules();
    // A repeated call keeps the existing remote settings module and does not register it twice.
    if (g_confivo) return;
    g_confivo = std::make_unique<modules::Confivo>();
    try {
        if (auto config = engine::Assets::LoadConfig<modules::ConfivoConfig>("Configs/ConfivoConfig"))
            g_confivo->SetConfig(config);
        auto serviceConfig = engine::Assets::LoadConfig<modules::FirebaseRemoteConfigServiceConfig>(
            modules::FirebaseRemoteConfigService::kConfigPath);
        g_confivo->RegisterService(modules::FirebaseRemoteConfigService::kName,
                                   std::make_shared<modules::FirebaseRemoteConfigService>(serviceConfig));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Remote settings set-up failed: ") + e.what());
    }
    // Outside the try block, so the module is registered even if its configuration failed.
    modules::Kitmoor::Register(g_confivo.get());
}

void Modules::Start() { modules::Kitmoor::StartModules(); }

// Null before Create and after Shutdown. The pointer is not owned by the caller.
modules::Confivo* Modules::RemoteSettings() { return g_confivo.get(); }

void Modules::Shutdown() {
    ShutdownPlayerModules();
    if (!g_confivo) return;
    // Must come before the reset, as Kitmoor was given a raw pointer to this object.
    modules::Kitmoor::Unregister(g_confivo.get());
    g_confivo.reset();
}

}  // namespace game
