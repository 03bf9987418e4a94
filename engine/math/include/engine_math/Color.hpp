#pragma once

#include "engine_math/Glm.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Linear RGBA colour, components nominally in [0, 1]. Alpha defaults to opaque,
// so Color{1, 0, 0} is opaque red and Color{} opaque black.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    // Color(r, g, b, a) and Color{r, g, b} alike, with every compiler (clang
    // before 16 has no parenthesised aggregate initialisation).
    constexpr Color() = default;
    constexpr Color(float red, float green, float blue = 0.0f, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    constexpr explicit Color(float red) : r(red) {}

    static const Color White;
    static const Color Black;
    static const Color Red;
    static const Color Green;
    static const Color Blue;
    static const Color Yellow;  // (1, 0.92, 0.016), the mainstream engines' yellow
    static const Color Cyan;
    static const Color Magenta;
    static const Color Gray;
    static const Color Grey;
    static const Color Clear;  // transparent black

    // "#RRGGBB", "#RRGGBBAA", "#RGB" or "#RGBA" (the '#' may be left out),
    // hex digits in either case. Anything else gives nullopt.
    static std::optional<Color> FromHex(std::string_view hex);
    // "RRGGBBAA" in upper case, components clamped and rounded to bytes.
    std::string ToHex() const;

    static Color FromVec4(Vec4 v) { return {v.x, v.y, v.z, v.w}; }
    Vec4 ToVec4() const { return {r, g, b, a}; }
    explicit operator Vec4() const { return ToVec4(); }

    // Same colour with a different alpha.
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    // t is clamped to [0, 1].
    static Color Lerp(Color x, Color y, float t);
    static Color LerpUnclamped(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }

    friend Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
    friend Color operator*(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
    friend Color operator*(float s, Color c) { return c * s; }
    friend Color operator/(Color c, float s) { return {c.r / s, c.g / s, c.b / s, c.a / s}; }
    friend Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
    friend Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
    friend bool operator==(Color x, Color y) = default;
};

inline constexpr Color Color::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Yellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
inline constexpr Color Color::Cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::Magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::Gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::Grey{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr Color Color::Clear{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace engine
