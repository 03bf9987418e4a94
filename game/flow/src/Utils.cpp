/*
 * Stateless helpers for angles, a curve, number text and time spans; apart from IsExpired, which
 * reads the engine clock, results depend on the arguments alone.
 */
#include "game_flow/Utils.hpp"

#include <cmath>
#include <cstdlib>

#include "engine_platform/Clock.h"

namespace game {

namespace {
// b - a brought into (-180, 180].
float ShortestSigned(float a, float b) {
    // From 350 to 10, fmod gives -340 and the second correction makes it 20, the short way round.
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
}  // namespace

// Turns current to the nearer limit when it lies outside the arc from min to max, without leaving
// its own turn. With limits -30 and 30, h is 30 and m is 0: 50 is 20 too far and gives 30, while
// 410 gives 390.
float Utils::ClampAngle(float current, float min, float max) {
    // fmod keeps the dividend's sign, as the rule asks.
    float h = std::abs(std::fmod(min - max + 180.0f, 360.0f) - 180.0f) / 2.0f;
    float m = min + h;
    float toMiddle = ShortestSigned(current, m);
    float e = std::abs(toMiddle) - h;
    if (e > 0) return current + (toMiddle > 0 ? e : -e);
    return current;
}

engine::Vec3 Utils::LissajousCurve(float time, float a, float b) {
    return engine::Vec3(std::sin(time), a * std::sin(b * time + engine::Math::PI), 0.0f);
}

std::string Utils::NumberToString(float number) {
    return "+ " + std::to_string(static_cast<long long>(std::trunc(number)));
}

std::string Utils::NumberToNumeric(float number) {
    long long v = static_cast<long long>(std::trunc(number));
    bool negative = v < 0;
    std::string digits = std::to_string(negative ? -v : v);
    std::string out;
    int count = 0;
    // Works from the last digit, so a comma goes in once three or six digits stand behind it:
    // 1234567 gives 1,234,567. The sign is added last and is not counted.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return negative ? "-" + out : out;
}

std::string Utils::StringDateDifference(std::chrono::system_clock::time_point now,
                                        std::chrono::system_clock::time_point targetTime) {
    using namespace std::chrono;
    auto span = targetTime - now;
    long long totalSeconds = duration_cast<seconds>(span).count();  // truncates towards zero
    long long minutes = totalSeconds / 60;
    long long secs = totalSeconds % 60;  // keeps the span's sign, like a time span's seconds part
    char buf[64];
    // The minus is printed by hand because %02lld would count it in the width: -65 seconds gives
    // -1m:-05s. Minutes don't roll over into hours, so 3600 seconds gives 60m:00s.
    if (secs < 0)
        std::snprintf(buf, sizeof buf, "%lldm:-%02llds", minutes, -secs);
    else
        std::snprintf(buf, sizeof buf, "%lldm:%02llds", minutes, secs);
    return buf;
}

bool Utils::IsExpired(std::chrono::system_clock::time_point specificDate) { return specificDate < engine::Clock::Now(); }

}  // namespace game
