/*
 * Keeps a named set of typed values in memory and persists the whole set as one encoded string in
 * the preferences, under the store's id. Open builds a store and loads it at once; Set and Remove
 * change the map and, with auto-save on, write everything back through Save. Loading and saving
 * share one process-wide key, given by Configure or else read from the shipped configuration when
 * first needed. Storage failures are logged and handed to the error callback, while invalid JSON
 * passed to Set and type mismatches throw.
 */
#include "modules_storage/StorvikSettingsStore.hpp"

#include <optional>

#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"

namespace modules {

namespace {

constexpr const char* kConfigPath = "Configs/StorvikConfig";

// A function-local static is built on the first call, so Configure works even when another file's
// static initialiser calls it. The same key serves every store in the process.
std::optional<StorvikKey>& ConfiguredKey() {
    static std::optional<StorvikKey> key;
    return key;
}

// The configured key, loading the shipped configuration on first use.
const StorvikKey* Key() {
    // A failed lookup is not remembered: with no key set, each call tries the configuration again.
    auto& key = ConfiguredKey();
    if (!key) {
        try {
            // An empty field counts as no key at all, so KeyFromText is not called with empty text
            // here.
            if (auto config = engine::Assets::LoadConfig<StorvikConfig>(kConfigPath); config && !config->encryptionKey.empty())
                key = StorvikCodec::KeyFromText(config->encryptionKey);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("Storvik : can't read ") + kConfigPath + ": " + e.what());
        }
    }
    if (!key) {
        engine::Log::Error(std::string("Storvik : no encryption key configured (field \"encryptionKey\" of ") + kConfigPath + ")");
        return nullptr;
    }
    // Points into the static optional, so the pointer must not be kept across ClearConfiguration
    // or a new Configure.
    return &*key;
}

}  // namespace

void Storvik::Configure(const StorvikConfig& config) { ConfiguredKey() = StorvikCodec::KeyFromText(config.encryptionKey); }
bool Storvik::IsConfigured() { return ConfiguredKey().has_value(); }
void Storvik::ClearConfiguration() { ConfiguredKey().reset(); }

std::unique_ptr<StorvikSettingsStore> StorvikSettingsStore::Open(std::string id, ErrorFn onError, bool autoSave) {
    std::unique_ptr<StorvikSettingsStore> store(new StorvikSettingsStore(std::move(id), std::move(onError), autoSave));
    store->Load();
    return store;
}

StorvikSettingsStore::StorvikSettingsStore(std::string id, ErrorFn onError, bool autoSave)
    : _id(std::move(id)), _onError(std::move(onError)), _autoSave(autoSave) {}

void StorvikSettingsStore::Fail(StorageError error) const {
    if (_onError) _onError(error);
}

void StorvikSettingsStore::Load() {
    _values.clear();
    std::string saved;
    try {
        saved = engine::Prefs::GetString(_id, "");
    } catch (const std::exception& e) {
        engine::Log::Error("Storvik : can't read store " + _id + ": " + e.what());
        Fail(StorageError::Unknown);
        return;
    }
    // This comes before the key lookup, so a first run with nothing saved opens as an empty store
    // even when no key is configured.
    if (saved.empty()) {
        engine::Log::Info("Storvik : No save file found. Creating new one.");
        return;
    }
    const StorvikKey* key = Key();
    if (!key) {
        // Not the file's fault: keep it for when a key is configured.
        Fail(StorageError::Unknown);
        return;
    }
    try {
        _values = StorvikCodec::Decode(saved, *key);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Error raised at deserialization process ") + e.what());
        _values.clear();
        Fail(StorageError::CorruptedFile);
    }
}

void StorvikSettingsStore::Save() {
    const StorvikKey* key = Key();
    if (!key) {
        Fail(StorageError::Unknown);
        return;
    }
    std::string text;
    try {
        // Encoding goes to a local string before the preferences are touched, so a failure here
        // leaves the previous save as it was.
        text = StorvikCodec::Encode(_values, *key);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Error raised at serialization process ") + e.what());
        Fail(StorageError::CorruptedFile);
        return;
    }
    // Load reads an empty string as no save, so one is not written.
    if (text.empty()) return;
    try {
        engine::Prefs::SetString(_id, text);
        engine::Prefs::Save();
    } catch (const std::exception& e) {
        engine::Log::Error("Storvik : can't write store " + _id + ": " + e.what());
        Fail(StorageError::Unknown);
    }
}

// The result points into the map; removing the entry or loading again invalidates it.
const StorvikValue* StorvikSettingsStore::Find(std::string_view key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

void StorvikSettingsStore::Set(std::string_view key, StorvikValue value) {
    // Checked before the map changes, so a rejected value leaves the old one in place and triggers
    // no save.
    if (auto* j = std::get_if<StorvikJson>(&value); j && !nlohmann::json::accept(j->text))
        throw std::invalid_argument("Storvik : value for \"" + std::string(key) + "\" is not valid JSON");
    auto it = _values.find(key);
    if (it == _values.end())
        _values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    if (_autoSave) Save();
}

void StorvikSettingsStore::SetJson(std::string_view key, std::string_view jsonText) { Set(key, StorvikJson{std::string(jsonText)}); }

bool StorvikSettingsStore::Remove(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return false;
    _values.erase(it);
    if (_autoSave) Save();
    return true;
}

void StorvikSettingsStore::CastError(std::string_view key, const StorvikValue& value, const char* wanted) const {
    throw StorvikCastError("Storvik : \"" + std::string(key) + "\" in store " + _id + " holds a " + TypeName(value) +
                           ", not a " + wanted);
}

}  // namespace modules
