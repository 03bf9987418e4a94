#include "engine_platform/SettingsStore.h"

#include <mutex>
#include <stdexcept>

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

// The open batch scopes of this thread.
struct Pending {
    int depth = 0;
    bool abandoned = false;  // an inner scope ended without Commit()
    SettingsBatch batch;
};

Pending& ThisThread() {
    thread_local Pending pending;
    return pending;
}

// The gathered write for a key, when a batch is open on this thread.
const SettingsBatch::Value* Gathered(std::string_view key) {
    const Pending& p = ThisThread();
    return p.depth > 0 ? p.batch.Find(key) : nullptr;
}

template <typename T, typename Fallback>
T ReadGathered(const SettingsBatch::Value& value, Fallback fallback) {
    if (const auto* v = std::get_if<T>(&value)) return *v;
    return fallback;  // deleted, or stored with another type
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
    if (const auto* v = Gathered(key)) return !std::holds_alternative<SettingsBatch::Delete>(*v);
    return WithStore([&](SettingsStore& s) { return s.HasKey(key); });
}
std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    if (const auto* v = Gathered(key)) return ReadGathered<std::int32_t>(*v, defaultValue);
    return WithStore([&](SettingsStore& s) { return s.GetInt(key, defaultValue); });
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    if (const auto* v = Gathered(key)) return ReadGathered<float>(*v, defaultValue);
    return WithStore([&](SettingsStore& s) { return s.GetFloat(key, defaultValue); });
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    if (const auto* v = Gathered(key)) return ReadGathered<std::string>(*v, std::string(defaultValue));
    return WithStore([&](SettingsStore& s) { return s.GetString(key, defaultValue); });
}
void Prefs::SetInt(std::string_view key, std::int32_t value) {
    if (InBatch()) return ThisThread().batch.SetInt(key, value);
    WithStore([&](SettingsStore& s) { s.SetInt(key, value); });
}
void Prefs::SetFloat(std::string_view key, float value) {
    if (InBatch()) return ThisThread().batch.SetFloat(key, value);
    WithStore([&](SettingsStore& s) { s.SetFloat(key, value); });
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    if (InBatch()) return ThisThread().batch.SetString(key, value);
    WithStore([&](SettingsStore& s) { s.SetString(key, value); });
}
void Prefs::DeleteKey(std::string_view key) {
    if (InBatch()) return ThisThread().batch.DeleteKey(key);
    WithStore([&](SettingsStore& s) { s.DeleteKey(key); });
}
void Prefs::DeleteAll() {
    // A wipe can't be gathered key by key; doing it under a batch would be a slip.
    if (InBatch()) throw std::logic_error("Prefs::DeleteAll inside a batch of stored settings");
    WithStore([](SettingsStore& s) { s.DeleteAll(); });
}
void Prefs::Save() {
    if (InBatch()) return;  // the batch's commit saves
    WithStore([](SettingsStore& s) { s.Save(); });
}
void Prefs::Commit(const SettingsBatch& batch) {
    WithStore([&](SettingsStore& s) { s.Commit(batch); });
}
bool Prefs::InBatch() { return ThisThread().depth > 0; }

PrefsBatch::PrefsBatch() : _outermost(ThisThread().depth == 0) {
    Pending& p = ThisThread();
    if (_outermost) {
        p.batch.Clear();
        p.abandoned = false;
    }
    ++p.depth;
}

PrefsBatch::~PrefsBatch() {
    Pending& p = ThisThread();
    if (_outermost && _done) return;  // Commit() already closed the scope
    if (!_done) p.abandoned = true;
    --p.depth;
    if (_outermost) {
        p.batch.Clear();
        p.abandoned = false;
    }
}

void PrefsBatch::Commit() {
    if (_done) return;
    _done = true;
    if (!_outermost) return;
    Pending& p = ThisThread();
    // The scope closes here: later writes on this thread go straight to the store.
    const bool abandoned = p.abandoned;
    SettingsBatch batch = std::move(p.batch);
    p.batch.Clear();
    p.abandoned = false;
    p.depth = 0;
    if (abandoned) throw SettingsError("stored settings: batch not committed, an inner part of it was abandoned");
    Prefs::Commit(batch);
}

} // namespace engine
