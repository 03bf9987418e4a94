#include <gtest/gtest.h>

#include "engine_platform/Clock.h"
#include "game_missions/DateText.hpp"

using namespace std::chrono;
using game::DateText::TimePoint;

namespace {

TimePoint At(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    return TimePoint{sys_days{year{y} / month{mo} / day{d}}} + hours{h} + minutes{mi} + seconds{s};
}

struct DateTextTest : ::testing::Test {
    void SetUp() override { engine::Clock::SetFake(At(2026, 12, 24, 9, 0), hours{1}); }
    void TearDown() override { engine::Clock::UseReal(); }
};

TEST_F(DateTextTest, RoundTripTextIsInvariantAndReadsBack) {
    const TimePoint t = At(2026, 3, 4, 20, 5, 9) + milliseconds{250};
    const std::string text = game::DateText::FormatRoundTrip(t, hours{1});
    EXPECT_EQ(text, "2026-03-04T20:05:09.2500000+01:00");
    EXPECT_EQ(game::DateText::ParseRoundTrip(text), t);
    EXPECT_EQ(game::DateText::FormatRoundTrip(t, -minutes{330}), "2026-03-04T20:05:09.2500000-05:30");
}

TEST_F(DateTextTest, RoundTripWrittenInAnotherZoneMeansTheSameInstant) {
    // 08:00 at UTC+3 is 06:00 at UTC+1, the fake clock's zone.
    EXPECT_EQ(game::DateText::ParseRoundTrip("2026-12-24T08:00:00.0000000+03:00"), At(2026, 12, 24, 6, 0));
    EXPECT_EQ(game::DateText::ParseRoundTrip("2026-12-24T08:00:00Z"), At(2026, 12, 24, 9, 0));
}

TEST_F(DateTextTest, MalformedRoundTripTextsAreRefused) {
    for (const char* bad : {"", "2026-12-24 08:00:00", "2026-13-24T08:00:00Z", "2026-02-30T08:00:00Z", "2026-12-24T08:00:00",
                            "2026-12-24T08:00:00.12345678Z", "2026-12-24T08:00:00+3:00", "2026-12-24T25:00:00Z"})
        EXPECT_FALSE(game::DateText::ParseRoundTrip(bad)) << bad;
}

TEST_F(DateTextTest, LegacyLocalFormatsGiveEveryPossibleReading) {
    struct Case {
        const char* text;
        std::vector<TimePoint> readings;
    } cases[] = {
        {"12/24/2026 9:30:00 PM", {At(2026, 12, 24, 21, 30)}},          // month first: 24 can't be a month
        {"24/12/2026 21:30:00", {At(2026, 12, 24, 21, 30)}},            // day first
        {"24.12.2026 21:30:00", {At(2026, 12, 24, 21, 30)}},            // dotted: always day first
        {"2026-12-24 21:30:00", {At(2026, 12, 24, 21, 30)}},            // year first
        {"2026/12/24 21:30", {At(2026, 12, 24, 21, 30)}},               // no seconds
        {"12/24/2026 12:05:00 AM", {At(2026, 12, 24, 0, 5)}},           // midnight hour
        {"03/04/2026 10:00:00", {At(2026, 3, 4, 10, 0), At(2026, 4, 3, 10, 0)}},  // either order
        {"not a date", {}},
        {"31/31/2026 10:00:00", {}},
        {"12/24/2026 13:00:00 PM", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(game::DateText::ParseLegacyCandidates(c.text), c.readings) << c.text;
}

TEST_F(DateTextTest, AnAmbiguousLegacyTimeTakesTheReadingThatFitsBeforeTheLatest) {
    const TimePoint now = At(2026, 3, 4, 9, 0);
    // A lock of at most four hours: 3 April lies a month ahead, so it must be 4 March.
    auto read = game::DateText::ReadStored("04/03/2026 11:00:00", now, now + hours{4});
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->legacy);
    EXPECT_EQ(read->time, At(2026, 3, 4, 11, 0));
    // Both readings in the past: the nearer one.
    read = game::DateText::ReadStored("03/02/2026 11:00:00", now, now + hours{4});
    ASSERT_TRUE(read);
    EXPECT_EQ(read->time, At(2026, 3, 2, 11, 0));
    // No reading fits: nothing.
    EXPECT_FALSE(game::DateText::ReadStored("12/24/2026 11:00:00", now, now + hours{4}));
    // Round-trip texts are taken as they are.
    read = game::DateText::ReadStored("2026-03-04T11:00:00.0000000+01:00", now, now + hours{4});
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->legacy);
}

}  // namespace
