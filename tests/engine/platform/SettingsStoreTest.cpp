/*
 * Checks the key-value settings store on its two backings, file and memory, and the static Prefs
 * layer above it. Shared behaviour runs as parameterised tests on both backings; file tests add
 * reopening, several connections, refused writes and processes killed while writing. Batches are
 * tested at both levels: a SettingsBatch is applied whole or not at all, and nested PrefsBatch
 * scopes reach the store with the outermost commit. The Prefs tests switch a process-wide store,
 * so they put the memory store back when they are done.
 */
#include "engine_platform/SettingsStore.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using namespace std::string_literals;

namespace {

// Every store behaviour holds for both backings.
class SettingsStoreKinds : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The parameter picks the backing: true opens a file, false keeps the values in memory.
        _store = GetParam() ? SettingsStore::OpenFile(_dir.Path() / "settings.db") : SettingsStore::InMemory();
    }
    SettingsStore& Store() { return *_store; }

private:
    // Members are destroyed in reverse order, so the store closes its file before the folder is
    // removed. Swapping these two lines would reverse that.
    TempDir _dir;
    std::unique_ptr<SettingsStore> _store;
};

TEST_P(SettingsStoreKinds, SetGetHasDeleteAndDeleteAll) {
    SettingsStore& s = Store();
    EXPECT_FALSE(s.HasKey("coins"));
    EXPECT_EQ(s.GetInt("coins"), 0);
    EXPECT_EQ(s.GetInt("coins", 7), 7);

    s.SetInt("coins", 1250);
    s.SetFloat("sensitivity", 0.35f);
    s.SetString("name", "Viper");
    EXPECT_TRUE(s.HasKey("coins"));
    EXPECT_EQ(s.GetInt("coins", 7), 1250);
    EXPECT_EQ(s.GetFloat("sensitivity"), 0.35f);
    EXPECT_EQ(s.GetString("name"), "Viper");
    // Keys come back sorted by name, not in the order they were set.
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"coins", "name", "sensitivity"}));

    s.SetInt("coins", -3);  // overwrite
    EXPECT_EQ(s.GetInt("coins"), -3);

    s.DeleteKey("coins");
    // Deleting a key that was never set is allowed and does nothing.
    s.DeleteKey("never-set");
    EXPECT_FALSE(s.HasKey("coins"));
    EXPECT_EQ(s.GetInt("coins", 9), 9);
    EXPECT_TRUE(s.HasKey("name"));

    s.DeleteAll();
    s.Save();
    EXPECT_TRUE(s.Keys().empty());
    EXPECT_FALSE(s.HasKey("name"));
}

TEST_P(SettingsStoreKinds, NumbersReadTolerantlyAndOtherTypesReadAsTheDefault) {
    SettingsStore& s = Store();
    s.SetInt("i", 5);
    s.SetFloat("f", 2.5f);
    s.SetFloat("whole", 4.0f);  // a level written as a float by another version
    s.SetFloat("huge", 3e9f);
    s.SetString("s", "12");
    s.SetString("word", "twelve");
    s.SetString("hex", "0x10");
    // Each row gives what one stored value yields through the three getters, with -1, -1.0 and "d"
    // as the defaults. 2.5 has no exact integer and 3e9 is above the int32 maximum of 2147483647,
    // so both give the integer default, while 4.0 reads as 4. The text "12" reads as a number, but
    // "0x10" gives the default and not 16 or a leading 0. Numbers aren't turned into text.
    struct Case {
        const char* key;
        std::int32_t asInt;
        float asFloat;
        const char* asString;
    } cases[] = {
        {"i", 5, 5.0f, "d"},
        {"f", -1, 2.5f, "d"},
        {"whole", 4, 4.0f, "d"},
        {"huge", -1, 3e9f, "d"},
        {"s", 12, 12.0f, "12"},
        {"word", -1, -1.0f, "twelve"},
        {"hex", -1, -1.0f, "0x10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(s.GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(s.GetFloat(c.key, -1.0f), c.asFloat);
        EXPECT_EQ(s.GetString(c.key, "d"), c.asString);
    }

    // Setting another type replaces the old value and its type.
    s.SetString("i", "now text");
    EXPECT_EQ(s.GetInt("i", -1), -1);
    EXPECT_EQ(s.GetString("i"), "now text");
}

TEST_P(SettingsStoreKinds, KeysAndTextsAreStoredVerbatim) {
    SettingsStore& s = Store();
    // These would break a store that pasted keys into SQL text, treated them as search patterns or
    // stopped at a NUL. The s suffix makes a std::string of the literal's full length; a plain
    // literal would be cut at the NUL.
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "'); DROP TABLE settings; --",
        "a' OR '1'='1",
        "%_*?[]",
        "with\0nul"s,
        "",
        "Ünïcødé ✓",
        std::string(4096, 'k'),
    };
    for (std::size_t i = 0; i < keys.size(); ++i) s.SetString(keys[i], keys[i] + "|value");
    s.SetString("binary", "a\0b\n\r\t'\""s);

    for (const auto& key : keys) {
        EXPECT_TRUE(s.HasKey(key)) << key;
        EXPECT_EQ(s.GetString(key), key + "|value") << key;
    }
    EXPECT_EQ(s.GetString("binary"), "a\0b\n\r\t'\""s);
    EXPECT_FALSE(s.HasKey("with"));  // the key isn't cut at the NUL
    // One more than the list, for the "binary" key.
    EXPECT_EQ(s.Keys().size(), keys.size() + 1);
}

TEST_P(SettingsStoreKinds, CommitAppliesEveryWriteOfTheBatch) {
    SettingsStore& s = Store();
    s.SetInt("gone", 1);
    s.SetString("kept", "old");
    SettingsBatch batch;
    batch.SetInt("Money", 40);
    batch.SetString("Database", "{\"a\":1}");
    batch.SetFloat("volume", 0.5f);
    batch.DeleteKey("gone");
    batch.SetInt("Money", 25);      // the later write to a key wins
    batch.SetString("re", "x");
    batch.DeleteKey("re");          // set then deleted: absent
    batch.SetInt("back", 1);
    batch.DeleteKey("back");
    batch.SetString("back", "again");  // deleted then set: present
    // The batch holds one entry per key, with the last write winning: ten calls on Money,
    // Database, volume, gone, re and back leave 6. A deletion counts as an entry too, because the
    // key may exist in the store.
    EXPECT_EQ(batch.Writes().size(), 6u);
    s.Commit(batch);
    EXPECT_EQ(s.GetInt("Money"), 25);
    EXPECT_EQ(s.GetString("Database"), "{\"a\":1}");
    EXPECT_EQ(s.GetFloat("volume"), 0.5f);
    EXPECT_EQ(s.GetString("back"), "again");
    EXPECT_EQ(s.GetString("kept"), "old");
    EXPECT_FALSE(s.HasKey("gone"));
    EXPECT_FALSE(s.HasKey("re"));
    s.Commit(SettingsBatch{});  // nothing to do
    // Upper-case names sort before lower-case ones, so the order goes by character code and not by
    // alphabet.
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"Database", "Money", "back", "kept", "volume"}));
}

// The backing's name becomes part of each test's name, so a failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Backings, SettingsStoreKinds, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(SettingsStoreFile, ValuesSurviveReopen) {
    TempDir dir;
    const auto path = dir.Path() / "settings.db";
    {
        auto s = SettingsStore::OpenFile(path);
        s->SetInt("max", std::numeric_limits<std::int32_t>::max());
        s->SetInt("min", std::numeric_limits<std::int32_t>::min());
        // SQLite stores reals as doubles, which hold every finite float exactly, so these values
        // can be compared for equality after reopening.
        s->SetFloat("tiny", 1.17549435e-38f);
        s->SetFloat("third", 1.0f / 3.0f);
        s->SetString("text", "line1\nline2");
        s->SetInt("deleted", 1);
        // The store closes at the end of this scope, so the reads below come from a new
        // connection.
        s->DeleteKey("deleted");
    }
    auto s = SettingsStore::OpenFile(path);
    EXPECT_EQ(s->GetInt("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(s->GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(s->GetFloat("tiny"), 1.17549435e-38f);
    EXPECT_EQ(s->GetFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(s->GetString("text"), "line1\nline2");
    EXPECT_FALSE(s->HasKey("deleted"));
}

TEST(SettingsStoreFile, TwoConnectionsSeeEachOthersWrites) {
    TempDir dir;
    auto a = SettingsStore::OpenFile(dir.Path() / "settings.db");
    auto b = SettingsStore::OpenFile(dir.Path() / "settings.db");
    a->SetInt("level", 4);
    EXPECT_EQ(b->GetInt("level"), 4);
    b->SetInt("level", 5);
    // This store last wrote 4 itself, and neither was opened with otherWriters. Reading 5 shows
    // that rows held in memory are not trusted once another connection has changed the file.
    EXPECT_EQ(a->GetInt("level"), 5);
}

void Sql(const std::filesystem::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Reads are answered from the rows held in memory: whatever was written, and
// whatever another tool left in the file, reads as the file itself gives it.
TEST(SettingsStoreFile, ReadsFromMemoryGiveWhatTheFileGives) {
    TempDir dir;
    const auto path = dir.Path() / "settings.db";
    {
        auto s = SettingsStore::OpenFile(path);
        // Opening the store creates the table that the raw INSERT below needs, and leaves a row
        // for the cached store to delete.
        s->SetInt("gone", 1);
    }
    // Rows another version or tool wrote, kinds and values that don't match.
    Sql(path, "INSERT INTO settings VALUES ('intAsText', 0, '12abc'), ('floatAsText', 1, '2.5'),"
              "('floatNull', 1, NULL), ('textAsInt', 2, 42), ('textNull', 2, NULL), ('oddKind', 7, 3),"
              "('bigInt', 0, 5000000000), ('blobText', 2, x'31320033')");
    // Opened after the foreign rows are in place, so they are among the rows it answers from. The
    // writes that follow then cover single sets, deletes and a batch on top of them.
    auto cached = SettingsStore::OpenFile(path);
    cached->DeleteKey("gone");
    cached->SetInt("i", -7);
    // SQLite stores a NaN as NULL, so this key exists but has no number to read back.
    cached->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    cached->SetFloat("inf", std::numeric_limits<float>::infinity());
    cached->SetFloat("negZero", -0.0f);
    cached->SetFloat("whole", 3.0f);
    cached->SetString("num", "1e3");
    cached->SetString("nul", "a\0b"s);
    cached->SetString("empty", "");
    SettingsBatch batch;
    batch.SetInt("batchInt", 9);
    batch.SetFloat("batchFloat", 0.1f);
    batch.SetString("batchText", "-4");
    // This removes the -7 set directly above, so a batched deletion has to reach the rows in
    // memory too.
    batch.DeleteKey("i");
    cached->Commit(batch);

    SettingsOptions fromFile;
    // With this option the store reads the file each time, which makes it the reference for the
    // cached one.
    fromFile.otherWriters = true;
    auto direct = SettingsStore::OpenFile(path, fromFile);  // asks the file at every read
    EXPECT_EQ(cached->Keys(), direct->Keys());
    const std::vector<std::string> keys = {"gone", "i", "nan", "inf", "negZero", "whole", "num", "nul", "empty",
                                           "batchInt", "batchFloat", "batchText", "intAsText", "floatAsText",
                                           "floatNull", "textAsInt", "textNull", "oddKind", "bigInt", "blobText",
                                           "never"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(cached->HasKey(key), direct->HasKey(key));
        // An unusual default such as -99 makes a fallback easy to tell from a stored value, and
        // both stores have to fall back for the same keys.
        EXPECT_EQ(cached->GetInt(key, -99), direct->GetInt(key, -99));
        const float a = cached->GetFloat(key, -99.0f), b = direct->GetFloat(key, -99.0f);
        // -0.0 and 0.0 compare equal, so the sign is checked separately to catch a lost minus. The
        // stored NaN reads as the default, so the equality check works for that key as well.
        EXPECT_EQ(std::signbit(a), std::signbit(b));
        EXPECT_TRUE(a == b) << a << " vs " << b;
        EXPECT_EQ(cached->GetString(key, "default"), direct->GetString(key, "default"));
    }
    // Spot checks that the table above compares something.
    EXPECT_EQ(cached->GetInt("batchInt"), 9);
    // The text "1e3" is read as a number with an exponent, not cut to 1 at the letter.
    EXPECT_EQ(cached->GetInt("num"), 1000);
    // A row marked as text but holding the integer 42 is given as its decimal text.
    EXPECT_EQ(cached->GetString("textAsInt"), "42");
    // The NULL left by the NaN reads as the default.
    EXPECT_EQ(cached->GetFloat("nan", 5.0f), 5.0f);
    EXPECT_FALSE(cached->HasKey("i"));
}

// A write the file refuses leaves the value read back as it was.
TEST(SettingsStoreFile, ARefusedWriteChangesNothingReadBack) {
    TempDir dir;
    const auto path = dir.Path() / "settings.db";
    auto s = SettingsStore::OpenFile(path);
    s->SetInt("Level", 3);
    s->SetString("name", "kept");
    // ABORT undoes the statement that fired the trigger. Inserts aren't covered, so both keys must
    // exist already for the calls below to be refused.
    Sql(path, "CREATE TRIGGER ru BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END;"
              "CREATE TRIGGER rd BEFORE DELETE ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_THROW(s->SetInt("Level", 4), SettingsError);
    EXPECT_THROW(s->DeleteKey("name"), SettingsError);
    EXPECT_THROW(s->DeleteAll(), SettingsError);
    // The rows in memory may change only once the file has accepted a write; updating them first
    // would give 4 here.
    EXPECT_EQ(s->GetInt("Level"), 3);
    EXPECT_EQ(s->GetString("name"), "kept");
    EXPECT_EQ(s->Keys(), (std::vector<std::string>{"Level", "name"}));
}

// A store told that another program writes the file reads that program's writes.
TEST(SettingsStoreFile, AFileWithOtherWritersIsReadAtEveryRead) {
    TempDir dir;
    const auto path = dir.Path() / "settings.db";
    SettingsOptions shared;
    shared.otherWriters = true;
    auto s = SettingsStore::OpenFile(path, shared);
    s->SetInt("Level", 3);
    // One existing row is changed and one added from outside, so both a stale value and a missing
    // key would show.
    Sql(path, "UPDATE settings SET value = 5 WHERE key = 'Level'; INSERT INTO settings VALUES ('Money', 0, 80)");
    EXPECT_EQ(s->GetInt("Level"), 5);
    EXPECT_EQ(s->GetInt("Money"), 80);
    EXPECT_EQ(s->Keys(), (std::vector<std::string>{"Level", "Money"}));
}

TEST(SettingsStoreFile, UnopenableFileThrowsNamingThePath) {
    TempDir dir;
    const auto garbage = dir.Path() / "garbage.db";
    std::ofstream(garbage) << std::string(8192, 'x');
    const std::vector<std::filesystem::path> bad = {
        dir.Path(),                             // a directory
        dir.Path() / "missing" / "settings.db",  // no such folder
        garbage,                                 // not a database
    };
    for (const auto& path : bad) {
        try {
            // The expected result is an exception, so reaching the next line is the failure. The
            // message must contain the path, which tells the user which file to look at.
            SettingsStore::OpenFile(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

std::string IntegrityCheck(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    // This text stays if the open, the prepare or the first step fails, so it never equals the
    // "ok" SQLite gives for an intact file.
    std::string result = "open failed";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    // SQLite wants the handle closed even after a failed open, and accepts a null statement in the
    // finalize above.
    sqlite3_close(db);
    return result;
}

// A child sets keys and acknowledges each after the set returns; it is killed
// mid-stream. Every acknowledged key must be there afterwards, in an intact file.
TEST(SettingsStoreFile, KilledProcessLosesNoAcknowledgedWrite) {
    TempDir dir;
    // The rounds share one file, so from the second on the child starts from what a killed process
    // left behind.
    const auto path = dir.Path() / "settings.db";
    std::vector<int> acknowledged;  // per round

    for (int round = 0; round < 3; ++round) {
        int fds[2];
        // The pipe carries the acknowledgements: the child writes the number of each finished
        // step, and the parent reads them.
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit or a signal. Returning from here would run the rest
        // of the test twice and remove the folder the parent is still using.
        if (child == 0) {
            close(fds[0]);
            try {
                auto store = SettingsStore::OpenFile(path);
                const std::string prefix = "r" + std::to_string(round) + "/";
                for (int i = 0;; ++i) {
                    store->SetInt(prefix + std::to_string(i), i);
                    // Lengths run from 64 to 575 bytes, so the row keeps changing size while the
                    // file is being written.
                    store->SetString(prefix + "last", std::string(64 + i % 512, 'x'));
                    // The number is sent after both sets have returned, so it vouches for writes
                    // the store has reported as done. A write this small goes into the pipe whole,
                    // so the parent doesn't see half a number.
                    if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
                }
            } catch (...) {
                _exit(3);
            }
        }
        // The parent has to close its copy of the write end; otherwise the read below would wait
        // forever after the child's death instead of seeing the end of the pipe.
        close(fds[1]);
        int last = -1;
        int value = 0;
        // The kill comes after step 150, 350 or 550, so each round stops at a different point.
        const int killAfter = 150 + round * 200;
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            // Reading goes on after the kill, because numbers already in the pipe were
            // acknowledged too. The last one can therefore be higher than killAfter.
            last = value;
            if (value == killAfter) kill(child, SIGKILL);
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child that gave up by itself exits with 2 or 3 and would prove nothing about a kill,
        // so the test insists on SIGKILL.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited " << status;
        ASSERT_GE(last, killAfter);
        acknowledged.push_back(last);

        ASSERT_EQ(IntegrityCheck(path), "ok") << "after round " << round;
        auto store = SettingsStore::OpenFile(path);
        // Keys of earlier rounds are checked again, since a later crash or recovery could damage
        // them as well.
        for (int r = 0; r <= round; ++r) {
            const std::string prefix = "r" + std::to_string(r) + "/";
            for (int i = 0; i <= acknowledged[r]; ++i) {
                // The default of -1 can't match a stored i, which starts at 0, so a missing key
                // fails here.
                ASSERT_EQ(store->GetInt(prefix + std::to_string(i), -1), i) << prefix << i;
            }
        }
    }
}

// A write that the database refuses half-way through a batch: the writes
// before it are rolled back and the store stays usable.
TEST(SettingsStoreFile, FailedBatchChangesNothing) {
    TempDir dir;
    const auto path = dir.Path() / "settings.db";
    auto s = SettingsStore::OpenFile(path);
    s->SetInt("Money", 100);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // The condition lets other keys through, so the batch gets some way before it fails.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'refused' "
                               "BEGIN SELECT RAISE(ABORT, 'refused by test'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    SettingsBatch batch;
    // Money and Database are accepted and "refused" comes last, which leaves two writes that have
    // to be undone.
    batch.SetInt("Money", 10);
    batch.SetString("Database", "bought");
    batch.SetInt("refused", 1);
    try {
        s->Commit(batch);
        ADD_FAILURE() << "batch committed";
    } catch (const SettingsError& e) {
        EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
    }
    EXPECT_EQ(s->GetInt("Money"), 100);
    EXPECT_FALSE(s->HasKey("Database"));
    s->SetInt("Money", 90);  // no transaction left open
    // A fresh connection sees 90, so the write was committed to the file and not just held by this
    // store.
    EXPECT_EQ(SettingsStore::OpenFile(path)->GetInt("Money"), 90);
}

// A child moves units between two keys, one batch per move, and is killed at
// different points: the two keys always add up.
TEST(SettingsStoreFile, KilledProcessNeverSplitsABatch) {
    TempDir dir;
    const auto path = dir.Path() / "settings.db";
    // The sum that each batch has to preserve, chosen far above the number of moves the rounds
    // need.
    constexpr int kTotal = 100000;
    for (int round = 0; round < 4; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            try {
                auto store = SettingsStore::OpenFile(path);
                for (int i = 0;; ++i) {
                    // The count is read from the file, so each round carries on where the last one
                    // was killed. On the first run it is 0, and the first batch stores left 99999
                    // and moved 1.
                    const int moved = store->GetInt("moved");
                    SettingsBatch batch;
                    batch.SetInt("left", kTotal - moved - 1);
                    // The text sits between the two halves of the move and varies from 32 to 731
                    // bytes, which makes the transaction larger and changes its size from step to
                    // step.
                    batch.SetString("padding", std::string(32 + i % 700, 'p'));
                    batch.SetInt("moved", moved + 1);
                    store->Commit(batch);
                    if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
                }
            } catch (...) {
                _exit(3);
            }
        }
        close(fds[1]);
        int value = 0;
        // This gives 40, 137, 234 and 331.
        const int killAfter = 40 + round * 97;
        while (read(fds[0], &value, sizeof value) == sizeof value) {
            if (value == killAfter) kill(child, SIGKILL);
        }
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // As in the test above, an exit by the child's own choice doesn't count as a kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exited " << status;
        ASSERT_EQ(IntegrityCheck(path), "ok") << "after round " << round;
        auto store = SettingsStore::OpenFile(path);
        const int moved = store->GetInt("moved");
        // Steps count from 0, so an acknowledged step 40 means 41 committed moves in that round,
        // plus those of earlier rounds.
        EXPECT_GT(moved, killAfter);
        // A batch cut in half would leave one key a step ahead of the other, and the sum would be
        // off by one.
        EXPECT_EQ(store->GetInt("left") + moved, kTotal) << "after round " << round;
    }
}

TEST(Prefs, BatchGathersWritesUntilTheOutermostCommit) {
    TempDir dir;
    const auto path = dir.Path() / "prefs.db";
    Prefs::Use(SettingsStore::OpenFile(path));
    Prefs::SetInt("Money", 500);
    Prefs::SetString("name", "old");
    auto onDisk = SettingsStore::OpenFile(path);  // a second connection sees only commits
    {
        PrefsBatch outer;
        EXPECT_TRUE(Prefs::InBatch());
        // The read gives 500 from the store, and the result, 380, is gathered in the batch instead
        // of being written.
        Prefs::SetInt("Money", Prefs::GetInt("Money") - 120);
        {
            PrefsBatch inner;
            Prefs::SetString("Database", "owned");
            Prefs::DeleteKey("name");
            // Saving inside a batch must not push the gathered writes out early; the old value on
            // disk is checked below.
            Prefs::Save();
            // An inner commit hands its writes to the outer batch, so the file is still unchanged
            // after it.
            inner.Commit();
        }
        // This thread reads its own gathered writes, the file still holds the old ones.
        EXPECT_EQ(Prefs::GetInt("Money"), 380);
        EXPECT_EQ(Prefs::GetString("Database"), "owned");
        EXPECT_FALSE(Prefs::HasKey("name"));
        EXPECT_EQ(Prefs::GetString("name", "none"), "none");
        EXPECT_EQ(Prefs::GetFloat("Money", -1.0f), 380.0f);  // a number reads as a float too
        EXPECT_EQ(Prefs::GetString("Money", "none"), "none");  // another type reads as the default
        EXPECT_EQ(onDisk->GetInt("Money"), 500);
        EXPECT_FALSE(onDisk->HasKey("Database"));
        // Deleting everything isn't offered inside a batch, and the call throws before touching
        // the store.
        EXPECT_THROW(Prefs::DeleteAll(), std::logic_error);
        // Here the gathered writes of both scopes reach the file in one step.
        outer.Commit();
        EXPECT_FALSE(Prefs::InBatch());
        Prefs::SetInt("after", 1);  // after the commit, writes go straight to the store
    }
    EXPECT_EQ(onDisk->GetInt("Money"), 380);
    EXPECT_EQ(onDisk->GetString("Database"), "owned");
    EXPECT_FALSE(onDisk->HasKey("name"));
    EXPECT_EQ(onDisk->GetInt("after"), 1);
    Prefs::Use(nullptr);
}

TEST(Prefs, AbandonedBatchWritesNothing) {
    Prefs::Use(nullptr);
    Prefs::SetInt("Money", 50);
    // A scope left by an exception.
    try {
        PrefsBatch batch;
        Prefs::SetInt("Money", 0);
        // Unwinding destroys the batch without a commit, which drops its writes.
        throw std::runtime_error("operation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(Prefs::InBatch());
    EXPECT_EQ(Prefs::GetInt("Money"), 50);

    // An inner part dropped: the outer commit refuses rather than write half of it.
    {
        PrefsBatch outer;
        Prefs::SetString("Database", "item");
        { PrefsBatch inner; Prefs::SetInt("Money", 10); }
        // Leaving the inner scope uncommitted spoils the whole operation. Committing just the
        // outer part would store the item without the change to Money.
        EXPECT_THROW(outer.Commit(), SettingsError);
    }
    EXPECT_EQ(Prefs::GetInt("Money"), 50);
    EXPECT_FALSE(Prefs::HasKey("Database"));
    // The memory store belongs to the whole process, so the keys are cleared for the tests that
    // follow.
    Prefs::DeleteAll();
}

TEST(Prefs, DefaultsToMemoryAndFollowsTheStoreInUse) {
    Prefs::Use(nullptr);
    EXPECT_EQ(Prefs::Store().Location(), ":memory:");
    Prefs::SetInt("a", 1);
    EXPECT_EQ(Prefs::GetInt("a"), 1);

    TempDir dir;
    const auto path = dir.Path() / "prefs.db";
    Prefs::Use(SettingsStore::OpenFile(path));
    // Switching stores carries nothing over: the "a" set in memory isn't in the new file.
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::SetInt("a", 2);
    Prefs::SetFloat("b", 1.5f);
    Prefs::SetString("c", "x");
    Prefs::Save();
    EXPECT_EQ(Prefs::GetFloat("b"), 1.5f);
    EXPECT_EQ(Prefs::GetString("c"), "x");
    Prefs::DeleteKey("c");
    EXPECT_FALSE(Prefs::HasKey("c"));

    Prefs::Use(nullptr);  // closes the file
    // The file is opened again independently and still holds 2, so closing it through Prefs lost
    // nothing.
    EXPECT_EQ(SettingsStore::OpenFile(path)->GetInt("a"), 2);
    // Prefs is on the memory store by now, so this clears that one and leaves the file alone.
    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::Store().Keys().empty());
}

} // namespace
