/*
 * Covers the scalar helpers for wrapping, interpolation, stepping and rounding, then the damped
 * follower in its scalar, vector and angle forms. Simple functions run through tables of inputs
 * and hand-worked results. The damping tests carry position and velocity from call to call, since
 * the velocity argument is both read and updated. They check the path taken as well as the end
 * point.
 */
#include "MathTestUtil.hpp"

#include <vector>

namespace engine {
namespace {

// Two inputs and a result; b is the target angle for DeltaAngle but the length for Repeat and
// PingPong.
struct Case2 {
    float a;
    float b;
    float expected;
};

TEST(MathScalar, DeltaAngleIsShortestSigned) {
    // The result is the turn from a to b. Exact half turns must give +180 from either side, while
    // 181 becomes -179.
    const std::vector<Case2> cases = {
        {0, 90, 90},    {0, 270, -90}, {10, 350, -20}, {350, 10, 20},  {0, 180, 180},
        {180, 0, 180},  {0, -180, 180}, {0, 540, 180}, {1080, 0, 0},   {-45, 45, 90},
        {0, 181, -179}, {720, 725, 5},
    };
    for (const auto& c : cases) {
        const float d = Math::DeltaAngle(c.a, c.b);
        EXPECT_NEAR(d, c.expected, 1e-4f) << "DeltaAngle(" << c.a << ", " << c.b << ")";
        EXPECT_GE(d, -180.0f);
        EXPECT_LE(d, 180.0f);
    }
}

TEST(MathScalar, RepeatWrapsIntoLength) {
    // Negative values wrap upwards, so -1 with length 3 gives 2, and a value equal to the length
    // gives 0. Zero or negative lengths give 0.
    const std::vector<Case2> cases = {
        {3, 2.5f, 0.5f}, {-1, 3, 2}, {7, 7, 0}, {0, 5, 0}, {-0.5f, 1, 0.5f}, {10.25f, 1, 0.25f},
        {5.5f, 0, 0},    // zero length: no NaN
        {5.5f, -2, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Math::Repeat(c.a, c.b), c.expected, 1e-5f) << "Repeat(" << c.a << ", " << c.b << ")";
}

TEST(MathScalar, PingPongBounces) {
    // The pattern repeats every twice the length. With length 3, 4 has come back to 2, while 7 has
    // started again at 1.
    const std::vector<Case2> cases = {
        {0, 3, 0}, {1, 3, 1}, {3, 3, 3}, {4, 3, 2}, {6, 3, 0}, {7, 3, 1}, {-1, 3, 1}, {2.5f, 1, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Math::PingPong(c.a, c.b), c.expected, 1e-5f) << "PingPong(" << c.a << ", " << c.b << ")";
}

TEST(MathScalar, LerpFamily) {
    EXPECT_FLOAT_EQ(Math::Lerp(10, 20, 0.25f), 12.5f);
    EXPECT_FLOAT_EQ(Math::Lerp(10, 20, 2.0f), 20.0f);
    EXPECT_FLOAT_EQ(Math::Lerp(10, 20, -1.0f), 10.0f);
    EXPECT_FLOAT_EQ(Math::LerpUnclamped(10, 20, 2.0f), 30.0f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(10, 20, 12.5f), 0.25f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(10, 20, 30), 1.0f);
    // Reversed bounds work: (12.5 - 20) / (10 - 20) = 0.75.
    EXPECT_FLOAT_EQ(Math::InverseLerp(20, 10, 12.5f), 0.75f);
    EXPECT_FLOAT_EQ(Math::InverseLerp(5, 5, 7), 0.0f);  // no division by zero
    // The result continues from the first angle without wrapping: 350 plus half of 20 is 360, not
    // 0. The last row clamps t to 1 and gives 10 - 20 = -10.
    EXPECT_FLOAT_EQ(Math::LerpAngle(350, 10, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Math::LerpAngle(10, 350, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Math::LerpAngle(10, 350, 3.0f), -10.0f);
}

TEST(MathScalar, MoveTowardsNeverOvershoots) {
    const std::vector<std::tuple<float, float, float, float>> cases = {
        {0, 10, 3, 3}, {0, 10, 20, 10}, {5, -5, 2, 3}, {5, 5, 1, 5},
    };
    for (const auto& [cur, target, step, expected] : cases)
        EXPECT_FLOAT_EQ(Math::MoveTowards(cur, target, step), expected);
    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(350, 10, 5), 355);
    // When the step covers the remaining 20 degrees, the target is returned as given, 10 rather
    // than 370.
    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(350, 10, 30), 10);
    EXPECT_FLOAT_EQ(Math::MoveTowardsAngle(10, 350, 5), 5);
}

TEST(MathScalar, ClampSignApproximatelyRounding) {
    EXPECT_EQ(Math::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Math::Clamp(-5, 0, 3), 0);
    EXPECT_FLOAT_EQ(Math::Clamp01(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(Math::Clamp01(-0.5f), 0.0f);
    // Zero counts as positive, including negative zero.
    EXPECT_EQ(Math::Sign(0.0f), 1.0f);
    EXPECT_EQ(Math::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Math::Sign(-2.0f), -1.0f);
    EXPECT_TRUE(Math::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(Math::Approximately(0.0f, 0.0f));
    // In float these two differ by about 1.2e-4, because neighbouring values near 1000 are about
    // 6e-5 apart.
    EXPECT_TRUE(Math::Approximately(1000.0f, 1000.0001f));
    EXPECT_FALSE(Math::Approximately(1.0f, 1.001f));
    EXPECT_EQ(Math::RoundToInt(2.5f), 2);  // halves to even
    EXPECT_EQ(Math::RoundToInt(3.5f), 4);
    EXPECT_EQ(Math::RoundToInt(-2.5f), -2);
    EXPECT_EQ(Math::RoundToInt(2.6f), 3);
    // Floor goes towards negative infinity; a plain cast to int would give 0.
    EXPECT_EQ(Math::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Math::CeilToInt(0.1f), 1);
    EXPECT_FLOAT_EQ(90.0f * Math::Deg2Rad, Math::PI / 2.0f);
    EXPECT_FLOAT_EQ(Math::PI * Math::Rad2Deg, 180.0f);
}

// Reference values from an independent double-precision run of the
// critically damped approximation (omega = 2 / smoothTime).
TEST(MathSmoothDamp, FollowsKnownTrajectoryAndConverges) {
    float x = 0.0f;
    float v = 0.0f;
    float previous = x;
    // Each entry is step number, position and velocity, listed in ascending step order because the
    // loop moves forward only.
    const std::vector<std::tuple<int, float, float>> checkpoints = {
        {1, 0.0795709f, 7.78073f},   {2, 0.294723f, 13.6214f},   {10, 3.83824f, 23.4734f},
        {50, 9.90154f, 0.570765f},   {100, 9.99976f, 0.00146598f},
    };
    size_t next = 0;
    for (int step = 1; step <= 200; ++step) {
        // v must survive between iterations, as each step starts from the velocity left by the
        // last.
        x = Math::SmoothDamp(x, 10.0f, v, 0.3f, 0.02f);
        EXPECT_GE(x, previous) << "step " << step;  // monotonic
        EXPECT_LE(x, 10.0f) << "step " << step;     // never past the target
        previous = x;
        if (next < checkpoints.size() && std::get<0>(checkpoints[next]) == step) {
            EXPECT_NEAR(x, std::get<1>(checkpoints[next]), 2e-4f) << "step " << step;
            EXPECT_NEAR(v, std::get<2>(checkpoints[next]), 2e-3f) << "step " << step;
            ++next;
        }
    }
    // Confirms that no checkpoint was skipped.
    EXPECT_EQ(next, checkpoints.size());
    EXPECT_NEAR(x, 10.0f, 1e-4f);
}

TEST(MathSmoothDamp, MaxSpeedLimitsTheChase) {
    float x = 0.0f;
    float v = 0.0f;
    // Covers one second in total. Without the speed limit of 2, the follower would already be near
    // 5.9.
    for (int i = 0; i < 10; ++i) x = Math::SmoothDamp(x, 10.0f, v, 1.0f, 0.1f, 2.0f);
    EXPECT_NEAR(x, 1.45655f, 1e-4f);
    EXPECT_NEAR(v, 1.87220f, 1e-4f);
}

struct OvershootCase {
    float current;
    float target;
    float velocity;
};

TEST(MathSmoothDamp, StopsAtTargetInsteadOfOvershooting) {
    const std::vector<OvershootCase> cases = {{9, 10, 100}, {-9, -10, -100}};
    for (const auto& c : cases) {
        // A local copy is needed because the call writes to its velocity argument.
        float v = c.velocity;
        // A plain damped step from 9 at velocity 100 would land near 14.3, so the result must stop
        // at 10 with no velocity left. The second row mirrors this for downward motion.
        EXPECT_FLOAT_EQ(Math::SmoothDamp(c.current, c.target, v, 0.3f, 0.1f), c.target);
        EXPECT_FLOAT_EQ(v, 0.0f);
    }
    // Same case without the overshoot keeps its velocity.
    float v = 5.0f;
    EXPECT_NEAR(Math::SmoothDamp(9, 10, v, 0.3f, 0.1f), 9.401596f, 1e-4f);
    EXPECT_NEAR(v, 3.134498f, 1e-4f);
}

TEST(MathSmoothDamp, ZeroDeltaTimeAtRestStaysFinite) {
    float v = 0.0f;
    // Working out velocity by dividing by the time step would be 0 / 0 here.
    EXPECT_FLOAT_EQ(Math::SmoothDamp(4.0f, 4.0f, v, 0.3f, 0.0f), 4.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
    Vec3 vv(0.0f);
    EXPECT_TRUE(test::VecNear(Math::SmoothDamp(Vec3(1), Vec3(1), vv, 0.3f, 0.0f), Vec3(1), 0.0f));
    EXPECT_TRUE(test::VecNear(vv, Vec3(0), 0.0f));
}

TEST(MathSmoothDamp, VectorMatchesScalarAlongALine) {
    const Vec3 dir = glm::normalize(Vec3(1, -2, 2));
    float x = 0.0f, v = 0.0f;
    Vec3 p(0.0f), pv(0.0f);
    for (int i = 0; i < 60; ++i) {
        x = Math::SmoothDamp(x, 10.0f, v, 0.5f, 1.0f / 60.0f, 8.0f);
        // The speed limit has to act on the vector's length. Limiting each component separately
        // would bend the path away from dir and break the match with the scalar run.
        p = Math::SmoothDamp(p, dir * 10.0f, pv, 0.5f, 1.0f / 60.0f, 8.0f);
        ASSERT_TRUE(test::VecNear(p, dir * x, 1e-4f)) << "step " << i;
    }
    Vec2 q(0.0f), qv(0.0f);
    for (int i = 0; i < 400; ++i) q = Math::SmoothDamp(q, Vec2(3, 4), qv, 0.2f, 0.02f);
    EXPECT_NEAR(glm::length(q - Vec2(3, 4)), 0.0f, 1e-4f);
}

TEST(MathSmoothDamp, AngleGoesTheShortWay) {
    float a = 350.0f;
    float v = 0.0f;
    a = Math::SmoothDampAngle(a, 10.0f, v, 0.3f, 0.02f);
    EXPECT_GT(a, 350.0f);  // up through 360, not down through 180
    for (int i = 0; i < 300; ++i) a = Math::SmoothDampAngle(a, 10.0f, v, 0.3f, 0.02f);
    // Compares modulo 360, since the angle may settle near 370 instead of 10.
    EXPECT_NEAR(Math::DeltaAngle(a, 10.0f), 0.0f, 1e-3f);
}

} // namespace
} // namespace engine
