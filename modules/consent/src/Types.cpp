/*
 * Registers the consent settings on top of the shared ModuleConfig fields.
 */
#include "engine_data/Register.hpp"
#include "modules_consent/Agreva.hpp"

namespace modules {

void RegisterConsentTypes() {
    RegisterFrameworkTypes();
    auto& r = engine::TypeRegistry::Get();
    // Repeated calls stop here, so AgrevaConfig is not registered twice.
    if (r.Find<AgrevaConfig>()) return;
    r.Asset<AgrevaConfig>("AgrevaConfig").Base<ModuleConfig>().Field("storageKey", &AgrevaConfig::storageKey);
}

}  // namespace modules
