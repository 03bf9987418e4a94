#include "engine_platform/SettingsStore.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "engine_platform/Log.h"

namespace engine {

namespace {

// How long a failed write waits before the next attempt.
constexpr auto kRetryInterval = std::chrono::seconds(2);

struct Current {
    std::mutex mutex;
    std::unique_ptr<SettingsStore> store;
    // Writes the store refused (disk full, file locked, I/O error), newest value
    // per key: read back from here and written again later, all in one batch.
    SettingsBatch unsaved;
    std::string lastError;
    std::chrono::steady_clock::time_point lastAttempt{};
    int failedAttempts = 0;
    bool readFailed = false;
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

void Merge(SettingsBatch& into, const SettingsBatch& from) {
    for (const SettingsBatch::Write& w : from.Writes()) {
        if (const auto* i = std::get_if<std::int32_t>(&w.value)) into.SetInt(w.key, *i);
        else if (const auto* f = std::get_if<float>(&w.value)) into.SetFloat(w.key, *f);
        else if (const auto* t = std::get_if<std::string>(&w.value)) into.SetString(w.key, *t);
        else into.DeleteKey(w.key);
    }
}

// Called with the lock held: a refused write is kept, reported once per run of
// failures, and never thrown into the game.
void Refused(Current& current, const SettingsBatch& writes, const SettingsError& e) {
    Merge(current.unsaved, writes);
    current.lastAttempt = std::chrono::steady_clock::now();
    if (current.failedAttempts++ == 0 || current.lastError != e.what())
        Log::Error(std::string("Stored settings: a write failed, kept in memory and retried: ") + e.what());
    current.lastError = e.what();
}

// Called with the lock held. Writes the unsaved writes in one transaction.
bool FlushLocked(Current& current) {
    if (current.unsaved.Empty()) return true;
    current.lastAttempt = std::chrono::steady_clock::now();
    try {
        StoreLocked(current).Commit(current.unsaved);
    } catch (const SettingsError& e) {
        ++current.failedAttempts;
        current.lastError = e.what();
        return false;
    }
    Log::Info("Stored settings: saved again after " + std::to_string(current.failedAttempts) + " failed attempts");
    current.unsaved.Clear();
    current.failedAttempts = 0;
    current.lastError.clear();
    return true;
}

// One write, or a batch of them, through the unsaved writes when there are any.
void WriteLocked(Current& current, const SettingsBatch& writes) {
    if (!current.unsaved.Empty()) {
        Merge(current.unsaved, writes);
        // Not at every write: a locked file makes each attempt wait for the busy timeout.
        if (std::chrono::steady_clock::now() - current.lastAttempt >= kRetryInterval) FlushLocked(current);
        return;
    }
    try {
        SettingsStore& store = StoreLocked(current);
        if (writes.Writes().size() == 1) {
            const SettingsBatch::Write& w = writes.Writes().front();
            if (const auto* i = std::get_if<std::int32_t>(&w.value)) store.SetInt(w.key, *i);
            else if (const auto* f = std::get_if<float>(&w.value)) store.SetFloat(w.key, *f);
            else if (const auto* t = std::get_if<std::string>(&w.value)) store.SetString(w.key, *t);
            else store.DeleteKey(w.key);
        } else {
            store.Commit(writes);
        }
    } catch (const SettingsError& e) {
        Refused(current, writes, e);
    }
}

void Write(const SettingsBatch& writes) {
    Current& current = Cur();
    std::lock_guard lock(current.mutex);
    WriteLocked(current, writes);
}

// A read the store can't answer (a page damaged while playing) gives the
// default once logged, never an exception in the frame loop.
template <typename T, typename Fn>
T Read(T fallback, Fn&& fn) {
    Current& current = Cur();
    std::lock_guard lock(current.mutex);
    try {
        return fn(current, StoreLocked(current));
    } catch (const SettingsError& e) {
        if (!current.readFailed) Log::Error(std::string("Stored settings: a read failed: ") + e.what());
        current.readFailed = true;
        return fallback;
    }
}

// Numbers read tolerantly from a pending value: an int as a float, a whole float
// as an int, a text that is exactly a number.
std::optional<double> NumberOf(const SettingsBatch::Value& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* f = std::get_if<float>(&value)) return *f;
    if (const auto* t = std::get_if<std::string>(&value)) {
        if (t->empty() || t->size() > 64 || t->find_first_not_of("+-0123456789.eE") != std::string::npos) return std::nullopt;
        char* end = nullptr;
        const double d = std::strtod(t->c_str(), &end);
        if (end != t->c_str() + t->size()) return std::nullopt;
        return d;
    }
    return std::nullopt;
}

std::int32_t IntOf(const SettingsBatch::Value& value, std::int32_t fallback) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    const auto d = NumberOf(value);
    if (!d || !std::isfinite(*d) || std::trunc(*d) != *d || *d < std::numeric_limits<std::int32_t>::min() ||
        *d > std::numeric_limits<std::int32_t>::max())
        return fallback;
    return static_cast<std::int32_t>(*d);
}

float FloatOf(const SettingsBatch::Value& value, float fallback) {
    const auto d = NumberOf(value);
    if (!d || !std::isfinite(*d) || std::abs(*d) > std::numeric_limits<float>::max()) return fallback;
    return static_cast<float>(*d);
}

std::string StringOf(const SettingsBatch::Value& value, std::string fallback) {
    if (const auto* t = std::get_if<std::string>(&value)) return *t;
    return fallback;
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

} // namespace

void Prefs::Use(std::unique_ptr<SettingsStore> store) {
    Current& current = Cur();
    std::lock_guard lock(current.mutex);
    current.store = std::move(store);
    current.unsaved.Clear();
    current.lastError.clear();
    current.failedAttempts = 0;
    current.readFailed = false;
}

SettingsStore& Prefs::Store() {
    return WithStore([](SettingsStore& s) -> SettingsStore& { return s; });
}

bool Prefs::HasKey(std::string_view key) {
    if (const auto* v = Gathered(key)) return !std::holds_alternative<SettingsBatch::Delete>(*v);
    return Read(false, [&](Current& c, SettingsStore& s) {
        if (const auto* v = c.unsaved.Find(key)) return !std::holds_alternative<SettingsBatch::Delete>(*v);
        return s.HasKey(key);
    });
}
std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    if (const auto* v = Gathered(key)) return IntOf(*v, defaultValue);
    return Read(defaultValue, [&](Current& c, SettingsStore& s) {
        if (const auto* v = c.unsaved.Find(key)) return IntOf(*v, defaultValue);
        return s.GetInt(key, defaultValue);
    });
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    if (const auto* v = Gathered(key)) return FloatOf(*v, defaultValue);
    return Read(defaultValue, [&](Current& c, SettingsStore& s) {
        if (const auto* v = c.unsaved.Find(key)) return FloatOf(*v, defaultValue);
        return s.GetFloat(key, defaultValue);
    });
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    if (const auto* v = Gathered(key)) return StringOf(*v, std::string(defaultValue));
    return Read(std::string(defaultValue), [&](Current& c, SettingsStore& s) {
        if (const auto* v = c.unsaved.Find(key)) return StringOf(*v, std::string(defaultValue));
        return s.GetString(key, defaultValue);
    });
}
void Prefs::SetInt(std::string_view key, std::int32_t value) {
    if (InBatch()) return ThisThread().batch.SetInt(key, value);
    SettingsBatch one;
    one.SetInt(key, value);
    Write(one);
}
void Prefs::SetFloat(std::string_view key, float value) {
    if (InBatch()) return ThisThread().batch.SetFloat(key, value);
    SettingsBatch one;
    one.SetFloat(key, value);
    Write(one);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    if (InBatch()) return ThisThread().batch.SetString(key, value);
    SettingsBatch one;
    one.SetString(key, value);
    Write(one);
}
void Prefs::DeleteKey(std::string_view key) {
    if (InBatch()) return ThisThread().batch.DeleteKey(key);
    SettingsBatch one;
    one.DeleteKey(key);
    Write(one);
}
void Prefs::DeleteAll() {
    // A wipe can't be gathered key by key; doing it under a batch would be a slip.
    if (InBatch()) throw std::logic_error("Prefs::DeleteAll inside a batch of stored settings");
    Current& current = Cur();
    std::lock_guard lock(current.mutex);
    current.unsaved.Clear();
    try {
        StoreLocked(current).DeleteAll();
    } catch (const SettingsError& e) {
        // Kept as a delete of every key the store still lists, retried like any write.
        SettingsBatch wipe;
        try {
            for (const std::string& key : StoreLocked(current).Keys()) wipe.DeleteKey(key);
        } catch (const SettingsError&) {
        }
        Refused(current, wipe, e);
    }
}
void Prefs::Save() {
    if (InBatch()) return;  // the batch's commit saves
    RetryUnsaved();
}
void Prefs::Commit(const SettingsBatch& batch) {
    if (batch.Empty()) return;
    Write(batch);
}
bool Prefs::RetryUnsaved() {
    Current& current = Cur();
    std::lock_guard lock(current.mutex);
    return FlushLocked(current);
}
PrefsStatus Prefs::Status() {
    Current& current = Cur();
    std::lock_guard lock(current.mutex);
    PrefsStatus status;
    status.unsavedWrites = current.unsaved.Writes().size();
    status.lastError = current.lastError;
    status.failedAttempts = current.failedAttempts;
    status.location = StoreLocked(current).Location();
    return status;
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
