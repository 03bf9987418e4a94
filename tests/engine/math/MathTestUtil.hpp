/*
 * Gives the math tests printable glm values and tolerant comparisons for vectors, rotations and
 * Euler angles. The comparisons return an AssertionResult, so a test wraps them in EXPECT_TRUE or
 * ASSERT_TRUE and still gets both values in the failure text.
 */
#pragma once

#include "engine_math/Math.hpp"

#include <gtest/gtest.h>

#include <ostream>

// Readable failure output for glm types.
namespace glm {
// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads have to sit in the
// namespace of the glm types.
inline void PrintTo(const vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const vec3& v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline void PrintTo(const quat& q, std::ostream* os) {
    *os << "quat(w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << ")";
}
} // namespace glm

namespace engine::test {

// Measures the length of the difference, not each component. A NaN fails the <= test and so
// reports failure; a tolerance of 0 demands equality.
inline ::testing::AssertionResult VecNear(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
    if (glm::length(actual - expected) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
           << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Same rotation (q and -q count as equal), within tolDeg degrees.
inline ::testing::AssertionResult SameRotation(Quat actual, Quat expected, float tolDeg = 1e-2f) {
    const float angle = Math::Angle(actual, expected);
    if (angle <= tolDeg) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rotations differ by " << angle << " deg: got quat(w " << actual.w << ", " << actual.x
           << ", " << actual.y << ", " << actual.z << ") expected quat(w " << expected.w << ", "
           << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Euler triples equal modulo 360, within tolDeg, and each in [0, 360).
inline ::testing::AssertionResult EulerNear(Vec3 actual, Vec3 expected, float tolDeg = 1e-2f) {
    for (int i = 0; i < 3; ++i) {
        // Written as a negated range so that NaN is rejected too. Only the actual value is checked
        // for range.
        if (!(actual[i] >= 0.0f && actual[i] < 360.0f))
            return ::testing::AssertionFailure() << "component " << i << " = " << actual[i]
                                                 << " is outside [0, 360)";
        // Compares around the circle, so 359.995 matches an expected 0.
        if (std::fabs(Math::DeltaAngle(actual[i], expected[i])) > tolDeg)
            return ::testing::AssertionFailure()
                   << "got (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected ("
                   << expected.x << ", " << expected.y << ", " << expected.z << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace engine::test
