/*
 * Tests content loading end to end: JSON text is written into a temporary content folder, read
 * back through SceneLoader or Assets, and checked on the resulting objects. Guard, Bell and
 * Catalogue are described to the type registry before each fixture test, and the strings given
 * there are the keys the JSON must use. Loads act on the fixture's World without being handed it,
 * so object counts taken before and after show whether a failed load left anything behind.
 * Failures are expected as ContentError, which carries the file, object, field and problem. Later
 * tests cover limits on nesting, object count, byte size and picture size, and links that lead out
 * of the folder.
 */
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

// Content writes the number, so "kind": 1 in the template must arrive as Boss.
enum class Kind { Walker = 0, Boss = 1 };

struct Prize {
    int money = 0;
    std::string name;
};

// Holds one field per shape the loader has to fill: integer, float, text, vector, enum, a
// reference, a list of references and a list of records. Awake copies bullets, which lets a test
// tell whether the fields were filled before or after it ran.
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
    // Not registered as a field, so content cannot set it. The -1 differs from both the default 3
    // and the template's 5, so a missing Awake and a too early one give different failures.
    int awakeSeenBullets = -1;
    void Awake() override { awakeSeenBullets = bullets; }
};

// Rings when called; its own event calls whatever content bound to it.
class Bell : public Component {
public:
    int rung = 0;
    SceneEvent onRing;
    void Ring() {
        // Counted before raising, so a listener already sees the new total.
        ++rung;
        onRing.Raise();
    }
};
// Adds nothing of its own. It exists to check that a component can be found, and its Ring called,
// through the registered base type.
class LoudBell : public Bell {};

struct Catalogue {
    std::vector<std::string> levels;
    int version = 1;
};

// Runs from SetUp, so the same registrations are repeated for each fixture test in the process. A
// member left out here, such as awakeSeenBullets or rung, is unknown to the loader.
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
    r.Component<Bell>("Bell").Field("onRing", &Bell::onRing).Operation("Ring", &Bell::Ring);
    // Base links LoudBell to Bell's registration. The scene event test depends on it in both
    // directions: "Bell" must find a LoudBell, and "LoudBell" must offer Ring.
    r.Component<LoudBell>("LoudBell").Base<Bell>();
    // Mark and Validate follow the "levels" field and belong to it, not to "version". Moving them
    // below the second Field call would attach them to the wrong member.
    r.Asset<Catalogue>("Catalogue")
        .Field("levels", &Catalogue::levels)
        .Mark("remote", "levelsData")
        .Validate([](const Catalogue& c) -> std::optional<std::string> {
            // A returned text means the value is refused, and nullopt means it is accepted.
            if (c.levels.empty()) return "the level list is empty";
            return std::nullopt;
        })
        .Field("version", &Catalogue::version);
}

// Gives each test its own content folder and world. Members are built before SetUp runs, so
// registration happens with both already in place.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestTypes(); }
    void Write(const std::string& rel, const std::string& text) { content.Write(rel, text); }
    // Declared before world, so it is built first and destroyed last: the folder outlives the
    // objects loaded from it.
    TempContentRoot content{"ls_data_"};
    World world;
};

// The ids are local names that references resolve against. "head" is used both as a Transform
// (target) and as a GameObject (friends), and "squad" points back up at the root that contains the
// Guard. Speed is left out on purpose, to check its default.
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

// Two copies are made from one file because a single copy could not show whether references lead
// into the right one.
TEST_F(DataTest, TemplateCopiesRemapReferencesIntoEachCopyAndFieldsArriveBeforeAwake) {
    Write("Templates/Squad.json", kGuardTemplate);
    GameObject* a = SceneLoader::Instantiate("Templates/Squad");
    GameObject* b = SceneLoader::Instantiate("Templates/Squad");
    Guard* ga = a->GetComponentInChildren<Guard>();
    Guard* gb = b->GetComponentInChildren<Guard>();
    ASSERT_NE(ga, nullptr);
    ASSERT_NE(gb, nullptr);
    // Awake saw 5, the value in the file; 3 would mean it ran before the fields were filled, and
    // -1 that it did not run.
    EXPECT_EQ(ga->awakeSeenBullets, 5);
    EXPECT_EQ(ga->target.Get(), a->transform()->Find("Head"));
    // The second copy is the telling one: if ids were resolved once per file, its target would be
    // the first copy's Head.
    EXPECT_EQ(gb->target.Get(), b->transform()->Find("Head"));
    ASSERT_EQ(gb->friends.size(), 2u);
    // The id "squad" names the template's root, so in the second copy it has to be b itself.
    EXPECT_EQ(gb->friends[0].Get(), b);
    EXPECT_EQ(ga->kind, Kind::Boss);
    EXPECT_EQ(ga->prizes.at(0).money, 10);
    EXPECT_FLOAT_EQ(ga->offset.z, 3);
    EXPECT_FLOAT_EQ(ga->speed, 1.5f) << "unlisted fields keep their defaults";
}

// Cloning starts from a live object that was changed after loading, so the copy must come from
// current values and not from the template file.
TEST_F(DataTest, CloneRemapsInnerReferencesAndKeepsOuterOnes) {
    Write("Templates/Squad.json", kGuardTemplate);
    GameObject* original = SceneLoader::Instantiate("Templates/Squad");
    GameObject* outside = GameObject::Create("Outside");
    Guard* g = original->GetComponentInChildren<Guard>();
    // The list is now squad, head, Outside. Index 0 lies inside the cloned tree and must be
    // remapped, while index 2 lies outside it and must stay as it is.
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

// A scene entry that names a template may also carry its own keys, and those win: the template's
// root is called "Squad", yet the instances are found as Squad2 and Boss.
TEST_F(DataTest, InstanceOverridesAndSceneFile) {
    Write("Templates/Squad.json", kGuardTemplate);
    // The entries cover a plain object, a template with name, position and id replaced, and a
    // template given an empty child list.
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

// One broken scene and where its error must point: the object's name and the path of the field
// inside it.
struct BadCase {
    const char* name;
    const char* scene;
    const char* object;
    const char* field;
};

// Each case breaks one thing in an otherwise readable scene, so the reported object and field can
// be compared exactly.
TEST_F(DataTest, BadContentNamesFileObjectAndField) {
    // Field paths join nested keys with dots and give list positions from zero, so the second
    // prize's money is prizes[1].money. The numbers are picked so that a silent cut to 32 bits
    // would look plausible: 4294967297 is 2^32 + 1 and would become 1, a valid Kind, while
    // 1099511627776 is 2^40 and would become 0. The value -3000000000 lies below the smallest
    // 32-bit integer, -2147483648.
    const BadCase cases[] = {
        {"unknown field", R"({"objects":[{"name":"G","components":[{"type":"Guard","bulets":3}]}]})", "G", "bulets"},
        {"wrong type", R"({"objects":[{"name":"G","components":[{"type":"Guard","bullets":"many"}]}]})", "G", "bullets"},
        {"unknown type", R"({"objects":[{"name":"G","components":[{"type":"Gaurd"}]}]})", "G", "components[0].type"},
        {"missing id", R"({"objects":[{"name":"G","components":[{"type":"Guard","target":"nobody"}]}]})", "G", "target"},
        {"bad list item", R"({"objects":[{"name":"G","components":[{"type":"Guard","prizes":[{"money":1},{"money":"x"}]}]}]})",
         "G", "prizes[1].money"},
        {"missing template", R"({"objects":[{"name":"T","template":"Templates/None"}]})", "T", "template"},
        {"escaping template", R"({"objects":[{"name":"T","template":"../secret"}]})", "T", "template"},
        // Integers are never narrowed: out of range is an error, a whole float is fine.
        {"int past 32 bits", R"({"objects":[{"name":"G","components":[{"type":"Guard","bullets":1099511627776}]}]})", "G", "bullets"},
        {"int past 64 bits", R"({"objects":[{"name":"G","components":[{"type":"Guard","bullets":18446744073709551615}]}]})", "G",
         "bullets"},
        {"huge float as int", R"({"objects":[{"name":"G","components":[{"type":"Guard","bullets":1e300}]}]})", "G", "bullets"},
        {"fraction as int", R"({"objects":[{"name":"G","components":[{"type":"Guard","bullets":4.5}]}]})", "G", "bullets"},
        {"enum past 32 bits", R"({"objects":[{"name":"G","components":[{"type":"Guard","kind":4294967297}]}]})", "G", "kind"},
        {"float past its range", R"({"objects":[{"name":"G","components":[{"type":"Guard","speed":1e300}]}]})", "G", "speed"},
        {"int in a record", R"({"objects":[{"name":"G","components":[{"type":"Guard","prizes":[{"money":-3000000000}]}]}]})", "G",
         "prizes[0].money"},
        {"bound call to nobody",
         R"({"objects":[{"name":"B","components":[{"type":"Bell","onRing":[{"target":"x","component":"Bell","call":"Ring"}]}]}]})",
         "B", "onRing[0].target"},
        {"bound call to an unknown operation",
         R"({"objects":[{"name":"B","id":"b","components":[{"type":"Bell","onRing":[{"target":"b","component":"Bell","call":"Rnig"}]}]}]})",
         "B", "onRing[0].call"},
        {"bound call to an unknown type",
         R"({"objects":[{"name":"B","id":"b","components":[{"type":"Bell","onRing":[{"target":"b","component":"Bel","call":"Ring"}]}]}]})",
         "B", "onRing[0].component"},
        {"bound call to an object without that component",
         R"({"objects":[{"name":"M","id":"m"},{"name":"B","components":[{"type":"Bell","onRing":[{"target":"m","component":"Bell","call":"Ring"}]}]}]})",
         "B", "onRing[0].target"},
        {"bound call without its operation",
         R"({"objects":[{"name":"B","id":"b","components":[{"type":"Bell","onRing":[{"target":"b","component":"Bell"}]}]}]})",
         "B", "onRing[0].call"},
        {"bound call with a stray key",
         R"({"objects":[{"name":"B","id":"b","components":[{"type":"Bell","onRing":[{"target":"b","component":"Bell","call":"Ring","args":1}]}]}]})",
         "B", "onRing[0].args"},
    };
    for (const auto& c : cases) {
        // The same file is rewritten in each round, which is why the cache is cleared right after;
        // otherwise an earlier case's content could answer for this one.
        Write("Scenes/Bad.json", c.scene);
        Assets::ClearCache();
        // Taken per round, since the world is shared by the whole loop.
        std::size_t before = world.ObjectCount();
        try {
            SceneLoader::LoadSceneFile("Scenes/Bad");
            // Reached when the load did not throw; the case name tells which entry of the table it
            // was.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), "Scenes/Bad.json") << c.name;
            EXPECT_EQ(e.ObjectName(), c.object) << c.name;
            EXPECT_EQ(e.FieldName(), c.field) << c.name << ": " << e.what();
        }
        // Placed after the catch so that it runs whether the load threw or not. Objects created
        // before the bad field was reached must be gone again.
        EXPECT_EQ(world.ObjectCount(), before) << c.name << ": a failed load leaves nothing behind";
    }
}

// Traces one Ring through a small graph. A's code listener runs first, then its bound calls in
// file order: B rings and in turn rings C, then A rings C directly. That gives code, b, c, c, with
// B rung once and C twice.
TEST_F(DataTest, SceneEventsCallBoundOperationsInOrderAndSkipTheGone) {
    // A rings B and C (C through the base type's name); B rings C again.
    Write("Scenes/Bells.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Bell", "onRing": [
        {"target": "b", "component": "Bell", "call": "Ring"}, {"target": "c", "component": "Bell", "call": "Ring"}]}]},
      {"name": "B", "id": "b", "components": [{"type": "Bell", "onRing": [{"target": "c", "component": "LoudBell", "call": "Ring"}]}]},
      {"name": "C", "id": "c", "components": [{"type": "LoudBell"}]}
    ]})");
    SceneLoader::LoadSceneFile("Scenes/Bells");
    Bell* a = GameObject::Find("A")->GetComponent<Bell>();
    Bell* b = GameObject::Find("B")->GetComponent<Bell>();
    // C has no Bell of its own, only a LoudBell, which is held through its base so that rung and
    // onRing are read the same way as for the others.
    Bell* c = GameObject::Find("C")->GetComponent<LoudBell>();
    std::vector<std::string> order;
    // Listeners added from code share the event with the calls bound by content, and the expected
    // order shows they run before them.
    a->onRing.Add([&] { order.push_back("code"); });
    b->onRing.Add([&] { order.push_back("b"); });
    c->onRing.Add([&] { order.push_back("c"); });
    a->Ring();
    EXPECT_EQ(order, (std::vector<std::string>{"code", "b", "c", "c"}));
    EXPECT_EQ(b->rung, 1);
    EXPECT_EQ(c->rung, 2);

    // A copy of A still rings the originals (outside the copied tree).
    GameObject* copy = SceneLoader::Clone(GameObject::Find("A"));
    // The copy's ring reaches B once and C twice more, taking the counts from 1 and 2 to 2 and 4.
    copy->GetComponent<Bell>()->Ring();
    EXPECT_EQ(b->rung, 2);
    EXPECT_EQ(c->rung, 4);

    // With B gone, C loses the ring that came through it and keeps the direct one, so its count
    // goes from 4 to 5 and not to 6.
    DestroyImmediate(GameObject::Find("B"));
    a->Ring();
    EXPECT_EQ(c->rung, 5) << "the gone bell is skipped, the next call still runs";
}

// The text stops inside an open list, so the parser fails before there is an object or field to
// name. The file is still reported, with the .json ending that the caller did not write.
TEST_F(DataTest, BrokenJsonReportsTheFile) {
    Write("Configs/Broken.json", "{\"levels\": [");
    try {
        Assets::LoadConfig<Catalogue>("Configs/Broken");
        ADD_FAILURE();
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "Configs/Broken.json");
    }
}

// A second load of the same path must return the very same object, so a change made through one
// pointer is visible through the other.
TEST_F(DataTest, ConfigAssetIsCachedSharedAndMutable) {
    Write("Configs/Catalogue.json", R"({"type": "Catalogue", "levels": ["L1", "L2"]})");
    auto a = Assets::LoadConfig<Catalogue>("Configs/Catalogue");
    ASSERT_TRUE(a);
    // The file has no version, so a fresh read would give the default 1. Seeing 7 through b proves
    // that nothing was read again.
    a->version = 7;
    auto b = Assets::LoadConfig<Catalogue>("Configs/Catalogue");
    EXPECT_EQ(b.get(), a.get());
    EXPECT_EQ(b->version, 7);
    EXPECT_EQ(Assets::PathOf(a.get()), "Configs/Catalogue");
    // An absent config gives null, unlike a broken one, which throws.
    EXPECT_EQ(Assets::LoadConfig<Catalogue>("Configs/Missing"), nullptr);
}

// TrySetField returns the error text, so has_value() being true means the value was refused and
// the field must still hold what it had.
TEST_F(DataTest, TrySetFieldKeepsValueWhenParseOrRuleFails) {
    Catalogue c;
    c.levels = {"L1"};
    // Type and field are looked up at run time, the way a caller would that knows the field only
    // by name.
    const TypeInfo* t = TypeRegistry::Get().Find<Catalogue>();
    const FieldInfo* f = t->FindField("levels");
    ASSERT_TRUE(f && f->FindMark("remote"));
    EXPECT_EQ(f->FindMark("remote")->value, "levelsData");
    // "A" is a good item and 3 is not. The list must not be left half filled with "A".
    EXPECT_TRUE(TrySetField(*t, *f, &c, Json::parse(R"(["A", 3])")).has_value());
    EXPECT_EQ(c.levels, std::vector<std::string>{"L1"});
    // Here parsing succeeds and the rule from RegisterTestTypes refuses the result, so the old
    // list has to survive a failure that comes after parsing.
    EXPECT_TRUE(TrySetField(*t, *f, &c, Json::array()).has_value()) << "an empty list breaks the rule";
    EXPECT_EQ(c.levels, std::vector<std::string>{"L1"});
    EXPECT_FALSE(TrySetField(*t, *f, &c, Json::parse(R"(["A", "B"])")).has_value());
    EXPECT_EQ(c.levels, (std::vector<std::string>{"A", "B"}));
}

// The counterpart of the "fraction as int" case: 4.0 has no fractional part and is taken, while
// 4.5 is an error.
TEST_F(DataTest, AWholeFloatReadsAsAnInteger) {
    Write("Scenes/Whole.json", R"({"objects":[{"name":"G","components":[{"type":"Guard","bullets":4.0,"kind":1}]}]})");
    SceneLoader::LoadSceneFile("Scenes/Whole");
    Guard* g = world.FindObjectOfType<Guard>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->bullets, 4);
}

// Content that would exhaust the stack, memory or time is refused with the file named.
TEST_F(DataTest, ContentBombsAreRefusedNamingTheFile) {
    // One value nested 100,000 lists deep, enough to overflow the stack of a reader that calls
    // itself for each level.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Write("Scenes/Deep.json", R"({"objects":[{"name":"G","components":[{"type":"Guard","_note":)" + deep + "}]}]}");
    // Each template repeats the next ten times: a million objects.
    for (int i = 0; i < 6; ++i) {
        // Stays empty for Bomb5, which ends the chain. Bomb0 to Bomb4 hold ten children each, so
        // five steps of ten ask for 100,000 copies of Bomb5 from a few short files.
        std::string kids;
        for (int k = 0; k < 10 && i < 5; ++k)
            kids += std::string(k ? "," : "") + "{\"template\":\"Templates/Bomb" + std::to_string(i + 1) + "\"}";
        Write("Templates/Bomb" + std::to_string(i) + ".json", R"({"name":"B)" + std::to_string(i) + R"(","children":[)" + kids + "]}");
    }
    Write("Scenes/Bomb.json", R"({"objects":[{"name":"Root","template":"Templates/Bomb0"}]})");
    struct Case {
        // file is compared as a prefix: the object limit may be hit while any of the Bomb
        // templates is being read, so the exact number is left open.
        const char* scene;
        const char* file;
        const char* says;
    } cases[] = {
        {"Scenes/Deep", "Scenes/Deep.json", "nest deeper"},
        {"Scenes/Bomb", "Templates/Bomb", "objects in one load"},
    };
    for (const auto& c : cases) {
        std::size_t before = world.ObjectCount();
        try {
            SceneLoader::LoadSceneFile(c.scene);
            ADD_FAILURE() << c.scene << ": no error";
        } catch (const ContentError& e) {
            // rfind with position 0 can match only at the start, so a result of 0 means that the
            // name begins with c.file.
            EXPECT_EQ(e.File().rfind(c.file, 0), 0u) << e.what();
            EXPECT_NE(e.Problem().find(c.says), std::string::npos) << e.what();
        }
        // The object limit is reached part way through building, so this also checks that the
        // objects made so far are removed.
        EXPECT_EQ(world.ObjectCount(), before) << c.scene;
    }
}

TEST_F(DataTest, APictureThatDecodesTooLargeIsRefused) {
    // 3 KB on disk, 5000 x 5000 pixels: 100 MB once decoded.
    fs::create_directories(content.root / "Sprites");
    // The picture comes from the test data folder and is copied in, because the loader is asked
    // for a path relative to the content root.
    fs::copy_file(fs::path(LS_TEST_DATA_DIR) / "bombs/Huge.png", content.root / "Sprites/Huge.png");
    try {
        Assets::LoadImage("Sprites/Huge");
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "Sprites/Huge.png");
        // The message must carry the real dimensions, so whoever sees the error knows which size
        // was refused.
        EXPECT_NE(e.Problem().find("too large (5000x5000"), std::string::npos) << e.what();
    }
}

// Covers a link that is the file itself and a link that is a folder higher up in the path. Both
// names look harmless as text, so the check has to follow the link on disk.
TEST_F(DataTest, ALinkOutOfTheContentFolderIsRefused) {
    // A sibling folder whose name begins with the root's full name. Comparing the two paths merely
    // as leading text would wrongly count it as inside.
    fs::path outside = content.root.parent_path() / (content.root.filename().string() + "_outside");
    fs::create_directories(outside / "Inner");
    std::ofstream(outside / "secret.json") << R"({"type": "Catalogue", "levels": ["stolen"]})";
    std::ofstream(outside / "Inner/Level.json") << R"({"type": "Catalogue", "levels": ["stolen"]})";
    fs::create_directories(content.root / "Configs");
    fs::create_symlink(outside / "secret.json", content.root / "Configs/Secret.json");
    fs::create_directory_symlink(outside / "Inner", content.root / "Linked");
    // A link that stays inside is fine.
    Write("Configs/Real.json", R"({"type": "Catalogue", "levels": ["L1"]})");
    fs::create_symlink(content.root / "Configs/Real.json", content.root / "Configs/Alias.json");
    for (const char* path : {"Configs/Secret", "Linked/Level"}) {
        SCOPED_TRACE(path);
        // Exists answers false without throwing, while loading the same path throws and says why.
        EXPECT_FALSE(Assets::Exists(path));
        try {
            Assets::LoadConfig<Catalogue>(path);
            ADD_FAILURE() << "no error";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.File(), std::string(path) + ".json");
            EXPECT_NE(e.Problem().find("outside the content folder"), std::string::npos) << e.what();
        }
    }
    ASSERT_NE(Assets::LoadConfig<Catalogue>("Configs/Alias"), nullptr);
    // This folder lies beside the content root and not under it, so the test removes it itself.
    fs::remove_all(outside);
}

// Judges the text of a path alone, with no fixture, folder or world.
TEST(AssetPathTest, OnlyPathsInsideTheContentAreSafe) {
    // Refused are parent and current folder steps, a leading slash, an empty segment
    // ("Weapons//M4" or a trailing slash), a backslash and the empty path.
    struct Case {
        const char* path;
        bool safe;
    } cases[] = {{"Weapons/M4", true}, {"Levels/Level_01", true}, {"../etc/passwd", false}, {"/etc/passwd", false},
                 {"Weapons/../../x", false}, {"Weapons//M4", false}, {"Weapons\\M4", false}, {"./M4", false},
                 {"", false}, {"Weapons/", false}};
    for (const auto& c : cases) EXPECT_EQ(Assets::IsSafePath(c.path), c.safe) << c.path;
    // A name is a single segment: the slash that a path may contain is refused here.
    EXPECT_TRUE(Assets::IsSafeName("Sniper_Gold"));
    EXPECT_FALSE(Assets::IsSafeName("a/b"));
    EXPECT_FALSE(Assets::IsSafeName(".."));
}

}  // namespace

// The first half reads a large file completely, the second checks that the byte limit is exact.
TEST_F(DataTest, JsonIsReadWholeAndRefusedPastItsByteLimit) {
    fs::create_directories(content.root / "Configs");
    // Several read chunks long: every byte arrives.
    std::string big = "[";
    // Writes the numbers 0 to 39999 as quoted texts, which with commas and brackets comes to
    // 308,891 bytes.
    for (int i = 0; i < 40000; ++i) big += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    big += "]";
    std::ofstream(content.root / "Configs/Big.json", std::ios::binary) << big;
    auto json = Assets::LoadJson("Configs/Big");
    ASSERT_TRUE(json);
    ASSERT_EQ(json->size(), 40000u);
    // The last item is checked by value, since a reader that dropped or repeated a chunk could not
    // end on it.
    EXPECT_EQ((*json)[39999], "39999");
    // One byte past the limit.
    {
        // The enclosing block closes the stream, so the whole file is on disk before it is loaded.
        std::ofstream out(content.root / "Configs/Huge.json", std::ios::binary);
        // The two brackets plus kMaxJsonBytes - 1 spaces make kMaxJsonBytes + 1 bytes. The text is
        // a valid empty list, so its size is the one reason to refuse it.
        std::string spaces(Assets::kMaxJsonBytes - 1, ' ');
        out << "[" << spaces << "]";
    }
    try {
        Assets::LoadJson("Configs/Huge");
        ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
        EXPECT_NE(e.Problem().find("too large"), std::string::npos) << e.what();
    }
}

// Goes through the three decoding modes on the same picture: Never, AtLoad and OnFirstUse.
TEST_F(DataTest, PicturesKeepTheirSizeWithoutPixelsWhenNothingDraws) {
    fs::create_directories(content.root / "Sprites");
    fs::copy_file(fs::path(LS_TEST_DATA_DIR) / "bombs/Huge.png", content.root / "Sprites/Huge.png");
    // The mode is shared state that outlives this test. A destructor puts it back even when a
    // failed ASSERT returns early.
    struct Restore {
        ~Restore() { Assets::SetPixelDecoding(Assets::PixelDecoding::AtLoad); }
    } restore;
    Assets::SetPixelDecoding(Assets::PixelDecoding::Never);
    // Still checked: a picture too large is refused without decoding anything.
    EXPECT_THROW(Assets::LoadImage("Sprites/Huge"), ContentError);
    // A shipped picture: sized, no pixels; decoding on again gives a fresh, full copy.
    Paths::SetContentRoots({content.root, LS_CONTENT_DIR});
    const std::string name = "Sprites/Maps/Map0";
    auto sized = Assets::LoadImage(name);
    ASSERT_TRUE(sized);
    EXPECT_GT(sized->width, 0);
    EXPECT_GT(sized->height, 0);
    EXPECT_TRUE(sized->pixels.empty());
    // In the Never mode, asking for pixels explicitly is refused too.
    EXPECT_FALSE(Assets::EnsurePixels(*sized));
    Assets::SetPixelDecoding(Assets::PixelDecoding::AtLoad);
    auto full = Assets::LoadImage(name);
    ASSERT_TRUE(full);
    // Different pointers: after the mode changes, the copy without pixels must not be served from
    // the cache.
    EXPECT_NE(full, sized);
    EXPECT_EQ(full->width, sized->width);
    // Four bytes per pixel, widened to size_t before multiplying so that the product is not
    // computed in int.
    EXPECT_EQ(full->pixels.size(), static_cast<std::size_t>(full->width) * full->height * 4);
    // On first use: sized at load, the same pixels once asked for.
    Assets::SetPixelDecoding(Assets::PixelDecoding::OnFirstUse);
    auto lazy = Assets::LoadImage(name);
    ASSERT_TRUE(lazy);
    EXPECT_EQ(lazy->width, full->width);
    EXPECT_TRUE(lazy->pixels.empty());
    // Fills the object already handed out, so those who hold the pointer see the pixels without
    // loading again.
    EXPECT_TRUE(Assets::EnsurePixels(*lazy));
    EXPECT_EQ(lazy->pixels, full->pixels);
    // A repeated call on a filled picture still reports success.
    EXPECT_TRUE(Assets::EnsurePixels(*lazy));
}

// The nesting check every file passes before it is parsed: the deepest nesting outside
// strings, escapes inside strings skipped, as nlohmann would count it.
namespace {
// Counts brackets in one pass and keeps the highest level reached. It does not check that brackets
// match, so it also gives an answer for text that is not valid JSON.
int DeepestByParsing(const std::string& text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escape covers exactly one character. In a string ending with two backslashes the
            // second is the escaped one, so the quote after it does close the string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}
}  // namespace

// The limit is inclusive: a text of depth 4 passes with 4 and fails with 3. Texts of depth 0 skip
// the second check, as no smaller limit makes sense.
TEST(JsonDepthTest, CountsNestingOutsideStringsOnly) {
    struct Case {
        std::string text;
        int deepest;
    };
    // Several entries are not valid JSON on purpose, because the check runs before parsing and
    // must cope with whatever bytes arrive.
    const std::vector<Case> cases = {
        {R"({"a": [1, {"b": [2]}]})", 4},
        {R"({"name": "[[[{{{"})", 1},
        {R"({"q": "a \"[[[\" b", "r": [1]})", 2},
        {R"({"slash": "ends with a backslash \\", "x": [[1]]})", 3},
        {R"({"u": "\u005b\\\"{", "y": {}})", 2},
        {"[[[[[]]]]]", 5},
        {"\\[[", 2},                    // a backslash outside a string escapes nothing
        {R"(["unterminated \)", 1},    // cut short inside an escape
        {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeepestByParsing(c.text), c.deepest) << c.text;
        EXPECT_TRUE(Assets::JsonDepthWithin(c.text, c.deepest)) << c.text;
        if (c.deepest > 0) {
            EXPECT_FALSE(Assets::JsonDepthWithin(c.text, c.deepest - 1)) << c.text;
        }
    }
    // Every shipped file gives the same answer as the plain count, at its own depth and one below.
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(LS_CONTENT_DIR)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int deepest = DeepestByParsing(text);
        EXPECT_TRUE(Assets::JsonDepthWithin(text, deepest)) << e.path();
        if (deepest > 0) {
            EXPECT_FALSE(Assets::JsonDepthWithin(text, deepest - 1)) << e.path();
        }
        ++files;
    }
    // Without this, a wrong or empty folder would let the loop pass having checked nothing.
    EXPECT_GT(files, 50);
}
