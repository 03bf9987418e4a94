#pragma once
// The remote-settings module. Registered configuration assets get every field
// that carries the remote mark overwritten from the remote-config services;
// the last values are cached in the storage module's store "Confivo" and apply
// from the next start.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine_data/Types.hpp"
#include "modules_framework/Module.hpp"
#include "modules_remote_settings/RemoteConfigService.hpp"
#include "modules_remote_settings/RemoteValue.hpp"
#include "modules_storage/StorvikSettingsStore.hpp"

namespace modules {

// "Configs/ConfivoConfig". InternetRequired is always true.
struct ConfivoConfig : ModuleConfig {
    ConfivoConfig() { internetRequired = true; }
    std::string defaultProvider = "FirebaseRemoteConfigService";
    std::map<std::string, std::string> settingProviderMap;  // remote key -> service name
    std::vector<std::string> configLists;                   // asset paths registered at start ("ConfigLists")
};

void RegisterRemoteSettingsTypes();

class Confivo : public Module {
public:
    static constexpr const char* kCacheId = "Confivo";

    Confivo();
    ~Confivo() override;
    // The module of this run (the most recently created live one), or null.
    static Confivo* Instance();

    void SetConfig(std::shared_ptr<ConfivoConfig> config);

    template <class T>
    void RegisterConfig(const std::shared_ptr<T>& config);
    void RegisterConfigRaw(std::shared_ptr<void> config, const engine::TypeInfo* type);
    // Loads a configuration asset by content path (its "type" names the type) and registers it.
    void RegisterConfigPath(const std::string& path);

    void RegisterService(const std::string& name, std::shared_ptr<RemoteConfigService> service);
    RemoteConfigService* FindService(const std::string& name) const;

    const RemoteVariables& DefaultRemoteVariables() const { return _defaultRemoteVariables; }
    std::size_t ConfigCount() const { return _configs.size(); }
    // The cache store (open after the first initialisation).
    StorvikSettingsStore* Cache() const { return _cache.get(); }

protected:
    void OnInitialize(CompleteFn complete) override;

private:
    struct ConfigEntry {
        std::shared_ptr<void> object;
        const engine::TypeInfo* type;
        std::string assetName;
    };
    struct Binding {
        std::size_t config;
        const engine::FieldInfo* field;
        std::string markName;
        bool useAsDefault;
        std::string cacheId;
        std::optional<RemoteValue> prepared;  // the field's value once its cached value was applied
    };

    void Prepare(std::size_t configIndex);
    // The field's value when this had to work it out (no cached value, or a refused one).
    std::optional<RemoteValue> LoadFromCache(const Binding& binding);
    void AllServicesAnswered();
    void Sync(const Binding& binding, bool late);
    bool _initializing = false;  // inside OnInitialize: nothing but the services ran since Prepare
    void* ObjectOf(const Binding& b) const { return _configs[b.config].object.get(); }
    const engine::TypeInfo& TypeOf(const Binding& b) const { return *_configs[b.config].type; }

    std::shared_ptr<ConfivoConfig> _confivoConfig;
    std::vector<ConfigEntry> _configs;
    std::vector<std::pair<std::string, std::shared_ptr<RemoteConfigService>>> _services;
    RemoteVariables _defaultRemoteVariables;
    std::unique_ptr<StorvikSettingsStore> _cache;
    std::vector<Binding> _bindings;
    CompleteFn _complete;
    std::size_t _answered = 0;
};

template <class T>
void Confivo::RegisterConfig(const std::shared_ptr<T>& config) {
    RegisterConfigRaw(config, engine::TypeRegistry::Get().Find<T>());
}

}  // namespace modules
