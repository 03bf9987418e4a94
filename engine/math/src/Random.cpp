#include "engine_math/Random.hpp"
#include "engine_math/Math.hpp"

#include <chrono>
#include <random>

namespace engine {

namespace {
constexpr std::uint64_t kStream = 54u;
}

void Random::Seed(std::uint32_t seed) {
    // PCG32 seeding (pcg32_srandom with a fixed stream), so a seed gives the
    // same numbers as the reference generator.
    _inc = (kStream << 1u) | 1u;
    _state = 0;
    NextUInt();
    _state += seed;
    NextUInt();
}

std::uint32_t Random::NextUInt() {
    const std::uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Lemire's multiply-and-reject: unbiased for any span up to 2^32 - 1.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    std::uint64_t m = static_cast<std::uint64_t>(NextUInt()) * span;
    auto low = static_cast<std::uint32_t>(m);
    if (low < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(NextUInt()) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(m >> 32u));
}

float Random::Value() {
    // 24 bits over 2^24 - 1 steps: exactly representable, 0 and 1 both reachable.
    return static_cast<float>(NextUInt() >> 8u) / 16777215.0f;
}

float Random::Range(float a, float b) {
    const float lo = std::min(a, b);
    const float hi = std::max(a, b);
    // Rounding in a + (b - a) * t can step just past an end; keep it inside.
    return Math::Clamp(a + (b - a) * Value(), lo, hi);
}

Vec3 Random::InsideUnitSphere() {
    for (;;) {
        const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec3 Random::OnUnitSphere() {
    // Uniform height and longitude give a uniform direction (Archimedes).
    const float z = Range(-1.0f, 1.0f);
    const float phi = Range(0.0f, 2.0f * Math::PI);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(phi), r * std::sin(phi), z};
}

Quat Random::Rotation() {
    // Shoemake's uniform random quaternion.
    const float u1 = Value();
    const float u2 = Range(0.0f, 2.0f * Math::PI);
    const float u3 = Range(0.0f, 2.0f * Math::PI);
    const float s1 = std::sqrt(1.0f - u1);
    const float s2 = std::sqrt(u1);
    return Math::Normalize(Quat(s2 * std::cos(u3), s1 * std::sin(u2), s1 * std::cos(u2), s2 * std::sin(u3)));
}

Random& Random::Global() {
    static Random global = [] {
        std::uint32_t seed;
        try {
            seed = std::random_device{}();
        } catch (...) {
            seed = static_cast<std::uint32_t>(
                std::chrono::steady_clock::now().time_since_epoch().count());
        }
        return Random(seed);
    }();
    return global;
}

} // namespace engine
