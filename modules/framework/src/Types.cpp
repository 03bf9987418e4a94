/*
 * Registers the field table of ModuleConfig, tying each name to its member. RegisterRatavoTypes
 * calls this first, since its config type names ModuleConfig as its base.
 */
#include "engine_data/Register.hpp"
#include "modules_framework/ModuleConfig.hpp"

namespace modules {

void RegisterFrameworkTypes() {
    engine::TypeRegistry::Get()
        .Asset<ModuleConfig>("ModuleConfig")
        .Field("Enabled", &ModuleConfig::enabled)
        .Field("LogFlags", &ModuleConfig::logFlags)
        .Field("InternetRequired", &ModuleConfig::internetRequired)
        .Field("OverrideLogFlagsToAllOnDebugMode", &ModuleConfig::overrideLogFlagsToAllOnDebugMode)
        .Field("AutoInitialize", &ModuleConfig::autoInitialize);
}

}  // namespace modules
