/*
 * Queries a baked mesh directly, without agents or the shared current mesh. The helper bakes the
 * walled level with a 0.4 agent radius, which keeps walkable ground about that far from walls and
 * edges, and the expected positions follow from it. The tests cover the bake report, nearest
 * points, complete, partial and invalid paths, and the winding of box triangles.
 */
#include "NavFixture.hpp"

using namespace engine;

namespace {
std::shared_ptr<NavMesh> Bake(NavBakeReport* report = nullptr) {
    NavBakeSettings s;
    s.agentRadius = 0.4f;
    return NavMesh::Bake(WallLevel(), s, report);
}
}  // namespace

TEST(NavMesh, BakeReportsTimeAndPolygons) {
    NavBakeReport report;
    auto mesh = Bake(&report);
    ASSERT_TRUE(mesh) << report.error;
    EXPECT_TRUE(report.ok);
    // Three boxes at 12 triangles each.
    EXPECT_EQ(report.triangleCount, 36);
    EXPECT_GT(report.polygonCount, 0);
    EXPECT_GT(report.milliseconds, 0.0);
}

TEST(NavMesh, BakeOfNothingFailsWithReason) {
    NavBakeReport report;
    EXPECT_FALSE(NavMesh::Bake(NavMeshBuilder{}, NavBakeSettings{}, &report));
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.error, "no geometry");
}

TEST(NavMesh, SamplePositionFindsNearestPointWithinDistance) {
    auto mesh = Bake();
    ASSERT_TRUE(mesh);
    struct Case {
        Vec3 point;
        float maxDistance;
        bool hit;
        Vec3 expected;
    };
    // The radius pulls the edge from x = -10 in to -9.6, so -11 is 1.4 away and hits while -14 is
    // 4.4 away and misses. Beside the wall the nearest ground is 0.25 + 0.4 = 0.65 off.
    const Case cases[] = {
        {{-5, 1, 3}, 2.0f, true, {-5, 0, 3}},     // above the floor
        {{-5, 3, 3}, 2.0f, false, {}},            // too high
        {{-11, 0, 3}, 2.0f, true, {-9.6f, 0, 3}}, // beyond the edge, pulled in by the agent radius
        {{-14, 0, 3}, 2.0f, false, {}},
        {{0, 0, -5}, 1.0f, true, {0, 0, -5}},     // inside the wall: nearest side is 0.65 away
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(mesh->SamplePosition(c.point, c.maxDistance, hit), c.hit) << c.point.x << "," << c.point.z;
        EXPECT_EQ(hit.hit, c.hit);
        // From the wall's middle either side is a right answer, so its x can't be compared here;
        // the check after the loop takes the absolute value.
        if (!c.hit || c.point.x == 0) continue;
        EXPECT_NEAR(hit.position.x, c.expected.x, 0.25f);
        EXPECT_NEAR(hit.position.y, c.expected.y, 0.15f);
        EXPECT_NEAR(hit.position.z, c.expected.z, 0.25f);
        EXPECT_NEAR(hit.distance, glm::length(hit.position - c.point), 1e-4f);
    }
    NavMeshHit wall;
    ASSERT_TRUE(mesh->SamplePosition({0, 0, -5}, 1.0f, wall));
    EXPECT_GT(std::abs(wall.position.x), 0.6f);  // off the wall, on a side
}

TEST(NavMesh, PathGoesAroundTheWall) {
    auto mesh = Bake();
    ASSERT_TRUE(mesh);
    NavPath path;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, -5}, {5, 0, -5}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_NEAR(path.corners.front().x, -5, 0.1f);
    EXPECT_NEAR(path.corners.back().x, 5, 0.1f);
    // The way round goes through the gap beyond z = 6.
    float maxZ = -100;
    for (const Vec3& c : path.corners) maxZ = std::max(maxZ, c.z);
    EXPECT_GT(maxZ, 6.0f);
    // Longer than the straight line, shorter than a generous detour bound.
    EXPECT_GT(path.Length(), 2 * std::hypot(5.0f, 11.0f) - 0.5f);
    // A turn at z = 6 gives 2 * hypot(5, 11) = 24.2 and one at z = 7 gives 26; each bound adds
    // half a unit of slack.
    EXPECT_LT(path.Length(), 2 * std::hypot(5.0f, 12.0f) + 0.5f);
}

TEST(NavMesh, TargetOnIslandGivesPartialAndOffMeshGivesInvalid) {
    auto mesh = Bake();
    ASSERT_TRUE(mesh);
    NavPath path;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, 0}, {30, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    EXPECT_LT(path.corners.back().x, 10.0f);  // ends on the main floor

    EXPECT_FALSE(mesh->CalculatePath({-5, 0, 0}, {60, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
    // path still held the partial route, so this also shows that a failure empties it.
    EXPECT_TRUE(path.corners.empty());
}

TEST(NavMeshBuilder, BoxFacesPointOutwardWhenRotated) {
    NavMeshBuilder b;
    Vec3 c(1, 2, 3);
    b.AddBox(c, {1, 2, 3}, Math::Euler(30, 45, 10));
    ASSERT_EQ(b.TriangleCount(), 12);
    const auto& v = b.Vertices();
    const auto& idx = b.Indices();
    for (int t = 0; t < 12; ++t) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k) p[k] = Vec3(v[idx[t * 3 + k] * 3], v[idx[t * 3 + k] * 3 + 1], v[idx[t * 3 + k] * 3 + 2]);
        // For a convex box the centre lies behind each face, so a normal that agrees with the line
        // from centre to face centroid points outward.
        Vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
        Vec3 centroid = (p[0] + p[1] + p[2]) / 3.0f;
        EXPECT_GT(glm::dot(n, centroid - c), 0) << "triangle " << t;
    }
}
