/*
 * Compares ReadJsonFast with nlohmann's own parser, which serves as the reference throughout. Text
 * the fast reader accepts must give the same tree, down to the kind of each number and the bits of
 * each float. Text it declines must make it return false, and ReadJson must then give what
 * nlohmann gives. SameTree does the comparison and reports the path of the first difference.
 * Inputs are short hand-written cases as well as the JSON files found in the content folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine_data/JsonReader.hpp"

namespace {

using Json = nlohmann::json;

// Equal values of equal kinds all the way down: 1 and 1u compare equal in nlohmann, a
// number read as the wrong kind would not survive a dump and a typed get.
::testing::AssertionResult SameTree(const Json& a, const Json& b, const std::string& at = "$") {
    // Compared before the values, since -1 and 1 are stored as different number kinds and == would
    // hide a mix-up.
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name() << " (" << a.dump()
                                             << " vs " << b.dump() << ")";
    if (a.is_object()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " vs " << b.size() << " keys";
        // Both objects can be walked side by side because nlohmann's default object keeps its keys
        // sorted, whatever order the text had.
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
            if (ia.key() != ib.key()) return ::testing::AssertionFailure() << at << ": key " << ia.key() << " vs " << ib.key();
            // Returns at the first difference, with the path built up on the way down, such as
            // $.nested.list[2].
            if (auto r = SameTree(ia.value(), ib.value(), at + "." + ia.key()); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": " << a.size() << " vs " << b.size() << " items";
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = SameTree(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
        return ::testing::AssertionSuccess();
    }
    // Floats need their own branch: with == the values 0.0 and -0.0 are equal, and a lost sign
    // would go unnoticed.
    if (a.is_number_float()) {
        // Bit for bit, -0.0 included.
        const double x = a.get<double>(), y = b.get<double>();
        if (std::memcmp(&x, &y, sizeof x) != 0) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
        return ::testing::AssertionSuccess();
    }
    if (a != b) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
    return ::testing::AssertionSuccess();
}

// The inputs sit at the edges: the largest unsigned and smallest signed 64-bit integers, the
// smallest positive double, surrogate pairs and an escaped null character. For the repeated key
// "dup" the later value, [3], is the one that counts.
TEST(JsonReaderTest, ReadsWhatNlohmannReadsKindForKind) {
    const char* cases[] = {
        R"({"a": 1, "b": -2, "c": 0, "d": -0, "e": 1.5, "f": -0.0, "g": 1e3, "h": 2.5E-3, "i": 1E+2})",
        R"([18446744073709551615, -9223372036854775808, 9223372036854775807, 0.1, 123456789.123456789, 5e-324])",
        R"({"u": "\u00e9 \u2713 \u0041 \u0000 \ud83d\ude00 \u07FF \uFFFF", "s": "plain", "esc": "q\"b\\s\/n\nr\rt\tb\bf\f", "utf8": "× — é 日本 😀", "empty": ""})",
        R"({"nested": {"list": [[], {}, [1, [2, [3]]], {"k": {"k": null}}], "t": true, "f": false}})",
        R"({"dup": 1, "other": 2, "dup": [3]})",
        " \r\n\t [ 1 , 2 ] \n ",
        "\"top-level text\"",
        "-12",
        "true",
    };
    for (const char* text : cases) {
        Json fast;
        // Asserted, since after a refusal there is no tree worth comparing.
        ASSERT_TRUE(engine::ReadJsonFast(text, fast)) << text;
        EXPECT_TRUE(SameTree(fast, Json::parse(text))) << text;
    }
}

TEST(JsonReaderTest, LeavesToNlohmannWhatItDoesNotTake) {
    // Errors, and the forms it leaves to the full parser on purpose: the result of
    // ReadJson is nlohmann's then, discarded or read.
    const char* cases[] = {
        "", "  ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "[1 2]", "01", "-", "1.", ".5", "1e", "+1", "tru", "nul",
        "[1] x", "{\"a\":1}{", "\"unterminated", "\"ctl\x01\"", "\"bad \\x escape\"", "\"\xC0\xAF overlong\"",
        "\"\xED\xA0\x80 surrogate\"", "\"\xF4\x90\x80\x80 too high\"", "\"\xE2\x82 cut\"", "// comment\n{}", "1e400",
        "\"\\ud83d alone\"", "\"\\udc00 low\"", "\"\\u12g4\"", "\"\\u12\"", "\xEF\xBB\xBF{\"bom\": 1}", "18446744073709551616", "-9223372036854775809", "NaN",
    };
    for (const char* text : cases) {
        Json fast;
        EXPECT_FALSE(engine::ReadJsonFast(text, fast)) << text;
        // With exceptions turned off, nlohmann returns a discarded value for bad text instead of
        // throwing, so errors can be compared like results. Some entries are readable after all:
        // 18446744073709551616 is one past the unsigned range and comes back as a float.
        EXPECT_TRUE(SameTree(engine::ReadJson(text), Json::parse(text, nullptr, false))) << text;
    }
}

// The limit is inclusive, and a bare value such as 1 has depth 0. Brackets inside strings do not
// count, so the last case has depth 2 despite its "[[[".
TEST(JsonReaderTest, RefusesNestingDeeperThanAsked) {
    const struct {
        const char* text;
        int depth;  // its deepest nesting
    } cases[] = {{"1", 0}, {"[]", 1}, {"[[1], {}]", 2}, {R"({"a": [{"b": []}], "c": {}})", 4}, {R"(["[[[", {"x": "]]]"}])", 2}};
    for (const auto& c : cases) {
        Json out;
        EXPECT_TRUE(engine::ReadJsonFast(c.text, out, c.depth)) << c.text;
        if (c.depth > 0) {
            EXPECT_FALSE(engine::ReadJsonFast(c.text, out, c.depth - 1)) << c.text;
        }
    }
}

// Uses ASSERT on the fast read, so a shipped file that needs the slower parser fails the test even
// though ReadJson could still load it.
TEST(JsonReaderTest, ReadsEveryShippedFileAsNlohmannDoes) {
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(LS_CONTENT_DIR)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Json fast;
        ASSERT_TRUE(engine::ReadJsonFast(text, fast)) << entry.path();
        EXPECT_TRUE(SameTree(fast, Json::parse(text))) << entry.path();
        ++files;
    }
    // Guards against a wrong or nearly empty folder, where the loop would prove little.
    EXPECT_GT(files, 100);
}

}  // namespace
