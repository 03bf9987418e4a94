/*
 * Checks that a font's tables are examined before the font is used, by feeding the checker and the
 * loader the shipped font and damaged copies of it. Small helpers read the file and find tables in
 * it, so a test can change chosen bytes. Broken tables must be refused outright, while a font
 * whose tables are whole but whose glyph boxes are false still loads and draws those glyphs empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine_ui/Graphics.hpp"

using namespace engine;

namespace {

// A file that cannot be opened gives an empty vector, so callers assert on the size before they
// index into it.
std::vector<unsigned char> Shipped() {
    std::ifstream in(std::string(LS_CONTENT_DIR) + "/Fonts/DejaVuSans.ttf", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Font files store numbers high byte first. The casts keep a top byte of 0x80 or more from
// overflowing a signed int.
std::uint32_t U32(const std::vector<unsigned char>& d, std::size_t o) {
    return (std::uint32_t(d[o]) << 24) | (std::uint32_t(d[o + 1]) << 16) | (std::uint32_t(d[o + 2]) << 8) | d[o + 3];
}

// The offset of a table's directory record.
std::size_t Record(const std::vector<unsigned char>& d, const char* tag) {
    // The table count is in bytes 4 and 5; the records start at 12 and take 16 bytes each, with
    // the tag first and the table's offset 8 bytes in.
    const std::size_t count = (d[4] << 8) | d[5];
    for (std::size_t i = 0; i < count; ++i)
        if (std::equal(tag, tag + 4, d.begin() + 12 + 16 * i)) return 12 + 16 * i;
    // 0 means not found; it cannot be a real record, as the first is at 12.
    return 0;
}

TEST(FontCheckTest, TheShippedFontPassesWithItsKerning) {
    auto font = Shipped();
    ASSERT_GT(font.size(), 100000u);
    FontCheck c = Font::Check(font.data(), font.size());
    EXPECT_TRUE(c.ok) << c.problem;
    EXPECT_TRUE(c.kernUsable);
    EXPECT_TRUE(c.gposUsable);
}

TEST(FontCheckTest, DamagedFontsAreRefusedAndNeverLoaded) {
    const auto good = Shipped();
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
    } cases[] = {
        {"truncated to a tenth", [](auto& d) { d.resize(d.size() / 10); }},
        {"truncated by one byte", [](auto& d) { d.pop_back(); }},
        {"header only", [](auto& d) { d.resize(12); }},
        {"not a font", [](auto& d) { std::fill(d.begin(), d.begin() + 4, 'x'); }},
        {"glyph table moved past the end",
         [](auto& d) {
             std::size_t r = Record(d, "glyf");
             // The high half of the offset becomes 0x7f7f, about 2.1 billion, far past the end.
             d[r + 8] = d[r + 9] = 0x7f;
         }},
        {"glyph locations past the glyph table",
         [](auto& d) {
             std::size_t loca = U32(d, Record(d, "loca") + 8);
             for (int i = 0; i < 8; ++i) d[loca + 8 + i] = 0xff;
         }},
        {"no character map",
         [](auto& d) {
             std::size_t r = Record(d, "cmap");
             d[r] = 'x';
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy, so damage does not add up from case to case.
        auto bytes = good;
        c.damage(bytes);
        FontCheck check = Font::Check(bytes.data(), bytes.size());
        EXPECT_FALSE(check.ok);
        EXPECT_FALSE(check.problem.empty());
        Font font;
        EXPECT_FALSE(font.LoadData(bytes, {}, c.name));
        EXPECT_FALSE(font.Loaded());
    }
}

// stb sizes a glyph's bitmap from the box in its header and asserts (aborting
// the game) when the outline reaches outside it. A font whose boxes lie is
// drawn with those glyphs empty; the same font with true boxes draws them.
TEST(FontCheckTest, GlyphsWhoseOutlineLeavesTheirBoxAreDrawnEmpty) {
    auto bytes = Shipped();
    ASSERT_FALSE(bytes.empty());
    {
        Font honest;
        ASSERT_TRUE(honest.LoadData(bytes, {}, "honest"));
        EXPECT_FALSE(honest.GetGlyph(U'A', 64, false).empty);
    }
    const std::size_t head = U32(bytes, Record(bytes, "head") + 8), maxp = U32(bytes, Record(bytes, "maxp") + 8);
    const std::size_t loca = U32(bytes, Record(bytes, "loca") + 8), glyf = U32(bytes, Record(bytes, "glyf") + 8);
    const bool longOffsets = bytes[head + 51] != 0;
    const std::size_t glyphs = (bytes[maxp + 4] << 8) | bytes[maxp + 5];
    for (std::size_t g = 0; g < glyphs; ++g) {
        // Short entries hold half the offset, hence the 2 *. The table has one entry more than
        // there are glyphs, so reading the next one also works for the last glyph.
        const std::size_t at = longOffsets ? U32(bytes, loca + 4 * g) : 2 * ((bytes[loca + 2 * g] << 8) | bytes[loca + 2 * g + 1]);
        const std::size_t next =
            longOffsets ? U32(bytes, loca + 4 * g + 4) : 2 * ((bytes[loca + 2 * g + 2] << 8) | bytes[loca + 2 * g + 3]);
        if (next <= at) continue;  // no outline
        // xMin, yMin = 0; xMax, yMax = 1 font unit.
        const unsigned char box[8] = {0, 0, 0, 0, 0, 1, 0, 1};
        // The box follows the 2-byte contour count.
        std::copy(box, box + 8, bytes.begin() + static_cast<std::ptrdiff_t>(glyf + at + 2));
    }
    Font liar;
    ASSERT_TRUE(liar.LoadData(bytes, {}, "liar")) << "the tables are whole: only the boxes lie";
    for (char32_t c : {U'A', U'g', U'W', U'\u00e9'}) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_TRUE(liar.GetGlyph(c, 64, false).empty);
        // Advances are kept in a table of their own, which the false boxes leave alone.
        EXPECT_GT(liar.Advance(c, 64, false), 0.0f) << "the text still lays out";
    }
}

}  // namespace
