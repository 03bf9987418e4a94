/*
 * Tests ValidateContent and WriteNavBakes by writing small content folders to disk and searching
 * the report for the expected problems. The JSON builders give a level, an environment and a
 * catalogue that pass together, and the tests alter parts of them before running the validator.
 * Run checks the temporary folder as an overlay on the shipped content, so templates such as
 * Characters/Enemy_Rifle need not be written. Several tests also check that sound parts are not
 * reported, and the last ones deal with the navigation bakes beside the levels.
 */
#include "LevelFixture.hpp"

#include <fstream>
#include <functional>
#include <iterator>

#include <cstring>

#include "engine_nav/NavBakeFile.hpp"
#include "game_levels/ContentValidator.hpp"

using nlohmann::json;

namespace {

json Box(const std::string& name, std::vector<float> pos, std::vector<float> scale) {
    // The collider is given no size, so the scale carries the dimensions.
    return {{"name", name}, {"position", pos}, {"scale", scale}, {"components", {{{"type", "BoxCollider"}}}}};
}

// A small sound level: a floor, one point, one enemy in plain view.
json GoodLevel() {
    // Objects refer to each other by id: the level names p1 and spawn, and the point names e1. The
    // tests reach into this by position, with children 0, 1 and 2 being the spawn, the point and
    // the enemy, and components[0] being LevelProperty or PointController. Keep that order, and
    // append new objects at the end.
    return {{"name", "Fixture"},
            {"components",
             {{{"type", "LevelProperty"}, {"levelIndex", 1}, {"points", {"p1"}}, {"scenePrefab", "Environments/Fixture"},
               {"playerSpawnPoint", "spawn"}}}},
            {"children",
             {{{"name", "Spawn"}, {"id", "spawn"}, {"position", {0, 0, -2}}},
              {{"name", "Point_1"},
               {"id", "p1"},
               {"position", {0, 0, 2}},
               {"components", {{{"type", "PointController"}, {"enemyControllers", {"e1"}}}}}},
              {{"template", "Characters/Enemy_Rifle"}, {"id", "e1"}, {"name", "Enemy_1"}, {"position", {0, 0, 14}},
               {"rotation", {0, 180, 0}}}}}};
}

json Environment(json extra = json::array()) {
    // The floor reaches from -7 to 7 in x and from -10 to 20 in z with its top at y = 0, so the
    // spawn, the point and the enemy of GoodLevel all stand on it.
    json children = json::array({Box("Floor", {0, -0.5, 5}, {14, 1, 30})});
    for (auto& e : extra) children.push_back(e);
    return {{"name", "Environment_Fixture"}, {"children", children}};
}

json CatalogueJson(std::vector<std::string> names) {
    json list = json::array();
    int i = 1;
    // levelIndex counts from 1 while the array counts from 0, so the problem for "levelIndex 2" is
    // found under levelDataList[1].
    for (auto& n : names) list.push_back({{"levelIndex", i++}, {"levelName", n}, {"bulletCount", 3}, {"prizeMoney", 150}});
    return {{"type", "LevelConfig"}, {"levelData", {{"levelDataList", list}}}};
}

struct ValidatorTest : LevelFixture {
    TempContent content;
    game::ContentReport Run() { return game::ValidateContent(content.dir, {LS_CONTENT_DIR}); }
    // The object must match exactly, while field and text are substrings. An empty field or text
    // therefore matches anything, but an empty object matches only problems that name no object.
    static bool Has(const game::ContentReport& r, const std::string& object, const std::string& field, const std::string& text) {
        for (const auto& p : r.problems)
            if (p.object == object && p.field.find(field) != std::string::npos && p.message.find(text) != std::string::npos)
                return true;
        return false;
    }
    static std::string All(const game::ContentReport& r) {
        std::string s;
        for (const auto& p : r.problems) s += p.ToString() + "\n";
        return s;
    }
};

}  // namespace

TEST_F(ValidatorTest, SoundFixturePasses) {
    content.Write("Levels/Fixture", GoodLevel());
    content.Write("Environments/Fixture", Environment());
    content.Write("Configs/LevelConfig", CatalogueJson({"Fixture"}));
    auto r = Run();
    EXPECT_TRUE(r.problems.empty()) << All(r);
    // Only the overlay's own level is counted, not the shipped ones beneath it.
    EXPECT_EQ(r.levels.size(), 1u);
}

// Each added enemy breaks a different rule: armed with an empty weapon list, an outfit index out
// of range, and a boss template with isBoss turned off, which then lacks the wandering and the
// navigation agent an ordinary enemy needs. They share one level, so the validator has to carry on
// after its first finding.
TEST_F(ValidatorTest, CatchesEachBrokenEnemyRule) {
    json level = GoodLevel();
    auto& kids = level["children"];
    kids.push_back({{"template", "Characters/Enemy_Rifle"}, {"id", "e2"}, {"name", "Unarmed"}, {"position", {2, 0, 14}},
                    {"overrides", {{"EnemyController", {{"weapons", json::array()}, {"armed", true}}}}}});
    kids.push_back({{"template", "Characters/Enemy_Rifle"}, {"id", "e3"}, {"name", "BadOutfit"}, {"position", {-2, 0, 14}},
                    {"overrides", {{"EnemyController", {{"useOutfit", true}, {"outfitIndex", 5}}}}}});
    kids.push_back({{"template", "Characters/Enemy_Boss"}, {"id", "e4"}, {"name", "NotABoss"}, {"position", {4, 0, 14}},
                    {"overrides", {{"EnemyController", {{"isBoss", false}}}}}});
    kids[1]["components"][0]["enemyControllers"] = {"e1", "e2", "e3", "e4"};
    content.Write("Levels/Fixture", level);
    content.Write("Environments/Fixture", Environment());
    auto r = Run();
    EXPECT_TRUE(Has(r, "Unarmed", "weapons", "armed enemy has no weapon")) << All(r);
    EXPECT_TRUE(Has(r, "BadOutfit", "outfitIndex", "outfit 5")) << All(r);
    EXPECT_TRUE(Has(r, "NotABoss", "EnemyPatrolling", "wandering")) << All(r);
    EXPECT_TRUE(Has(r, "NotABoss", "NavMeshAgent", "navigation agent")) << All(r);
    // The untouched enemy beside them must draw no problem at all, so a rule that blames every
    // enemy would fail here.
    EXPECT_FALSE(Has(r, "Enemy_1", "", "")) << All(r);
    for (const auto& p : r.problems) EXPECT_EQ(p.file, "Levels/Fixture.json") << p.ToString();
}

TEST_F(ValidatorTest, CatchesAnUnreachablePointAndAHiddenEnemy) {
    json level = GoodLevel();
    // Point_2 stands on the island's top at y = 3. The island begins at x = 28 and the floor ends
    // at x = 7, so no walkable ground joins them.
    level["components"][0]["points"] = {"p1", "p2"};
    level["children"].push_back({{"name", "Point_2"},
                                 {"id", "p2"},
                                 {"position", {30, 3, 5}},
                                 {"components", {{{"type", "PointController"}, {"enemyControllers", {"e1"}}}}}});
    content.Write("Levels/Fixture", level);
    // A wall between the first point and its enemy; an island nobody can walk to.
    content.Write("Environments/Fixture", Environment({Box("Wall", {0, 1.5, 8}, {6, 3, 0.5}), Box("Island", {30, 2.5, 5}, {4, 1, 4})}));
    auto r = Run();
    EXPECT_TRUE(Has(r, "Point_2", "points[1]", "cannot be reached")) << All(r);
    EXPECT_TRUE(Has(r, "Enemy_1", "enemyControllers[0]", "the shot hits Wall")) << All(r);
    // The wall stands at z = 8, beyond both the spawn at z = -2 and the point at z = 2, so it
    // blocks the shot without blocking the walk.
    EXPECT_FALSE(Has(r, "Point_1", "points[0]", "cannot be reached")) << All(r);
}

TEST_F(ValidatorTest, AskAFineBakeOfALevelWhoseRouteNeedsItAndChecksTheSetting) {
    // A wall across the floor between the spawn and the point, with a gap the usual cells close.
    json wall = json::array({Box("WallL", {-3.8f, 1, 0}, {6.4f, 2, 0.5f}), Box("WallR", {3.8f, 1, 0}, {6.4f, 2, 0.5f})});
    struct Case {
        json navCellSize;  // null: not set
        std::string problem;
    };
    // Each wall piece runs from 0.6 to 7, the floor's edge, which leaves a gap 1.2 wide. Left
    // unset, navCellSize draws the advice to set 0.2. At 0.2 the level passes with no problem, and
    // 3 is refused as out of range.
    for (const Case& c : {Case{nullptr, "set 0.2 so a load bakes once"}, Case{0.2, ""}, Case{3, "between 0.1 and 0.5"}}) {
        json level = GoodLevel();
        if (!c.navCellSize.is_null()) level["components"][0]["navCellSize"] = c.navCellSize;
        content.Write("Levels/Fixture", level);
        content.Write("Environments/Fixture", Environment(wall));
        // The geometry is the same in each case, so the cache is emptied to keep one case's bake
        // from answering for the next.
        engine::Nav::ClearBakeCache();
        auto r = Run();
        if (c.problem.empty()) {
            EXPECT_TRUE(r.problems.empty()) << All(r);
        } else {
            bool found = false;
            for (const auto& p : r.problems)
                found = found || (p.ToString().find("navCellSize") != std::string::npos && p.message.find(c.problem) != std::string::npos);
            EXPECT_TRUE(found) << All(r);
        }
        // The point counts as reachable in all three cases: the finding concerns the setting, not
        // the route.
        EXPECT_FALSE(Has(r, "Point_1", "points[0]", "cannot be reached")) << All(r);
    }
}

TEST_F(ValidatorTest, CatchesCatalogueEntriesWithoutAnAsset) {
    content.Write("Levels/Fixture", GoodLevel());
    content.Write("Environments/Fixture", Environment());
    // The third name leads to a file that does exist, yet it must be refused for its form, as a
    // catalogue name may not contain a path.
    content.Write("Configs/LevelConfig", CatalogueJson({"Fixture", "Missing", "../Levels/Fixture"}));
    auto r = Run();
    EXPECT_TRUE(Has(r, "levelIndex 2", "levelDataList[1].levelName", "not found")) << All(r);
    EXPECT_TRUE(Has(r, "levelIndex 3", "levelDataList[2].levelName", "not a plain asset name")) << All(r);
    EXPECT_FALSE(Has(r, "levelIndex 1", "", "")) << All(r);
}

TEST_F(ValidatorTest, BrokenFilesNameFileObjectAndField) {
    // No level or catalogue uses this prop, so the finding shows that a file is checked even when
    // nothing refers to it.
    content.Write("Props/Broken", {{"name", "Broken"}, {"components", {{{"type", "BoxCollider"}, {"size", "big"}}}}});
    auto r = Run();
    // Exactly one problem is wanted: a field that can't be read must not set off further findings.
    ASSERT_EQ(r.problems.size(), 1u) << All(r);
    EXPECT_EQ(r.problems[0].file, "Props/Broken.json");
    EXPECT_EQ(r.problems[0].object, "Broken");
    EXPECT_NE(r.problems[0].field.find("size"), std::string::npos) << All(r);
}

TEST_F(ValidatorTest, CatchesAnEnemyOutsideTheScopesReach) {
    json level = GoodLevel();
    // 10 units across at 12 units out is about 40 degrees: past the default 30.
    level["children"][2]["position"] = {10, 0, 14};
    content.Write("Levels/Fixture", level);
    // The usual floor ends at x = 7, so the yard, reaching from -5 to 15, puts ground under the
    // enemy at x = 10. That leaves the angle as the matter under test.
    content.Write("Environments/Fixture", Environment({Box("Yard", {5, -0.5, 10}, {20, 1, 20})}));
    auto r = Run();
    EXPECT_TRUE(Has(r, "Enemy_1", "enemyControllers[0]", "outside Point_1's scope reach")) << All(r);
    // The enemy is at atan(10 / 12), about 39.8 degrees, so a limit of 50 takes it in. The
    // environment file is still on disk and only the level is written again.
    level["children"][1]["components"][0]["scopeRotateLimit"] = 50;
    content.Write("Levels/Fixture", level);
    r = Run();
    EXPECT_FALSE(Has(r, "Enemy_1", "", "scope reach")) << All(r);
}

TEST_F(ValidatorTest, CatchesWhatWouldStopEveryLevelOrTheGame) {
    struct Case {
        const char* name;
        std::function<void(TempContent&)> write;
        // Compared as the start of the problem's file name, while field and says are substrings.
        // "Bombs/B" thus accepts any file of the chain, and an empty field accepts any field.
        const char* file;
        const char* field;
        const char* says;
    } cases[] = {
        {"scene without its cast",
         [](TempContent& c) { c.Write("Scenes/GameScene", {{"objects", json::array({{{"name", "Light"}}})}}); },
         "Scenes/GameScene.json", "GameManager", "no game manager"},
        {"negative field of view",
         [](TempContent& c) {
             json level = GoodLevel();
             level["children"][1]["components"][0]["fovValue"] = -40;
             c.Write("Levels/Fixture", level);
             c.Write("Environments/Fixture", Environment());
         },
         "Levels/Fixture.json", "fovValue", "between 0 and 180"},
        {"no bullets",
         [](TempContent& c) {
             // Rooftop_Dawn is a shipped level, so the entry finds its asset and only the bullet
             // count is wrong.
             json cat = CatalogueJson({"Rooftop_Dawn"});
             cat["levelData"]["levelDataList"][0]["bulletCount"] = 0;
             c.Write("Configs/LevelConfig", cat);
         },
         "Configs/LevelConfig.json", "levelDataList[0].bulletCount", "0 bullets"},
        {"absurd bullets",
         [](TempContent& c) {
             json cat = CatalogueJson({"Rooftop_Dawn"});
             cat["levelData"]["levelDataList"][0]["bulletCount"] = 5000;
             c.Write("Configs/LevelConfig", cat);
         },
         "Configs/LevelConfig.json", "levelDataList[0].bulletCount", "5000 bullets"},
        {"one key for two levels",
         [](TempContent& c) {
             json cat = CatalogueJson({"Rooftop_Dawn", "Street_Market"});
             // CatalogueJson numbered the entries 1 and 2. Giving the second a 1 makes the clash,
             // which is reported on the later entry.
             cat["levelData"]["levelDataList"][1]["levelIndex"] = 1;
             c.Write("Configs/LevelConfig", cat);
         },
         "Configs/LevelConfig.json", "levelDataList[1].levelIndex", "used by an earlier entry"},
        {"picture bomb",
         [](TempContent& c) {
             std::filesystem::create_directories(c.dir / "Sprites");
             std::filesystem::copy_file(std::filesystem::path(LS_TEST_DATA_DIR) / "bombs/Huge.png", c.dir / "Sprites/Huge.png");
         },
         "Sprites/Huge.png", "", "picture too large"},
        {"truncated font",
         [](TempContent& c) {
             std::filesystem::create_directories(c.dir / "Fonts");
             std::ifstream in(std::filesystem::path(LS_CONTENT_DIR) / "Fonts/DejaVuSans.ttf", std::ios::binary);
             std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             // The first half of a real font keeps a valid beginning, so the fault lies in the
             // data that is missing and not in the file's type.
             std::ofstream(c.dir / "Fonts/Broken.ttf", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
         },
         "Fonts/Broken.ttf", "", "the font can't be used"},
        {"nesting bomb in a level",
         [](TempContent& c) {
             std::filesystem::create_directories(c.dir / "Levels");
             // The brackets balance, so the text is well-formed JSON and only its depth of 100000
             // is at fault.
             std::ofstream(c.dir / "Levels/Deep.json") << std::string(100000, '[') << std::string(100000, ']');
         },
         "Levels/Deep.json", "", "nest deeper"},
        {"template bomb",
         [](TempContent& c) {
             for (int i = 0; i < 6; ++i) {
                 json kids = json::array();
                 // B0 to B4 each hold ten children made from the next file, and B5 holds none.
                 // Loading B0 would expand to 1 + 10 + ... + 100000 = 111111 objects from six tiny
                 // files, so the limit has to count objects after templates are expanded, not per
                 // file.
                 for (int k = 0; k < 10 && i < 5; ++k) kids.push_back({{"template", "Bombs/B" + std::to_string(i + 1)}});
                 c.Write("Bombs/B" + std::to_string(i), {{"name", "B" + std::to_string(i)}, {"children", kids}});
             }
         },
         "Bombs/B", "", "objects in one load"},
        {"link out of the folder",
         [](TempContent& c) {
             std::filesystem::create_directories(c.dir / "Props");
             // The linked file is a shipped prop, so the complaint can only be about where the
             // link leads.
             std::filesystem::create_symlink(std::filesystem::path(LS_CONTENT_DIR) / "Props/Container.json", c.dir / "Props/Container.json");
         },
         "Props/Container.json", "", "outside the content folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case and removed at the end of the pass, so the files of one case are
        // not there for the next.
        TempContent fixture;
        c.write(fixture);
        auto r = game::ValidateContent(fixture.dir, {LS_CONTENT_DIR});
        bool found = false;
        // Other problems may appear beside the expected one, since some of these cases write only
        // a fragment of content. One match on file, field and message is enough.
        for (const auto& p : r.problems)
            found = found || (p.file.rfind(c.file, 0) == 0 && p.field.find(c.field) != std::string::npos &&
                              p.message.find(c.says) != std::string::npos);
        EXPECT_TRUE(found) << All(r);
    }
}

TEST_F(ValidatorTest, BrokenSceneEventBindingsNameTheLevelTheObjectAndTheCall) {
    struct Case {
        const char* name;
        json call;
        const char* field;
    };
    const Case cases[] = {
        {"no such operation", {{"target", "e1"}, {"component", "EnemyPatrolling"}, {"call", "GoHome"}}, "reachAction[0].call"},
        {"no such object", {{"target", "e9"}, {"component", "EnemyPatrolling"}, {"call", "GoToSpecialPoint"}},
         "reachAction[0].target"},
        {"the object lacks it", {{"target", "spawn"}, {"component", "ArrowTarget"}, {"call", "OpenArrow"}},
         "reachAction[0].target"},
    };
    content.Write("Environments/Fixture", Environment());
    // The three calls fail at different steps: e1 exists but has no such operation, e9 names no
    // object, and spawn exists but carries no ArrowTarget. The last is therefore reported against
    // the target and not the call.
    for (const Case& c : cases) {
        json level = GoodLevel();
        level["children"][1]["components"][0]["reachAction"] = json::array({c.call});
        content.Write("Levels/Fixture", level);
        auto r = Run();
        ASSERT_EQ(r.problems.size(), 1u) << c.name << "\n" << All(r);
        EXPECT_EQ(r.problems[0].file, "Levels/Fixture.json") << c.name;
        // The problem belongs to the point that holds the reachAction, not to the object the call
        // aims at.
        EXPECT_EQ(r.problems[0].object, "Point_1") << c.name;
        EXPECT_EQ(r.problems[0].field, c.field) << c.name << "\n" << All(r);
    }
    // The same binding with a known operation passes, so the findings above come from the altered
    // parts and not from having a reachAction.
    json level = GoodLevel();
    level["children"][1]["components"][0]["reachAction"] =
        json::array({{{"target", "e1"}, {"component", "EnemyPatrolling"}, {"call", "GoToSpecialPoint"}}});
    content.Write("Levels/Fixture", level);
    auto r = Run();
    EXPECT_TRUE(r.problems.empty()) << All(r);
}

TEST_F(ValidatorTest, ALevelThatRepeatsAnothersLayoutUnderANewNameIsCaught) {
    content.Write("Environments/Fixture", Environment());
    json level = GoodLevel();
    content.Write("Levels/Fixture", level);
    json copy = level;
    // Only names change in the copy, the level's and the enemy's, so a comparison that took names
    // into account would miss it.
    copy["name"] = "Fixture_Copy";
    copy["children"][2]["name"] = "Guard";
    content.Write("Levels/Fixture_Copy", copy);
    json moved = level;
    moved["children"][2]["position"] = {1.5, 0, 14};
    content.Write("Levels/Fixture_Moved", moved);
    auto r = Run();
    EXPECT_TRUE(Has(r, "Created_Fixture_Copy", "LevelProperty.points", "repeats the layout of Fixture")) << All(r);
    // Counts the findings over the whole report. One means that the pair is reported once, not
    // from both sides, and that moving a single enemy by 1.5 units is enough to make another
    // layout.
    int repeats = 0;
    for (const auto& p : r.problems) repeats += p.message.find("repeats the layout") != std::string::npos;
    EXPECT_EQ(repeats, 1) << "only the copy: one enemy elsewhere is another layout\n" << All(r);
}

TEST_F(ValidatorTest, InALevelWithWaterAnEnemysColliderNeedsARigidBody) {
    content.Write("Environments/Fixture", Environment());
    json level = GoodLevel();
    // The sea fills y from -3 to -1 and so lies under the floor, clear of the stray at 0.5. The
    // rule goes by the presence of water in the level, not by contact with it.
    json sea = {{"name", "Sea"},
                {"position", {0, -2, 8}},
                {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {20, 2, 20}}}, {{"type", "WaterPhysics"}}}}};
    json stray = {{"name", "Stray"}, {"tag", "Enemy"}, {"position", {3, 0.5, 12}}, {"components", {{{"type", "BoxCollider"}}}}};
    level["children"].push_back(stray);
    content.Write("Levels/Fixture", level);
    auto r = Run();
    EXPECT_FALSE(Has(r, "Stray", "Rigidbody", "")) << "without water nothing floats: no rule\n" << All(r);
    // The stray is checked first without the sea and then with it, so the water is the only
    // difference between the two reports.
    level["children"].push_back(sea);
    content.Write("Levels/Fixture", level);
    r = Run();
    EXPECT_TRUE(Has(r, "Stray", "Rigidbody", "needs a rigid body")) << All(r);
    EXPECT_FALSE(Has(r, "Enemy_1", "Rigidbody", "")) << "the shipped enemy's limbs have theirs\n" << All(r);
}

TEST_F(ValidatorTest, ALevelsNavigationBakeMustBeWhatALoadWouldBakeNow) {
    content.Write("Levels/Fixture", GoodLevel());
    content.Write("Environments/Fixture", Environment());
    std::vector<game::ContentProblem> failed;
    auto written = game::WriteNavBakes(content.dir, {LS_CONTENT_DIR}, &failed);
    // Only the temporary folder's level is written. The shipped root serves for looking up
    // templates and gets no new bake.
    ASSERT_EQ(written, std::vector<std::string>{"Levels/Fixture.nav"}) << failed.size();
    const auto navPath = content.dir / "Levels/Fixture.nav";
    std::ifstream in(navPath, std::ios::binary);
    // The bytes are kept in memory because the cases below overwrite the file, and two of them
    // start from this sound copy.
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    auto r = Run();
    EXPECT_TRUE(r.problems.empty()) << All(r);

    engine::NavBakeFile file;
    ASSERT_TRUE(engine::NavBakeFile::Decode(good, file));
    auto encode = [](const engine::NavBakeFile& f) {
        auto bytes = f.Encode();
        return std::string(bytes.begin(), bytes.end());
    };
    // Encoding the altered copy again gives it a matching checksum, so only a comparison with a
    // fresh bake can tell that the mesh is wrong.
    engine::NavBakeFile otherMesh = file;  // whole and self-consistent, but not this level's mesh
    float y;
    // memcpy is used both ways because a float at this offset of a byte buffer need not be aligned
    // for direct access.
    std::memcpy(&y, otherMesh.data.data() + 104, sizeof y);  // past the 100-byte tile header: the first vertex's height
    y += 0.5f;
    std::memcpy(otherMesh.data.data() + 104, &y, sizeof y);
    // Here the mesh stays as it was and only the recorded settings differ, so this has to be
    // caught apart from the mesh data.
    engine::NavBakeFile otherSettings = file;
    otherSettings.settings.cellHeight = 0.2f;
    struct Case {
        const char* what;
        json environment;
        std::string bake;
        const char* field;
        const char* says;
    };
    // The first case changes the level and keeps the bake, while the other four keep the level and
    // change the bake. The damaged file keeps its length, so its size gives nothing away and the
    // checksum must.
    const Case cases[] = {
        {"a crate added to the level", Environment({Box("Crate", {2, 0.5, 6}, {1, 1, 1})}), good, "key", "other geometry"},
        {"another file", Environment(), "{}", "magic", "not a navigation bake"},
        {"a damaged byte", Environment(), good.substr(0, good.size() - 1) + "?", "data", "checksum"},
        {"another mesh under the key", Environment(), encode(otherMesh), "data", "differs from a bake"},
        {"other settings under the key", Environment(), encode(otherSettings), "settings", "not the settings"},
    };
    for (const Case& c : cases) {
        content.Write("Environments/Fixture", c.environment);
        std::ofstream(navPath, std::ios::binary | std::ios::trunc) << c.bake;
        // Without this, the mesh that the file is compared with could come from an earlier case
        // instead of a new bake.
        engine::Nav::ClearBakeCache();
        r = Run();
        bool found = false;
        // The message must also mention --write-nav, so each finding tells its reader how to renew
        // the bake.
        for (const auto& p : r.problems)
            found = found || (p.file == "Levels/Fixture.nav" && p.field == c.field && p.message.find(c.says) != std::string::npos &&
                              p.message.find("--write-nav") != std::string::npos);
        EXPECT_TRUE(found) << c.what << "\n" << All(r);
    }
    // Written again, the bake fits the changed level.
    content.Write("Environments/Fixture", cases[0].environment);
    // The file still holds the last case's bytes, so this also shows that an unfit bake is
    // replaced and not kept.
    game::WriteNavBakes(content.dir, {LS_CONTENT_DIR});
    r = Run();
    EXPECT_TRUE(r.problems.empty()) << All(r);
}

TEST_F(ValidatorTest, ContentCheckedOnItsOwnNeedsABakeBesideEveryLevelAnOverlayDoesNot) {
    json level = GoodLevel();
    // With no shipped root behind it the enemy's template could not be found, so the enemy goes.
    // The point's list is emptied as well, or it would still name e1. The point stays at index 1,
    // because the erased child came after it.
    level["children"].erase(2);  // no enemy: nothing from the shipped content
    level["children"][1]["components"][0]["enemyControllers"] = json::array();
    content.Write("Levels/Fixture", level);
    content.Write("Environments/Fixture", Environment());
    auto missing = [](const game::ContentReport& r) {
        for (const auto& p : r.problems)
            if (p.file == "Levels/Fixture.nav" && p.message.find("missing") != std::string::npos) return true;
        return false;
    };
    // Called without base roots, the folder is taken as complete content, and the missing bake is
    // a problem. Run checks the same files as an overlay, where it is not.
    auto alone = game::ValidateContent(content.dir);
    EXPECT_TRUE(missing(alone)) << All(alone);
    EXPECT_FALSE(missing(Run())) << "an overlay's level bakes at load";
    game::WriteNavBakes(content.dir);
    alone = game::ValidateContent(content.dir);
    // The report may still hold other problems, as this folder is far from a whole game, so only
    // those about the bake are looked for.
    EXPECT_FALSE(missing(alone)) << All(alone);
    EXPECT_FALSE(Has(alone, "", "", "navigation bake")) << All(alone);
}
