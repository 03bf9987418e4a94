/*
 * Describes the two configuration assets of remote settings to the engine's type registry, giving
 * their saved field names, the checks on their values and the adjustments made after loading.
 */
#include "engine_data/Register.hpp"
#include "modules_framework/ModuleConfig.hpp"
#include "modules_remote_settings/Confivo.hpp"
#include "modules_remote_settings/FirebaseRemoteConfigService.hpp"

namespace modules {

// The framework types are registered before the assets that name ModuleConfig as their base.
void RegisterRemoteSettingsTypes() {
    RegisterFrameworkTypes();
    auto& r = engine::TypeRegistry::Get();
    r.Asset<ConfivoConfig>("ConfivoConfig")
        .Base<ModuleConfig>()
        .Field("defaultProvider", &ConfivoConfig::defaultProvider)
        .Custom(
            "settingProviderMap",
            [](ConfivoConfig& c, const engine::Json& j, engine::LoadContext& ctx) {
                if (!j.is_object()) ctx.Fail("expected an object of remote key -> service name");
                // Filled separately and moved in at the end, so an exception halfway through
                // leaves the config's own map untouched.
                std::map<std::string, std::string> map;
                for (auto it = j.begin(); it != j.end(); ++it) {
                    if (!it.value().is_string()) ctx.Fail("provider of \"" + it.key() + "\" must be a service name");
                    map[it.key()] = it.value().get<std::string>();
                }
                c.settingProviderMap = std::move(map);
            },
            [](const ConfivoConfig& c, engine::Json& j, engine::SaveContext&) { j = c.settingProviderMap; })
        .Field("ConfigLists", &ConfivoConfig::configLists)
        .AfterLoad([](ConfivoConfig& c) {
            // Set after loading, so it overrides whatever the asset says.
            c.internetRequired = true;
            std::erase_if(c.configLists, [](const std::string& p) { return p.empty(); });
        });
    // The durations are in milliseconds. Both timeouts must be positive, but a fetchCacheDuration
    // of 0 is accepted: no elapsed time is below 0, so the cached answer is never reused.
    r.Asset<FirebaseRemoteConfigServiceConfig>("FirebaseRemoteConfigServiceConfig")
        .Base<ModuleConfig>()
        .Field("url", &FirebaseRemoteConfigServiceConfig::url)
        .Field("initializeTimeout", &FirebaseRemoteConfigServiceConfig::initializeTimeout)
        .Validate([](const FirebaseRemoteConfigServiceConfig& c) -> std::optional<std::string> {
            // The returned text is the complaint; an empty optional accepts the value.
            if (c.initializeTimeout <= 0) return "must be above 0 ms";
            return std::nullopt;
        })
        .Field("fetchTimeout", &FirebaseRemoteConfigServiceConfig::fetchTimeout)
        .Validate([](const FirebaseRemoteConfigServiceConfig& c) -> std::optional<std::string> {
            if (c.fetchTimeout <= 0) return "must be above 0 ms";
            return std::nullopt;
        })
        .Field("fetchCacheDuration", &FirebaseRemoteConfigServiceConfig::fetchCacheDuration);
}

}  // namespace modules
