#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Thrown when the settings database can't be opened, read or written.
// The message names the database path.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SettingsOptions {
    // false: WAL with synchronous=NORMAL. A killed or crashed process never loses
    // an acknowledged set; a power cut may roll back the last few sets but never
    // corrupts the file. true: synchronous=FULL, which also survives power loss
    // at about 4x the cost per set.
    bool syncEveryWrite = false;
    // How long a set waits for another connection holding the write lock.
    int busyTimeoutMs = 2000;
};

// Persistent key-value store of integers, floats and texts. Every set is its
// own committed transaction, so Save() has nothing left to do.
// Reading a key stored with another type returns the default.
// Thread-safe; failures throw SettingsError rather than pass silently.
class SettingsStore {
public:
    static std::unique_ptr<SettingsStore> OpenFile(const std::filesystem::path& path,
                                                   const SettingsOptions& options = {});
    static std::unique_ptr<SettingsStore> InMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool HasKey(std::string_view key) const;
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    void DeleteKey(std::string_view key);
    void DeleteAll();
    void Save();

    // All keys, sorted.
    std::vector<std::string> Keys() const;

    // The database file, or ":memory:".
    const std::string& Location() const;

private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

// The game's stored settings, over the current store. Until Use() is called it
// is an in-memory store, so nothing is written to disk by tests by accident.
class Prefs {
public:
    static void Use(std::unique_ptr<SettingsStore> store);
    // The current store. Stays valid until the next Use().
    static SettingsStore& Store();

    static bool HasKey(std::string_view key);
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
};

} // namespace engine
