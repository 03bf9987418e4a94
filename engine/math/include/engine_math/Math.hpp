#pragma once

// Engine space: Y up, +X right, +Z forward (left-handed). Angles given to or
// returned by these helpers are in degrees; Euler angles are (pitch x, yaw y,
// roll z), applied roll first, then pitch, then yaw: q = qY * qX * qZ.
// Positive yaw turns right, positive pitch looks down.

#include "engine_math/Glm.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

// Unit directions in engine space.
struct Axis {
    static constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
    static constexpr Vec3 Left{-1.0f, 0.0f, 0.0f};
    static constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
    static constexpr Vec3 Down{0.0f, -1.0f, 0.0f};
    static constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
    static constexpr Vec3 Back{0.0f, 0.0f, -1.0f};
};

struct Math {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    // Smallest positive float, as mainstream engines define their Epsilon.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    // ---- Scalars -----------------------------------------------------------

    template <typename T>
    static constexpr T Clamp(T value, T min, T max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // t is clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }

    // Relative comparison with a 1e-6 tolerance (scaled by the larger magnitude).
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) <
               std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    // 1 for zero and positive values, -1 for negative ones.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    // Rounds halves to even, like the mainstream engines' RoundToInt.
    static int RoundToInt(float f) { return static_cast<int>(std::nearbyint(f)); }
    static int FloorToInt(float f) { return static_cast<int>(std::floor(f)); }
    static int CeilToInt(float f) { return static_cast<int>(std::ceil(f)); }

    // t wrapped into [0, length]; 0 when length <= 0.
    static float Repeat(float t, float length) {
        if (!(length > 0.0f)) return 0.0f;
        return Clamp(t - std::floor(t / length) * length, 0.0f, length);
    }
    // t bounced back and forth between 0 and length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - std::fabs(t - length);
    }

    // Moves current towards target by at most maxDelta; never overshoots.
    static float MoveTowards(float current, float target, float maxDelta) {
        if (std::fabs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }

    // Shortest signed difference from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    // Lerp that takes the short way round; t clamped to [0, 1].
    static float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }

    // Critically damped spring towards target. velocity is state kept by the
    // caller between calls (units per second). smoothTime: rough time to reach
    // the target, in seconds (at least 0.0001). maxSpeed caps the speed.
    // Never overshoots the target.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                            float deltaTime, float maxSpeed = Infinity);
    static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime,
                           float deltaTime, float maxSpeed = Infinity);
    static Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smoothTime,
                           float deltaTime, float maxSpeed = Infinity);
    // SmoothDamp in degrees that takes the short way round.
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                                 float deltaTime, float maxSpeed = Infinity);

    // ---- Vectors -----------------------------------------------------------

    static float SqrMagnitude(Vec3 v) { return glm::dot(v, v); }
    static float Magnitude(Vec3 v) { return glm::length(v); }
    static float Distance(Vec3 a, Vec3 b) { return glm::length(b - a); }
    // Unit vector, or zero for vectors too short to have a direction.
    static Vec3 Normalize(Vec3 v) {
        float m = glm::length(v);
        return m > 1e-5f ? v / m : Vec3(0.0f);
    }
    static Vec2 Normalize(Vec2 v) {
        float m = glm::length(v);
        return m > 1e-5f ? v / m : Vec2(0.0f);
    }

    static Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
    static Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * Clamp01(t); }

    // Unsigned angle between two directions in degrees, [0, 180]; 0 if either is zero.
    static float Angle(Vec3 from, Vec3 to);
    // Angle from -> to in degrees, signed by the turn about axis: +Z -> +X
    // about +Y (a turn to the right) is +90. Collinear vectors read positive.
    static float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
        return Angle(from, to) * Sign(glm::dot(axis, glm::cross(from, to)));
    }

    // Component of v along onNormal; zero if onNormal is zero.
    static Vec3 Project(Vec3 v, Vec3 onNormal) {
        float sq = glm::dot(onNormal, onNormal);
        if (sq < 1e-12f) return Vec3(0.0f);
        return onNormal * (glm::dot(v, onNormal) / sq);
    }
    // v with its component along planeNormal removed.
    static Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) {
        float sq = glm::dot(planeNormal, planeNormal);
        if (sq < 1e-12f) return v;
        return v - planeNormal * (glm::dot(v, planeNormal) / sq);
    }
    static Vec3 Reflect(Vec3 direction, Vec3 normal) {
        return direction - 2.0f * glm::dot(normal, direction) * normal;
    }
    static Vec3 ClampMagnitude(Vec3 v, float maxLength) {
        float sq = glm::dot(v, v);
        if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
        return v;
    }
    // Moves current towards target by at most maxDistanceDelta; never overshoots.
    static Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
        Vec3 diff = target - current;
        float dist = glm::length(diff);
        if (dist == 0.0f || (maxDistanceDelta >= 0.0f && dist <= maxDistanceDelta)) return target;
        return current + diff / dist * maxDistanceDelta;
    }
    static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDistanceDelta) {
        Vec2 diff = target - current;
        float dist = glm::length(diff);
        if (dist == 0.0f || (maxDistanceDelta >= 0.0f && dist <= maxDistanceDelta)) return target;
        return current + diff / dist * maxDistanceDelta;
    }

    // ---- Rotations ---------------------------------------------------------

    static Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

    // Rotation from Euler angles in degrees (pitch x, yaw y, roll z), order Z, X, Y.
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }
    // Euler angles in degrees, each in [0, 360). Near +-90 pitch the roll is
    // folded into the yaw and read back as 0.
    static Vec3 EulerAngles(Quat q);

    // Rotation of `degrees` about axis (need not be unit); identity for a zero axis.
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Rotation whose +Z looks along forward and whose +Y is as close to up as
    // possible. Zero forward gives identity; up parallel to forward falls back
    // to the shortest rotation from +Z to forward.
    static Quat LookRotation(Vec3 forward, Vec3 up = Axis::Up);
    // Shortest rotation taking direction from onto direction to.
    static Quat FromToRotation(Vec3 from, Vec3 to);

    // Angle between two rotations in degrees, [0, 180].
    static float Angle(Quat a, Quat b);
    static float Dot(Quat a, Quat b) { return glm::dot(a, b); }
    static Quat Inverse(Quat q) { return glm::inverse(q); }
    static Quat Normalize(Quat q);

    // Spherical interpolation along the shortest path; t clamped to [0, 1].
    static Quat Slerp(Quat a, Quat b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }
    static Quat SlerpUnclamped(Quat a, Quat b, float t);
    // Normalised linear interpolation along the shortest path; t clamped.
    static Quat Lerp(Quat a, Quat b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static Quat LerpUnclamped(Quat a, Quat b, float t);
    // Turns from towards to by at most maxDegreesDelta; never overshoots.
    static Quat RotateTowards(Quat from, Quat to, float maxDegreesDelta);

    static Vec3 Forward(Quat q) { return q * Axis::Forward; }
    static Vec3 Right(Quat q) { return q * Axis::Right; }
    static Vec3 Up(Quat q) { return q * Axis::Up; }

    // ---- Matrices ----------------------------------------------------------

    // Translation * rotation * scale.
    static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
        Mat4 m = glm::mat4_cast(rotation);
        m[0] *= scale.x;
        m[1] *= scale.y;
        m[2] *= scale.z;
        m[3] = Vec4(position, 1.0f);
        return m;
    }
    // Point: affected by translation, rotation and scale.
    static Vec3 TransformPoint(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1.0f)); }
    // Vector: affected by rotation and scale, not translation.
    static Vec3 TransformVector(const Mat4& m, Vec3 v) { return Vec3(m * Vec4(v, 0.0f)); }
    // Direction: rotation only, length kept.
    static Vec3 TransformDirection(Quat rotation, Vec3 d) { return rotation * d; }
};

} // namespace engine
