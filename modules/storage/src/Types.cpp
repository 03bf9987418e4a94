/*
 * Registers the storage configuration and its key field with the type registry, by name.
 */
#include "engine_data/Register.hpp"
#include "modules_storage/StorvikSettingsStore.hpp"

namespace modules {

void RegisterStorageTypes() {
    engine::TypeRegistry::Get().Asset<StorvikConfig>("StorvikConfig").Field("encryptionKey", &StorvikConfig::encryptionKey);
}

}  // namespace modules
