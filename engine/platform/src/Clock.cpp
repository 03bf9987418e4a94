/*
 * Supplies local and UTC time from either the system clock or a frozen fake, and converts time
 * points to and from text. One mutex-guarded state holds the fake time, its UTC offset and a shift
 * that is added in both modes. The readers answer from that state when the clock is fake;
 * otherwise they copy the shift, release the lock and ask the system. Format and Parse touch no
 * shared state.
 */
#include "engine_platform/Clock.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {

namespace {

using namespace std::chrono;

struct State {
    // Guards every field below; the functions that use them take it first.
    std::mutex mutex;
    bool fake = false;
    Clock::TimePoint fakeLocal{};
    seconds fakeOffset{0};
    Clock::Duration shift{0};
};

// A function-local static is built at the first call, so the clock also works when another
// static's initialiser asks for the time.
State& St() {
    static State state;
    return state;
}

// Seconds to add to UTC for local time at that instant, daylight saving included; zero when the
// conversion fails.
seconds RealOffsetAt(system_clock::time_point utc) {
    const std::time_t t = system_clock::to_time_t(utc);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return seconds{0};
    return seconds{local.tm_gmtoff};
}

// Empty text fails, though the loop finds nothing wrong with it.
bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return !text.empty();
}

// Has no checks of its own: Parse passes at most four characters, already known to be digits, so
// the value can't overflow.
int ToInt(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

} // namespace

Clock::TimePoint Clock::Now() {
    Duration shift{0};
    {
        std::lock_guard lock(St().mutex);
        if (St().fake) return St().fakeLocal + St().shift;
        shift = St().shift;
    }
    // The shift goes in before the offset is looked up, so a shift across a daylight saving change
    // gets the offset in force on the shifted date.
    const auto utc = system_clock::now() + shift;
    return utc + RealOffsetAt(utc);
}

Clock::TimePoint Clock::UtcNow() {
    Duration shift{0};
    {
        std::lock_guard lock(St().mutex);
        // With a fake local time of 12:00, an offset of 3600 seconds and a shift of one day, this
        // gives 11:00 on the next day.
        if (St().fake) return St().fakeLocal - St().fakeOffset + St().shift;
        shift = St().shift;
    }
    return system_clock::now() + shift;
}

seconds Clock::UtcOffset() {
    Duration shift{0};
    {
        std::lock_guard lock(St().mutex);
        if (St().fake) return St().fakeOffset;
        shift = St().shift;
    }
    return RealOffsetAt(system_clock::now() + shift);
}

void Clock::SetFake(TimePoint localNow, seconds utcOffset) {
    std::lock_guard lock(St().mutex);
    St().fake = true;
    St().fakeLocal = localNow;
    St().fakeOffset = utcOffset;
}

void Clock::Advance(Duration duration) {
    std::lock_guard lock(St().mutex);
    if (St().fake) St().fakeLocal += duration;
}

void Clock::UseReal() {
    std::lock_guard lock(St().mutex);
    St().fake = false;
}

bool Clock::IsFake() {
    std::lock_guard lock(St().mutex);
    return St().fake;
}

void Clock::SetOffset(Duration offset) {
    std::lock_guard lock(St().mutex);
    St().shift = offset;
}

Clock::Duration Clock::Offset() {
    std::lock_guard lock(St().mutex);
    return St().shift;
}

std::string Clock::Format(TimePoint time) {
    // floor rounds down before 1970 too, so the time of day stays positive: one second before the
    // epoch becomes 23:59:59 on the previous day.
    const auto day = floor<days>(time);
    const year_month_day ymd{day};
    const hh_mm_ss hms{floor<seconds>(time - day)};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                  static_cast<int>(hms.seconds().count()));
    return buffer;
}

std::optional<Clock::TimePoint> Clock::Parse(std::string_view text) {
    // yyyy-MM-dd HH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const std::string_view parts[] = {text.substr(0, 4),  text.substr(5, 2),  text.substr(8, 2),
                                      text.substr(11, 2), text.substr(14, 2), text.substr(17, 2)};
    for (auto part : parts) {
        // Must come before ToInt, which would turn a sign or a space into a wrong number.
        if (!AllDigits(part)) return std::nullopt;
    }
    const year_month_day ymd{year{ToInt(parts[0])}, month{static_cast<unsigned>(ToInt(parts[1]))},
                             day{static_cast<unsigned>(ToInt(parts[2]))}};
    const int h = ToInt(parts[3]);
    const int m = ToInt(parts[4]);
    const int s = ToInt(parts[5]);
    // ok() refuses dates the calendar lacks, such as 2023-02-29. The time parts need only upper
    // limits because digits alone can't be negative; a leap second of 60 is refused.
    if (!ymd.ok() || h > 23 || m > 59 || s > 59) return std::nullopt;
    return TimePoint{sys_days{ymd}} + hours{h} + minutes{m} + seconds{s};
}

} // namespace engine
