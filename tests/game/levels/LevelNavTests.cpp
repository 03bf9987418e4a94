#include "LevelFixture.hpp"

#include "engine_nav/NavMeshAgent.hpp"
#include "game_player/PointController.hpp"

namespace {

struct LevelNav : ::testing::Test {
    engine::World world;
    void SetUp() override {
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        engine::Assets::ClearCache();
        game::LevelAssets::ClearCache();
        engine::Nav::ClearBakeCache();
        RegisterLevelTestTypes();
        engine::Physics::Install(world);
        engine::Nav::Install(world);
    }
    void TearDown() override { engine::Nav::ClearBakeCache(); }

    static engine::GameObject* Box(engine::GameObject* root, engine::Vec3 center, engine::Vec3 size) {
        auto* go = engine::GameObject::Create("Box");
        go->transform()->SetParent(root->transform(), false);
        go->transform()->SetPosition(center);
        go->AddComponent<engine::BoxCollider>()->size = size;
        return go;
    }

    // A floor cut in two by a wall with one gap `gap` wide; the spawn on one side, the point on the other.
    static engine::GameObject* GapLevel(float gap) {
        auto* root = engine::GameObject::Create("Level");
        auto* level = root->AddComponent<game::LevelProperty>();
        Box(root, {0, -0.5f, 0}, {40, 1, 40});
        float half = (40 - gap) / 4;  // two wall pieces meet the gap at x = 0
        Box(root, {-gap / 2 - half, 1, 0}, {half * 2, 2, 0.5f});
        Box(root, {gap / 2 + half, 1, 0}, {half * 2, 2, 0.5f});
        auto* spawn = engine::GameObject::Create("Spawn");
        spawn->transform()->SetParent(root->transform(), false);
        spawn->transform()->SetPosition({0, 0, -6});
        level->playerSpawnPoint = engine::Ref<engine::Transform>(spawn->transform());
        auto* point = engine::GameObject::Create("Point_1");
        point->transform()->SetParent(root->transform(), false);
        point->transform()->SetPosition({0, 0, 6});
        level->points.emplace_back(point->AddComponent<game::PointController>());
        return root;
    }
};

TEST_F(LevelNav, RetryingAShippedLevelCostsNoBake) {
    auto asset = game::LevelAssets::Load("Forest_Ridge");
    ASSERT_TRUE(asset);
    game::BuiltLevel first = game::BuildLevelContent(*asset);
    ASSERT_TRUE(first.navMesh) << first.bake.error;
    EXPECT_FALSE(first.bake.cached);
    engine::DestroyImmediate(first.root);
    game::BuiltLevel retry = game::BuildLevelContent(*asset);
    EXPECT_TRUE(retry.bake.cached);
    EXPECT_EQ(retry.navMesh, first.navMesh);
    EXPECT_EQ(engine::Nav::Current(), retry.navMesh.get());
}

TEST_F(LevelNav, ANarrowRouteIsBakedAgainWithFinerCellsUnlessTheLevelSetsThem) {
    struct Case {
        float gap;
        float navCellSize;  // the level's own setting (0: the usual cells)
        float baked;        // cell size of the mesh used
        bool twice;         // the coarse cells close the gap, so a second bake was needed
    };
    const float usual = game::LevelNavSettings().cellSize;
    for (Case c : {Case{3.0f, 0, usual, false}, Case{1.2f, 0, 0.2f, true}, Case{1.2f, 0.2f, 0.2f, false},
                   Case{3.0f, 0.2f, 0.2f, false}}) {
        engine::Nav::ClearBakeCache();
        engine::GameObject* root = GapLevel(c.gap);
        root->GetComponent<game::LevelProperty>()->navCellSize = c.navCellSize;
        engine::NavBakeReport report;
        bool twice = !c.twice;
        auto mesh = game::BakeLevelNavMesh(root, &report, &twice);
        ASSERT_TRUE(mesh) << report.error;
        EXPECT_NEAR(mesh->Settings().cellSize, c.baked, 1e-6f) << c.gap << " " << c.navCellSize;
        EXPECT_EQ(twice, c.twice) << c.gap << " " << c.navCellSize;
        engine::NavPath path;
        EXPECT_TRUE(mesh->CalculatePath({0, 0, -6}, {0, 0, 6}, path));
        EXPECT_EQ(path.status, engine::NavPathStatus::Complete) << c.gap;
        engine::DestroyImmediate(root);
    }
}

}  // namespace
