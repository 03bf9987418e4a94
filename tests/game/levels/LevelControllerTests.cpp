/*
 * Checks how the level controller takes in a catalogue, picks the entry for a level number and
 * builds that entry's asset into the world. Most tests follow the game's order: settings first,
 * then MakeScene, FetchData, and PlayStoryLevel, with the game starting on a later frame. The last
 * test looks at the step before, where a remote catalogue is accepted or refused as a whole.
 */
#include "LevelFixture.hpp"

#include "game_flow/DevHooks.hpp"

#include "engine_data/Types.hpp"
#include "modules_remote_settings/RemoteValue.hpp"

using game::LevelDataModel;
using game::LevelProperty;

namespace {

// Counts the initialisation broadcasts the game manager sends.
struct InitProbe : game::BaseController {
    int inits = 0;
    void Init() override { ++inits; }
    void StartGame() override {}
};

// 40 entries over the 20 shipped levels: entry i gives i + 1 bullets and 100 * (i + 1) money.
game::LevelDataModelList FortyEntries() {
    // Five names repeat over the 40 entries, but the bullets and money differ in each, so the
    // numbers tell which entry was used where the name could not. Entry 4 is Rooftop_Boss with 5
    // bullets and 500 money.
    static const char* names[] = {"Rooftop_Dawn", "Street_Market", "Harbour_Docks", "Desert_Outpost", "Rooftop_Boss"};
    game::LevelDataModelList list;
    for (int i = 0; i < 40; ++i) list.levelDataList.push_back({i + 1, names[i % 5], i + 1, 100 * (i + 1)});
    return list;
}

}  // namespace

TEST_F(LevelFixture, NoStoredLevelStartsAtOneAndStoresIt) {
    MakeScene();
    EXPECT_EQ(lc->CurrentLevel(), 1);
    EXPECT_TRUE(engine::Prefs::HasKey("Level"));
    EXPECT_EQ(engine::Prefs::GetInt("Level", 0), 1);
}

// Past the end the lookup starts again from the first entry: level 85 gives (85 - 1) % 40 = 4, so
// 5 bullets and 500 money. Numbers below 1 use entry 0.
TEST_F(LevelFixture, LookupWrapsAroundWithTheRepeatedEntrysNumbers) {
    MakeScene();
    lc->FetchData(FortyEntries());
    struct Case {
        int level, entry;
        const char* name;
    };
    for (Case c : {Case{1, 0, "Rooftop_Dawn"}, Case{40, 39, "Rooftop_Boss"}, Case{41, 0, "Rooftop_Dawn"},
                   Case{85, 4, "Rooftop_Boss"}, Case{0, 0, "Rooftop_Dawn"}, Case{-7, 0, "Rooftop_Dawn"}}) {
        SCOPED_TRACE(c.level);
        LevelProperty* p = lc->GetLevelPropertyByLevelNumber(c.level);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->bulletCount, c.entry + 1);
        EXPECT_EQ(p->moneyValue, 100 * (c.entry + 1));
        EXPECT_EQ(game::LevelAssets::Of(p)->name, c.name);
    }
}

// Level 2 picks the second entry, whose numbers are kept. The asset is then looked up by the
// entry's key, 1, and the first entry with that key supplies the name.
TEST_F(LevelFixture, DuplicateKeysNameTheFirstEntrysAssetButKeepTheChosenNumbers) {
    MakeScene();
    lc->FetchData(Catalogue({{1, "Rooftop_Dawn", 4, 150}, {1, "Street_Market", 9, 999}}));
    LevelProperty* p = lc->GetLevelPropertyByLevelNumber(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(game::LevelAssets::Of(p)->name, "Rooftop_Dawn");
    EXPECT_EQ(p->bulletCount, 9);
    EXPECT_EQ(p->moneyValue, 999);
}

// With a count of 0 there is nothing to wrap around, so the index is -1 and the lookup gives null
// instead of dividing by zero.
TEST_F(LevelFixture, EmptyCatalogueLooksUpNothing) {
    MakeScene();
    EXPECT_EQ(game::levels::LevelController::EntryIndexFor(5, 0), -1);
    EXPECT_EQ(lc->GetLevelPropertyByLevelNumber(1), nullptr);
    EXPECT_EQ(lc->GetLevelPropertyByLevelNumber(0), nullptr);
}

// MakeScene(12) sets the debug level. Outside development builds and tester devices the stored
// level 3 must win, and stay stored after a lookup.
TEST_F(LevelFixture, DebugLevelIsIgnoredOnPlayersDevices) {
    if (game::DevHooks::kDevelopmentBuild) GTEST_SKIP() << "development builds always honour the debug level";
    game::DevHooks::SetTesterDevice(false);
    // Marks the first-run wipe as done; otherwise the stored level 3 would be gone before the
    // controller reads it.
    engine::Prefs::SetInt("RemoveAllPrefs2", 1);
    engine::Prefs::SetInt("Level", 3);
    MakeScene(12);
    lc->FetchData(FortyEntries());
    ASSERT_NE(lc->GetCurrentLevelProperty(), nullptr);
    EXPECT_EQ(lc->CurrentLevel(), 3);
    EXPECT_EQ(engine::Prefs::GetInt("Level", 0), 3);
}

TEST_F(LevelFixture, DebugLevelReplacesTheStoredLevelInLookupsAndBuilds) {
    // Switches the tester flag back in its destructor, so it is also reset when a failed assert
    // leaves the test early.
    struct Tester {
        Tester() { game::DevHooks::SetTesterDevice(true); }
        ~Tester() { game::DevHooks::SetTesterDevice(false); }
    } tester;
    engine::Prefs::SetInt("RemoveAllPrefs2", 1);
    engine::Prefs::SetInt("Level", 3);
    MakeScene(12);
    // The debug level is not applied while the scene is made. The first lookup of the current
    // level puts it in place and stores it, so from there both the controller and the settings say
    // 12.
    EXPECT_EQ(lc->CurrentLevel(), 3);
    lc->FetchData(FortyEntries());
    LevelProperty* p = lc->GetCurrentLevelProperty();
    ASSERT_NE(p, nullptr);
    // Level 12 is entry 11, which gives 12 bullets.
    EXPECT_EQ(p->bulletCount, 12);
    EXPECT_EQ(lc->CurrentLevel(), 12);
    EXPECT_EQ(engine::Prefs::GetInt("Level", 0), 12);
    lc->PlayStoryLevel();
    ASSERT_NE(lc->CurrentLevelData(), nullptr);
    EXPECT_EQ(lc->CurrentLevelData()->bulletCount, 12);
}

// The first delivery comes by event and the second by a direct call, and either way in counts. The
// later catalogue is dropped whole: the list keeps its one entry and controllers are not
// initialised again.
TEST_F(LevelFixture, CatalogueDeliveredTwiceInitialisesOnce) {
    MakeScene();
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<InitProbe>();
    lc->LevelLoadEvent.Raise(Catalogue({{1, "Rooftop_Dawn", 4, 150}}));
    lc->FetchData(Catalogue({{1, "Street_Market", 6, 200}, {2, "Harbour_Docks", 7, 250}}));
    EXPECT_EQ(probe->inits, 1);
    ASSERT_EQ(lc->levelDataModels.size(), 1u);
    EXPECT_EQ(lc->levelDataModels[0].levelName, "Rooftop_Dawn");
    int builds = 0;
    hub->afterLevelCreateEvent.Add([&] { ++builds; });
    hub->OnStartStoryLevel.Raise();
    EXPECT_EQ(builds, 1) << "the story-level handler is registered once";
}

// Nothing here calls FetchData: the first frame has to deliver the catalogue. The size is compared
// with the config's own list, so adding levels does not break the test.
TEST_F(LevelFixture, FirstFrameDeliversTheShippedCatalogue) {
    game::LevelConfig::Inject();
    ASSERT_TRUE(game::LevelConfig::IsFirstSession());
    MakeScene();
    auto* probe = engine::GameObject::Create("Probe")->AddComponent<InitProbe>();
    world.Frame(0.016f);
    EXPECT_EQ(probe->inits, 1);
    EXPECT_EQ(lc->levelDataModels.size(), game::LevelConfig::LevelDataModelListValue().levelDataList.size());
    EXPECT_GE(lc->levelDataModels.size(), 20u);
}

// Uses a tiny level written to a temporary directory, so the numbers are known and do not change
// with the shipped content.
TEST_F(LevelFixture, BuildsCreatedRootAtOriginWithTheEnvironmentAtItsOffsetAndStartsNextFrame) {
    TempContent content;
    content.Write("Environments/Tiny", {{"name", "Environment_Tiny"},
                                        {"children", {{{"name", "Floor"},
                                                       {"position", {0, -0.5, 5}},
                                                       {"scale", {12, 1, 20}},
                                                       {"components", {{{"type", "BoxCollider"}}}}}}}});
    // The root's position and rotation are deliberately not zero. The build must drop them and put
    // the level at the origin, while the environment keeps the offset and turn given in the
    // level's properties.
    content.Write("Levels/Tiny",
                  {{"name", "TinyLevel"},
                   {"position", {7, 7, 7}},
                   {"rotation", {0, 45, 0}},
                   {"components",
                    {{{"type", "LevelProperty"}, {"levelIndex", 1}, {"points", {"p1"}}, {"scenePrefab", "Environments/Tiny"},
                      {"sceneLocalPosition", {1, 0, 2}}, {"sceneLocalEulerAngles", {0, 90, 0}}, {"playerSpawnPoint", "spawn"}}}},
                   {"children",
                    {{{"name", "Spawn"}, {"id", "spawn"}},
                     {{"name", "Point"}, {"id", "p1"}, {"position", {0, 0, 4}}, {"components", {{{"type", "PointController"}}}}}}}});
    // The shipped content stays as a second root, so assets the temporary one lacks can still be
    // found.
    engine::Paths::SetContentRoots({content.dir, LS_CONTENT_DIR});
    MakeScene();
    lc->FetchData(Catalogue({{1, "Tiny", 3, 150}}));
    int created = 0;
    hub->afterLevelCreateEvent.Add([&] { ++created; });

    lc->PlayStoryLevel();
    EXPECT_EQ(created, 1);
    EXPECT_FALSE(gm->isGameStart) << "the level starts on a later frame, never in the same call";
    engine::GameObject* root = engine::GameObject::Find("Created_TinyLevel");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, lc->CreatedLevelObject());
    EXPECT_LT(glm::length(root->transform()->Position()), 1e-5f);
    // A dot product of 1 with the identity quaternion (w first) means no rotation is left from the
    // file's 45 degrees.
    EXPECT_NEAR(glm::dot(root->transform()->Rotation(), engine::Quat(1, 0, 0, 0)), 1.0f, 1e-5f);
    engine::GameObject* env = engine::GameObject::Find("Environment_Tiny");
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->transform()->Parent(), root->transform());
    EXPECT_LT(glm::length(env->transform()->LocalPosition() - engine::Vec3(1, 0, 2)), 1e-4f);
    EXPECT_NEAR(env->transform()->LocalEulerAngles().y, 90.0f, 1e-3f);
    // The level file names no bullets or money, so these come from the catalogue entry.
    EXPECT_EQ(lc->CurrentLevelData()->bulletCount, 3);
    EXPECT_EQ(lc->CurrentLevelData()->moneyValue, 150);
    EXPECT_NE(engine::Nav::Current(), nullptr) << "the navigation mesh is baked when the level loads";

    world.Frame(0.016f);
    EXPECT_TRUE(gm->isGameStart);
    // The count stays at 1 because the level already exists; the request is ignored rather than
    // replacing it.
    lc->PlayStoryLevel();
    EXPECT_EQ(created, 1) << "a second request does not build the level again";
}

TEST_F(LevelFixture, EmptyCatalogueWarnsAndNeverStarts) {
    MakeScene();
    engine::LogCapture log(engine::LogCapture::Mode::Tap);
    lc->FetchData({});
    lc->PlayStoryLevel();
    // A start is due on a frame after the build, so a few frames must pass before its absence
    // proves something.
    for (int i = 0; i < 3; ++i) world.Frame(0.016f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Level Properties is empty"));
    EXPECT_FALSE(lc->IsCreatedLevel());
    EXPECT_FALSE(gm->isGameStart);
}

// One plain unknown name and three that would leave or go below the levels directory. All end in
// the same error, with no level made and no start.
TEST_F(LevelFixture, MissingOrUnsafeLevelAssetIsAnErrorAndNothingIsBuilt) {
    for (const char* name : {"NoSuchLevel", "../Configs/LevelConfig", "..", "Sub/Level"}) {
        SCOPED_TRACE(name);
        MakeScene();
        engine::LogCapture log(engine::LogCapture::Mode::Tap);
        lc->FetchData(Catalogue({{1, name, 3, 150}}));
        // Counted after the scene is made, so an equal count later shows that a failed build
        // leaves no half-made objects behind.
        std::size_t objects = world.ObjectCount();
        lc->PlayStoryLevel();
        world.Frame(0.016f);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "currentLevelProperty not defined"));
        EXPECT_FALSE(lc->IsCreatedLevel());
        EXPECT_EQ(world.ObjectCount(), objects);
        EXPECT_FALSE(gm->isGameStart);
        // The managers must go before the next name, as a second hub or game manager beside a
        // living one removes itself.
        for (engine::Component* c : {static_cast<engine::Component*>(lc), static_cast<engine::Component*>(hub),
                                     static_cast<engine::Component*>(gm)})
            engine::DestroyImmediate(c->gameObject());
    }
}

// ApplyRemoteValue returns a reason when it refuses and nothing when it applies. A refusal must
// leave the config untouched, since one bad entry is enough to reject the entire list.
TEST(LevelConfigRemote, EmptyOrUnsafeRemoteCatalogueIsRefusedAndTheShippedOneStays) {
    // A plain test without the fixture, so the types it looks up are registered here.
    RegisterLevelTestTypes();
    engine::Paths::SetContentRoots({LS_CONTENT_DIR});  // the rule looks the level assets up
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find<game::LevelConfig>();
    ASSERT_NE(type, nullptr);
    const engine::FieldInfo* field = type->FindField("levelData");
    ASSERT_NE(field, nullptr);
    const engine::FieldMark* mark = field->FindMark(modules::kRemoteMark);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->value, "levelsData");
    EXPECT_TRUE(mark->flag);

    // The starting entry is a good one and stands in for the shipped catalogue; after each refusal
    // it must still be the sole entry.
    game::LevelConfig config;
    config.levelData.levelDataList = {{1, "Rooftop_Dawn", 4, 150}};
    // Each parses, and each would break every level if it were applied (and cached).
    for (const char* remote :
         {R"({"levelDataList":[]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"../../etc/passwd","bulletCount":3,"prizeMoney":1}]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"No_Such_Level","bulletCount":3,"prizeMoney":1}]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"Rooftop_Dawn","bulletCount":0,"prizeMoney":1}]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"Rooftop_Dawn","bulletCount":-3,"prizeMoney":1}]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"Rooftop_Dawn","bulletCount":1099511627776,"prizeMoney":1}]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"Rooftop_Dawn","bulletCount":1000,"prizeMoney":1}]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"Rooftop_Dawn","bulletCount":4,"prizeMoney":-50}]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"Rooftop_Dawn","bulletCount":4,"prizeMoney":1099511627776}]})",
          R"({"levelDataList":[{"levelIndex":4294967297,"levelName":"Rooftop_Dawn","bulletCount":4,"prizeMoney":1}]})",
          R"({"levelDataList":[{"levelIndex":1,"levelName":"Rooftop_Dawn","bulletCount":4,"prizeMoney":1},)"
          R"({"levelIndex":1,"levelName":"Street_Market","bulletCount":4,"prizeMoney":1}]})"}) {
        // Some of the numbers are chosen to look harmless if cut to 32 bits: 4294967297 would
        // become level index 1, and 1099511627776 would become 0. The range has to be checked
        // before narrowing. A bullet count of 1000 fits an int and is refused all the same, and so
        // are two entries sharing a level index.
        SCOPED_TRACE(remote);
        EXPECT_TRUE(modules::ApplyRemoteValue(*type, *field, &config, std::string(remote)).has_value());
        ASSERT_EQ(config.levelData.levelDataList.size(), 1u);
        EXPECT_EQ(config.levelData.levelDataList[0].levelName, "Rooftop_Dawn");
    }
    // A good catalogue goes through and replaces the list instead of adding to it: one entry
    // remains, with the new name. Its level index of 7 shows that the numbering need not start at
    // 1.
    auto ok = modules::ApplyRemoteValue(
        *type, *field, &config,
        std::string(R"({"levelDataList":[{"levelIndex":7,"levelName":"Street_Night","bulletCount":6,"prizeMoney":400}]})"));
    EXPECT_FALSE(ok.has_value()) << *ok;
    ASSERT_EQ(config.levelData.levelDataList.size(), 1u);
    EXPECT_EQ(config.levelData.levelDataList[0].levelName, "Street_Night");
}
