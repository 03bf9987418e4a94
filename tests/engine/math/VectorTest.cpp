/*
 * Checks vector angles, projections, length limits and stepping against small worked examples,
 * with emphasis on zero-length and non-unit inputs that would otherwise divide by zero or skew a
 * result. A final test checks what default construction yields.
 */
#include "MathTestUtil.hpp"

#include <vector>

namespace engine {
namespace {

using test::VecNear;

// Both angles are in degrees; the signed one is taken about +Y.
struct AngleCase {
    Vec3 from;
    Vec3 to;
    float unsignedDeg;
    float signedAboutUp;
};

TEST(MathVector, AngleAndSignedAngle) {
    const std::vector<AngleCase> cases = {
        {Axis::Forward, Axis::Right, 90, 90},  // turning right is positive about +Y
        {Axis::Forward, Axis::Left, 90, -90},
        {Axis::Forward, {1, 0, 1}, 45, 45},
        {Axis::Forward, Axis::Back, 180, 180},
        {{2, 0, 0}, {5, 0, 0}, 0, 0},
        {Axis::Forward, {0.0001f, 0, 1}, 0.0057296f, 0.0057296f},  // small angles stay precise
        {Vec3(0), Axis::Right, 0, 0},                              // zero vector
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Math::Angle(c.from, c.to), c.unsignedDeg, 1e-4f);
        EXPECT_NEAR(Math::SignedAngle(c.from, c.to, Axis::Up), c.signedAboutUp, 1e-4f);
    }
}

TEST(MathVector, ProjectionsAndClamp) {
    // The axis is not unit length: the dot product 8 over the squared length 4 gives 2, and 2 *
    // (0, 2, 0) is (0, 4, 0).
    EXPECT_TRUE(VecNear(Math::Project({3, 4, 5}, {0, 2, 0}), {0, 4, 0}));
    EXPECT_TRUE(VecNear(Math::Project({3, 4, 5}, Vec3(0)), Vec3(0)));
    EXPECT_TRUE(VecNear(Math::ProjectOnPlane({3, 4, 5}, {0, 2, 0}), {3, 0, 5}));
    // A zero normal defines no plane, so the input comes back unchanged.
    EXPECT_TRUE(VecNear(Math::ProjectOnPlane({3, 4, 5}, Vec3(0)), {3, 4, 5}));
    EXPECT_TRUE(VecNear(Math::Reflect({1, -1, 0}, Axis::Up), {1, 1, 0}));
    EXPECT_TRUE(VecNear(Math::ClampMagnitude({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_TRUE(VecNear(Math::ClampMagnitude({3, 4, 0}, 10), {3, 4, 0}));
    // Lengths this tiny count as zero; dividing by them would give (1, 0, 0).
    EXPECT_TRUE(VecNear(Math::Normalize(Vec3(1e-7f, 0, 0)), Vec3(0)));
    EXPECT_TRUE(VecNear(Math::Normalize(Vec3(0, 0, 4)), Axis::Forward));
    EXPECT_FLOAT_EQ(Math::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
}

TEST(MathVector, MoveTowardsStepsByDistance) {
    EXPECT_TRUE(VecNear(Math::MoveTowards(Vec3(0), {3, 4, 0}, 1), {0.6f, 0.8f, 0}));
    EXPECT_TRUE(VecNear(Math::MoveTowards(Vec3(0), {3, 4, 0}, 5), {3, 4, 0}));
    EXPECT_TRUE(VecNear(Math::MoveTowards(Vec3(0), {3, 4, 0}, 50), {3, 4, 0}));
    // Start and target coincide, so there is no direction to normalise.
    EXPECT_TRUE(VecNear(Math::MoveTowards(Vec3(1), Vec3(1), 1), Vec3(1)));
    EXPECT_TRUE(VecNear(Math::MoveTowards(Vec3(0), {3, 4, 0}, -1), {-0.6f, -0.8f, 0}));  // away
    const Vec2 p = Math::MoveTowards(Vec2(0), Vec2(0, 10), 4);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
}

// GLM leaves default-constructed values uninitialised unless GLM_FORCE_CTOR_INIT is defined, so
// this guards that build setting.
TEST(MathVector, DefaultConstructedTypesAreZeroOrIdentity) {
    Vec3 v;
    Quat q;
    Mat4 m;
    EXPECT_EQ(v, Vec3(0));
    EXPECT_EQ(q, Math::Identity());
    EXPECT_EQ(m, Mat4(1.0f));
}

} // namespace
} // namespace engine
