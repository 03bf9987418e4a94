#pragma once
// The configuration asset every module has. JSON field names: "Enabled",
// "LogFlags" (integer of bits: 1 info, 2 warning, 4 error), "InternetRequired",
// "OverrideLogFlagsToAllOnDebugMode", "AutoInitialize". Module configurations
// register their own fields after these (Base<ModuleConfig>()).
#include "modules_framework/ModuleLogger.hpp"

namespace modules {

struct ModuleConfig {
    virtual ~ModuleConfig() = default;

    bool enabled = true;
    LogFlags logFlags = LogFlags::Error;
    bool internetRequired = false;
    bool overrideLogFlagsToAllOnDebugMode = false;
    bool autoInitialize = false;
};

// Registers ModuleConfig's field table (idempotent).
void RegisterFrameworkTypes();

}  // namespace modules
