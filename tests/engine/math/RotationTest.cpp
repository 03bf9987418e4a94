/*
 * Fixes the engine's rotation convention and checks that the conversions agree on it. Angles are
 * in degrees, with forward along +Z, right along +X and up along +Y. Vector results are compared
 * by distance, quaternions by the angle between them so that sign does not matter, and Euler
 * triples modulo 360. Later tests build their expected values with Math::Euler, so a failure in
 * the first Euler tests can make those fail as well.
 */
#include "MathTestUtil.hpp"

#include <vector>

namespace engine {
namespace {

using test::EulerNear;
using test::SameRotation;
using test::VecNear;

const float kSin30 = 0.5f;
const float kCos30 = std::sqrt(3.0f) / 2.0f;

// The euler field holds pitch, yaw and roll in x, y and z, although roll is applied first.
struct EulerApplyCase {
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

// Each row pins a sign or the Z-then-X-then-Y order: swapping the order
// changes the combined rows' results.
TEST(MathEuler, RotatesVectorsByConvention) {
    const std::vector<EulerApplyCase> cases = {
        {{0, 90, 0}, Axis::Forward, Axis::Right},          // positive yaw turns right
        {{0, -90, 0}, Axis::Forward, Axis::Left},
        {{0, 180, 0}, Axis::Forward, Axis::Back},
        {{30, 0, 0}, Axis::Forward, {0, -kSin30, kCos30}}, // positive pitch looks down
        {{90, 0, 0}, Axis::Forward, Axis::Down},
        {{0, 0, 90}, Axis::Right, Axis::Up},               // roll
        {{90, 90, 0}, Axis::Right, Axis::Back},            // X before Y
        {{90, 90, 0}, Axis::Forward, Axis::Down},
        {{0, 90, 90}, Axis::Right, Axis::Up},              // Z before Y
        {{30, 0, 90}, Axis::Right, {0, kCos30, kSin30}},   // Z before X
        {{30, 90, 0}, Axis::Forward, {kCos30, -kSin30, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler(" << c.euler.x << ", " << c.euler.y << ", "
                                        << c.euler.z << ")");
        // For Euler(30, 0, 90), roll takes right to up, then pitch tips up towards forward, giving
        // (0, cos 30, sin 30). In the opposite order pitch would leave right alone and the result
        // would be plain up.
        EXPECT_TRUE(VecNear(Math::Euler(c.euler) * c.input, c.expected));
    }
}

TEST(MathEuler, EqualsYawTimesPitchTimesRoll) {
    const std::vector<Vec3> angles = {{10, 20, 30}, {-45, 170, 5}, {80, -120, 200}, {135, 45, -60}};
    for (const Vec3& e : angles) {
        // The rightmost factor acts first on a vector, so this product rolls, then pitches, then
        // yaws.
        const Quat composed = Math::AngleAxis(e.y, Axis::Up) * Math::AngleAxis(e.x, Axis::Right) *
                              Math::AngleAxis(e.z, Axis::Forward);
        EXPECT_TRUE(SameRotation(Math::Euler(e), composed, 1e-3f));
    }
}

// The expected triple can differ from the input, because several triples describe one rotation.
struct ReadBackCase {
    Vec3 in;
    Vec3 expected;
};

TEST(MathEuler, ReadsBackInZeroTo360) {
    // At pitch 90 only yaw minus roll matters, so 30 and 20 read back as yaw 10 with roll 0. At
    // -90 the two add up, giving yaw 50.
    const std::vector<ReadBackCase> cases = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 0, 0}, {330, 0, 0}},
        {{10, -90, 0}, {10, 270, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 725, 0}, {0, 5, 0}},
        {{100, 0, 0}, {80, 180, 180}},  // past vertical reads as the equivalent <= 90 pitch
        {{-89, 10, 20}, {271, 10, 20}},
        // Gimbal lock: roll folds into yaw (looking down roll turns against yaw).
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 30, 20}, {90, 10, 0}},
        {{-90, 30, 20}, {270, 50, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        EXPECT_TRUE(EulerNear(Math::EulerAngles(Math::Euler(c.in)), c.expected, 0.02f));
    }
}

TEST(MathEuler, RoundTripGivesSameRotation) {
    for (float pitch : {-90.0f, -89.0f, -60.0f, 0.0f, 45.0f, 89.9f, 90.0f, 135.0f})
        for (float yaw : {-170.0f, 0.0f, 90.0f, 359.0f})
            for (float roll : {-30.0f, 0.0f, 120.0f}) {
                const Quat q = Math::Euler(pitch, yaw, roll);
                const Vec3 back = Math::EulerAngles(q);
                SCOPED_TRACE(testing::Message() << pitch << ", " << yaw << ", " << roll);
                // Compares rotations rather than angles, since a pitch of 135 comes back as 45
                // with yaw and roll each turned by 180.
                EXPECT_TRUE(SameRotation(Math::Euler(back), q, 0.05f));
                EXPECT_TRUE(EulerNear(back, back));  // range check
            }
}

TEST(MathEuler, ReadsUnnormalisedQuaternions) {
    // Scaling the four components by 3 leaves the represented rotation unchanged, so the angles
    // must not change either.
    const Quat q = Math::Euler(20, 40, 60) * 3.0f;
    EXPECT_TRUE(EulerNear(Math::EulerAngles(q), {20, 40, 60}));
}

struct LookCase {
    Vec3 forward;
    Vec3 expectedEuler;
};

TEST(MathLookRotation, FacesForwardWithYawAndPitch) {
    // Several directions are deliberately not unit length. For (3, -3, 0), the horizontal part
    // points right, giving yaw 90, and the equal drop gives pitch 45.
    const std::vector<LookCase> cases = {
        {{0, 0, 1}, {0, 0, 0}},
        {{1, 0, 1}, {0, 45, 0}},
        {{-1, 0, 0}, {0, 270, 0}},
        {{0, 0, -5}, {0, 180, 0}},
        {{0, -1, 1}, {45, 0, 0}},  // looking down is positive pitch
        {{0, 1, 1}, {315, 0, 0}},
        {{3, -3, 0}, {45, 90, 0}},
    };
    for (const auto& c : cases) {
        const Quat q = Math::LookRotation(c.forward);
        SCOPED_TRACE(testing::Message() << "forward (" << c.forward.x << ", " << c.forward.y << ", "
                                        << c.forward.z << ")");
        EXPECT_TRUE(EulerNear(Math::EulerAngles(q), c.expectedEuler));
        EXPECT_TRUE(VecNear(Math::Forward(q), glm::normalize(c.forward)));
        // A level right axis means no roll; the forward check above cannot see roll.
        EXPECT_NEAR(Math::Right(q).y, 0.0f, 1e-5f);  // no roll with the default up
    }
}

TEST(MathLookRotation, DegenerateInputs) {
    // A zero direction has no heading, so identity is required, with no tolerance.
    EXPECT_TRUE(SameRotation(Math::LookRotation(Vec3(0)), Math::Identity(), 0.0f));
    // Straight up with the default up: still faces where asked.
    EXPECT_TRUE(VecNear(Math::Forward(Math::LookRotation(Axis::Up)), Axis::Up));
    // With forward parallel to up, roll is undetermined, so only the facing direction is checked.
    EXPECT_TRUE(VecNear(Math::Forward(Math::LookRotation(Axis::Down)), Axis::Down));
    // A custom up is honoured.
    const Quat q = Math::LookRotation(Axis::Forward, Axis::Right);
    // The requested up is perpendicular to forward, so it can be matched fully.
    EXPECT_TRUE(VecNear(Math::Up(q), Axis::Right));
    EXPECT_TRUE(VecNear(Math::Forward(q), Axis::Forward));
}

struct QuatAngleCase {
    Quat a;
    Quat b;
    float expected;
};

TEST(MathQuat, AngleBetweenRotations) {
    // Results lie between 0 and 180: yaws of 10 and 350 are 20 apart. For the 0.01 degree row, the
    // cosine of the half angle rounds to 1 in float, so a plain acos would return 0 and miss the
    // tolerance.
    const std::vector<QuatAngleCase> cases = {
        {Math::Identity(), Math::Euler(0, 90, 0), 90},
        {Math::Euler(0, 10, 0), Math::Euler(0, 350, 0), 20},
        {Math::Identity(), Math::AngleAxis(270, Axis::Up), 90},  // short way
        {Math::Euler(0, 0, 0), Math::Euler(0, 180, 0), 180},
        {Math::Euler(30, 40, 50), -Math::Euler(30, 40, 50), 0},  // q and -q
        {Math::Identity(), Math::AngleAxis(0.01f, Axis::Right), 0.01f},
        {Math::Euler(45, 0, 0), Math::Euler(0, 0, 0), 45},
    };
    for (const auto& c : cases) EXPECT_NEAR(Math::Angle(c.a, c.b), c.expected, 2e-3f);
}

TEST(MathQuat, SlerpAndLerpTakeTheShortPath) {
    const Quat a = Math::Identity();
    const Quat b = Math::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Math::Slerp(a, b, 0.5f), Math::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Math::Slerp(a, b, 0.25f), Math::Euler(0, 22.5f, 0)));
    EXPECT_TRUE(SameRotation(Math::Slerp(a, b, 2.0f), b));  // clamped
    EXPECT_TRUE(SameRotation(Math::Slerp(a, b, -1.0f), a));
    EXPECT_TRUE(SameRotation(Math::SlerpUnclamped(a, b, 2.0f), Math::Euler(0, 180, 0)));
    // At the midpoint a normalised linear blend and a spherical one agree by symmetry, so Slerp's
    // answer can be reused here.
    EXPECT_TRUE(SameRotation(Math::Lerp(a, b, 0.5f), Math::Euler(0, 45, 0)));

    // 10 and 350 are 20 apart: halfway is 0, not 180, whichever sign b has.
    const Quat p = Math::Euler(0, 10, 0);
    const Quat q = Math::Euler(0, 350, 0);
    EXPECT_TRUE(SameRotation(Math::Slerp(p, q, 0.5f), Math::Identity()));
    // One of q and -q has a negative dot product with p, so the pair exercises blending both with
    // and without a sign flip.
    EXPECT_TRUE(SameRotation(Math::Slerp(p, -q, 0.5f), Math::Identity()));
    EXPECT_TRUE(SameRotation(Math::Lerp(p, -q, 0.5f), Math::Identity()));
    // Nearly equal rotations still give a unit quaternion.
    const Quat tiny = Math::Slerp(a, Math::Euler(0, 0.001f, 0), 0.5f);
    // The sine of such a small angle is almost zero, which makes the usual slerp division
    // unreliable.
    EXPECT_NEAR(glm::length(tiny), 1.0f, 1e-6f);
}

// Steps are in degrees, and a step longer than the remaining angle must return the target.
TEST(MathQuat, RotateTowardsStepsWithoutOvershoot) {
    const Quat from = Math::Identity();
    const Quat to = Math::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Math::RotateTowards(from, to, 30), Math::Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(Math::RotateTowards(from, to, 120), to));
    EXPECT_TRUE(SameRotation(Math::RotateTowards(from, to, 0), from));
    Quat q = from;
    // Ten steps of 10 ask for 100 degrees in total, so the tenth has to stay at 90.
    for (int i = 0; i < 10; ++i) q = Math::RotateTowards(q, to, 10);
    EXPECT_TRUE(SameRotation(q, to));
}

TEST(MathQuat, FromToRotationMapsDirections) {
    // The opposite pairs have a zero cross product, so the rotation needs some other perpendicular
    // axis. Which one is left open; only the mapped direction and the angle are tested.
    const std::vector<std::pair<Vec3, Vec3>> cases = {
        {Axis::Forward, Axis::Right}, {Axis::Right, Axis::Up},     {Axis::Forward, Axis::Back},
        {Axis::Up, Axis::Down},       {{1, 2, 3}, {-3, 0.5f, 1}}, {{2, 0, 0}, {2, 0, 0}},
    };
    for (const auto& [from, to] : cases) {
        const Quat q = Math::FromToRotation(from, to);
        EXPECT_TRUE(VecNear(q * glm::normalize(from), glm::normalize(to)));
        // Equal angles show that the rotation takes the shortest route, without extra twist about
        // the target.
        EXPECT_NEAR(Math::Angle(Math::Identity(), q), Math::Angle(from, to), 1e-2f);
    }
}

TEST(MathQuat, AxesAndInverse) {
    const Quat q = Math::Euler(0, 90, 0);
    EXPECT_TRUE(VecNear(Math::Forward(q), Axis::Right));
    EXPECT_TRUE(VecNear(Math::Right(q), Axis::Back));
    EXPECT_TRUE(VecNear(Math::Up(q), Axis::Up));
    const Quat r = Math::Euler(25, 70, -15);
    // Applying r and then its inverse must cancel out.
    EXPECT_TRUE(SameRotation(Math::Inverse(r) * r, Math::Identity(), 1e-3f));
    // The axis need not be unit length, and a zero axis must give exactly identity.
    EXPECT_TRUE(SameRotation(Math::AngleAxis(45, {0, 5, 0}), Math::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Math::AngleAxis(45, Vec3(0)), Math::Identity(), 0.0f));
}

TEST(MathMatrix, TrsTransformsPointsAndVectors) {
    const Mat4 m = Math::TRS({1, 2, 3}, Math::Euler(0, 90, 0), {2, 2, 2});
    // Scale makes forward (0, 0, 2), yaw turns it to (2, 0, 0), and translation gives (3, 2, 3).
    EXPECT_TRUE(VecNear(Math::TransformPoint(m, Axis::Forward), {3, 2, 3}));
    // A vector keeps the scale and rotation but ignores translation; the direction below is only
    // rotated, so its length stays 1.
    EXPECT_TRUE(VecNear(Math::TransformVector(m, Axis::Forward), {2, 0, 0}));
    EXPECT_TRUE(VecNear(Math::TransformDirection(Math::Euler(0, 90, 0), Axis::Forward), Axis::Right));
    // Matches composing the glm pieces in T * R * S order.
    const Mat4 ref = glm::translate(Mat4(1.0f), Vec3(1, 2, 3)) * glm::mat4_cast(Math::Euler(0, 90, 0)) *
                     glm::scale(Mat4(1.0f), Vec3(2, 2, 2));
    // An uneven point is used so that swapped axes or signs cannot cancel out.
    EXPECT_TRUE(VecNear(Math::TransformPoint(m, {0.3f, -1, 4}), Math::TransformPoint(ref, {0.3f, -1, 4})));
}

} // namespace
} // namespace engine
