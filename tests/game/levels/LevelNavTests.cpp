/*
 * Tests where a level's navigation mesh comes from: the bake file beside the level, a bake made
 * while loading, or the bake cache. Three tests load levels by name, build them with
 * BuildLevelContent and compare the mesh, its source flags and what Nav::Current() reports. The
 * last builds a floor and a gapped wall in code and calls BakeLevelNavMesh directly, to see when a
 * second, finer bake is made. Assets and bakes are cached outside the world, so the order of
 * builds and cache clears decides what each step proves.
 */
#include "LevelFixture.hpp"

#include <fstream>
#include <iterator>

#include "engine_nav/NavMeshAgent.hpp"
#include "game_player/PointController.hpp"

namespace {

struct LevelNav : ShippedLevelWorld {

    static engine::GameObject* Box(engine::GameObject* root, engine::Vec3 center, engine::Vec3 size) {
        auto* go = engine::GameObject::Create("Box");
        go->transform()->SetParent(root->transform(), false);
        go->transform()->SetPosition(center);
        // The size goes on the collider and the transform keeps its scale, so center and size are
        // both plain world units under the unscaled root.
        go->AddComponent<engine::BoxCollider>()->size = size;
        return go;
    }

    // A floor cut in two by a wall with one gap `gap` wide; the spawn on one side, the point on the other.
    static engine::GameObject* GapLevel(float gap) {
        auto* root = engine::GameObject::Create("Level");
        auto* level = root->AddComponent<game::LevelProperty>();
        // The floor is 1 thick and centred at y = -0.5, which puts its top at y = 0, the height of
        // the spawn and the point.
        Box(root, {0, -0.5f, 0}, {40, 1, 40});
        // half is half the width of one wall piece. For a gap of 3 it is 37 / 4 = 9.25, so each
        // piece is 18.5 wide, centred at 10.75 and reaching from 1.5 to 20, the floor's edge. A
        // shorter wall would open a way round its end and the gap would no longer matter.
        float half = (40 - gap) / 4;  // two wall pieces meet the gap at x = 0
        Box(root, {-gap / 2 - half, 1, 0}, {half * 2, 2, 0.5f});
        Box(root, {gap / 2 + half, 1, 0}, {half * 2, 2, 0.5f});
        auto* spawn = engine::GameObject::Create("Spawn");
        spawn->transform()->SetParent(root->transform(), false);
        spawn->transform()->SetPosition({0, 0, -6});
        // The bake is handed only the root, so both ends of the route must be reachable through
        // LevelProperty.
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
    EXPECT_TRUE(first.navFromFile);
    EXPECT_FALSE(first.bake.cached);
    engine::DestroyImmediate(first.root);
    game::BuiltLevel retry = game::BuildLevelContent(*asset);
    // first still holds its mesh after its root is destroyed, so equal pointers mean the very same
    // mesh and not a new one at a reused address.
    EXPECT_EQ(retry.navMesh, first.navMesh);
    EXPECT_EQ(engine::Nav::Current(), retry.navMesh.get());
    engine::DestroyImmediate(retry.root);
    // Baked at load (a level with no usable bake beside it): the retry finds the bake kept.
    game::BuiltLevel baked = game::BuildLevelContent(*asset, game::LevelNavSource::Bake);
    ASSERT_TRUE(baked.navMesh) << baked.bake.error;
    // The two builds from the file left nothing that counts as a cached bake, so this build does
    // the work and only the next one may report cached.
    EXPECT_FALSE(baked.bake.cached);
    engine::DestroyImmediate(baked.root);
    game::BuiltLevel bakedRetry = game::BuildLevelContent(*asset, game::LevelNavSource::Bake);
    EXPECT_TRUE(bakedRetry.bake.cached);
    EXPECT_EQ(bakedRetry.navMesh, baked.navMesh);
    EXPECT_EQ(engine::Nav::Current(), bakedRetry.navMesh.get());
}

TEST_F(LevelNav, AShippedBakeIsTheMeshALoadWouldBake) {
    for (const char* name : {"Rooftop_Dawn", "Harbour_Containers", "City4_Avenue"}) {
        auto asset = game::LevelAssets::Load(name);
        ASSERT_TRUE(asset) << name;
        game::BuiltLevel shipped = game::BuildLevelContent(*asset);
        // If the file were refused, the build would fall back to baking and the comparison below
        // would only set one bake against another.
        ASSERT_TRUE(shipped.navFromFile) << name;
        engine::DestroyImmediate(shipped.root);
        game::BuiltLevel baked = game::BuildLevelContent(*asset, game::LevelNavSource::Bake);
        ASSERT_TRUE(baked.navMesh) << name;
        EXPECT_FALSE(baked.navFromFile);
        // Key, settings and mesh bytes are compared one by one, so a failure shows which of them
        // has drifted from the shipped file.
        EXPECT_EQ(shipped.navKey, baked.navKey) << name;
        EXPECT_TRUE(shipped.navMesh->Settings() == baked.navMesh->Settings()) << name;
        EXPECT_EQ(shipped.navMesh->Data(), baked.navMesh->Data()) << name;
        engine::DestroyImmediate(baked.root);
    }
}

TEST_F(LevelNav, ALevelWhoseBakeDoesNotFitBakesAtLoadAndSaysWhy) {
    // An overlay over the shipped content: a changed copy of a shipped level,
    // damaged bakes beside an unchanged copy, and a level of its own.
    const std::string shippedLevel = std::string(LS_CONTENT_DIR) + "/Levels/Forest_Ridge";
    nlohmann::json level = nlohmann::json::parse(std::ifstream(shippedLevel + ".json"));
    std::ifstream navIn(shippedLevel + ".nav", std::ios::binary);
    const std::string nav((std::istreambuf_iterator<char>(navIn)), std::istreambuf_iterator<char>());
    // Guards the cut-short case below. With an empty nav, size() - 7 would wrap to a huge count,
    // substr would return an empty string, and the case would turn into one with no bake in the
    // overlay.
    ASSERT_GT(nav.size(), 100u);
    nlohmann::json crated = level;
    crated["children"].push_back({{"name", "Crate"}, {"position", {3, 0.5, -2}}, {"components", {{{"type", "BoxCollider"}}}}});
    struct Case {
        const char* what;
        const char* name;
        nlohmann::json level;     // null: the shipped file stays
        std::string navBytes;     // empty: no bake in the overlay
        bool fromFile;
        const char* warning;      // "" for none
    };
    // Whatever a case leaves out of the overlay is found in the shipped folder. In the second case
    // the changed level therefore meets the shipped .nav, whose key no longer fits. Overlay_Ridge
    // has no .nav in either place, so it is baked without a warning.
    const Case cases[] = {
        {"the shipped level", "Forest_Ridge", nullptr, "", true, ""},
        {"a crate added, the shipped bake left", "Forest_Ridge", crated, "", false, "Levels/Forest_Ridge.nav: key:"},
        {"a bake that is no bake", "Forest_Ridge", level, "not a bake at all", false, "Levels/Forest_Ridge.nav: magic:"},
        {"a bake cut short", "Forest_Ridge", level, nav.substr(0, nav.size() - 7), false, "Levels/Forest_Ridge.nav: data:"},
        {"a level of the overlay's own", "Overlay_Ridge", level, "", false, ""},
    };
    for (const Case& c : cases) {
        TempContent overlay;
        if (!c.level.is_null()) overlay.Write(std::string("Levels/") + c.name, c.level);
        // ofstream does not create folders, so this needs Write to have made Levels first. Both
        // cases that carry bake bytes also carry a level.
        if (!c.navBytes.empty()) std::ofstream(overlay.dir / "Levels" / (std::string(c.name) + ".nav"), std::ios::binary) << c.navBytes;
        // The overlay comes first so that its files win over shipped ones of the same name.
        engine::Paths::SetContentRoots({overlay.dir, LS_CONTENT_DIR});
        // Four of the cases load the same name, Forest_Ridge, so without these clears a case could
        // be given the level or bake of the one before.
        engine::Assets::ClearCache();
        game::LevelAssets::ClearCache();
        engine::Nav::ClearBakeCache();
        std::string warnings;
        int tap = engine::Log::AddTap([&](engine::LogLevel l, std::string_view line) {
            if (l == engine::LogLevel::Warning) warnings += std::string(line) + "\n";
        });
        auto asset = game::LevelAssets::Load(c.name);
        ASSERT_TRUE(asset) << c.what;
        game::BuiltLevel built = game::BuildLevelContent(*asset);
        engine::Log::RemoveTap(tap);
        ASSERT_TRUE(built.navMesh) << c.what << ": " << built.bake.error;
        EXPECT_EQ(built.navFromFile, c.fromFile) << c.what;
        EXPECT_EQ(engine::Nav::Current(), built.navMesh.get()) << c.what;
        // When no warning is expected, only lines that mention ".nav" count against the case, and
        // unrelated warnings are let through.
        if (*c.warning) EXPECT_NE(warnings.find(c.warning), std::string::npos) << c.what << ": " << warnings;
        else EXPECT_EQ(warnings.find(".nav"), std::string::npos) << c.what << ": " << warnings;
        // Whatever the file, the route is walkable on the mesh used.
        auto* property = built.root->GetComponent<game::LevelProperty>();
        engine::NavPath path;
        EXPECT_TRUE(built.navMesh->CalculatePath(property->playerSpawnPoint->Position(),
                                                 property->points[0]->transform()->Position(), path))
            << c.what;
        EXPECT_EQ(path.status, engine::NavPathStatus::Complete) << c.what;
        engine::DestroyImmediate(built.root);
    }
    // The last overlay's folder is already deleted here, so the roots must stop naming it.
    engine::Paths::SetContentRoots({LS_CONTENT_DIR});
}

TEST_F(LevelNav, ANarrowRouteIsBakedAgainWithFinerCellsUnlessTheLevelSetsThem) {
    struct Case {
        float gap;
        float navCellSize;  // the level's own setting (0: the usual cells)
        float baked;        // cell size of the mesh used
        bool twice;         // the coarse cells close the gap, so a second bake was needed
    };
    const float usual = game::LevelNavSettings().cellSize;
    // A gap of 3 survives the usual cells. A gap of 1.2 does not, so the level is baked again at
    // 0.2. With navCellSize at 0.2 the first bake is already fine enough, and the last case shows
    // that the setting is obeyed even where the route does not need it.
    for (Case c : {Case{3.0f, 0, usual, false}, Case{1.2f, 0, 0.2f, true}, Case{1.2f, 0.2f, 0.2f, false},
                   Case{3.0f, 0.2f, 0.2f, false}}) {
        engine::Nav::ClearBakeCache();
        engine::GameObject* root = GapLevel(c.gap);
        root->GetComponent<game::LevelProperty>()->navCellSize = c.navCellSize;
        engine::NavBakeReport report;
        // Starts as the opposite of the expected value, so the check fails if BakeLevelNavMesh
        // never writes to it.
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
