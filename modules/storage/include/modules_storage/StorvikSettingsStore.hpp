#pragma once
// A named store of typed values kept across runs, saved encrypted as one text
// under its id in the engine's stored settings. A damaged or tampered saved
// store is never fatal: the store starts empty and the error callback hears
// CorruptedFile once.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "modules_storage/StorvikCodec.hpp"
#include "modules_storage/StorvikValue.hpp"

namespace modules {

enum class StorageError { Unknown = 0, CorruptedFile = 1 };

// The storage module's configuration ("Configs/StorvikConfig"): the cipher key
// as "encryptionKey" (64 hex digits, or a passphrase that is hashed).
struct StorvikConfig {
    std::string encryptionKey;
};
void RegisterStorageTypes();

// A get of a stored value of another type.
class StorvikCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Storvik {
public:
    // The key every store uses. Without one, Open loads "Configs/StorvikConfig".
    static void Configure(const StorvikConfig& config);
    static bool IsConfigured();
    static void ClearConfiguration();
};

class StorvikSettingsStore {
public:
    using ErrorFn = std::function<void(StorageError)>;

    // Creates the store and loads it from the stored settings.
    static std::unique_ptr<StorvikSettingsStore> Open(std::string id, ErrorFn onError = {}, bool autoSave = false);

    const std::string& Id() const { return _id; }
    bool AutoSave() const { return _autoSave; }

    bool Has(std::string_view key) const { return _values.find(key) != _values.end(); }
    const StorvikValue* Find(std::string_view key) const;
    const StorvikValues& Values() const { return _values; }

    // The stored value, or `defaultValue` when absent. A value of another type
    // throws StorvikCastError (integers convert between widths when they fit).
    template <class T>
    T Get(std::string_view key, T defaultValue) const;
    std::string Get(std::string_view key, const char* defaultValue) const { return Get<std::string>(key, defaultValue); }

    void Set(std::string_view key, StorvikValue value);
    void Set(std::string_view key, const char* text) { Set(key, StorvikValue(std::string(text))); }
    template <class T>
        requires std::is_arithmetic_v<T>
    void Set(std::string_view key, T value) {
        if constexpr (std::is_same_v<T, bool>)
            Set(key, StorvikValue(value));
        else if constexpr (std::is_integral_v<T>)
            Set(key, StorvikValue(static_cast<std::int64_t>(value)));
        else
            Set(key, StorvikValue(static_cast<double>(value)));
    }
    // Throws std::invalid_argument when the text isn't JSON.
    void SetJson(std::string_view key, std::string_view jsonText);
    bool Remove(std::string_view key);

    // Writes the whole store now.
    void Save();

private:
    StorvikSettingsStore(std::string id, ErrorFn onError, bool autoSave);
    void Load();
    void Fail(StorageError error) const;
    [[noreturn]] void CastError(std::string_view key, const StorvikValue& value, const char* wanted) const;

    std::string _id;
    ErrorFn _onError;
    bool _autoSave;
    StorvikValues _values;
};

template <class T>
T StorvikSettingsStore::Get(std::string_view key, T defaultValue) const {
    const StorvikValue* v = Find(key);
    if (!v) return defaultValue;
    if constexpr (std::is_same_v<T, bool>) {
        if (auto* b = std::get_if<bool>(v)) return *b;
        CastError(key, *v, "bool");
    } else if constexpr (std::is_integral_v<T>) {
        if (auto* i = std::get_if<std::int64_t>(v)) {
            if (std::in_range<T>(*i)) return static_cast<T>(*i);
            CastError(key, *v, "integer in range");
        }
        CastError(key, *v, "integer");
    } else if constexpr (std::is_floating_point_v<T>) {
        if (auto* d = std::get_if<double>(v)) return static_cast<T>(*d);
        CastError(key, *v, "float");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto* s = std::get_if<std::string>(v)) return *s;
        CastError(key, *v, "text");
    } else if constexpr (std::is_same_v<T, engine::Clock::TimePoint>) {
        if (auto* t = std::get_if<engine::Clock::TimePoint>(v)) return *t;
        CastError(key, *v, "date-time");
    } else if constexpr (std::is_same_v<T, StorvikJson>) {
        if (auto* j = std::get_if<StorvikJson>(v)) return *j;
        CastError(key, *v, "JSON record");
    } else {
        static_assert(sizeof(T) == 0, "unsupported stored type");
    }
}

}  // namespace modules
