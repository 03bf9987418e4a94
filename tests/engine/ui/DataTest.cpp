/*
 * Writes pictures and JSON into a temporary content root, loads them through the scene loader or
 * the sprite atlas, and checks the components and sprites that come out. Content is written with
 * its file extension but asked for without it. The UI types are registered before each test, since
 * scene files name components by type. The tests also cover the way back, by saving and cloning,
 * and the two kinds of failure: a lookup that finds nothing gives an empty result, while content
 * that is there but broken throws an error saying where.
 */
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TempContent.hpp"
#include "UiTestUtil.hpp"
#include "engine_data/Types.hpp"
#include "engine_platform/Paths.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;

class UiDataTest : public UiFixture {
protected:
    TempContentRoot content{"ls_ui_"};
    // Refers into the member above, so it is valid only as long as that member lives.
    const fs::path& root = content.root;
    void SetUp() override {
        RegisterUiTypes();
        RegisterUiTypes();  // twice is harmless
    }
    void Write(const std::string& rel, const std::string& text) { content.Write(rel, text); }
    // Fills a solid picture with four bytes a pixel, so a row is w * 4 bytes. The folders are made
    // first because the PNG writer does not create them. A failed assertion leaves only this
    // helper; the test itself carries on.
    void WritePng(const std::string& rel, int w, int h) {
        fs::create_directories((root / rel).parent_path());
        std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4, 200);
        ASSERT_TRUE(stbi_write_png((root / rel).c_str(), w, h, 4, px.data(), w * 4));
    }
};

TEST_F(UiDataTest, PanelsLoadFromSceneJson) {
    WritePng("Sprites/Bullet.png", 8, 16);
    // The button's targetGraphic holds "reload", the id of the other object, not its name
    // "Reload".
    Write("Scenes/Hud.json", R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0, "sortOrder": 3}],
       "children": [
        {"name": "Reload", "id": "reload", "components": [
          {"type": "UiRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [10, -10], "sizeDelta": [100, 20]},
          {"type": "UiImage", "sprite": "Sprites/Bullet", "color": "#FF000080", "imageType": 1, "fillMethod": 0, "fillAmount": 0.5}]},
        {"name": "Fire", "components": [
          {"type": "UiRect", "sizeDelta": [200, 200]},
          {"type": "UiImage"},
          {"type": "UiButton", "pressedScale": 0.9, "targetGraphic": "reload"}]},
        {"name": "Count", "components": [
          {"type": "UiRect"}, {"type": "UiText", "text": "<b>5</b> / 7", "fontSize": 40, "alignment": 4, "bestFit": true}]}
       ]}
    ]})");
    SceneLoader::LoadSceneFile("Scenes/Hud");
    Canvas* canvas = world.FindObjectOfType<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortOrder, 3);
    UiImage* reload = GameObject::Find("Reload")->GetComponent<UiImage>();
    ASSERT_TRUE(reload->sprite);
    EXPECT_EQ(reload->sprite.image->width, 8);
    EXPECT_EQ(reload->imageType, UiImageType::Filled);
    EXPECT_FLOAT_EQ(reload->fillAmount, 0.5f);
    // The last two hex digits of #FF000080 are the alpha: 0x80 = 128 of 255.
    EXPECT_NEAR(reload->color.a, 128.0f / 255.0f, 1e-3f);
    // Anchor and pivot are both top left, so the rect hangs down from 1920: 1920 - 10 - 20 = 1890
    // is its lower edge.
    EXPECT_EQ(GameObject::Find("Reload")->GetComponent<UiRect>()->ScreenRect(), (Rect{10, 1890, 100, 20}));
    UiButton* fire = GameObject::Find("Fire")->GetComponent<UiButton>();
    EXPECT_FLOAT_EQ(fire->pressedScale, 0.9f);
    EXPECT_EQ(fire->targetGraphic.Get(), reload);
    EXPECT_EQ(GameObject::Find("Count")->GetComponent<UiText>()->alignment, TextAnchor::MiddleCenter);

    world.Frame(1.0f / 60);
    // Half a horizontal fill of 100 units: 50 wide; the button; then three glyphs.
    const auto& quads = Ui::DrawList().quads;
    ASSERT_GE(quads.size(), 2u);
    // Reload is the first child, so its quad comes first in the list: 100 * 0.5 = 50.
    EXPECT_NEAR(Bounds(quads[0]).width, 50, 1e-3f);
    EXPECT_EQ(quads[0].image, reload->sprite.image);

    // Saving writes the picture back by its path.
    Json saved = SceneLoader::Save(GameObject::Find("Reload"));
    // Without this flag a save that lost its UiImage would pass, as the checks in the loop would
    // not run.
    bool found = false;
    for (const auto& c : saved["components"])
        if (c["type"] == "UiImage") {
            found = true;
            EXPECT_EQ(c["sprite"], "Sprites/Bullet");
            EXPECT_FLOAT_EQ(c["fillAmount"].get<float>(), 0.5f);
        }
    EXPECT_TRUE(found) << saved.dump();
}

TEST_F(UiDataTest, SpriteAtlasMapsNamesToPictures) {
    WritePng("Sprites/Store/M24.png", 4, 4);
    WritePng("Sprites/Store/Tabs.png", 64, 32);
    // An entry given as a bare path is named after its last part, here "M24". An entry with a rect
    // cuts its piece out of a larger picture.
    Write("Sprites/StoreAtlas.json", R"({"type": "SpriteAtlas", "sprites": [
      "Sprites/Store/M24",
      {"name": "TabOn", "path": "Sprites/Store/Tabs", "rect": [0, 0, 32, 32]},
      {"name": "TabOff", "path": "Sprites/Store/Tabs", "rect": [32, 0, 32, 32]}]})");
    auto atlas = SpriteAtlas::Load("Sprites/StoreAtlas");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->Count(), 3u);
    auto m24 = atlas->GetSprite("M24");
    ASSERT_TRUE(m24);
    EXPECT_EQ(m24->image->width, 4);
    auto off = atlas->GetSprite("TabOff");
    ASSERT_TRUE(off);
    // The rect in shares of the 64 by 32 picture: x 32 / 64 = 0.5, width 32 / 64 = 0.5, height 32
    // / 32 = 1.
    EXPECT_EQ(off->UvRect(), (Rect{0.5f, 0, 0.5f, 1}));
    // Neither an unknown name nor an atlas file that does not exist throws; both give an empty
    // result the caller must test for.
    EXPECT_FALSE(atlas->GetSprite("Missing"));
    EXPECT_FALSE(SpriteAtlas::Load("Sprites/NoSuchAtlas"));
    // A bare list of picture paths is an atlas too.
    Write("Sprites/Weapons.json", R"(["Sprites/Store/M24", {"name": "Tab", "path": "Sprites/Store/Tabs"}])");
    auto list = SpriteAtlas::Load("Sprites/Weapons");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Names(), (std::vector<std::string>{"M24", "Tab"}));
    EXPECT_EQ(SpriteAtlas::Load("Sprites/Weapons"), list);  // cached

    // Images name atlas pictures as "<atlas>#<name>".
    Write("Scenes/Tabs.json", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Tab", "components": [{"type": "UiRect"}, {"type": "UiImage", "sprite": "Sprites/StoreAtlas#TabOn"}]}]}]})");
    SceneLoader::LoadSceneFile("Scenes/Tabs");
    UiImage* tab = GameObject::Find("Tab")->GetComponent<UiImage>();
    // TabOn and TabOff are cut from the same file, so they share one image and differ only in
    // their rects.
    EXPECT_EQ(tab->sprite.image, off->image);
    EXPECT_EQ(tab->sprite.rect, (Rect{0, 0, 32, 32}));
}

TEST_F(UiDataTest, FindingOneAtlasPictureLoadsOnlyThatPicture) {
    WritePng("Sprites/Store/M24.png", 4, 4);
    WritePng("Sprites/Store/Tabs.png", 64, 32);
    WritePng("Sprites/Store/Other.png", 8, 8);
    // The asset form and the bare list; the second "TabOn" wins, as in the loaded atlas.
    Write("Sprites/StoreAtlas.json", R"({"type": "SpriteAtlas", "sprites": [
      "Sprites/Store/M24",
      {"name": "TabOn", "path": "Sprites/Store/Other"},
      {"name": "TabOn", "path": "Sprites/Store/Tabs", "rect": [0, 0, 32, 32]},
      {"path": "Sprites/Store/Tabs", "rect": [32, 0, 32, 32]}]})");
    // An entry of a list can itself point into another atlas with "#", so Find has to follow that
    // reference as Load does.
    Write("Sprites/List.json", R"(["Sprites/Store/M24", "Sprites/StoreAtlas#TabOn"])");
    for (const char* path : {"Sprites/StoreAtlas", "Sprites/List"}) {
        auto atlas = SpriteAtlas::Load(path);
        ASSERT_TRUE(atlas) << path;
        // Load is the yardstick: for each name it lists, Find must come to the same image, rect
        // and name.
        for (const std::string& name : atlas->Names()) {
            SCOPED_TRACE(std::string(path) + "#" + name);
            auto found = SpriteAtlas::Find(path, name);
            auto loaded = atlas->GetSprite(name);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->image, loaded->image);
            EXPECT_EQ(found->rect, loaded->rect);
            EXPECT_EQ(found->name, loaded->name);
        }
        EXPECT_FALSE(SpriteAtlas::Find(path, "Missing"));
    }
    // This rect belongs to the second "TabOn"; the first one names Other and gives no rect.
    EXPECT_EQ(SpriteAtlas::Find("Sprites/StoreAtlas", "TabOn")->rect, (Rect{0, 0, 32, 32}));
    EXPECT_FALSE(SpriteAtlas::Find("Sprites/NoSuchAtlas", "M24"));

    // Only the picture asked for is read: another entry's missing picture stops the whole
    // atlas from loading, not the one picture.
    Write("Sprites/Broken.json", R"(["Sprites/Store/M24", "Sprites/Store/Gone"])");
    // The failed load comes first on purpose of the check after it: M24 must still be found once
    // the whole atlas has thrown.
    EXPECT_THROW(SpriteAtlas::Load("Sprites/Broken"), ContentError);
    auto m24 = SpriteAtlas::Find("Sprites/Broken", "M24");
    ASSERT_TRUE(m24);
    EXPECT_EQ(m24->image->width, 4);
    // A listed name whose picture is gone throws, unlike a name that is not listed, which comes
    // back empty.
    EXPECT_THROW(SpriteAtlas::Find("Sprites/Broken", "Gone"), ContentError);
}

TEST_F(UiDataTest, CopiesKeepLayoutLookAndRunTimePictures) {
    Canvas* canvas = MakeCanvas();
    UiImage* boss = MakeImage(canvas, {0, 0}, {120, 120}, "Boss");
    UiRect* rect = boss->GetComponent<UiRect>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
    rect->anchoredPosition = {150, -25};
    // Built in memory and never given a path, so a copy that went through a picture path could not
    // find it again.
    auto portrait = std::make_shared<Image>();
    portrait->width = portrait->height = 16;
    portrait->pixels.assign(16 * 16 * 4, 255);
    portrait->id = Image::NextId();
    boss->sprite = Sprite{portrait, Rect{0, 0, 8, 16}, "boss3"};
    boss->color = Color{1, 0.5f, 0.25f, 0.75f};
    boss->imageType = UiImageType::Filled;
    boss->fillMethod = UiFillMethod::Radial360;
    boss->fillAmount = 0.4f;
    // The copy goes under a second canvas, so its equal screen rect shows that anchors, pivot and
    // offset all came along.
    Canvas* scope = MakeCanvas(1, "Scope");
    GameObject* copy = SceneLoader::Clone(boss->gameObject(), scope->transform());
    UiImage* c = copy->GetComponent<UiImage>();
    ASSERT_NE(c, nullptr);
    // The same image object, shared and not duplicated.
    EXPECT_EQ(c->sprite.image, portrait);
    EXPECT_EQ(c->sprite.rect, (Rect{0, 0, 8, 16}));
    EXPECT_EQ(c->color, boss->color);
    EXPECT_EQ(c->fillMethod, UiFillMethod::Radial360);
    EXPECT_FLOAT_EQ(c->fillAmount, 0.4f);
    EXPECT_EQ(copy->GetComponent<UiRect>()->ScreenRect(), rect->ScreenRect());
}

TEST_F(UiDataTest, BadContentNamesFileObjectAndField) {
    WritePng("Sprites/Store/M24.png", 4, 4);
    Write("Sprites/BadAtlas.json", R"({"type": "SpriteAtlas", "sprites": ["Sprites/Store/M24", "Sprites/Store/Gone"]})");
    try {
        SpriteAtlas::Load("Sprites/BadAtlas");
        // Reached only if nothing was thrown; without it, a load that accepts the bad content
        // would pass.
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.File()).find("BadAtlas"), std::string::npos);
        // Entries are counted from 0, so this is the second one.
        EXPECT_EQ(e.FieldName(), "sprites[1]");
        EXPECT_NE(e.Problem().find("Sprites/Store/Gone"), std::string::npos);
    }
    Write("Sprites/BadList.json", R"(["Sprites/Store/M24", 7])");
    try {
        SpriteAtlas::Load("Sprites/BadList");
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.File(), "Sprites/BadList.json");
        // A bare list has no "sprites" key, yet its entries are reported under that name as in the
        // asset form.
        EXPECT_EQ(e.FieldName(), "sprites[1]");
    }
    Write("Scenes/Bad.json", R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Icon", "components": [{"type": "UiRect"}, {"type": "UiImage", "sprite": "Sprites/StoreAtlas#Nope"}]}]}]})");
    try {
        SceneLoader::LoadSceneFile("Scenes/Bad");
        FAIL() << "expected a content error";
    } catch (const ContentError& e) {
        // In a scene, a sprite that cannot be resolved is an error, reported against the object
        // that holds the image and not its canvas.
        EXPECT_EQ(e.ObjectName(), "Icon");
        EXPECT_EQ(e.FieldName(), "sprite");
    }
}

}  // namespace
}  // namespace uitest
