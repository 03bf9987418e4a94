/*
 * Checks which UI element takes a point and how a press on the UI is reported to the rest of the
 * program. Two stacked images share a centre, and the tests change order, visibility, groups,
 * canvases and masks, then ask Raycast for the winner. The later tests send pointer events
 * instead: each helper runs a frame, so the state they read is that of the frame just finished.
 * The last one swaps in its own pointer source and then gives control back to the input module.
 */
#include "UiTestUtil.hpp"

namespace uitest {
namespace {

class HitTest : public UiFixture {
protected:
    Canvas* canvas = nullptr;
    UiImage* bottom = nullptr;
    UiImage* top = nullptr;
    // The centre of both images, so a hit on the lower one means the upper one was passed over.
    const Vec2 point{300, 400};
    void SetUp() override {
        canvas = MakeCanvas();
        bottom = MakeImage(canvas, {300, 400}, {200, 200}, "Bottom");
        top = MakeImage(canvas, {300, 400}, {100, 100}, "Top");  // drawn later, on top
    }
};

TEST_F(HitTest, TheLastDrawnElementTakesThePoint) {
    EXPECT_EQ(Ui::Raycast(point).graphic, top);
    // The top image spans 250..350 x 350..450 and the bottom one 200..400 x 300..500, so this
    // point lies in the bottom one alone.
    EXPECT_EQ(Ui::Raycast({220, 320}).graphic, bottom);  // outside the top one
    EXPECT_FALSE(Ui::Raycast({50, 50}));
    // Reordering siblings changes the winner.
    top->transform()->SetAsFirstSibling();
    EXPECT_EQ(Ui::Raycast(point).graphic, bottom);
}

TEST_F(HitTest, ElementsThatMustNotTakeTouches) {
    GameObject* groupObject = top->gameObject();
    struct Case {
        const char* name;
        std::function<void()> apply;
        // When false, the touch must fall through to the bottom image. The parent-group case is
        // the exception: its group covers both images, so nothing is hit.
        bool topWins;
    } cases[] = {
        {"hidden", [&] { groupObject->SetActive(false); }, false},
        {"graphic disabled", [&] { top->SetEnabled(false); }, false},
        {"not a raycast target", [&] { top->raycastTarget = false; }, false},
        {"transparent image still takes it", [&] { top->color.a = 0; }, true},
        {"group does not block", [&] { groupObject->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, false},
        {"faded and not interactable", [&] {
             // Neither setting is enough alone: the two cases after this one show that a faded
             // group and a non-interactable group each still take the touch.
             auto* g = groupObject->AddComponent<CanvasGroup>();
             g->alpha = 0;
             g->interactable = false;
         }, false},
        {"faded but interactable", [&] { groupObject->AddComponent<CanvasGroup>()->alpha = 0; }, true},
        {"not interactable but visible blocks", [&] { groupObject->AddComponent<CanvasGroup>()->interactable = false; }, true},
        {"parent group does not block", [&] { canvas->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh state for each case.
        groupObject->SetActive(true);
        top->SetEnabled(true);
        top->raycastTarget = true;
        top->color.a = 1;
        // Groups added by earlier cases stay on their objects, so they are disabled here.
        // Otherwise the first one that does not block would decide the later cases too.
        for (GameObject* go : {groupObject, canvas->gameObject()})
            for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) g->SetEnabled(false);
        c.apply();
        UiHit hit = Ui::Raycast(point);
        if (c.topWins)
            EXPECT_EQ(hit.graphic, top);
        else if (std::string(c.name) == "parent group does not block")
            EXPECT_FALSE(hit);
        else
            EXPECT_EQ(hit.graphic, bottom);
    }
}

TEST_F(HitTest, HigherSortOrderCanvasWinsAndMasksLimitTouches) {
    Canvas* overlay = MakeCanvas(10, "Overlay");
    UiImage* popup = MakeImage(overlay, {300, 400}, {50, 50}, "Popup");
    // 20 beats the overlay's 10, so the popup loses although its canvas was made later; at 0 it
    // wins.
    canvas->sortOrder = 20;
    EXPECT_EQ(Ui::Raycast(point).graphic, top);
    canvas->sortOrder = 0;
    EXPECT_EQ(Ui::Raycast(point).graphic, popup);
    popup->gameObject()->SetActive(false);

    // A circular mask: a child's corner outside the circle is not touchable there.
    UiRect* scope = MakeRect(canvas, {0, 0}, {0.5f, 0.5f}, {700, 700}, {200, 200}, "Scope");
    scope->gameObject()->AddComponent<UiMask>()->shape = UiMaskShape::Circle;
    // Positioned from the scope's lower-left corner at (600, 600), so it is centred at (700, 700)
    // and fills the scope's rect.
    UiImage* lens = MakeImage(scope, {100, 100}, {200, 200}, "Lens");
    EXPECT_EQ(Ui::Raycast({700, 700}).graphic, lens);
    EXPECT_EQ(Ui::Raycast({790, 700}).graphic, lens);
    // The offset from the centre is (95, 95), about 134 units and beyond the radius of 100. The
    // point at 790 is only 90 away.
    EXPECT_FALSE(Ui::Raycast({795, 795}));  // inside the rect, outside the circle
}

TEST_F(HitTest, APressOnUiIsHiddenFromTheGame) {
    Down(point);
    EXPECT_TRUE(Ui::PointerOverUi());
    EXPECT_TRUE(Input::PointerOverUi());
    Move({50, 50});  // still the UI's press while held, even off the element
    EXPECT_TRUE(Input::PointerOverUi());
    Up({50, 50});
    EXPECT_TRUE(Input::PointerOverUi());  // through the release frame
    world.Frame(1.0f / 60);
    EXPECT_FALSE(Input::PointerOverUi());

    Down({50, 50});  // the 3D view
    EXPECT_FALSE(Input::PointerOverUi());
    Up({50, 50});
}

TEST_F(HitTest, AnInstalledPointerSourceReplacesTheInputModule) {
    int clicks = 0;
    top->gameObject()->AddComponent<UiButton>()->onClick.Add([&] { ++clicks; });
    // The source captures this by reference, so changing it between frames is enough to script the
    // pointer.
    UiPointerState replay;
    Ui::SetPointerSource([&] { return replay; });
    replay = {point, true};
    world.Frame(1.0f / 60);
    replay.down = false;
    world.Frame(1.0f / 60);
    // One frame pressed and one released at the same point make a single click.
    EXPECT_EQ(clicks, 1);
    // The source refers to a local variable, so it must be removed before the test returns.
    Ui::SetPointerSource(nullptr);
    Tap(point);  // the input module again
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace uitest
