/*
 * Checks a process-wide clock that can be frozen at a chosen time, shifted by an offset or left to
 * follow the system time. The clock is used through static calls, so the tests share its state and
 * the fixture puts back the real clock and a zero offset after each one. Expected times are built
 * from calendar fields, then compared as time points or through the Format and Parse text form.
 */
#include "engine_platform/Clock.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace std::chrono;

namespace {

class ClockTest : public ::testing::Test {
protected:
    void TearDown() override {
        Clock::UseReal();
        Clock::SetOffset(Clock::Duration{0});
    }
};

Clock::TimePoint At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    // The fields are added up as durations, so an hour of 25 would give 01:00 on the next day
    // rather than an error.
    return Clock::TimePoint{sys_days{year{y} / month{mo} / day{d}}} + hours{h} + minutes{mi} + seconds{s};
}

TEST_F(ClockTest, FakeClockFreezesAndAdvances) {
    const auto start = At(2024, 2, 28, 23, 59, 30);
    Clock::SetFake(start, hours{2});
    EXPECT_TRUE(Clock::IsFake());
    EXPECT_EQ(Clock::Now(), start);
    EXPECT_EQ(Clock::Now(), start);
    EXPECT_EQ(Clock::UtcNow(), start - hours{2});
    EXPECT_EQ(Clock::UtcOffset(), hours{2});

    Clock::Advance(seconds{45});
    // 23:59:30 plus 45 seconds crosses midnight, and 2024 is a leap year, so the date becomes 29
    // February.
    EXPECT_EQ(Clock::Format(Clock::Now()), "2024-02-29 00:00:15");
    Clock::Advance(days{1});
    EXPECT_EQ(Clock::Format(Clock::Now()), "2024-03-01 00:00:15");
    EXPECT_EQ(Clock::Format(Clock::UtcNow()), "2024-02-29 22:00:15");
}

TEST_F(ClockTest, RealClockFollowsSystemTimeAndLocalOffset) {
    Clock::SetFake(At(2000, 1, 1, 0, 0, 0));
    Clock::UseReal();
    EXPECT_FALSE(Clock::IsFake());
    const auto utc = Clock::UtcNow();
    EXPECT_LT(abs(utc - system_clock::now()), minutes{1});
    EXPECT_LT(abs(Clock::Now() - Clock::UtcOffset() - utc), minutes{1});
    Clock::Advance(hours{5});  // no effect on real time
    EXPECT_LT(abs(Clock::UtcNow() - system_clock::now()), minutes{1});
}

TEST_F(ClockTest, OffsetShiftsFakeAndRealClocksAlike) {
    const auto start = At(2026, 12, 24, 8, 0, 0);
    Clock::SetFake(start, hours{1});
    Clock::SetOffset(hours{25});
    EXPECT_EQ(Clock::Now(), start + hours{25});
    EXPECT_EQ(Clock::UtcNow(), start - hours{1} + hours{25});
    Clock::Advance(minutes{5});
    EXPECT_EQ(Clock::Now(), start + hours{25} + minutes{5}) << "advancing keeps the offset";

    Clock::UseReal();
    const auto before = system_clock::now();
    const auto shifted = Clock::UtcNow();
    // The earlier reading comes from before the call, so the difference is at least 25 hours on a
    // steady system clock; the second of slack covers a small step back.
    EXPECT_GE(shifted - before, hours{25} - seconds{1});
    EXPECT_LE(shifted - before, hours{25} + seconds{5});
    // The new offset replaces the old one: adding -3 to 25 would leave the clock 22 hours ahead
    // and fail the next check.
    Clock::SetOffset(-hours{3});
    EXPECT_LT(Clock::UtcNow(), system_clock::now() - hours{2}) << "a negative offset is a clock set back";
}

TEST_F(ClockTest, FormatAndParseRoundTrip) {
    const struct {
        Clock::TimePoint time;
        const char* text;
    } cases[] = {
        {At(1970, 1, 1, 0, 0, 0), "1970-01-01 00:00:00"},
        {At(2024, 2, 29, 13, 5, 9), "2024-02-29 13:05:09"},
        {At(1999, 12, 31, 23, 59, 59), "1999-12-31 23:59:59"},
        {At(2100, 7, 4, 8, 0, 0), "2100-07-04 08:00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Clock::Format(c.time), c.text);
        EXPECT_EQ(Clock::Parse(c.text), c.time) << c.text;
    }
    // Sub-second parts are dropped, not rounded.
    EXPECT_EQ(Clock::Format(At(2024, 1, 1, 0, 0, 0) + milliseconds{999}), "2024-01-01 00:00:00");
}

TEST_F(ClockTest, ParseRejectsMalformedOrImpossibleTimes) {
    // The leading space and the "+1" keep the text at the expected 19 characters, so a length
    // check alone doesn't catch them, and number parsers such as strtol would accept both.
    for (const char* text : {"", "2024-02-30 00:00:00", "2023-02-29 12:00:00", "2024-13-01 00:00:00",
                             "2024-00-10 00:00:00", "2024-01-01 24:00:00", "2024-01-01 23:60:00",
                             "2024-01-01 23:00:60", "2024/01/01 00:00:00", "2024-01-01T00:00:00",
                             "2024-1-01 00:00:00", " 2024-01-01 00:00:0", "2024-01-01 00:00:00 ",
                             "2024-01-01 00:00:+1", "abcd-ef-gh ij:kl:mn"}) {
        EXPECT_FALSE(Clock::Parse(text).has_value()) << '"' << text << '"';
    }
}

} // namespace
