#pragma once

#include "engine_math/Glm.hpp"

#include <cstdint>
#include <type_traits>

namespace engine {

// Seeded pseudo-random generator (PCG32). The same seed always gives the same
// sequence, on every platform, so tests and replays are repeatable.
// Not thread-safe: give each thread its own instance.
class Random {
public:
    // Saved position in the sequence, for replays.
    struct State {
        std::uint64_t state = 0;
        std::uint64_t inc = 0;
        friend bool operator==(const State&, const State&) = default;
    };

    Random() : Random(0u) {}
    explicit Random(std::uint32_t seed) { Seed(seed); }

    void Seed(std::uint32_t seed);
    State GetState() const { return {_state, _inc}; }
    void SetState(State s) {
        _state = s.state;
        _inc = s.inc | 1u;
    }

    // Next raw 32 bits.
    std::uint32_t NextUInt();

    // Integer in [a, b): b is never returned. Returns a when b <= a.
    int Range(int a, int b);
    // Float in [a, b], both ends included (order of a and b does not matter).
    float Range(float a, float b);
    // Mixed int/float arguments pick the float range, as Range(0, 1.5f) reads.
    template <typename A, typename B>
        requires(std::is_arithmetic_v<A> && std::is_arithmetic_v<B> &&
                 (std::is_floating_point_v<A> || std::is_floating_point_v<B>))
    float Range(A a, B b) {
        return Range(static_cast<float>(a), static_cast<float>(b));
    }
    // Float in [0, 1], both ends included.
    float Value();
    // True with the given probability (0 never, 1 always).
    bool Chance(float probability) { return probability >= 1.0f || Value() < probability; }

    // Uniform point inside (or on) the unit sphere / circle.
    Vec3 InsideUnitSphere();
    Vec2 InsideUnitCircle();
    // Uniform unit-length direction.
    Vec3 OnUnitSphere();
    // Uniformly distributed rotation.
    Quat Rotation();

    // The process-wide generator used by game code. Seeded from the system
    // entropy source on first use unless InitState is called first.
    static Random& Global();
    static int RangeInt(int a, int b) { return Global().Range(a, b); }
    static float RangeFloat(float a, float b) { return Global().Range(a, b); }
    static float Value01() { return Global().Value(); }
    static void InitState(std::uint32_t seed) { Global().Seed(seed); }

private:
    std::uint64_t _state = 0;
    std::uint64_t _inc = 1;
};

} // namespace engine
