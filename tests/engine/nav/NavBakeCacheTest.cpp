/*
 * Checks when a bake hands back an earlier mesh and when it must build a new one, then how bounds
 * and the partition choice shape the result. The cache tests go through Nav::Bake, whose store
 * outlives a single test, so the fixture empties it on both sides. The later tests call
 * NavMesh::Bake and question the returned mesh itself.
 */
#include "NavFixture.hpp"

using namespace engine;

namespace {

struct NavBakeCache : ::testing::Test {
    World world;
    void SetUp() override { Nav::ClearBakeCache(); }
    void TearDown() override { Nav::ClearBakeCache(); }
};

NavBakeSettings Agent() {
    NavBakeSettings s;
    s.agentRadius = 0.4f;
    return s;
}

}  // namespace

TEST_F(NavBakeCache, SameGeometryAndSettingsReuseTheMesh) {
    NavBakeReport first, again;
    auto a = Nav::Bake(WallLevel(), Agent(), &first);
    ASSERT_TRUE(a) << first.error;
    EXPECT_FALSE(first.cached);
    auto b = Nav::Bake(WallLevel(), Agent(), &again);
    // Compares pointers: the second call must return the same mesh object, not an equal copy.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(again.cached);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.polygonCount, first.polygonCount);
    EXPECT_EQ(Nav::Current(), b.get());
}

TEST_F(NavBakeCache, AnyChangeBakesAgain) {
    // Holding base alive keeps its address taken, so the EXPECT_NE below can't be fooled by a new
    // mesh placed in freed memory.
    auto base = Nav::Bake(WallLevel(), Agent());
    ASSERT_TRUE(base);
    NavMeshBuilder moved = WallLevel();
    moved.AddBox({5, 0.5f, 5}, {0.5f, 0.5f, 0.5f});
    NavBakeSettings wider = Agent();
    wider.agentRadius = 0.5f;
    NavBakeSettings bounded = Agent();
    bounded.useBounds = true;
    bounded.boundsMin = Vec3(-10, 0, -10);
    bounded.boundsMax = Vec3(10, 0, 10);
    struct Case {
        const char* what;
        NavMeshBuilder geometry;
        NavBakeSettings settings;
    };
    const Case cases[] = {{"geometry", moved, Agent()}, {"agent", WallLevel(), wider}, {"bounds", WallLevel(), bounded}};
    for (const Case& c : cases) {
        NavBakeReport report;
        auto mesh = Nav::Bake(c.geometry, c.settings, &report);
        ASSERT_TRUE(mesh) << c.what;
        EXPECT_FALSE(report.cached) << c.what;
        EXPECT_NE(mesh, base) << c.what;
    }
}

TEST_F(NavBakeCache, AFailedBakeIsNotKept) {
    NavBakeReport first, again;
    EXPECT_FALSE(Nav::Bake(NavMeshBuilder{}, Agent(), &first));
    // If the failure were stored, this second call would report cached.
    EXPECT_FALSE(Nav::Bake(NavMeshBuilder{}, Agent(), &again));
    EXPECT_FALSE(again.cached);
    EXPECT_EQ(again.error, "no geometry");
}

TEST(NavBakeBounds, OnlyTheBoxIsBakedAndBoundsWithoutGeometryFail) {
    NavBakeSettings s = Agent();
    s.useBounds = true;
    s.boundsMin = Vec3(-10, 0, -10);
    s.boundsMax = Vec3(10, 0, 10);
    auto mesh = NavMesh::Bake(WallLevel(), s);
    ASSERT_TRUE(mesh);
    NavMeshHit hit;
    EXPECT_TRUE(mesh->SamplePosition({-5, 0, 3}, 0.5f, hit));
    EXPECT_FALSE(mesh->SamplePosition({30, 0, 0}, 0.5f, hit));  // the island lies outside
    // The island ends at x = 32, so this box is empty although the level itself has geometry;
    // hence a different message from "no geometry".
    s.boundsMin = Vec3(100, 0, 100);
    s.boundsMax = Vec3(110, 0, 110);
    NavBakeReport report;
    EXPECT_FALSE(NavMesh::Bake(WallLevel(), s, &report));
    EXPECT_EQ(report.error, "the bake bounds hold no geometry");
}

TEST(NavBakePartition, MonotoneRegionsRouteThroughTheGap) {
    for (NavPartition partition : {NavPartition::Watershed, NavPartition::Monotone}) {
        NavBakeSettings s = Agent();
        s.partition = partition;
        auto mesh = NavMesh::Bake(WallLevel(), s);
        ASSERT_TRUE(mesh);
        NavPath path;
        // Straight across would be 10 units; by the wall's end it is about 2 * hypot(5, 11) =
        // 24.2, so a length above 22 rules out a cut through the wall.
        ASSERT_TRUE(mesh->CalculatePath({-5, 0, -5}, {5, 0, -5}, path));
        EXPECT_EQ(path.status, NavPathStatus::Complete);
        // Around the wall's end at z = 6, not through it.
        EXPECT_GT(path.Length(), 22.0f);
        float farthest = -100;
        for (const Vec3& c : path.corners) farthest = std::max(farthest, c.z);
        EXPECT_GT(farthest, 6.0f);
    }
}
