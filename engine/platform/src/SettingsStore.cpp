#include "engine_platform/SettingsStore.h"

#include "engine_platform/Log.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

namespace engine {

namespace {

enum class Kind : int { Int = 0, Float = 1, String = 2 };

constexpr const char* kMemoryLocation = ":memory:";

// Resets a statement however the read ends.
struct StatementScope {
    sqlite3_stmt* stmt;
    ~StatementScope() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

} // namespace

void SettingsBatch::Put(std::string_view key, Value value) {
    for (Write& w : _writes) {
        if (w.key == key) {
            w.value = std::move(value);
            return;
        }
    }
    _writes.push_back({std::string(key), std::move(value)});
}

void SettingsBatch::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }
void SettingsBatch::SetFloat(std::string_view key, float value) { Put(key, value); }
void SettingsBatch::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
void SettingsBatch::DeleteKey(std::string_view key) { Put(key, Delete{}); }

const SettingsBatch::Value* SettingsBatch::Find(std::string_view key) const {
    for (const Write& w : _writes) {
        if (w.key == key) return &w.value;
    }
    return nullptr;
}

namespace {

// A stored row as SQLite reads it back, so that a read from memory gives what the
// file would: only the column read of the row's kind is kept.
struct Row {
    int kind = 0;
    std::int64_t i = 0;     // Int
    double d = 0.0;         // Float
    bool null = false;      // Float stored as NULL (SQLite's NaN)
    bool noText = false;    // String whose text reads as nullptr
    std::string text;       // String
};

Row ReadRow(sqlite3_stmt* stmt, int kindColumn, int valueColumn) {
    Row row;
    row.kind = sqlite3_column_int(stmt, kindColumn);
    switch (static_cast<Kind>(row.kind)) {
        case Kind::Int:
            row.i = sqlite3_column_int64(stmt, valueColumn);
            break;
        case Kind::Float:
            // The type first: it means nothing once the value was converted.
            row.null = sqlite3_column_type(stmt, valueColumn) == SQLITE_NULL;
            row.d = sqlite3_column_double(stmt, valueColumn);
            break;
        case Kind::String: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, valueColumn));
            const int size = sqlite3_column_bytes(stmt, valueColumn);
            row.noText = text == nullptr;
            if (text != nullptr) row.text.assign(text, static_cast<std::size_t>(size));
            break;
        }
    }
    return row;
}

// The stored value as a number, whatever kind it was stored as: an integer,
// a float or a text that is exactly a number. Nothing when not a number.
std::optional<double> NumberOf(const Row& row) {
    switch (static_cast<Kind>(row.kind)) {
        case Kind::Int:
            return static_cast<double>(row.i);
        case Kind::Float:
            if (row.null) return std::nullopt;
            return row.d;
        case Kind::String: {
            if (row.noText || row.text.empty() || row.text.size() > 64) return std::nullopt;
            const std::string& s = row.text;
            // Plain decimal only: no spaces, hex, "inf" or "nan".
            if (s.find_first_not_of("+-0123456789.eE") != std::string::npos) return std::nullopt;
            char* end = nullptr;
            const double d = std::strtod(s.c_str(), &end);
            if (end != s.c_str() + s.size()) return std::nullopt;
            return d;
        }
    }
    return std::nullopt;
}

// The rows of one settings file, shared by every store of this process open on
// it, and the lock every such connection works under: a write changes the rows
// only once the file took it.
struct View {
    std::mutex mutex;
    std::map<std::string, Row, std::less<>> rows;
    bool loaded = false;
};

// The view of each open file, by device and inode (a file set aside keeps its own).
std::shared_ptr<View> ViewOf(const std::string& location) {
    struct stat st {};
    if (::stat(location.c_str(), &st) != 0) return std::make_shared<View>();
    static std::mutex registryMutex;
    static std::map<std::pair<dev_t, ino_t>, std::weak_ptr<View>> registry;
    std::lock_guard lock(registryMutex);
    for (auto it = registry.begin(); it != registry.end();) it = it->second.expired() ? registry.erase(it) : std::next(it);
    std::weak_ptr<View>& slot = registry[{st.st_dev, st.st_ino}];
    std::shared_ptr<View> view = slot.lock();
    if (!view) {
        view = std::make_shared<View>();
        slot = view;
    }
    return view;
}

} // namespace

struct SettingsStore::Impl {
    std::string location;
    sqlite3* db = nullptr;
    std::shared_ptr<View> view;
    bool readThrough = false;  // another program writes the file: reads ask it
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* all = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* keys = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;

    ~Impl() {
        for (sqlite3_stmt* stmt : {get, all, upsert, remove, removeAll, keys, begin, commit, rollback})
            sqlite3_finalize(stmt);
        // Closing the last connection checkpoints the WAL back into the main file.
        if (db != nullptr) sqlite3_close_v2(db);
    }

    std::mutex& Mutex() const { return view->mutex; }

    [[noreturn]] void Fail(std::string_view what) const {
        std::string message = "settings database '" + location + "': " + std::string(what);
        if (db != nullptr) message += ": " + std::string(sqlite3_errmsg(db));
        throw SettingsError(message);
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string text = error != nullptr ? error : "unknown error";
            sqlite3_free(error);
            throw SettingsError("settings database '" + location + "': " + sql + ": " + text);
        }
    }

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            Fail(std::string("preparing ") + sql);
        }
        return stmt;
    }

    void BindKey(sqlite3_stmt* stmt, std::string_view key) const {
        if (sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
            Fail("binding key");
        }
    }

    static std::unique_ptr<Impl> Open(const std::string& location, bool file, const SettingsOptions& options);

    // Called with the lock held: every row of the file, once per view.
    void Load() {
        if (view->loaded) return;
        StatementScope scope{all};
        int rc;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
            const int size = sqlite3_column_bytes(all, 0);
            std::string k = key != nullptr ? std::string(key, static_cast<std::size_t>(size)) : std::string();
            view->rows.insert_or_assign(std::move(k), ReadRow(all, 1, 2));
        }
        if (rc != SQLITE_DONE) {
            view->rows.clear();
            Fail("reading the stored values");
        }
        view->loaded = true;
    }

    // Called with the lock held: the row of a key (nullptr when absent), from memory
    // or, for a file another program writes, from the file into `scratch`.
    const Row* Lookup(std::string_view key, Row& scratch) const {
        if (!readThrough) {
            const auto it = view->rows.find(key);
            return it != view->rows.end() ? &it->second : nullptr;
        }
        StatementScope scope{get};
        BindKey(get, key);
        const int rc = sqlite3_step(get);
        if (rc == SQLITE_DONE) return nullptr;
        if (rc != SQLITE_ROW) Fail("reading key");
        scratch = ReadRow(get, 0, 1);
        return &scratch;
    }

    // Called with the lock held, once the file took the write.
    void Stored(std::string_view key, Row row) const { view->rows.insert_or_assign(std::string(key), std::move(row)); }
    void Removed(std::string_view key) const {
        if (const auto it = view->rows.find(key); it != view->rows.end()) view->rows.erase(it);
    }

    // Runs a statement that returns no rows; the statement is its own transaction.
    void Run(sqlite3_stmt* stmt, std::string_view what) const {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) Fail(what);
    }
};

std::unique_ptr<SettingsStore::Impl> SettingsStore::Impl::Open(const std::string& location, bool file,
                                                               const SettingsOptions& options) {
    auto impl = std::make_unique<SettingsStore::Impl>();
    impl->location = location;
    // A new file holds nothing yet: making it (the switch to WAL, the table) needs no trip
    // to the disk, at a third of a millisecond or more a sync, six of them on a first start.
    std::error_code sizeError;
    const bool fresh = file && (std::filesystem::file_size(location, sizeError) == 0 || sizeError);
    const char* syncMode = options.syncEveryWrite ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(location.c_str(), &impl->db, flags, nullptr) != SQLITE_OK) {
        impl->Fail("can't open");
    }
    sqlite3_extended_result_codes(impl->db, 1);
    sqlite3_busy_timeout(impl->db, options.busyTimeoutMs);
    if (file) {
        if (fresh) impl->Exec("PRAGMA synchronous=OFF");
        // The first statement reads the header, so a file that isn't a database fails here.
        sqlite3_stmt* stmt = impl->Prepare("PRAGMA journal_mode=WAL");
        const bool stepped = sqlite3_step(stmt) == SQLITE_ROW;
        const auto* text = stepped ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) : nullptr;
        const std::string mode = text != nullptr ? text : "";
        sqlite3_finalize(stmt);
        if (!stepped) impl->Fail("setting WAL mode");
        if (mode != "wal") {
            // Still safe (rollback journal), only slower.
            Log::Warning("settings database '" + location + "': WAL mode unavailable, using " +
                         (mode.empty() ? "default" : mode) + " journal");
        }
        if (!fresh) impl->Exec(syncMode);
    }
    impl->Exec("CREATE TABLE IF NOT EXISTS settings ("
               "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID");
    if (fresh) impl->Exec(syncMode);
    impl->all = impl->Prepare("SELECT key, kind, value FROM settings");
    impl->get = impl->Prepare("SELECT kind, value FROM settings WHERE key = ?1");
    impl->upsert = impl->Prepare("INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                                 "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    impl->remove = impl->Prepare("DELETE FROM settings WHERE key = ?1");
    impl->removeAll = impl->Prepare("DELETE FROM settings");
    impl->keys = impl->Prepare("SELECT key FROM settings ORDER BY key");
    // IMMEDIATE takes the write lock up front, so the batch can't fail half-way on a busy lock.
    impl->begin = impl->Prepare("BEGIN IMMEDIATE");
    impl->commit = impl->Prepare("COMMIT");
    impl->rollback = impl->Prepare("ROLLBACK");
    impl->view = file ? ViewOf(location) : std::make_shared<View>();
    impl->readThrough = file && options.otherWriters;
    std::lock_guard lock(impl->Mutex());
    impl->Load();
    return impl;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::filesystem::path& path,
                                                       const SettingsOptions& options) {
    if (path.empty()) throw SettingsError("settings database: empty path");
    const std::string location = path.string();
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw SettingsError("settings database '" + location + "': is a directory");
    }
    // SQLite reads names starting with "file:" as URIs only when asked; a plain
    // ":memory:" name would silently give an unsaved store.
    if (location == kMemoryLocation) {
        throw SettingsError("settings database '" + location + "': not a file path");
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(Impl::Open(location, true, options)));
}

std::unique_ptr<SettingsStore> SettingsStore::InMemory() {
    return std::unique_ptr<SettingsStore>(new SettingsStore(Impl::Open(kMemoryLocation, false, {})));
}

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

bool SettingsStore::HasKey(std::string_view key) const {
    std::lock_guard lock(_impl->Mutex());
    Row scratch;
    return _impl->Lookup(key, scratch) != nullptr;
}

// Numbers are read tolerantly: a level stored as 4.0 (or "4") by another
// version or tool is level 4, not the default that would then overwrite it.
std::int32_t SettingsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    std::lock_guard lock(_impl->Mutex());
    Row scratch;
    const Row* row = _impl->Lookup(key, scratch);
    if (row == nullptr) return defaultValue;
    if (row->kind == static_cast<int>(Kind::Int)) {
        if (row->i < std::numeric_limits<std::int32_t>::min() || row->i > std::numeric_limits<std::int32_t>::max()) return defaultValue;
        return static_cast<std::int32_t>(row->i);
    }
    const std::optional<double> d = NumberOf(*row);
    if (!d || !std::isfinite(*d) || std::trunc(*d) != *d || *d < std::numeric_limits<std::int32_t>::min() ||
        *d > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(*d);
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    std::lock_guard lock(_impl->Mutex());
    Row scratch;
    const Row* row = _impl->Lookup(key, scratch);
    const std::optional<double> d = row != nullptr ? NumberOf(*row) : std::nullopt;
    if (!d || !std::isfinite(*d) || std::abs(*d) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(*d);
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    std::lock_guard lock(_impl->Mutex());
    Row scratch;
    const Row* row = _impl->Lookup(key, scratch);
    if (row == nullptr || row->kind != static_cast<int>(Kind::String)) return std::string(defaultValue);
    return row->text;
}

namespace {

Row IntRow(std::int32_t value) {
    Row row;
    row.kind = static_cast<int>(Kind::Int);
    row.i = value;
    return row;
}

Row FloatRow(float value) {
    Row row;
    row.kind = static_cast<int>(Kind::Float);
    row.d = static_cast<double>(value);
    row.null = std::isnan(row.d);  // stored as NULL, read back as 0
    if (row.null) row.d = 0.0;
    return row;
}

Row TextRow(std::string_view value) {
    Row row;
    row.kind = static_cast<int>(Kind::String);
    row.text.assign(value.data(), value.size());
    return row;
}

} // namespace

void SettingsStore::SetInt(std::string_view key, std::int32_t value) {
    std::lock_guard lock(_impl->Mutex());
    _impl->BindKey(_impl->upsert, key);
    sqlite3_bind_int(_impl->upsert, 2, static_cast<int>(Kind::Int));
    sqlite3_bind_int64(_impl->upsert, 3, value);
    _impl->Run(_impl->upsert, "writing key '" + std::string(key) + "'");
    _impl->Stored(key, IntRow(value));
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(_impl->Mutex());
    _impl->BindKey(_impl->upsert, key);
    sqlite3_bind_int(_impl->upsert, 2, static_cast<int>(Kind::Float));
    // SQLite stores NaN as NULL; sqlite3_column_double reads NULL back as 0.
    sqlite3_bind_double(_impl->upsert, 3, static_cast<double>(value));
    _impl->Run(_impl->upsert, "writing key '" + std::string(key) + "'");
    _impl->Stored(key, FloatRow(value));
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(_impl->Mutex());
    _impl->BindKey(_impl->upsert, key);
    sqlite3_bind_int(_impl->upsert, 2, static_cast<int>(Kind::String));
    sqlite3_bind_text(_impl->upsert, 3, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    _impl->Run(_impl->upsert, "writing key '" + std::string(key) + "'");
    _impl->Stored(key, TextRow(value));
}

void SettingsStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(_impl->Mutex());
    _impl->BindKey(_impl->remove, key);
    _impl->Run(_impl->remove, "deleting key '" + std::string(key) + "'");
    _impl->Removed(key);
}

void SettingsStore::DeleteAll() {
    std::lock_guard lock(_impl->Mutex());
    _impl->Run(_impl->removeAll, "deleting all keys");
    _impl->view->rows.clear();
}

void SettingsStore::Save() {
    // Every set is already committed.
}

void SettingsStore::Commit(const SettingsBatch& batch) {
    if (batch.Empty()) return;
    std::lock_guard lock(_impl->Mutex());
    _impl->Run(_impl->begin, "starting a batch");
    try {
        for (const SettingsBatch::Write& w : batch.Writes()) {
            const std::string what = "writing key '" + w.key + "' in a batch";
            if (std::holds_alternative<SettingsBatch::Delete>(w.value)) {
                _impl->BindKey(_impl->remove, w.key);
                _impl->Run(_impl->remove, what);
                continue;
            }
            _impl->BindKey(_impl->upsert, w.key);
            if (const auto* i = std::get_if<std::int32_t>(&w.value)) {
                sqlite3_bind_int(_impl->upsert, 2, static_cast<int>(Kind::Int));
                sqlite3_bind_int64(_impl->upsert, 3, *i);
            } else if (const auto* f = std::get_if<float>(&w.value)) {
                sqlite3_bind_int(_impl->upsert, 2, static_cast<int>(Kind::Float));
                sqlite3_bind_double(_impl->upsert, 3, static_cast<double>(*f));
            } else {
                const auto& text = std::get<std::string>(w.value);
                sqlite3_bind_int(_impl->upsert, 2, static_cast<int>(Kind::String));
                sqlite3_bind_text(_impl->upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
            _impl->Run(_impl->upsert, what);
        }
        _impl->Run(_impl->commit, "committing a batch");
    } catch (...) {
        // A failed COMMIT may leave the transaction open; the rollback closes it either way.
        sqlite3_step(_impl->rollback);
        sqlite3_reset(_impl->rollback);
        throw;
    }
    // All of it is in the file now.
    for (const SettingsBatch::Write& w : batch.Writes()) {
        if (std::holds_alternative<SettingsBatch::Delete>(w.value)) _impl->Removed(w.key);
        else if (const auto* i = std::get_if<std::int32_t>(&w.value)) _impl->Stored(w.key, IntRow(*i));
        else if (const auto* f = std::get_if<float>(&w.value)) _impl->Stored(w.key, FloatRow(*f));
        else _impl->Stored(w.key, TextRow(std::get<std::string>(w.value)));
    }
}

std::vector<std::string> SettingsStore::Keys() const {
    std::lock_guard lock(_impl->Mutex());
    std::vector<std::string> out;
    if (!_impl->readThrough) {
        // Byte order, as SQLite's ORDER BY sorts texts.
        out.reserve(_impl->view->rows.size());
        for (const auto& entry : _impl->view->rows) out.push_back(entry.first);
        return out;
    }
    StatementScope scope{_impl->keys};
    int rc;
    while ((rc = sqlite3_step(_impl->keys)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_impl->keys, 0));
        const int size = sqlite3_column_bytes(_impl->keys, 0);
        out.emplace_back(text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string());
    }
    if (rc != SQLITE_DONE) _impl->Fail("listing keys");
    return out;
}

std::string SettingsStore::CheckIntegrity() const {
    std::lock_guard lock(_impl->Mutex());
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_impl->db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) {
        std::string problem = sqlite3_errmsg(_impl->db);
        sqlite3_finalize(stmt);
        return problem.empty() ? "can't check" : problem;
    }
    std::string problem;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const std::string line = text != nullptr ? text : "";
        if (line != "ok") problem += (problem.empty() ? "" : "; ") + line;
        if (problem.size() > 400) break;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && problem.empty()) problem = sqlite3_errmsg(_impl->db);
    sqlite3_finalize(stmt);
    return problem;
}

const std::string& SettingsStore::Location() const { return _impl->location; }

} // namespace engine
