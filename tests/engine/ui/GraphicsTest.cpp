/*
 * Checks the quads the UI system emits for images: the rectangle and uvs a quad covers, how
 * partial fills crop it, and how group alpha, masks and tree order affect the list. The tests
 * share a fixture that puts one 200x200 image on a canvas. A test sets fields on that image or
 * adds objects around it, rebuilds the draw list and reads the quads, so a changed field has to
 * show in the next rebuild. The last test runs world frames instead and reads the list the
 * installed system leaves behind.
 */
#include "UiTestUtil.hpp"

namespace uitest {
namespace {

class GraphicsTest : public UiFixture {
protected:
    Canvas* canvas = nullptr;
    UiImage* image = nullptr;
    void SetUp() override {
        canvas = MakeCanvas();
        // MakeImage anchors at the parent's lower-left corner with a centred pivot, so the
        // position is the image's centre: 300 - 100 = 200 and 400 - 100 = 300.
        image = MakeImage(canvas, {300, 400}, {200, 200});  // rect 200..400 x 300..500
    }
    // Returned by value, so a test can hold one list while it rebuilds another. The list spans all
    // canvases, so counts include whatever a test has added.
    std::vector<UiQuad> Quads() { return Ui::Rebuild().quads; }
    // Adds up the quads one by one. Overlapping quads count twice, so a fill that draws a region
    // twice shows up as too much area.
    float CoveredArea() {
        float a = 0;
        for (const UiQuad& q : Quads()) a += QuadArea(q);
        return a;
    }
};

TEST_F(GraphicsTest, SimpleImageIsOneQuadOverItsRect) {
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(Bounds(quads[0]), (Rect{200, 300, 200, 200}));
    // Corners 0 and 2 lie opposite each other, so these two checks fix the whole uv rectangle.
    EXPECT_EQ(quads[0].uvs[0], Vec2(0, 0));
    EXPECT_EQ(quads[0].uvs[2], Vec2(1, 1));
    // A clip whose width is not positive stands for no clipping; the mask test relies on the same
    // convention.
    EXPECT_LE(quads[0].clip.width, 0);
}

TEST_F(GraphicsTest, LinearFillsCropGeometryAndUvs) {
    struct Case {
        UiFillMethod method;
        int origin;
        Rect rect;   // expected screen rect at fill 0.3
        // Held as x, y, width, height, so the far corner is x + width. For the right origin, 60 of
        // 200 units remain, starting at 400 - 60 = 340, and the uvs start at 1 - 0.3 = 0.7: the
        // texture is cropped, not squeezed.
        Rect uv;
    } cases[] = {
        {UiFillMethod::Horizontal, UiFillOrigin::Left, {200, 300, 60, 200}, {0, 0, 0.3f, 1}},
        {UiFillMethod::Horizontal, UiFillOrigin::Right, {340, 300, 60, 200}, {0.7f, 0, 0.3f, 1}},
        {UiFillMethod::Vertical, UiFillOrigin::Bottom, {200, 300, 200, 60}, {0, 0, 1, 0.3f}},
        {UiFillMethod::Vertical, UiFillOrigin::Top, {200, 440, 200, 60}, {0, 0.7f, 1, 0.3f}},
    };
    image->imageType = UiImageType::Filled;
    // An uneven share exposes a mix-up of the filled and the empty part: 60 units against 140.
    image->fillAmount = 0.3f;
    for (const auto& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        auto quads = Quads();
        ASSERT_EQ(quads.size(), 1u);
        Rect b = Bounds(quads[0]);
        EXPECT_NEAR(b.x, c.rect.x, 1e-3f);
        EXPECT_NEAR(b.y, c.rect.y, 1e-3f);
        EXPECT_NEAR(b.width, c.rect.width, 1e-3f);
        EXPECT_NEAR(b.height, c.rect.height, 1e-3f);
        EXPECT_NEAR(quads[0].uvs[0].x, c.uv.x, 1e-5f);
        EXPECT_NEAR(quads[0].uvs[0].y, c.uv.y, 1e-5f);
        EXPECT_NEAR(quads[0].uvs[2].x, c.uv.x + c.uv.width, 1e-5f);
        EXPECT_NEAR(quads[0].uvs[2].y, c.uv.y + c.uv.height, 1e-5f);
    }
    // An empty fill must yield no quad at all, not one with zero area.
    image->fillAmount = 0;
    EXPECT_TRUE(Quads().empty());
}

TEST_F(GraphicsTest, RadialFillCoversTheSweptShare) {
    image->imageType = UiImageType::Filled;
    image->fillMethod = UiFillMethod::Radial360;
    // The amounts below are multiples of an eighth turn, where the edge of the sweep meets a
    // corner or the middle of a side. An eighth is a triangle of 100 * 100 / 2 = 5000, which is
    // 0.125 * 40000. At a sixteenth the area would be about 2071 instead of 2500, so other amounts
    // can't be added freely.
    const float full = 200 * 200;
    for (int origin = 0; origin < 4; ++origin)
        for (bool cw : {true, false})
            for (float f : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 0.875f, 1.0f}) {
                image->fillOrigin = origin;
                image->fillClockwise = cw;
                image->fillAmount = f;
                // The loops make 4 * 2 * 7 = 56 combinations; the trace names the one that failed.
                SCOPED_TRACE(::testing::Message() << "origin " << origin << " cw " << cw << " fill " << f);
                // On a square, the swept share at these angles is exactly the area share.
                EXPECT_NEAR(CoveredArea(), f * full, 1.0f);
            }
    image->fillAmount = 0;
    EXPECT_TRUE(Quads().empty());
}

// Complements the area test, which can't tell which half of the image is covered. A half fill must
// lie wholly on one side of a line through the centre, and the sign of a dot product decides the
// side.
TEST_F(GraphicsTest, RadialFillStartsAtItsOriginAndTurnsTheRightWay) {
    image->imageType = UiImageType::Filled;
    image->fillMethod = UiFillMethod::Radial360;
    image->fillAmount = 0.5f;
    struct Case {
        int origin;
        bool cw;
        Vec2 side;  // the covered half lies on this side of the centre
    } cases[] = {
        {UiFillOrigin::RadialBottom, true, {-1, 0}},  // bottom, clockwise: through the left
        {UiFillOrigin::RadialBottom, false, {1, 0}},
        {UiFillOrigin::RadialTop, true, {1, 0}},  // top, clockwise: through the right
        {UiFillOrigin::RadialRight, true, {0, -1}},
        {UiFillOrigin::RadialLeft, true, {0, 1}},
    };
    Vec2 centre{300, 400};
    for (const auto& c : cases) {
        image->fillOrigin = c.origin;
        image->fillClockwise = c.cw;
        SCOPED_TRACE(::testing::Message() << "origin " << c.origin << " cw " << c.cw);
        auto quads = Quads();
        // Without this an empty list would pass, as the loop below would check nothing.
        ASSERT_FALSE(quads.empty());
        for (const UiQuad& q : quads)
            for (const Vec2& p : q.corners) EXPECT_GE(glm::dot(p - centre, c.side), -1e-3f);
    }
    // A quarter from the top, clockwise: the upper-right quadrant exactly.
    image->fillOrigin = UiFillOrigin::RadialTop;
    image->fillClockwise = true;
    image->fillAmount = 0.25f;
    // Joins the boxes of all quads, since a sector may be cut into several. The union starts from
    // a real quad because an empty rect at the origin would stretch it to (0, 0).
    Rect b = Bounds(Quads()[0]);
    for (const UiQuad& q : Quads()) {
        Rect qb = Bounds(q);
        b = Rect::MinMax(std::min(b.x, qb.x), std::min(b.y, qb.y), std::max(b.XMax(), qb.XMax()), std::max(b.YMax(), qb.YMax()));
    }
    EXPECT_EQ(b, (Rect{300, 400, 100, 100}));
}

TEST_F(GraphicsTest, CanvasGroupAlphaMultipliesThroughNestedGroups) {
    // This image stays outside both groups and serves as the control: its alpha must remain 0.8.
    image->color = Color{1, 0, 0, 0.8f};
    UiRect* outer = MakeRect(canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, "Outer");
    outer->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    UiRect* inner = MakeRect(outer, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}, "Inner");
    inner->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->gameObject()->AddComponent<UiImage>()->color = Color{0, 1, 0, 0.8f};
    auto quads = Quads();
    // The outer rect has no graphic, so only the fixture's image and the inner one draw.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.8f);
    // Both groups apply: 0.8 * 0.5 * 0.5 = 0.2. Only alpha is multiplied, so green stays at 1.
    EXPECT_FLOAT_EQ(quads[1].color.a, 0.8f * 0.25f);
    EXPECT_FLOAT_EQ(quads[1].color.g, 1.0f);
    // Fully faded groups draw nothing.
    outer->gameObject()->GetComponent<CanvasGroup>()->alpha = 0;
    EXPECT_EQ(Quads().size(), 1u);
}

TEST_F(GraphicsTest, DrawOrderIsTreeOrderThenCanvasSortOrder) {
    // The front canvas is created before the back one, so creation order alone would give the
    // wrong result. The fixture's canvas sits between them with sort order 0.
    Canvas* front = MakeCanvas(5, "Front");
    Canvas* back = MakeCanvas(-1, "Back");
    MakeImage(front, {10, 10}, {10, 10})->color = Color::Blue;
    MakeImage(back, {10, 10}, {10, 10})->color = Color::Green;
    // Parented to the image, so it must come after its parent but before the parent's next
    // sibling.
    UiImage* child = MakeImage(image, {0, 0}, {10, 10}, "Child");
    child->color = Color::Red;
    UiImage* sibling = MakeImage(canvas, {0, 0}, {10, 10}, "Sibling");
    sibling->color = Color::Yellow;
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_EQ(quads[0].color, Color::Green);   // sort order -1
    EXPECT_EQ(quads[1].color, Color::White);   // the image, then its child, then its sibling
    EXPECT_EQ(quads[2].color, Color::Red);
    EXPECT_EQ(quads[3].color, Color::Yellow);
    EXPECT_EQ(quads[4].color, Color::Blue);    // sort order 5
    // Hidden objects and disabled graphics draw nothing.
    child->gameObject()->SetActive(false);
    sibling->SetEnabled(false);
    // Five quads less the inactive child and the disabled sibling.
    EXPECT_EQ(Quads().size(), 3u);
}

TEST_F(GraphicsTest, MasksClipDescendants) {
    UiRect* scope = MakeRect(canvas, {0, 0}, {0.5f, 0.5f}, {500, 500}, {400, 200}, "Scope");  // 300..700 x 400..600
    UiMask* mask = scope->gameObject()->AddComponent<UiMask>();
    scope->gameObject()->AddComponent<UiImage>();
    // Centred on the mask's lower-left corner, so three quarters of it lie outside. The quad is
    // still emitted and carries the clip rect.
    MakeImage(scope, {0, 0}, {50, 50}, "Inside");
    auto quads = Quads();
    // In order: the fixture's image, the mask's own graphic, the child.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_LE(quads[1].clip.width, 0);  // the mask's own graphic is not clipped by itself
    EXPECT_EQ(quads[2].clip, (Rect{300, 400, 400, 200}));
    EXPECT_EQ(quads[2].circleRadius, 0);

    mask->shape = UiMaskShape::Circle;
    mask->showMaskGraphic = false;
    quads = Quads();
    // Hiding the mask's graphic removes its quad, but the mask still clips the child, which moves
    // up to index 1.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[1].circleCenter, Vec2(500, 500));
    // The circle takes half the shorter side: 200 / 2 = 100, not 400 / 2.
    EXPECT_FLOAT_EQ(quads[1].circleRadius, 100);
}

TEST_F(GraphicsTest, SpriteSubRectAndPreserveAspect) {
    auto img = std::make_shared<Image>();
    img->width = 400;
    img->height = 200;
    img->pixels.assign(400 * 200 * 4, 255);
    // The sprite uses x 100..300 of 400 and y 0..100 of 200, which gives u 0.25..0.75 and v 0..0.5
    // below.
    image->sprite = Sprite{img, Rect{100, 0, 200, 100}, "half"};
    image->preserveAspect = true;
    auto quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].image, img);
    // The width limits the scale, so the height becomes 100 and the spare 100 is split evenly: 300
    // + 50 = 350.
    EXPECT_EQ(Bounds(quads[0]), (Rect{200, 350, 200, 100}));  // 2:1 inside the 200x200 rect, centred
    EXPECT_FLOAT_EQ(quads[0].uvs[0].x, 0.25f);
    EXPECT_FLOAT_EQ(quads[0].uvs[2].x, 0.75f);
    EXPECT_FLOAT_EQ(quads[0].uvs[2].y, 0.5f);
}

// Reads DrawList without calling Rebuild, so a frame has to run after each change before the list
// is checked.
TEST_F(GraphicsTest, SystemBuildsTheListEachFrame) {
    world.Frame(1.0f / 60);
    EXPECT_EQ(Ui::DrawList().quads.size(), 1u);
    EXPECT_EQ(Ui::DrawList().screenWidth, 1080);
    image->gameObject()->SetActive(false);
    world.Frame(1.0f / 60);
    EXPECT_TRUE(Ui::DrawList().quads.empty());
}

}  // namespace
}  // namespace uitest
