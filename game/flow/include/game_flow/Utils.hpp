#pragma once
#include <chrono>
#include <string>

#include "engine_math/Math.hpp"

namespace game {

struct Utils {
    // `current` pulled back into the arc from min to max, along the shorter way.
    static float ClampAngle(float current, float min, float max);
    // (sin(t), a * sin(b * t + pi), 0): the scope's sway curve.
    static engine::Vec3 LissajousCurve(float time, float a, float b);
    // "+ " and the number truncated towards zero.
    static std::string NumberToString(float number);
    // Truncated, with group separators: 1234567 -> "1,234,567".
    static std::string NumberToNumeric(float number);
    // "{minutes}m:{seconds:D2}s" of targetTime - now.
    static std::string StringDateDifference(std::chrono::system_clock::time_point now,
                                            std::chrono::system_clock::time_point targetTime);
    // True when the date lies before the current local time.
    static bool IsExpired(std::chrono::system_clock::time_point specificDate);
};

}  // namespace game
