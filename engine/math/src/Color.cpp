/*
 * Converts colours to and from hex text, with channels as floats in 0..1 on one side and bytes on
 * the other, and blends two colours.
 */
#include "engine_math/Color.hpp"
#include "engine_math/Math.hpp"

#include <array>

namespace engine {

namespace {

// Returns -1 for a non-hex character, which FromHex turns into nullopt.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Clamping first keeps the byte in 0..255, so ToHex's table index stays in 0..15; 0.5 gives 127.5,
// rounded to 128.
int ToByte(float v) { return static_cast<int>(std::lround(Math::Clamp01(v) * 255.0f)); }

} // namespace

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    const size_t n = hex.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;

    std::array<int, 8> digits{};
    for (size_t i = 0; i < n; ++i) {
        digits[i] = HexDigit(hex[i]);
        if (digits[i] < 0) return std::nullopt;
    }

    // Alpha starts at 1, so the 3- and 6-digit forms come out opaque.
    std::array<float, 4> c{0.0f, 0.0f, 0.0f, 1.0f};
    const bool shortForm = n <= 4;
    const size_t channels = shortForm ? n : n / 2;
    for (size_t i = 0; i < channels; ++i) {
        // "#F80" means "#FF8800": each short digit is repeated.
        const int byte = shortForm ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1];
        // For "#F80" the bytes are 255, 136 (8 * 17) and 0.
        c[i] = static_cast<float>(byte) / 255.0f;
    }
    return Color{c[0], c[1], c[2], c[3]};
}

// Writes eight uppercase digits, alpha last and no '#', which FromHex accepts.
std::string Color::ToHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(8);
    for (float v : {r, g, b, a}) {
        const int byte = ToByte(v);
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 15]);
    }
    return out;
}

Color Color::Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Math::Clamp01(t)); }

} // namespace engine
