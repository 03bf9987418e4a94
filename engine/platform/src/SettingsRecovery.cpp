#include "engine_platform/SettingsRecovery.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>

#include "engine_platform/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string Stamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// A name next to `file` that is not taken: settings.damaged-<stamp>[-N].db.
fs::path AsideName(const fs::path& file) {
    const std::string base = "settings.damaged-" + Stamp();
    for (int n = 0;; ++n) {
        fs::path p = file.parent_path() / (base + (n ? "-" + std::to_string(n) : "") + ".db");
        std::error_code ec;
        if (!fs::exists(p, ec)) return p;
    }
}

// Whether a file can be made in the folder.
bool Writable(const fs::path& dir) {
    const fs::path probe = dir / (".write-probe-" + std::to_string(::getpid()));
    {
        std::ofstream out(probe);
        if (!out || !(out << "probe") || !out.flush()) {
            std::error_code ec;
            fs::remove(probe, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

// Held for the life of the process: a second copy sees the lock taken.
int g_lock = -1;

bool LockedByAnother(const fs::path& dir) {
    if (g_lock >= 0) {
        ::close(g_lock);
        g_lock = -1;
    }
    const fs::path file = dir / "longshot.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;  // a read-only folder: nothing to share
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return true;
    }
    g_lock = fd;
    return false;
}

// Opens a file and proves it can be read and written as a settings database.
std::unique_ptr<SettingsStore> OpenChecked(const fs::path& file, const SettingsOptions& options) {
    auto store = SettingsStore::OpenFile(file, options);
    if (std::string problem = store->CheckIntegrity(); !problem.empty())
        throw SettingsError("settings database '" + file.string() + "': damaged: " + problem);
    (void)store->Keys();
    store->SetInt("__open_check", 1);
    store->DeleteKey("__open_check");
    return store;
}

}  // namespace

namespace {

// Reads rows into `out` until the end (true) or the first error (false).
bool ReadRows(sqlite3* db, const char* sql, SettingsBatch& out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (key == nullptr) continue;
        const std::string k(key, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
        if (k.rfind("__", 0) == 0) continue;  // the store's own probes
        switch (sqlite3_column_int(stmt, 1)) {
            case 0: {
                const sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
                if (v >= INT32_MIN && v <= INT32_MAX) out.SetInt(k, static_cast<std::int32_t>(v));
                break;
            }
            case 1: out.SetFloat(k, static_cast<float>(sqlite3_column_double(stmt, 2))); break;
            case 2: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
                const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2));
                out.SetString(k, text ? std::string(text, size) : std::string());
                break;
            }
            default: break;
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

}  // namespace

SettingsBatch SalvageSettings(const fs::path& file, int* valuesRead, bool* sound) {
    SettingsBatch out;
    bool whole = false;
    sqlite3* db = nullptr;
    // Read-only and immutable: nothing is written to the damaged file or beside it.
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        // From the first key until the damage, then from the last key back to
        // it: what lies on either side of a damaged page is kept.
        whole = ReadRows(db, "SELECT key, kind, value FROM settings ORDER BY key", out);
        if (!whole) ReadRows(db, "SELECT key, kind, value FROM settings ORDER BY key DESC", out);
        if (whole) {
            sqlite3_stmt* check = nullptr;
            const unsigned char* result = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW)
                result = sqlite3_column_text(check, 0);
            whole = result != nullptr && std::string(reinterpret_cast<const char*>(result)) == "ok";
            sqlite3_finalize(check);
        }
    }
    sqlite3_close(db);
    if (valuesRead) *valuesRead = static_cast<int>(out.Writes().size());
    if (sound) *sound = whole;
    return out;
}

SettingsStartup OpenSettingsForPlay(const std::function<fs::path()>& dataDirectory, const SettingsOptions& given) {
    SettingsStartup r;
    SettingsOptions options = given;
    fs::path dir;
    try {
        dir = dataDirectory();
    } catch (const std::exception& e) {
        r.problem = e.what();
        r.inMemory = true;
        r.store = SettingsStore::InMemory();
        r.warning = "Progress can't be saved: the data folder can't be used. Playing without saving.";
        Log::Error("Stored settings: " + r.problem + "; playing without saving");
        return r;
    }
    r.otherCopy = LockedByAnother(dir);
    if (r.otherCopy) {
        Log::Warning("Stored settings: another copy of the game is using " + dir.string());
        r.notice = "Another copy of the game is already running on this save (" + dir.string() +
                   "): progress saved by one may overwrite the other's.";
        // Its writes are read from the file, not from the rows held in memory.
        options.otherWriters = true;
    }
    const fs::path file = dir / "settings.db";
    try {
        r.store = OpenChecked(file, options);
        return r;
    } catch (const SettingsError& e) {
        r.problem = e.what();
    }
    Log::Error("Stored settings: " + r.problem);

    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    bool sound = false;
    SettingsBatch kept = exists ? SalvageSettings(file, &r.valuesKept, &sound) : SettingsBatch{};
    // A sound file that can't be opened for writing (a read-only file or folder,
    // a lock held too long) is left where it is; only an unreadable one is set aside.
    if (exists && !sound && Writable(dir)) {
        // Set aside under a dated name, with its journal files, and start again.
        const fs::path aside = AsideName(file);
        std::error_code moved;
        fs::rename(file, aside, moved);
        if (!moved) {
            for (const char* suffix : {"-wal", "-shm", "-journal"}) {
                std::error_code ignore;
                if (fs::exists(file.string() + suffix, ignore))
                    fs::rename(file.string() + suffix, aside.string() + suffix, ignore);
            }
            r.setAside = aside;
            Log::Error("Stored settings: the unreadable file was moved to " + aside.string() + "; " +
                       std::to_string(r.valuesKept) + " values were read back from it");
            try {
                r.store = OpenChecked(file, options);
                r.store->Commit(kept);
                r.notice = (r.notice.empty() ? "" : r.notice + "\n") +
                           "Your saved progress couldn't be read, so a new save was started" +
                           std::string(r.valuesKept > 0 ? " with what could be recovered" : "") +
                           ". The old file was kept as " + aside.filename().string() + ".";
                return r;
            } catch (const SettingsError& e) {
                r.problem += "; a new file can't be made either: " + std::string(e.what());
            }
        } else {
            r.problem += "; it can't be moved aside: " + moved.message();
        }
    }
    // Nowhere to write: play on in memory with what could be read.
    r.inMemory = true;
    r.store = SettingsStore::InMemory();
    r.store->Commit(kept);
    r.warning = "Progress can't be saved on this device (" + dir.string() + " can't be written). Playing without saving.";
    Log::Error("Stored settings: " + r.problem + "; playing without saving");
    return r;
}

}  // namespace engine
