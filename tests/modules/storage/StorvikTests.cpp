/*
 * Checks the Storvik settings store through engine::Prefs and its codec directly on bytes. The
 * fixture gives each store test an empty in-memory Prefs and a configured passphrase; a store
 * opened by name reads the text saved in Prefs under that name, and Save writes it back. The codec
 * tests need no fixture, since they pass keys and bytes in themselves.
 */
#include <gtest/gtest.h>

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"
#include "modules_storage/StorvikSettingsStore.hpp"

using namespace modules;

namespace {

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ls-storvik-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside pattern itself, so the path is copied only after the
        // call. When it throws, the destructor doesn't run, and so remove_all never sees an unset
        // path.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~TempDir() { std::filesystem::remove_all(_path); }
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

struct StorvikTest : ::testing::Test {
    StorvikTest() {
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        Storvik::Configure({"a test passphrase"});
    }
    ~StorvikTest() override { Storvik::ClearConfiguration(); }
    // As a member, log is built before the constructor body runs, so it is already in place when
    // Configure is called.
    engine::LogCapture log{engine::LogCapture::Mode::Tap};
};

TEST_F(StorvikTest, FreshStoreAnswersDefaults) {
    auto store = StorvikSettingsStore::Open("Advalo");
    EXPECT_TRUE(log.Contains("Storvik : No save file found. Creating new one."));
    EXPECT_FALSE(store->Has("x"));
    EXPECT_EQ(store->Get<std::int64_t>("x", 7), 7);
    EXPECT_EQ(store->Get("name", "none"), "none");
}

TEST_F(StorvikTest, EveryTypeSurvivesARestartOfTheSettingsFile) {
    TempDir dir;
    const auto file = dir.Path() / "settings.db";
    const auto when = engine::Clock::Parse("2024-02-29 23:59:58").value();
    engine::Prefs::Use(engine::SettingsStore::OpenFile(file));
    {
        auto store = StorvikSettingsStore::Open("Advalo");
        store->Set("first", true);
        // Too large in magnitude for 32 bits, so the int32_t read near the end has to throw
        // instead of cutting the value down.
        store->Set("count", std::int64_t{-1234567890123});
        store->Set("ratio", 0.25);
        store->Set("name", "Łódź \"quoted\"");
        store->Set("capTime", when);
        store->SetJson("record", R"({"a":[1,2,3]})");
        store->Save();
    }
    // The argument of Use is evaluated before the call, so without this step the old file store
    // would still be installed while the same file is opened again. Swapping it out first imitates
    // a restart.
    engine::Prefs::Use(engine::SettingsStore::InMemory());
    engine::Prefs::Use(engine::SettingsStore::OpenFile(file));
    EXPECT_EQ(engine::Prefs::GetString("Advalo").find("capTime"), std::string::npos);  // encrypted
    auto store = StorvikSettingsStore::Open("Advalo");
    EXPECT_TRUE(store->Get("first", false));
    EXPECT_EQ(store->Get<std::int64_t>("count", 0), -1234567890123);
    EXPECT_EQ(store->Get("ratio", 0.0), 0.25);
    EXPECT_EQ(store->Get<std::string>("name", ""), "Łódź \"quoted\"");
    EXPECT_EQ(store->Get("capTime", engine::Clock::TimePoint{}), when);
    EXPECT_EQ(store->Get("record", StorvikJson{}).text, R"({"a":[1,2,3]})");
    // The default picks the type asked for: 0 asks for an int, and a stored bool must throw
    // instead of turning into 1.
    EXPECT_THROW(store->Get("first", 0), StorvikCastError);
    EXPECT_THROW(store->Get<std::int32_t>("count", 0), StorvikCastError);  // doesn't fit
    // Takes the file store out of Prefs before dir is destroyed and deletes the folder beneath it.
    engine::Prefs::Use(engine::SettingsStore::InMemory());
}

TEST_F(StorvikTest, SetWithoutAutoSaveIsLostAndWithAutoSaveIsKept) {
    // The handle is a temporary that is gone after this statement, so the next Open can find only
    // what reached Prefs.
    StorvikSettingsStore::Open("Plain")->Set("k", 1);
    EXPECT_FALSE(StorvikSettingsStore::Open("Plain")->Has("k"));
    StorvikSettingsStore::Open("Auto", {}, true)->Set("k", 1);
    EXPECT_EQ(StorvikSettingsStore::Open("Auto")->Get("k", 0), 1);
}

TEST_F(StorvikTest, CorruptSavedStoreYieldsAnEmptyStoreAndOneCallback) {
    auto good = StorvikSettingsStore::Open("Good");
    good->Set("k", 1);
    good->Save();
    std::string saved = engine::Prefs::GetString("Good");
    std::string tampered = saved;
    // Swaps the middle character for another Base64 letter ('A' becomes 'B', anything else 'A').
    // Length and alphabet stay valid, so the damage has to be noticed after Base64 decoding.
    tampered[tampered.size() / 2] = tampered[tampered.size() / 2] == 'A' ? 'B' : 'A';

    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not Base64", "%%% not base64 %%%"},
        {"too short", "AAAA"},
        {"tampered", tampered},
        {"truncated", saved.substr(0, saved.size() - 8)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        engine::Prefs::SetString("Bad", text);
        log.Clear();
        int corrupted = 0, other = 0;
        // The conditional picks which counter to increment, so an error of another kind shows up
        // in other instead of passing as corruption.
        auto store = StorvikSettingsStore::Open("Bad", [&](StorageError e) { ++(e == StorageError::CorruptedFile ? corrupted : other); });
        EXPECT_TRUE(store->Values().empty());
        EXPECT_EQ(corrupted, 1);
        EXPECT_EQ(other, 0);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Error raised at deserialization process"));
        EXPECT_EQ(engine::Prefs::GetString("Bad"), text);  // kept until the next good save
    }

    // Another key can't read it either, and the key never shows in the log.
    Storvik::Configure({"another passphrase"});
    int corrupted = 0;
    StorvikSettingsStore::Open("Good", [&](StorageError) { ++corrupted; });
    EXPECT_EQ(corrupted, 1);
    // The log was last cleared in the final pass of the loop, so this covers the lines logged
    // since then, the failed open with the second passphrase included.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("passphrase"), std::string::npos) << line;
}

TEST(StorvikCodec, WritesBase64AsLibsodiumDoes) {
    // sodium_init returns 0 the first time, 1 if already initialised and -1 on failure, so both 0
    // and 1 are fine.
    ASSERT_GE(sodium_init(), 0);
    std::vector<unsigned char> bytes;
    // bytes holds n bytes when compared and grows afterwards, so lengths 0 to 70 are covered, with
    // every remainder modulo 3 and thus each padding form.
    for (std::size_t n = 0; n <= 70; ++n) {
        SCOPED_TRACE(n);
        std::string expected(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(expected.data(), expected.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
        // The encoded length counts the terminating NUL: for one byte it is 5, and this trims the
        // string to the 4 real characters.
        expected.resize(std::strlen(expected.c_str()));
        EXPECT_EQ(StorvikCodec::Base64(bytes), expected);
        bytes.push_back(static_cast<unsigned char>(n * 37 + 255 - n / 3));  // every byte value's bits, in turn
    }
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(StorvikCodec::Base64(all).substr(0, 12), "AAECAwQFBgcI");
    // 256 bytes give 344 characters. Character 320 starts the group of byte 240, so these 24
    // characters encode bytes 240 to 255, the last one alone and padded with "==".
    EXPECT_EQ(StorvikCodec::Base64(all).substr(320), "8PHy8/T19vf4+fr7/P3+/w==");
    // What it writes reads back.
    const StorvikKey key = StorvikCodec::KeyFromText("a key for the round trip");
    const auto saved = StorvikCodec::Encode({{"k", StorvikValue(std::string("value"))}}, key);
    EXPECT_EQ(std::get<std::string>(StorvikCodec::Decode(saved, key).at("k")), "value");
}

TEST(StorvikCodec, RefusesWhatItDidNotWrite) {
    auto bytes = StorvikCodec::Serialize({{"k", StorvikValue(true)}});
    // The unchanged bytes must load, so each throw below comes from the single change made to its
    // copy.
    EXPECT_EQ(StorvikCodec::Deserialize(bytes).size(), 1u);
    auto unknownTag = bytes;
    unknownTag[4 + 4 + 4 + 1] = 42;  // magic, count, key length, key -> type tag
    EXPECT_THROW(StorvikCodec::Deserialize(unknownTag), StorvikFormatError);
    auto trailing = bytes;
    trailing.push_back(0);
    EXPECT_THROW(StorvikCodec::Deserialize(trailing), StorvikFormatError);
    auto hugeCount = bytes;
    // Bytes 4 to 7 hold the count, which is 1 here. Setting byte 7 to 0x7f makes it far more than
    // the one entry present, whichever byte order is used.
    hugeCount[7] = 0x7f;
    EXPECT_THROW(StorvikCodec::Deserialize(hugeCount), StorvikFormatError);
}

}  // namespace
