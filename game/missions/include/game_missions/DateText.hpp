#pragma once
// Stored dates and times. New texts are ISO 8601 round-trip texts
// ("2026-12-24T08:30:00.0000000+01:00"), the same whatever the player's
// language or region; texts written by older builds in a local format are
// still read.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::DateText {

using TimePoint = std::chrono::system_clock::time_point;

// A local time (as engine::Clock::Now() gives it) with its offset from UTC,
// seven fractional second digits.
std::string FormatRoundTrip(TimePoint local, std::chrono::seconds utcOffset);
// The same with the clock's current offset.
std::string FormatRoundTrip(TimePoint local);

// Reads a round-trip text (1 to 7 fractional digits or none, "Z" or "+hh:mm");
// the result is in the current local time, so a text written in another zone
// still means the same instant.
std::optional<TimePoint> ParseRoundTrip(std::string_view text);

// Every reading of a local-format text: "12/24/2026 8:30:00 PM", "24/12/2026 20:30:00",
// "24.12.2026 20:30", "2026-12-24 20:30:00", "2026/12/24 20:30:00". A day-month
// order that the numbers can't settle gives two readings.
std::vector<TimePoint> ParseLegacyCandidates(std::string_view text);

struct StoredTime {
    TimePoint time{};
    bool legacy = false;  // read from a local format: rewrite it
};

// A stored time that is expected to lie no later than `latest`: round-trip
// first, then the legacy readings, of which the one nearest `now` that is not
// after `latest` wins. Nothing when no reading fits.
std::optional<StoredTime> ReadStored(std::string_view text, TimePoint now, TimePoint latest);

}  // namespace game::DateText
