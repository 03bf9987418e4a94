#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Wall time. Now() is local time carried in a system_clock time_point: its
// calendar fields (as read by Format) are the local date and time. UtcNow() is
// the true UTC instant. A fake clock replaces both in tests.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Duration = std::chrono::system_clock::duration;

    static TimePoint Now();
    static TimePoint UtcNow();
    // Local time minus UTC at this moment.
    static std::chrono::seconds UtcOffset();

    // Freezes time at the given local time; UtcNow() is that minus utcOffset.
    static void SetFake(TimePoint localNow, std::chrono::seconds utcOffset = std::chrono::seconds{0});
    // Moves the fake clock forward (or back with a negative duration). No effect on the real clock.
    static void Advance(Duration duration);
    static void UseReal();
    static bool IsFake();

    // Shifts Now() and UtcNow(), real or fake, by this much, so day-long waits
    // can be played and tested at once. Survives SetFake and UseReal.
    static void SetOffset(Duration offset);
    static Duration Offset();

    // "yyyy-MM-dd HH:mm:ss" of the time point's calendar fields, no zone conversion,
    // so Format(Now()) is the local time and Format(UtcNow()) is UTC.
    static std::string Format(TimePoint time);
    // The inverse of Format; nullopt for anything that isn't a valid date and time
    // in exactly that form.
    static std::optional<TimePoint> Parse(std::string_view text);
};

} // namespace engine
