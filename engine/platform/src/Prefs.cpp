#include "engine_platform/SettingsStore.h"

#include <mutex>

namespace engine {

namespace {

struct Current {
    std::mutex mutex;
    std::unique_ptr<SettingsStore> store;
};

Current& Cur() {
    static Current current;
    return current;
}

// Called with the lock held.
SettingsStore& StoreLocked(Current& current) {
    if (!current.store) current.store = SettingsStore::InMemory();
    return *current.store;
}

template <typename Fn>
decltype(auto) WithStore(Fn&& fn) {
    Current& current = Cur();
    std::lock_guard lock(current.mutex);
    return fn(StoreLocked(current));
}

} // namespace

void Prefs::Use(std::unique_ptr<SettingsStore> store) {
    Current& current = Cur();
    std::lock_guard lock(current.mutex);
    current.store = std::move(store);
}

SettingsStore& Prefs::Store() {
    return WithStore([](SettingsStore& s) -> SettingsStore& { return s; });
}

bool Prefs::HasKey(std::string_view key) {
    return WithStore([&](SettingsStore& s) { return s.HasKey(key); });
}
std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return WithStore([&](SettingsStore& s) { return s.GetInt(key, defaultValue); });
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    return WithStore([&](SettingsStore& s) { return s.GetFloat(key, defaultValue); });
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return WithStore([&](SettingsStore& s) { return s.GetString(key, defaultValue); });
}
void Prefs::SetInt(std::string_view key, std::int32_t value) {
    WithStore([&](SettingsStore& s) { s.SetInt(key, value); });
}
void Prefs::SetFloat(std::string_view key, float value) {
    WithStore([&](SettingsStore& s) { s.SetFloat(key, value); });
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    WithStore([&](SettingsStore& s) { s.SetString(key, value); });
}
void Prefs::DeleteKey(std::string_view key) {
    WithStore([&](SettingsStore& s) { s.DeleteKey(key); });
}
void Prefs::DeleteAll() {
    WithStore([](SettingsStore& s) { s.DeleteAll(); });
}
void Prefs::Save() {
    WithStore([](SettingsStore& s) { s.Save(); });
}

} // namespace engine
