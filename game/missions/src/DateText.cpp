/*
 * Writes local wall-clock times as round-trip text with a UTC offset and reads stored text back,
 * including looser date styles whose day and month order is ambiguous. A TimePoint here counts
 * local time rather than UTC, so parsing and the one-argument formatter both lean on the device's
 * current UTC offset. Stored text is tried in the strict form first; only when that fails are the
 * looser readings collected, and the one nearest the present wins.
 */
#include "game_missions/DateText.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine_platform/Clock.h"

namespace game::DateText {

using namespace std::chrono;

namespace {

bool Digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Checks nothing itself, so callers pass digits only. "07" gives 0 * 10 + 7 = 7, and an empty view
// gives 0.
int Num(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// Gives nullopt instead of rolling over, so 30 February doesn't become 1 March, and second 60 is
// refused as well.
std::optional<TimePoint> Make(int y, int mo, int d, int h, int mi, int s) {
    if (mo < 1 || mo > 12 || d < 1 || d > 31) return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok() || y < 1 || y > 9999 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    return TimePoint{sys_days{ymd}} + hours{h} + minutes{mi} + seconds{s};
}

}  // namespace

std::string FormatRoundTrip(TimePoint local, seconds utcOffset) {
    // floor goes to the earlier midnight even for times before 1970, which keeps the time of day
    // from turning negative.
    const auto day = floor<days>(local);
    const year_month_day ymd{day};
    const auto sinceMidnight = local - day;
    const hh_mm_ss hms{floor<seconds>(sinceMidnight)};
    // Ticks are 100 ns each, which fills exactly seven digits: a quarter second is 250000000 ns,
    // so 2500000 ticks.
    const long long ticks = duration_cast<nanoseconds>(sinceMidnight - floor<seconds>(sinceMidnight)).count() / 100;
    const long long off = utcOffset.count();
    // The sign is printed on its own, so hours and minutes come from the absolute value: -12600 s
    // gives "-03:30".
    const long long absOff = off < 0 ? -off : off;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%07lld%c%02lld:%02lld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<int>(hms.hours().count()),
                  static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()), ticks, off < 0 ? '-' : '+',
                  absOff / 3600, (absOff % 3600) / 60);
    return buffer;
}

std::string FormatRoundTrip(TimePoint local) { return FormatRoundTrip(local, engine::Clock::UtcOffset()); }

std::optional<TimePoint> ParseRoundTrip(std::string_view t) {
    // yyyy-MM-ddTHH:mm:ss[.f{1,7}](Z|+hh:mm|-hh:mm)
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
    const std::string_view parts[] = {t.substr(0, 4), t.substr(5, 2), t.substr(8, 2), t.substr(11, 2), t.substr(14, 2), t.substr(17, 2)};
    for (auto p : parts)
        if (!Digits(p)) return std::nullopt;
    auto base = Make(Num(parts[0]), Num(parts[1]), Num(parts[2]), Num(parts[3]), Num(parts[4]), Num(parts[5]));
    if (!base) return std::nullopt;
    std::size_t i = 19;
    nanoseconds fraction{0};
    if (i < t.size() && t[i] == '.') {
        std::size_t start = ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        std::size_t n = i - start;
        if (n < 1 || n > 7) return std::nullopt;
        long long v = Num(t.substr(start, n));
        // Scales the digits to nanoseconds by their count: ".25" is 25 with n = 2, multiplied by
        // ten seven times to 250000000.
        for (std::size_t k = n; k < 9; ++k) v *= 10;
        fraction = nanoseconds{v};
    }
    seconds offset{0};
    std::string_view zone = t.substr(i);
    if (zone == "Z") {
        offset = seconds{0};
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':' && Digits(zone.substr(1, 2)) &&
               Digits(zone.substr(4, 2))) {
        int h = Num(zone.substr(1, 2)), m = Num(zone.substr(4, 2));
        if (h > 14 || m > 59) return std::nullopt;
        offset = seconds{(h * 3600 + m * 60) * (zone[0] == '-' ? -1 : 1)};
    } else {
        return std::nullopt;
    }
    // Text at 12:00 with +02:00 is 10:00 UTC; on a device one hour ahead of UTC the result is
    // 11:00 local.
    const auto utc = *base + duration_cast<system_clock::duration>(fraction) - offset;
    return utc + engine::Clock::UtcOffset();
}

// Returns each reading the text allows, or an empty list when it has an unknown word, a foreign
// character or mixed date separators.
std::vector<TimePoint> ParseLegacyCandidates(std::string_view text) {
    // Numbers in order, the separator of the date part, and a 12-hour marker.
    std::vector<std::string_view> nums;
    char dateSep = 0;
    int ampm = 0;  // 1 AM, 2 PM
    std::size_t i = 0;
    int colons = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            std::size_t s = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
            nums.push_back(text.substr(s, i - s));
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            std::size_t s = i;
            std::string word;
            // Dots inside the word are dropped, so "p.m." counts as PM.
            while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '.')) {
                if (text[i] != '.') word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
                ++i;
            }
            if (word == "AM")
                ampm = 1;
            else if (word == "PM")
                ampm = 2;
            else
                return {};
            (void)s;
            continue;
        }
        if (c == '/' || c == '.' || c == '-') {
            // With at most two numbers read the scan is still inside the date, where one separator
            // must be used throughout.
            if (nums.size() <= 2) {
                if (dateSep && dateSep != c) return {};
                dateSep = c;
            } else if (c != '.') {
                return {};
            }
        } else if (c == ':') {
            ++colons;
        } else if (c != ' ' && c != ',' && c != 'T') {
            return {};
        }
        ++i;
    }
    // Three date numbers, hour and minute are required; seconds may be absent and then count as 0.
    if (nums.size() < 5 || nums.size() > 6 || !dateSep || colons < 1) return {};
    int h = Num(nums[3]), mi = Num(nums[4]), s = nums.size() == 6 ? Num(nums[5]) : 0;
    if (nums[3].size() > 2 || nums[4].size() != 2 || (nums.size() == 6 && nums[5].size() != 2)) return {};
    if (ampm) {
        if (h < 1 || h > 12) return {};
        // 12 AM becomes 0, 12 PM becomes 12 and 5 PM becomes 17.
        h = h % 12 + (ampm == 2 ? 12 : 0);
    }
    std::vector<TimePoint> out;
    // Impossible dates drop out and equal ones are kept once: "25/3/2024" leaves only the
    // day-first reading, "4/4/2024" a single entry.
    auto add = [&](int y, int mo, int d) {
        if (auto tp = Make(y, mo, d, h, mi, s))
            for (auto& o : out)
                if (o == *tp) return;
        if (auto tp = Make(y, mo, d, h, mi, s)) out.push_back(*tp);
    };
    if (nums[0].size() == 4) {
        add(Num(nums[0]), Num(nums[1]), Num(nums[2]));  // year first: always year, month, day
    } else if (nums[2].size() == 4) {
        int a = Num(nums[0]), b = Num(nums[1]), y = Num(nums[2]);
        if (dateSep == '.') {
            add(y, b, a);  // day.month.year
        } else {
            add(y, a, b);  // month/day/year
            add(y, b, a);  // day/month/year
        }
    }
    return out;
}

// The limit latest applies to legacy readings only. A round-trip time is returned even when it
// lies beyond it, and InitMissions relies on that to notice a clock set back.
std::optional<StoredTime> ReadStored(std::string_view text, TimePoint now, TimePoint latest) {
    if (auto t = ParseRoundTrip(text)) return StoredTime{*t, false};
    std::optional<StoredTime> best;
    for (TimePoint c : ParseLegacyCandidates(text)) {
        if (c > latest) continue;
        auto distance = c > now ? c - now : now - c;
        // For "3/4/2024 10:00" read on 4 March at 9:50, 4 March is ten minutes away and 3 April
        // about thirty days, so 4 March wins. On a tie the earlier candidate stays.
        if (!best || distance < (best->time > now ? best->time - now : now - best->time)) best = StoredTime{c, true};
    }
    return best;
}

}  // namespace game::DateText
