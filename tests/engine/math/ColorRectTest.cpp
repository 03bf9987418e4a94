/*
 * Pins down hex parsing, formatting and arithmetic of colours, and the edge rules of rectangles,
 * by comparing engine results with hand-worked values. Table rows feed loops that name the failing
 * input. Parsed or blended colours go through a tolerant channel comparison, while hex strings and
 * rectangle corners must match exactly.
 */
#include "engine_math/Color.hpp"
#include "engine_math/Rect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// Uses EXPECT rather than ASSERT, so one bad channel does not hide the others.
void ExpectColorNear(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f);
    EXPECT_NEAR(actual.g, expected.g, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

struct HexCase {
    std::string text;
    Color expected;
};

TEST(Color, ParsesHex) {
    // Rows cover 3, 4, 6 and 8 digits, with or without '#', in either case. Short forms double
    // each digit: in #F80 the 8 becomes 0x88, or 136.
    const std::vector<HexCase> cases = {
        {"#FF0000", Color::Red},
        {"#00ff0080", {0, 1, 0, 128.0f / 255.0f}},
        {"FFFFFF", Color::White},
        {"#F80", {1, 136.0f / 255.0f, 0, 1}},
        {"#0000", Color::Clear},
        {"#1a2B3c", {26.0f / 255.0f, 43.0f / 255.0f, 60.0f / 255.0f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = Color::FromHex(c.text);
        // Must stop the test here, because the next line dereferences the optional.
        ASSERT_TRUE(parsed.has_value());
        ExpectColorNear(*parsed, c.expected);
    }
}

TEST(Color, RejectsBadHex) {
    for (const char* bad : {"", "#", "#12345", "#GG0000", "#1234567", " #FFFFFF", "#FFFFFF ",
                            "##FFFFFF", "#FFFFFFFFF", "red", "#12", "#-12345"}) {
        EXPECT_FALSE(Color::FromHex(bad).has_value()) << "'" << bad << "'";
    }
}

TEST(Color, HexRoundTripAndArithmetic) {
    // 0.5 * 255 is 127.5, which must round up to 128, or 80 in hex.
    EXPECT_EQ((Color{1, 0.5f, 0, 1}).ToHex(), "FF8000FF");
    EXPECT_EQ((Color{2, -1, 0.2f, 0}).ToHex(), "FF003300");  // clamped
    for (const char* hex : {"12AB34CD", "00000000", "FFFFFFFF"}) EXPECT_EQ(Color::FromHex(hex)->ToHex(), hex);

    ExpectColorNear(Color::Lerp(Color::Black, Color::White, 0.25f), {0.25f, 0.25f, 0.25f, 1});
    ExpectColorNear(Color::Lerp(Color::Black, Color::White, 4.0f), Color::White);
    ExpectColorNear(Color::Red * Color{0.5f, 1, 1, 0.5f}, {0.5f, 0, 0, 0.5f});
    ExpectColorNear(Color::White * 0.5f, {0.5f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(Color::Red.WithAlpha(0.25f).ToVec4(), Vec4(1, 0, 0, 0.25f));
    EXPECT_EQ((Color{0.1f, 0.2f}).a, 1.0f);  // opaque unless told otherwise
}

struct ContainsCase {
    Vec2 point;
    bool inside;
};

TEST(Rect, ContainsIsHalfOpen) {
    // Spans x from 10 to 110 and y from 20 to 70; the minimum edges are inside and the maximum
    // edges outside.
    const Rect r{10, 20, 100, 50};
    const std::vector<ContainsCase> cases = {
        {{10, 20}, true},   {{60, 45}, true},   {{109.9f, 69.9f}, true}, {{110, 45}, false},
        {{60, 70}, false},  {{9.9f, 45}, false}, {{60, 19.9f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
    EXPECT_FALSE((Rect{0, 0, -10, 10}).Contains({-5, 5}));
}

TEST(Rect, CornersCentreAndOverlap) {
    const Rect r = Rect::MinMax(-1, 2, 3, 10);
    EXPECT_EQ(r, (Rect{-1, 2, 4, 8}));
    EXPECT_EQ(r.Min(), Vec2(-1, 2));
    EXPECT_EQ(r.Max(), Vec2(3, 10));
    EXPECT_EQ(r.Center(), Vec2(1, 6));
    EXPECT_EQ(Rect::FromCenter({1, 6}, {4, 8}), r);
    EXPECT_TRUE(r.Overlaps({2, 9, 5, 5}));
    EXPECT_FALSE(r.Overlaps({3, 2, 5, 5}));  // touching edges only
    // Each axis is min + t * size: -1 + 0.5 * 4 = 1 and 2 + 0.25 * 8 = 4.
    EXPECT_EQ(r.NormalizedToPoint({0.5f, 0.25f}), Vec2(1, 4));
    EXPECT_EQ(r.PointToNormalized({1, 4}), Vec2(0.5f, 0.25f));
    // A zero-sized rect has nothing to divide by, so the answer must be zero rather than NaN.
    EXPECT_EQ((Rect{0, 0, 0, 0}).PointToNormalized({3, 3}), Vec2(0, 0));
}

} // namespace
} // namespace engine
