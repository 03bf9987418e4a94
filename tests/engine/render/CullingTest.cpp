/*
 * Checks view culling at two levels: bare boxes against a frustum, then a mesh whose bounds are
 * placed by a transform. Both tests build their frustums with Narrow and compare verdicts for
 * objects ahead, off to the side and across an edge.
 */
#include <gtest/gtest.h>

#include "engine_math/Math.hpp"
#include "engine_render/Culling.hpp"
#include "engine_render/Mesh.hpp"

using namespace engine;

namespace {

// A camera at the origin looking down +z (left-handed, as the renderer's cameras).
Frustum Narrow(float fovDegrees) {
    // The angle is vertical; at 16:9 the half-width per unit of depth is tan(6 degrees) * 16/9,
    // about 0.187, for a 12 degree view. At z = 50 that is 9.3, so the box from 8.8 to 10.8
    // straddles the edge.
    Mat4 proj = glm::perspectiveLH_NO(glm::radians(fovDegrees), 16.0f / 9.0f, 0.3f, 500.0f);
    Mat4 view = glm::lookAtLH(Vec3(0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    return Frustum::FromViewProj(proj * view);
}

}  // namespace

TEST(Culling, BoxesOutsideTheViewAreCulledAndTheOnesTouchingItKept) {
    const Frustum scope = Narrow(12), wide = Narrow(70);
    struct Case {
        const char* what;
        Vec3 centre;
        float half;
        bool inScope, inWide;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 50}, 0.5f, true, true},
        {"behind", {0, 0, -5}, 0.5f, false, false},
        {"to the side, near", {6, 0, 10}, 0.5f, false, true},
        {"beyond the far plane", {0, 0, 520}, 1, false, false},
        {"straddling the scope's edge", {9.8f, 0, 50}, 1, true, true},
        {"closer than the near plane, around the eye", {0, 0, 0}, 1, true, true},
    };
    for (const Case& c : cases) {
        Vec3 lo = c.centre - Vec3(c.half), hi = c.centre + Vec3(c.half);
        EXPECT_EQ(scope.Intersects(lo, hi), c.inScope) << c.what;
        EXPECT_EQ(wide.Intersects(lo, hi), c.inWide) << c.what;
    }
}

TEST(Culling, AMeshIsTestedWhereItsTransformPutsIt) {
    const Frustum scope = Narrow(12);
    auto cube = Mesh::Primitive(PrimitiveType::Box);
    ASSERT_TRUE(cube);
    EXPECT_TRUE(InFrustum(scope, *cube, Math::TRS(Vec3(0, 0, 40), Quat(1, 0, 0, 0), Vec3(1))));
    EXPECT_FALSE(InFrustum(scope, *cube, Math::TRS(Vec3(12, 0, 40), Quat(1, 0, 0, 0), Vec3(1))));
    // A long wall off to the side reaches into the view once stretched and turned.
    Mat4 wall = Math::TRS(Vec3(12, 0, 40), Math::Euler(0, 90, 0), Vec3(1, 1, 40));
    // The turn lays the 40-unit length along x, from -8 to 32, while the view at this depth is
    // only about 7.5 wide to each side.
    EXPECT_TRUE(InFrustum(scope, *cube, wall));
    // An edited mesh gets new bounds.
    Mesh grown = *cube;
    // Thirty times larger, the box spans x = -3 to 27 once placed; bounds left at the old 11.5 to
    // 12.5 would still be culled.
    for (Vertex& v : grown.vertices) v.position *= 30.0f;
    ++grown.version;
    EXPECT_TRUE(InFrustum(scope, grown, Math::TRS(Vec3(12, 0, 40), Quat(1, 0, 0, 0), Vec3(1))));
}
