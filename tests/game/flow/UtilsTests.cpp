/*
 * Checks the small helpers for angles, number and time texts, the curve and the game logger
 * against values worked out by hand. The clock and the logging switch are shared by the whole
 * process, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include "engine_platform/Clock.h"
#include "engine_platform/Log.h"
#include "game_flow/GameLogger.hpp"
#include "game_flow/Utils.hpp"

using namespace game;

namespace {

// An angle outside the range goes to the nearer end, measured round the circle: 200 is 110 from 90
// but 160 from 0, so it becomes 90. The answer keeps the input's way of writing: -50 gives -30,
// while 300 gives 330.
TEST(UtilsTest, ClampAngleTable) {
    struct Case {
        float current, min, max, expected;
    } cases[] = {
        {10, -30, 30, 10},    // inside
        {40, -30, 30, 30},    // past max
        {-50, -30, 30, -30},  // past min
        {350, -30, 30, 350},  // inside, written the other way round
        {300, -30, 30, 330},  // 300 is -60: pulled to -30 (= 330)
        {200, 0, 90, 180 + 20 - 110},  // nearest end of [0, 90] from 200 is 90
        {0, 60, 120, 60},
    };
    for (const auto& c : cases) EXPECT_NEAR(Utils::ClampAngle(c.current, c.min, c.max), c.expected, 1e-3f) << c.current;
}

// Fractions are cut off towards zero, not rounded: 250.9 gives 250 and -3.7 gives -3. The plus
// sign stands in front of negative numbers too.
TEST(UtilsTest, NumberTexts) {
    EXPECT_EQ(Utils::NumberToString(250.9f), "+ 250");
    EXPECT_EQ(Utils::NumberToString(-3.7f), "+ -3");
    EXPECT_EQ(Utils::NumberToNumeric(1234567.8f), "1,234,567");
    EXPECT_EQ(Utils::NumberToNumeric(999), "999");
    EXPECT_EQ(Utils::NumberToNumeric(-1000), "-1,000");
}

// With these arguments x is sin(0.5), and y is 2 * sin(3 * 0.5 + pi).
TEST(UtilsTest, LissajousCurve) {
    auto v = Utils::LissajousCurve(0.5f, 2.0f, 3.0f);
    EXPECT_NEAR(v.x, std::sin(0.5f), 1e-6f);
    EXPECT_NEAR(v.y, 2.0f * std::sin(1.5f + 3.14159265f), 1e-5f);
    EXPECT_EQ(v.z, 0);
}

TEST(UtilsTest, DateDifferenceAndExpiry) {
    using namespace std::chrono;
    auto now = system_clock::time_point(hours(24 * 20000));
    // Minutes do not roll over into hours, seconds are padded to two digits, and parts of a second
    // are dropped.
    EXPECT_EQ(Utils::StringDateDifference(now, now + minutes(125) + seconds(7)), "125m:07s");
    EXPECT_EQ(Utils::StringDateDifference(now, now + seconds(59) + milliseconds(900)), "0m:59s");
    engine::Clock::SetFake(now);
    EXPECT_TRUE(Utils::IsExpired(now - seconds(1)));
    EXPECT_FALSE(Utils::IsExpired(now + seconds(1)));
    engine::Clock::UseReal();
}

TEST(GameLoggerTest, PrefixesAndSwitch) {
    engine::LogCapture capture(engine::LogCapture::Mode::Tap);
    GameLogger::isLogging = true;
    GameLogger::LogWarning("low ammo");
    GameLogger::LogEvent("boom");
    GameLogger::isLogging = false;
    // Logged while the switch is off, so two lines remain, not three.
    GameLogger::LogError("hidden");
    GameLogger::isLogging = true;
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0], "<color=#ff6700><size=12><b>[WARNING]</b></size></color> : low ammo");
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "low ammo"));
    EXPECT_EQ(capture.Lines()[1], "<color=#7FFFD4><size=12><b>[EVENT]</b></size></color> : boom");
}

}  // namespace
