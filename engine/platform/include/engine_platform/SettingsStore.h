#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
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
    // Another running program writes the file too: every read asks the file
    // instead of the rows held in memory, so it sees that program's writes.
    bool otherWriters = false;
};

// Writes meant to land together: SettingsStore::Commit applies all of them in
// one transaction, so a kill or a failure leaves either all or none on disk.
// Later writes to the same key win, as they would one by one.
class SettingsBatch {
public:
    struct Delete {};
    using Value = std::variant<std::int32_t, float, std::string, Delete>;
    struct Write {
        std::string key;
        Value value;
    };

    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);

    // The value the batch would leave for a key, or nullptr when it doesn't touch it.
    const Value* Find(std::string_view key) const;
    const std::vector<Write>& Writes() const { return _writes; }
    bool Empty() const { return _writes.empty(); }
    void Clear() { _writes.clear(); }

private:
    void Put(std::string_view key, Value value);
    std::vector<Write> _writes;  // one per key, in first-write order
};

// Persistent key-value store of integers, floats and texts. Every set is its
// own committed transaction, so Save() has nothing left to do.
// Reads come from the rows held in memory: read once at open, then changed by
// every write that the file took (stores of this process on the same file share
// them). Only another program's writes are not seen, unless `otherWriters`.
// Numbers read tolerantly: GetInt reads a float that is a whole number and a
// text that is exactly one, GetFloat any number; otherwise another type (or a
// number out of range) reads as the default. GetString reads texts only.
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

    // Applies every write of the batch in one transaction: all or nothing.
    // On failure nothing is changed and SettingsError is thrown.
    void Commit(const SettingsBatch& batch);

    // All keys, sorted.
    std::vector<std::string> Keys() const;
    // SQLite's quick integrity check: "" when the file is sound, else what is wrong.
    std::string CheckIntegrity() const;

    // The database file, or ":memory:".
    const std::string& Location() const;

private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

// How the game's stored settings are doing.
struct PrefsStatus {
    std::size_t unsavedWrites = 0;  // writes the store refused, kept in memory and retried
    int failedAttempts = 0;
    std::string lastError;          // the store's last refusal ("" once saved again)
    std::string location;           // the database file, or ":memory:"
};

// The game's stored settings, over the current store. Until Use() is called it
// is an in-memory store, so nothing is written to disk by tests by accident.
//
// Nothing here throws into the game for a failing disk: a write the store
// refuses (disk full, file locked by another program, I/O error) is logged,
// kept in memory (reads see it) and written again, all pending writes in one
// transaction, at the next write two seconds on, at Save() or RetryUnsaved().
// A read the store can't answer logs once and gives the default.
//
// A PrefsBatch held on a thread gathers that thread's sets and deletes instead
// of writing them; reads on that thread see the gathered values. Commit()
// writes them all in one transaction. Scopes nest: an inner scope joins the
// outer one and only the outermost Commit() writes. A scope that ends without
// Commit() (an exception on the way) drops what it gathered, and so does the
// outer one it joined.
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
    // Commits a batch to the current store in one transaction (or keeps it,
    // whole, with the unsaved writes when the store refuses it).
    static void Commit(const SettingsBatch& batch);
    // Writes the unsaved writes now; true when none is left.
    static bool RetryUnsaved();
    static PrefsStatus Status();
    // True while a PrefsBatch scope is open on this thread.
    static bool InBatch();
};

class PrefsBatch {
public:
    PrefsBatch();
    ~PrefsBatch();
    PrefsBatch(const PrefsBatch&) = delete;
    PrefsBatch& operator=(const PrefsBatch&) = delete;

    // Outermost scope: writes everything gathered in one transaction (kept
    // whole and retried when the store refuses it; SettingsError, with nothing
    // kept, when an inner scope was abandoned). Inner scope: marks its part
    // done; the outer scope decides.
    void Commit();

private:
    bool _outermost;
    bool _done = false;
};

} // namespace engine
