/*
 * Registers RatavoConfig on top of ModuleConfig's fields; a repeated call finds the type and
 * leaves it alone.
 */
#include "engine_data/Register.hpp"
#include "modules_ratavo/Ratavo.hpp"

namespace modules {

void RegisterRatavoTypes() {
    RegisterFrameworkTypes();
    auto& r = engine::TypeRegistry::Get();
    if (r.Find<RatavoConfig>()) return;
    r.Asset<RatavoConfig>("RatavoConfig").Base<ModuleConfig>();
}

}  // namespace modules
