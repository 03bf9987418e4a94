/*
 * Checks that the random generator is repeatable and that its samples respect their bounds. Local
 * generators with fixed seeds make the statistical checks give the same outcome on each run, and
 * the shared global generator is reseeded before its draws are compared. Range tests combine hard
 * limits on each draw with a check on coverage or on the mean.
 */
#include "engine_math/Random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace engine {
namespace {

// The published PCG32 demo sequence for seed 42, stream 54: replays and
// saved seeds stay valid only while this holds.
TEST(Random, MatchesReferencePcg32Sequence) {
    // Only the seed is passed, so the expected stream has to come from the constructor itself.
    Random r(42);
    const std::vector<std::uint32_t> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330,
                                                 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t e : expected) EXPECT_EQ(r.NextUInt(), e);
}

TEST(Random, SameSeedSameSequence) {
    Random a(1234);
    Random b(1234);
    Random c(1235);
    int differ = 0;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000000);
        EXPECT_EQ(x, b.Range(0, 1000000));
        // Adds 1 when the neighbouring seed gives another number. Chance matches among a million
        // values are rare, so more than 90 differences in 100 is a loose bound.
        differ += x != c.Range(0, 1000000);
    }
    EXPECT_GT(differ, 90);

    // Reseeding and restoring a saved state both replay.
    a.Seed(7);
    const float first = a.Value();
    // Saved after the first draw, so restoring it must replay the second value, not the first.
    const Random::State saved = a.GetState();
    const float second = a.Value();
    a.Seed(7);
    EXPECT_EQ(a.Value(), first);
    a.SetState(saved);
    EXPECT_EQ(a.Value(), second);
}

TEST(Random, GlobalShortcutsAreSeedable) {
    Random::InitState(99);
    std::vector<int> run;
    for (int i = 0; i < 20; ++i) run.push_back(Random::RangeInt(0, 3));
    const float f = Random::RangeFloat(-1.0f, 1.0f);
    Random::InitState(99);
    // The replay has to make the same calls in the same order, since each draw advances the shared
    // state.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::RangeInt(0, 3), run[i]);
    EXPECT_EQ(Random::RangeFloat(-1.0f, 1.0f), f);
    // The global generator is the one game code reaches through Global().
    Random::InitState(5);
    Random local(5);
    EXPECT_EQ(Random::Global().NextUInt(), local.NextUInt());
}

struct IntRangeCase {
    int a;
    int b;
};

TEST(Random, IntRangeExcludesUpperBound) {
    Random r(3);
    // Includes negative bounds and ranges of width one, such as 7 to 8, which can yield only 7.
    const std::vector<IntRangeCase> cases = {{0, 3}, {-5, 5}, {7, 8}, {-2, -1}};
    for (const auto& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int x = r.Range(c.a, c.b);
            ASSERT_GE(x, c.a);
            ASSERT_LT(x, c.b);
            seen.insert(x);
        }
        // With at most ten possible values, 2000 draws leave practically no chance of missing one.
        EXPECT_EQ(static_cast<int>(seen.size()), c.b - c.a) << "every value reachable";
    }
    for (int i = 0; i < 1000; ++i) {
        // The width here is 2^32 - 1, which a signed int subtraction cannot hold.
        const int x = r.Range(INT_MIN, INT_MAX);
        ASSERT_LT(x, INT_MAX);
    }
    // Empty and reversed integer ranges return the first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(Random, FloatRangeStaysInsideInclusiveBounds) {
    Random r(11);
    const std::vector<std::pair<float, float>> cases = {
        {0, 1}, {-2.5f, 2.5f}, {1e8f, 1e8f + 64}, {0.1f, 0.1000001f}, {5, 2}};
    for (const auto& [a, b] : cases) {
        const float lo = std::min(a, b);
        const float hi = std::max(a, b);
        double sum = 0;
        for (int i = 0; i < 5000; ++i) {
            const float x = r.Range(a, b);
            ASSERT_GE(x, lo);
            ASSERT_LE(x, hi);
            sum += x;
        }
        // Allows 5% of the width, plus a small constant for ranges too narrow for a relative
        // margin.
        EXPECT_NEAR(sum / 5000.0, (lo + hi) / 2.0, (hi - lo) * 0.05 + 1e-3);
    }
    EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
    const float mixed = r.Range(0, 1.5f);  // mixed arguments pick the float range
    EXPECT_GE(mixed, 0.0f);
    EXPECT_LE(mixed, 1.5f);
    for (int i = 0; i < 1000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, GeometricSamples) {
    Random r(8);
    Vec3 sphereSum(0), onSum(0);
    Vec2 circleSum(0);
    for (int i = 0; i < 4000; ++i) {
        const Vec3 in = r.InsideUnitSphere();
        ASSERT_LE(glm::length(in), 1.0f + 1e-6f);
        sphereSum += in;
        const Vec3 on = r.OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-5f);
        onSum += on;
        const Vec2 c = r.InsideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
        circleSum += c;
        ASSERT_NEAR(glm::length(r.Rotation()), 1.0f, 1e-5f);
    }
    // Centred on the origin, not stuck in one octant.
    EXPECT_LT(glm::length(sphereSum / 4000.0f), 0.05f);
    // Averaging 4000 evenly spread unit vectors typically leaves a length near 0.016, whereas
    // points confined to one octant would average about 0.87.
    EXPECT_LT(glm::length(onSum / 4000.0f), 0.05f);
    EXPECT_LT(glm::length(circleSum / 4000.0f), 0.05f);
}

} // namespace
} // namespace engine
