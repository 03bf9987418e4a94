/*
 * Overwrites marked fields of registered configs with values from remote services and keeps a
 * cache of them for the next start. OnInitialize applies the cached values through Prepare and
 * LoadFromCache, then starts the services and counts their answers. After the last answer,
 * AllServicesAnswered runs Sync for each binding, saves the cache and completes. Configs and
 * services have to be registered before that run, because the bindings and the expected number of
 * answers are fixed there. In a late run, fields stay as they are and only the cache changes.
 */
#include "modules_remote_settings/Confivo.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"

namespace modules {

namespace {

// A stored value of any other kind gives nothing, which LoadFromCache treats as a misfit and
// replaces.
std::optional<RemoteValue> FromStored(const StorvikValue& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return std::nullopt;
}

StorvikValue ToStored(const RemoteValue& v) {
    return std::visit([](const auto& x) { return StorvikValue(x); }, v);
}

// "Configs/Game" gives "Game"; a path without a slash comes back whole.
std::string LastSegment(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

namespace {
Confivo* g_instance = nullptr;
}

Confivo::Confivo() : Module("Confivo") { g_instance = this; }
Confivo::~Confivo() {
    // Only the instance currently published clears the pointer, so destroying an older one leaves
    // the newer reachable.
    if (g_instance == this) g_instance = nullptr;
}
Confivo* Confivo::Instance() { return g_instance; }

void Confivo::SetConfig(std::shared_ptr<ConfivoConfig> config) {
    if (config) {
        // Loaded data may have switched this off after the constructor set it, so it is forced on
        // again.
        config->internetRequired = true;
        std::erase_if(config->configLists, [](const std::string& p) { return p.empty(); });
    }
    _confivoConfig = config;
    // The base class sets the log flags here, before the paths are registered, so messages from
    // RegisterConfigPath already follow the new config.
    Module::SetConfig(config);
    if (config)
        for (const auto& path : config->configLists) RegisterConfigPath(path);
}

// The asset's JSON is read first only to learn its type name; the registered type then drives the
// real load. Exceptions are logged here, so one bad path doesn't keep the rest of the list from
// registering.
void Confivo::RegisterConfigPath(const std::string& path) {
    try {
        auto json = engine::Assets::LoadJson(path);
        const engine::TypeInfo* type = nullptr;
        if (json && json->is_object() && json->contains("type") && (*json)["type"].is_string())
            type = engine::TypeRegistry::Get().Find((*json)["type"].get<std::string>());
        if (!type) {
            Logger().Error("Can't register " + path + ": no configuration asset of a known type there");
            return;
        }
        RegisterConfigRaw(engine::Assets::LoadConfigRaw(path, type->type), type);
    } catch (const std::exception& e) {
        Logger().Error("Can't register " + path + ": " + e.what());
    }
}

void Confivo::RegisterConfigRaw(std::shared_ptr<void> config, const engine::TypeInfo* type) {
    if (!config) {
        Logger().Error("You can't register a null object!");
        return;
    }
    if (!type) {
        Logger().Error("You can't register an object whose type has no field table!");
        return;
    }
    // Duplicates are found by object, not by type: two separate objects of one type may both be
    // registered.
    for (const auto& c : _configs)
        if (c.object == config) {
            Logger().Warning(type->name + " is already registered.");
            return;
        }
    // The path is looked up before config is moved away. Its last segment, or the type name when
    // there is no path, later becomes part of the cache id of fields whose mark has no name.
    std::string path = engine::Assets::PathOf(config.get());
    _configs.push_back(ConfigEntry{std::move(config), type, path.empty() ? type->name : LastSegment(path)});
}

void Confivo::RegisterService(const std::string& name, std::shared_ptr<RemoteConfigService> service) {
    if (!service) {
        Logger().Error("You can't register a null service!");
        return;
    }
    if (FindService(name)) {
        Logger().Warning(name + " is already added to Confivo");
        return;
    }
    // The service gets a pointer to this module's own map, which is still empty or outdated now;
    // Prepare fills it before the services are started.
    service->SetDefaultRemoteVariables(&_defaultRemoteVariables);
    _services.emplace_back(name, std::move(service));
    Logger().Info(name + " is registered to Confivo");
}

RemoteConfigService* Confivo::FindService(const std::string& name) const {
    for (const auto& [n, s] : _services)
        if (n == name) return s.get();
    return nullptr;
}

void Confivo::OnInitialize(CompleteFn complete) {
    if (_services.empty()) {
        Logger().Error("There is no service registered!");
        complete(InitializationResult::FailedToInitialize);
        return;
    }
    // The store stays open over later runs, while the bindings are rebuilt each time.
    if (!_cache)
        _cache = StorvikSettingsStore::Open(kCacheId, [this](StorageError e) {
            Logger().Error(std::string("Cache store error: ") + (e == StorageError::CorruptedFile ? "CorruptedFile" : "Unknown"));
        });

    _bindings.clear();
    for (std::size_t i = 0; i < _configs.size(); ++i) {
        Logger().Info("Starting configuration: " + _configs[i].type->name);
        Prepare(i);
    }

    // Stored before any service starts, since the last answer may arrive inside the loop below and
    // AllServicesAnswered needs it.
    _complete = std::move(complete);
    _answered = 0;
    const auto services = _services;  // a callback may run at once
    // This is Confivo's own flag, apart from the one of the same name in Module. It is true only
    // during the loop, so Sync can tell an immediate answer from one that comes later, when play
    // may have changed the fields.
    _initializing = true;
    for (const auto& [name, service] : services) {
        if (LateInitialized()) service->SetLateInitialized(true);
        service->Initialize();
        // Failed services count as answers too: with two services and one failure the count still
        // reaches 2/2 and the sync goes ahead. A service that has already completed calls this
        // back at once.
        service->WhenReady([this, name = name, total = services.size()](InitializationResult result) {
            ++_answered;
            Logger().Info(LatePrefix() + "Initialized service " + std::to_string(_answered) + "/" + std::to_string(total) +
                          ": " + name + "; Status: " + ToString(result));
            if (_answered == total) AllServicesAnswered();
        });
    }
    _initializing = false;
}

void Confivo::Prepare(std::size_t configIndex) {
    const ConfigEntry& config = _configs[configIndex];
    for (const engine::FieldInfo& field : config.type->fields) {
        const engine::FieldMark* mark = field.FindMark(kRemoteMark);
        if (!mark) continue;
        // The cache id is the mark's name, or asset and field name when the mark has none: field
        // "speed" in asset "Game" gives "Game_speed".
        Binding b{configIndex, &field, mark->value, mark->flag,
                  mark->value.empty() ? config.assetName + "_" + field.name : mark->value, std::nullopt};
        std::optional<RemoteValue> worked = LoadFromCache(b);
        const RemoteValue current = worked ? std::move(*worked) : CurrentRemoteValue(*config.type, field, config.object.get());
        b.prepared = current;
        // When fields share a cache id, the first one sets the default and a later one replaces it
        // only if marked for that. With values 5 and then 7, the default stays 5 unless the second
        // field has the flag.
        auto it = _defaultRemoteVariables.find(b.cacheId);
        if (it == _defaultRemoteVariables.end())
            _defaultRemoteVariables.emplace(b.cacheId, current);
        else if (b.useAsDefault)
            it->second = current;
        Logger().Info("Remote variable field \"" + b.markName + " (" + field.name + " - cache id: " + b.cacheId +
                      ")\" is waiting for configuration with default value: " + ToText(_defaultRemoteVariables[b.cacheId]));
        _bindings.push_back(std::move(b));
    }
}

// Applies the cached value to the field, or puts the field's own value into the cache when there
// is none or it doesn't fit. A refused value leaves the field untouched, so what gets cached then
// is the value it had before. Returns that value to spare Prepare from working it out again, and
// nothing when the cached entry stands.
std::optional<RemoteValue> Confivo::LoadFromCache(const Binding& b) {
    const engine::TypeInfo& type = TypeOf(b);
    void* object = ObjectOf(b);
    const engine::FieldInfo& field = *b.field;
    // The field's own value, stored in the cache in place of what it held.
    auto cacheCurrent = [&] {
        RemoteValue current = CurrentRemoteValue(type, field, object);
        _cache->Set(b.cacheId, ToStored(current));
        return std::optional<RemoteValue>(std::move(current));
    };
    const StorvikValue* cached = _cache->Find(b.cacheId);
    if (!cached) return cacheCurrent();
    // A late run comes in the middle of play: it only keeps the cache, values apply at the next start.
    if (LateInitialized()) return std::nullopt;

    const std::optional<RemoteValue> value = FromStored(*cached);
    const ParserType parser = ParserOf(field);
    const RemoteValueType valueType = ValueTypeOf(field);
    std::optional<std::string> problem;
    if (!value) {
        problem = std::string("cached value is a ") + modules::TypeName(*cached);
    } else if (parser == ParserType::JSON) {
        if (!std::holds_alternative<std::string>(*value)) {
            problem = "cached value is not JSON text";
        } else if (auto p = ApplyRemoteValue(type, field, object, *value)) {
            // A cached value that breaks the field's rules would break every start, offline too: drop it.
            Logger().Error("Couldn't parse " + field.name + ": " + *p);
            Logger().Error("Re-adding " + field.name + " to cache");
            return cacheCurrent();
        }
    } else if (valueType == RemoteValueType::Enum && !std::holds_alternative<std::int64_t>(*value)) {
        return cacheCurrent();
    } else {
        problem = ApplyRemoteValue(type, field, object, *value);
    }
    if (problem) {
        Logger().Error("Cached value of " + field.name + " doesn't fit the field: " + *problem);
        Logger().Error("Re-adding " + field.name + " to cache");
        return cacheCurrent();
    }
    return std::nullopt;
}

void Confivo::AllServicesAnswered() {
    const bool late = LateInitialized();
    // One save after all the fields are synced covers every change, and it comes before completion
    // is announced.
    for (const Binding& b : _bindings) Sync(b, late);
    _cache->Save();
    // Moved out and cleared before the call, so the stored callback is used once per run.
    auto complete = std::move(_complete);
    _complete = nullptr;
    if (complete) complete(InitializationResult::Initialized);
}

// Brings one field up to date from its provider. The provider map and the service are asked by
// mark name, while the cache is written under the cache id. Any early return leaves both the field
// and its cache entry as they were.
void Confivo::Sync(const Binding& b, bool late) {
    const engine::FieldInfo& field = *b.field;
    const auto& map = _confivoConfig->settingProviderMap;
    auto it = map.find(b.markName);
    if (it == map.end() || it->second.empty()) {
        Logger().Error("Remote setting field \"" + field.name + "\" doesn't have a provider");
        return;
    }
    RemoteConfigService* service = FindService(it->second);
    if (!service) {
        Logger().Error("Remote setting field \"" + field.name + "\" has an invalid provider! (provider: " + it->second + ")");
        return;
    }
    Logger().Info("Remote setting field \"" + field.name + "\" is provided by " + it->second +
                  (late ? " [LATE INITIALIZE - CACHE UPDATE ONLY]" : ""));

    std::optional<RemoteValue> value;
    try {
        value = service->GetValue(ValueTypeOf(field), b.markName);
    } catch (const std::exception& e) {
        Logger().Error("Getting " + b.markName + " from " + it->second + " failed: " + e.what());
    }
    if (!value) return;

    // A value that doesn't fit the field is refused before it reaches the cache,
    // so the last good value stays there.
    const engine::TypeInfo& type = TypeOf(b);
    void* object = ObjectOf(b);
    // Answered at once with the value the field already holds (a fresh install's defaults, an
    // offline start's cache): setting it again would write out and read back the same value.
    const bool holds = !late && _initializing && b.prepared && *b.prepared == *value;
    // Suppose a field holds 5 and the service sends 8. A normal run sets the field to 8 and caches
    // 8; a late run only checks that 8 would fit, leaves 5 in place and caches 8 for the next
    // start.
    auto problem = holds ? std::nullopt
                         : late ? CheckRemoteValue(type, field, object, *value) : ApplyRemoteValue(type, field, object, *value);
    if (problem) {
        Logger().Error("Couldn't parse " + field.name + ": " + *problem);
        return;
    }
    _cache->Set(b.cacheId, ToStored(*value));
}

}  // namespace modules
