/*
 * Checks that the game always gets a usable settings store at start-up and that failed writes
 * during play aren't lost. The first tests damage or block the settings file on disk, call
 * OpenSettingsForPlay and look at the store and the messages it returns. The later ones make
 * SQLite refuse writes under Prefs, then lift the obstacle and retry. Each test has its own
 * temporary folder, but Paths and Prefs keep process-wide state that the tests using them must
 * reset.
 */
#include "engine_platform/SettingsRecovery.h"

#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"

#include "TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <functional>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Changes the file through a connection of its own, as another program would, so the store under
// test isn't told about it. The ASSERT leaves this helper but not the calling test.
void Sql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A save with progress in its first page and enough padding for later pages.
void WriteSave(const fs::path& file) {
    auto store = SettingsStore::OpenFile(file);
    store->SetInt("Level", 14);
    store->SetInt("Money", 2750);
    // 300 texts of 1500 bytes make at least 450,000 bytes, which spreads the table over many
    // pages. The store closes when the function returns, so callers can then edit the file as
    // plain bytes.
    for (int i = 0; i < 300; ++i) store->SetString("pad" + std::to_string(1000 + i), std::string(1500, 'p'));
}

void Overwrite(const fs::path& file, std::uintmax_t at, std::size_t count, char with) {
    // Opening for both reading and writing keeps the existing content; an output-only stream would
    // truncate the file.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    const std::string bytes(count, with);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> SetAside(const fs::path& dir) {
    std::vector<fs::path> out;
    // Matching the prefix and the ".db" extension leaves out the live settings.db and any
    // companion file with another ending.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.damaged-", 0) == 0 && e.path().extension() == ".db")
            out.push_back(e.path());
    return out;
}

TEST(SettingsRecovery, ASoundSaveOpensAsItIs) {
    TempDir dir;
    WriteSave(dir.Path() / "settings.db");
    SettingsStartup s = OpenSettingsForPlay([&] { return dir.Path(); });
    EXPECT_FALSE(s.inMemory);
    EXPECT_TRUE(s.setAside.empty());
    EXPECT_TRUE(s.notice.empty());
    EXPECT_EQ(s.store->GetInt("Level"), 14);
    EXPECT_TRUE(SetAside(dir.Path()).empty());
}

TEST(SettingsRecovery, AnUnreadableSaveIsSetAsideAndWhatCanBeReadIsKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        // True means the test demands that Level and Money survive; false makes no claim about
        // what was recovered.
        bool keepsProgress;
    } cases[] = {
        {"garbage", [](const fs::path& f) { std::ofstream(f) << std::string(8192, 'x'); }, false},
        {"truncated",
         [](const fs::path& f) {
             WriteSave(f);
             // The first third stays in place, so the file still starts like a database but lacks
             // pages it refers to.
             fs::resize_file(f, fs::file_size(f) / 3);
         },
         false},
        {"another schema",
         [](const fs::path& f) { Sql(f, "CREATE TABLE settings (name TEXT, data BLOB); INSERT INTO settings VALUES ('a', x'00')"); },
         false},
        {"damaged later pages",
         [](const fs::path& f) {
             WriteSave(f);
             // The damage starts at the middle and covers 20,000 bytes, so the early pages with
             // the progress stay readable while later ones are ruined.
             Overwrite(f, fs::file_size(f) / 2, 20000, '\xA5');
         },
         true},
        {"damaged header", [](const fs::path& f) {
             WriteSave(f);
             // Zeros over the start of the file wipe out the header by which SQLite recognises a
             // database.
             Overwrite(f, 0, 100, '\0');
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir.Path() / "settings.db";
        c.damage(file);
        SettingsStartup s = OpenSettingsForPlay([&] { return dir.Path(); });
        ASSERT_NE(s.store, nullptr);
        EXPECT_FALSE(s.inMemory);
        EXPECT_FALSE(s.problem.empty());
        // Set aside under a dated name, and the player is told where.
        auto aside = SetAside(dir.Path());
        // The count is asserted because the next lines read the first entry.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(s.setAside, aside[0]);
        EXPECT_NE(s.notice.find(aside[0].filename().string()), std::string::npos) << s.notice;
        // A fresh, sound store in its place, with what could be read.
        EXPECT_EQ(s.store->Location(), file.string());
        EXPECT_EQ(s.store->CheckIntegrity(), "");
        if (c.keepsProgress) {
            EXPECT_GT(s.valuesKept, 0);
            // The default of -1 tells a lost value from a kept one, as a missing key reads as the
            // default.
            EXPECT_EQ(s.store->GetInt("Level", -1), 14);
            EXPECT_EQ(s.store->GetInt("Money", -1), 2750);
        }
        s.store->SetInt("Level", 15);
        // The first session's store is closed, with Level 15 written, before the next start opens
        // the same file.
        s.store.reset();
        // The next start finds a sound save and says nothing.
        SettingsStartup next = OpenSettingsForPlay([&] { return dir.Path(); });
        EXPECT_TRUE(next.notice.empty());
        EXPECT_EQ(next.store->GetInt("Level"), 15);
        // Still one file: the second start didn't set the sound replacement aside as well.
        EXPECT_EQ(SetAside(dir.Path()).size(), 1u);
    }
}

TEST(SettingsRecovery, NoWritablePlacePlaysInMemoryWithAWarning) {
    TempDir dir;
    const fs::path notAFolder = dir.Path() / "data";
    std::ofstream(notAFolder) << "a file where the data folder should be";
    struct Case {
        const char* name;
        // The folder is passed as a function so that a failure to find it happens inside
        // OpenSettingsForPlay, which has to turn the exception into an in-memory store.
        std::function<fs::path()> folder;
    } cases[] = {
        {"the data folder is a file",
         [&] {
             Paths::SetDataDirectory(notAFolder);
             return Paths::DataDirectory();  // throws: it can't be a folder
         }},
        {"a folder nothing can be written in", [] { return fs::path("/proc/self"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case throws while the folder is being looked up; the second returns a path and
        // fails later, when the file is to be created there.
        SettingsStartup s = OpenSettingsForPlay(c.folder);
        ASSERT_NE(s.store, nullptr);
        EXPECT_TRUE(s.inMemory);
        EXPECT_FALSE(s.warning.empty());
        EXPECT_EQ(s.store->Location(), ":memory:");
        s.store->SetInt("Level", 3);  // play goes on
        EXPECT_EQ(s.store->GetInt("Level"), 3);
    }
    // The override is process-wide and points into a folder about to be removed.
    Paths::SetDataDirectory({});
    EXPECT_TRUE(fs::is_regular_file(notAFolder)) << "the player's file is left alone";
}

TEST(SettingsRecovery, ASecondCopyOnTheSameDataFolderIsToldSo) {
    TempDir dir;
    const int held = ::open((dir.Path() / "longshot.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    // A flock lock belongs to the open file, not to the process, so a second open of the same lock
    // file conflicts even within this test. LOCK_NB makes a taken lock fail at once instead of
    // waiting.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);  // the first copy
    SettingsStartup second = OpenSettingsForPlay([&] { return dir.Path(); });
    EXPECT_TRUE(second.otherCopy);
    EXPECT_FALSE(second.inMemory);
    // What the first copy saves meanwhile is what the second reads.
    second.store->SetInt("Level", 3);
    // The row is changed behind the second store's back after it wrote 3 itself, so reading 6
    // shows that the value comes from the file.
    Sql(dir.Path() / "settings.db", "UPDATE settings SET value = 6 WHERE key = 'Level'");
    EXPECT_EQ(second.store->GetInt("Level"), 6);
    second.store.reset();
    ::close(held);
    // Closing the descriptor released the lock, so this start finds itself alone.
    SettingsStartup alone = OpenSettingsForPlay([&] { return dir.Path(); });
    EXPECT_FALSE(alone.otherCopy);
}

}  // namespace

namespace {

// Makes every write to the settings table fail, as a full disk or a lock would.
void RefuseWrites(const fs::path& file, bool refuse) {
    // The triggers are stored in the database, so they act on connections that are already open,
    // and reads still work. Dropping them requires that they were created first, since DROP
    // TRIGGER fails on a missing name.
    if (refuse)
        Sql(file,
            "CREATE TRIGGER refuse_insert BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disk full (test)'); END;"
            "CREATE TRIGGER refuse_update BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'disk full (test)'); END;"
            "CREATE TRIGGER refuse_delete BEFORE DELETE ON settings BEGIN SELECT RAISE(ABORT, 'disk full (test)'); END;");
    else
        Sql(file, "DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update; DROP TRIGGER refuse_delete;");
}

TEST(PrefsFailures, AFailedWriteIsKeptReadBackAndRetriedNeverThrown) {
    TempDir dir;
    const fs::path file = dir.Path() / "settings.db";
    Prefs::Use(SettingsStore::OpenFile(file));
    Prefs::SetInt("Level", 7);
    Prefs::SetInt("Money", 100);
    RefuseWrites(file, true);

    EXPECT_NO_THROW(Prefs::SetInt("Level", 8));
    EXPECT_NO_THROW({
        PrefsBatch purchase;
        Prefs::SetInt("Money", 40);
        Prefs::SetString("Database", "rifle owned");
        purchase.Commit();
    });
    // Money is deleted and set again while writes are refused, so the later write has to replace
    // the kept deletion.
    EXPECT_NO_THROW(Prefs::DeleteKey("Money"));
    EXPECT_NO_THROW(Prefs::SetInt("Money", 40));
    // The game reads what it wrote.
    EXPECT_EQ(Prefs::GetInt("Level"), 8);
    EXPECT_EQ(Prefs::GetInt("Money"), 40);
    EXPECT_EQ(Prefs::GetString("Database"), "rifle owned");
    PrefsStatus status = Prefs::Status();
    // Kept writes are counted by key: Level, Money and Database make 3, although Money was changed
    // three times.
    EXPECT_EQ(status.unsavedWrites, 3u);
    EXPECT_NE(status.lastError.find("disk full"), std::string::npos) << status.lastError;
    // A retry while the triggers are in place reports failure and keeps the writes for the next
    // attempt.
    EXPECT_FALSE(Prefs::RetryUnsaved());
    EXPECT_EQ(SettingsStore::OpenFile(file)->GetInt("Level"), 7) << "nothing written while refused";

    RefuseWrites(file, false);
    EXPECT_TRUE(Prefs::RetryUnsaved());
    EXPECT_EQ(Prefs::Status().unsavedWrites, 0u);
    auto disk = SettingsStore::OpenFile(file);
    EXPECT_EQ(disk->GetInt("Level"), 8);
    EXPECT_EQ(disk->GetInt("Money"), 40);
    EXPECT_EQ(disk->GetString("Database"), "rifle owned");
    // Going back to the memory store lets go of the file before the temporary folder is removed,
    // and keeps later tests off it.
    Prefs::Use(nullptr);
}

TEST(PrefsFailures, AFileLockedByAnotherProgramIsRetriedOnceItIsFree) {
    TempDir dir;
    const fs::path file = dir.Path() / "settings.db";
    SettingsOptions quick;
    // SQLite waits this long for a lock before giving up, so a short time makes the blocked write
    // fail quickly.
    quick.busyTimeoutMs = 50;
    Prefs::Use(SettingsStore::OpenFile(file, quick));
    Prefs::SetInt("Level", 2);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // The exclusive transaction keeps other connections from writing until it ends.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_NO_THROW(Prefs::SetInt("Level", 3));
    // The kept write answers this read, as the file still holds 2.
    EXPECT_EQ(Prefs::GetInt("Level"), 3);
    EXPECT_EQ(Prefs::Status().unsavedWrites, 1u);
    // Rolling back frees the lock without changing a row.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(Prefs::RetryUnsaved());
    EXPECT_EQ(SettingsStore::OpenFile(file)->GetInt("Level"), 3);
    Prefs::Use(nullptr);
}

}  // namespace
