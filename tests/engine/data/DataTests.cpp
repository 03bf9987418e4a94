#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TempContent.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/Register.hpp"
#include "engine_platform/Paths.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

enum class Kind { Walker = 0, Boss = 1 };

struct Prize {
    int money = 0;
    std::string name;
};

class Guard : public Component {
public:
    int bullets = 3;
    float speed = 1.5f;
    std::string title = "guard";
    Vec3 offset{0, 0, 0};
    Kind kind = Kind::Walker;
    Ref<Transform> target;
    std::vector<Ref<GameObject>> friends;
    std::vector<Prize> prizes;
    int awakeSeenBullets = -1;
    void Awake() override { awakeSeenBullets = bullets; }
};

struct Catalogue {
    std::vector<std::string> levels;
    int version = 1;
};

void RegisterTestTypes() {
    auto& r = TypeRegistry::Get();
    r.Record<Prize>("Prize").Field("money", &Prize::money).Field("name", &Prize::name);
    r.Component<Guard>("Guard")
        .Field("bullets", &Guard::bullets)
        .Field("speed", &Guard::speed)
        .Field("title", &Guard::title)
        .Field("offset", &Guard::offset)
        .Field("kind", &Guard::kind)
        .Field("target", &Guard::target)
        .Field("friends", &Guard::friends)
        .Field("prizes", &Guard::prizes);
    r.Asset<Catalogue>("Catalogue")
        .Field("levels", &Catalogue::levels)
        .Mark("remote", "levelsData")
        .Validate([](const Catalogue& c) -> std::optional<std::string> {
            if (c.levels.empty()) return "the level list is empty";
            return std::nullopt;
        })
        .Field("version", &Catalogue::version);
}

class DataTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestTypes(); }
    void Write(const std::string& rel, const std::string& text) { content.Write(rel, text); }
    TempContentRoot content{"ls_data_"};
    World world;
};

const char* kGuardTemplate = R"({
  "name": "Squad", "id": "squad",
  "children": [
    {"name": "Head", "id": "head", "position": [0, 1.7, 0]},
    {"name": "Leader", "id": "leader", "components": [
      {"type": "Guard", "bullets": 5, "target": "head", "friends": ["squad", "head"],
       "prizes": [{"money": 10, "name": "a"}], "kind": 1, "offset": [1, 2, 3]}
    ]}
  ]
})";

TEST_F(DataTest, TemplateCopiesRemapReferencesIntoEachCopyAndFieldsArriveBeforeAwake) {
    Write("Templates/Squad.json", kGuardTemplate);
    GameObject* a = SceneLoader::Instantiate("Templates/Squad");
    GameObject* b = SceneLoader::Instantiate("Templates/Squad");
    Guard* ga = a->GetComponentInChildren<Guard>();
    Guard* gb = b->GetComponentInChildren<Guard>();
    ASSERT_NE(ga, nullptr);
    ASSERT_NE(gb, nullptr);
    EXPECT_EQ(ga->awakeSeenBullets, 5);
    EXPECT_EQ(ga->target.Get(), a->transform()->Find("Head"));
    EXPECT_EQ(gb->target.Get(), b->transform()->Find("Head"));
    ASSERT_EQ(gb->friends.size(), 2u);
    EXPECT_EQ(gb->friends[0].Get(), b);
    EXPECT_EQ(ga->kind, Kind::Boss);
    EXPECT_EQ(ga->prizes.at(0).money, 10);
    EXPECT_FLOAT_EQ(ga->offset.z, 3);
    EXPECT_FLOAT_EQ(ga->speed, 1.5f) << "unlisted fields keep their defaults";
}

TEST_F(DataTest, CloneRemapsInnerReferencesAndKeepsOuterOnes) {
    Write("Templates/Squad.json", kGuardTemplate);
    GameObject* original = SceneLoader::Instantiate("Templates/Squad");
    GameObject* outside = GameObject::Create("Outside");
    Guard* g = original->GetComponentInChildren<Guard>();
    g->friends.push_back(Ref<GameObject>(outside));
    g->bullets = 9;
    GameObject* copy = SceneLoader::Clone(original);
    Guard* gc = copy->GetComponentInChildren<Guard>();
    ASSERT_NE(gc, nullptr);
    EXPECT_NE(gc, g);
    EXPECT_EQ(gc->bullets, 9);
    EXPECT_EQ(gc->target.Get(), copy->transform()->Find("Head"));
    EXPECT_EQ(gc->friends[0].Get(), copy);
    EXPECT_EQ(gc->friends[2].Get(), outside);
}

TEST_F(DataTest, InstanceOverridesAndSceneFile) {
    Write("Templates/Squad.json", kGuardTemplate);
    Write("Scenes/Test.json", R"({"objects": [
      {"name": "Marker", "id": "m", "position": [5, 0, 0]},
      {"template": "Templates/Squad", "name": "Squad2", "position": [0, 0, 10], "id": "s2"},
      {"name": "Boss", "template": "Templates/Squad", "children": []}
    ]})");
    SceneLoader::LoadSceneFile("Scenes/Test");
    GameObject* s2 = GameObject::Find("Squad2");
    ASSERT_NE(s2, nullptr);
    EXPECT_FLOAT_EQ(s2->transform()->Position().z, 10);
    EXPECT_NE(GameObject::Find("Boss"), nullptr);
}

struct BadCase {
    const char* name;
    const char* scene;
    const char* object;
    const char* field;
};

TEST_F(DataTest, BadContentNamesFileObjectAndField) {
    const BadCase cases[] = {
        {"unknown field", R"({"objects":[{"name":"G","components":[{"type":"Guard","bulets":3}]}]})", "G", "bulets"},
        {"wrong type", R"({"objects":[{"name":"G","components":[{"type":"Guard","bullets":"many"}]}]})", "G", "bullets"},
        {"unknown type", R"({"objects":[{"name":"G","components":[{"type":"Gaurd"}]}]})", "G", "components[0].type"},
        {"missing id", R"({"objects":[{"name":"G","components":[{"type":"Guard","target":"nobody"}]}]})", "G", "target"},
        {"bad list item", R"({"objects":[{"name":"G","components":[{"type":"Guard","prizes":[{"money":1},{"money":"x"}]}]}]})",
         "G", "prizes[1].money"},
        {"missing template", R"({"objects":[{"name":"T","template":"Templates/None"}]})", "T", "template"},
        {"escaping template", R"({"objects":[{"name":"T","template":"../secret"}]})", "T", "template"},
    };
    for (const auto& c : cases) {
        Write("Scenes/Bad.json", c.scene);
        Assets::ClearCache();
        std::size_t before = world.ObjectCount();
        try {
            SceneLoader::LoadSceneFile("Scenes/Bad");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "Scenes/Bad.json") << c.name;
            EXPECT_EQ(e.ObjectName(), c.object) << c.name;
            EXPECT_EQ(e.FieldName(), c.field) << c.name << ": " << e.what();
        }
        EXPECT_EQ(world.ObjectCount(), before) << c.name << ": a failed load leaves nothing behind";
    }
}

TEST_F(DataTest, BrokenJsonReportsTheFile) {
    Write("Configs/Broken.json", "{\"levels\": [");
    try {
        Assets::LoadConfig<Catalogue>("Configs/Broken");
        ADD_FAILURE();
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "Configs/Broken.json");
    }
}

TEST_F(DataTest, ConfigAssetIsCachedSharedAndMutable) {
    Write("Configs/Catalogue.json", R"({"type": "Catalogue", "levels": ["L1", "L2"]})");
    auto a = Assets::LoadConfig<Catalogue>("Configs/Catalogue");
    ASSERT_TRUE(a);
    a->version = 7;
    auto b = Assets::LoadConfig<Catalogue>("Configs/Catalogue");
    EXPECT_EQ(b.get(), a.get());
    EXPECT_EQ(b->version, 7);
    EXPECT_EQ(Assets::PathOf(a.get()), "Configs/Catalogue");
    EXPECT_EQ(Assets::LoadConfig<Catalogue>("Configs/Missing"), nullptr);
}

TEST_F(DataTest, TrySetFieldKeepsValueWhenParseOrRuleFails) {
    Catalogue c;
    c.levels = {"L1"};
    const TypeInfo* t = TypeRegistry::Get().Find<Catalogue>();
    const FieldInfo* f = t->FindField("levels");
    ASSERT_TRUE(f && f->FindMark("remote"));
    EXPECT_EQ(f->FindMark("remote")->value, "levelsData");
    EXPECT_TRUE(TrySetField(*t, *f, &c, Json::parse(R"(["A", 3])")).has_value());
    EXPECT_EQ(c.levels, std::vector<std::string>{"L1"});
    EXPECT_TRUE(TrySetField(*t, *f, &c, Json::array()).has_value()) << "an empty list breaks the rule";
    EXPECT_EQ(c.levels, std::vector<std::string>{"L1"});
    EXPECT_FALSE(TrySetField(*t, *f, &c, Json::parse(R"(["A", "B"])")).has_value());
    EXPECT_EQ(c.levels, (std::vector<std::string>{"A", "B"}));
}

TEST(AssetPathTest, OnlyPathsInsideTheContentAreSafe) {
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {{"Weapons/M4", true}, {"Levels/Level_01", true}, {"../etc/passwd", false}, {"/etc/passwd", false},
                 {"Weapons/../../x", false}, {"Weapons//M4", false}, {"Weapons\\M4", false}, {"./M4", false},
                 {"", false}, {"Weapons/", false}};
    for (const auto& c : cases) EXPECT_EQ(Assets::IsSafePath(c.path), c.safe) << c.path;
    EXPECT_TRUE(Assets::IsSafeName("Sniper_Gold"));
    EXPECT_FALSE(Assets::IsSafeName("a/b"));
    EXPECT_FALSE(Assets::IsSafeName(".."));
}

}  // namespace
