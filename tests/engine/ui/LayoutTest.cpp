/*
 * Checks how anchors, pivots, sizes and the canvas scale turn into rectangles on the screen. The
 * tests build rects under a canvas, change the screen size, scale mode or transform, and read the
 * screen rect again, so layout has to follow such changes on the same objects. Expected values are
 * worked out by hand in pixels with the origin at the lower left.
 */
#include "UiTestUtil.hpp"

namespace uitest {
namespace {

struct AnchorCase {
    const char* name;
    // Anchors are fractions of the parent, and pos moves the pivot away from the anchor. The size
    // is added to the span between the anchors, so a full stretch with -40 gives 1080 - 40 = 1040.
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    // Expected screen rect for 1080x1920 portrait and 1920x1080 landscape.
    Rect portrait, landscape;
};

class LayoutTest : public UiFixture {};

// Reference 1080x1920, match 0.5: portrait scale 1; landscape scale
// 2^((log2(1920/1080) + log2(1080/1920)) / 2) = 1, so the canvas is 1920x1080 units.
TEST_F(LayoutTest, AnchorsAndPivotsFollowTheScreenAspect) {
    // In the top-left case the pivot is at 1920 - 30 = 1890 and the rect hangs below it, so its
    // lower edge is 1890 - 100 = 1790. With the offset pivot, x is 540 + 100 - 0.25 * 80 = 620 and
    // y is 960 - 0.75 * 40 = 930.
    const AnchorCase cases[] = {
        {"top-left", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {200, 100}, {20, 1790, 200, 100}, {20, 950, 200, 100}},
        {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 60}, {490, 930, 100, 60}, {910, 510, 100, 60}},
        {"bottom-right", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 40}, {1020, 10, 50, 40}, {1860, 10, 50, 40}},
        {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 1040, 1880}, {20, 20, 1880, 1040}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 150}, {0, 1770, 1080, 150}, {0, 930, 1920, 150}},
        {"pivot offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {100, 0}, {80, 40}, {620, 930, 80, 40}, {1040, 510, 80, 40}},
    };
    Canvas* canvas = MakeCanvas();
    for (const auto& c : cases) {
        UiRect* r = MakeRect(canvas, c.anchorMin, c.pivot, c.pos, c.size, c.name);
        // MakeRect gives both anchors the same value, so the stretched cases need the upper one
        // set afterwards.
        r->anchorMax = c.anchorMax;
        for (int landscape = 0; landscape < 2; ++landscape) {
            Canvas::SetScreenSize(landscape ? 1920 : 1080, landscape ? 1080 : 1920);
            Rect got = r->ScreenRect(), want = landscape ? c.landscape : c.portrait;
            SCOPED_TRACE(std::string(c.name) + (landscape ? " landscape" : " portrait"));
            EXPECT_NEAR(got.x, want.x, 1e-3f);
            EXPECT_NEAR(got.y, want.y, 1e-3f);
            EXPECT_NEAR(got.width, want.width, 1e-3f);
            EXPECT_NEAR(got.height, want.height, 1e-3f);
        }
    }
}

TEST_F(LayoutTest, ScalerMatchesWidthOrHeight) {
    Canvas* canvas = MakeCanvas();
    Canvas::SetScreenSize(1920, 1080);
    canvas->matchWidthOrHeight = 0;  // width decides: 1920 / 1080
    EXPECT_NEAR(canvas->ScaleFactor(), 1920.0f / 1080.0f, 1e-4f);
    // The size is in canvas units: 1080 / 1.778 = 607.5.
    EXPECT_NEAR(canvas->Size().y, 1080.0f / (1920.0f / 1080.0f), 1e-2f);
    canvas->matchWidthOrHeight = 1;  // height decides: 1080 / 1920
    EXPECT_NEAR(canvas->ScaleFactor(), 1080.0f / 1920.0f, 1e-4f);
    // A centred 200-unit square follows the scale in pixels.
    UiRect* r = MakeRect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    // 200 * 0.5625 = 112.5 pixels, while the centre stays at half of 1920.
    EXPECT_NEAR(r->ScreenRect().width, 200 * 1080.0f / 1920.0f, 1e-3f);
    EXPECT_NEAR(r->ScreenRect().Center().x, 960, 1e-3f);
    canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
    canvas->scaleFactor = 2;
    // In this mode the factor is taken as given, whatever the screen size: 200 * 2 = 400.
    EXPECT_NEAR(r->ScreenRect().width, 400, 1e-3f);
}

TEST_F(LayoutTest, ChildrenFollowParentScaleAndRotation) {
    Canvas* canvas = MakeCanvas();
    UiRect* parent = MakeRect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    parent->transform()->SetLocalScale({2, 2, 1});
    // Anchor and pivot are both the top-right corner, so the corners must still meet after
    // scaling, and the child's 50 units become 100.
    UiRect* child = MakeRect(parent, {1, 1}, {1, 1}, {0, 0}, {50, 50});
    // Top-right corners coincide; the child is scaled with its parent.
    Rect p = parent->ScreenRect(), c = child->ScreenRect();
    EXPECT_NEAR(p.width, 400, 1e-3f);
    EXPECT_NEAR(c.XMax(), p.XMax(), 1e-3f);
    EXPECT_NEAR(c.YMax(), p.YMax(), 1e-3f);
    EXPECT_NEAR(c.width, 100, 1e-3f);

    // A quarter turn about the pivot swaps the screen extent; positive roll turns anticlockwise.
    parent->transform()->SetLocalScale({1, 1, 1});
    parent->transform()->SetLocalEulerAngles({0, 0, 90});
    p = parent->ScreenRect();
    EXPECT_NEAR(p.width, 100, 1e-3f);
    EXPECT_NEAR(p.height, 200, 1e-3f);
    // Filled from the bottom-left corner on, with index 2 opposite it.
    Vec2 corners[4];
    parent->ScreenCorners(corners);
    // Bottom-left corner (-100, -50) of the unrotated rect goes to (50, -100) from the centre.
    EXPECT_NEAR(corners[0].x - 540, 50, 1e-3f);
    EXPECT_NEAR(corners[0].y - 960, -100, 1e-3f);
    // The way back: the turned corner must return to its unrotated place relative to the pivot.
    // The result can be empty, so it is tested before use.
    auto local = parent->ScreenToLocal(corners[2]);
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 100, 1e-3f);
    EXPECT_NEAR(local->y, 50, 1e-3f);
}

TEST_F(LayoutTest, ObjectsWithoutRectPassTheirParentsPlacementThrough) {
    Canvas* canvas = MakeCanvas();
    UiRect* parent = MakeRect(canvas, {0, 0}, {0, 0}, {100, 100}, {300, 300});
    // Has no UiRect, so the leaf must be laid out against the nearest rect above it.
    GameObject* plain = GameObject::Create("Group", parent->transform());
    GameObject* leaf = GameObject::Create("Leaf", plain->transform());
    UiRect* r = leaf->AddComponent<UiRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // With full stretch and no extra size the leaf copies the rect it is laid out in, which
    // reveals which one was used.
    r->sizeDelta = {0, 0};
    EXPECT_EQ(r->ScreenRect(), (Rect{100, 100, 300, 300}));
}

}  // namespace
}  // namespace uitest
