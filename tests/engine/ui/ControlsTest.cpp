/*
 * Plays touches and time against UI controls, then checks what they report and where they end up
 * on screen. One fixture starts from an empty canvas, the other from a snapping list of five
 * panels. A test presses, moves and releases at screen points, lets the world run, and reads the
 * counters filled by its listeners along with the elements' own state. Many results are animated,
 * so the time run before a check decides what it sees. The time scale is static, so a test that
 * stops it sets it back to 1.
 */
#include "UiTestUtil.hpp"

namespace uitest {
namespace {

class ControlsTest : public UiFixture {
protected:
    Canvas* canvas = nullptr;
    void SetUp() override { canvas = MakeCanvas(); }
    // The listener keeps the raw pointer, so the counter must outlive the button's last click.
    UiButton* MakeButton(Vec2 centre, Vec2 size, int* clicks) {
        UiImage* img = MakeImage(canvas, centre, size, "Button");
        UiButton* b = img->gameObject()->AddComponent<UiButton>();
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(ControlsTest, ButtonClicksOnceOnDownAndUpInside) {
    int clicks = 0;
    UiButton* button = MakeButton({300, 400}, {200, 100}, &clicks);
    world.Frame(1.0f / 60);
    struct Case {
        const char* name;
        Vec2 down, up;
        int clicks;
    } cases[] = {
        {"inside", {300, 400}, {320, 410}, 1},
        {"released outside", {300, 400}, {600, 900}, 0},
        {"pressed outside", {600, 900}, {300, 400}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        Down(c.down);
        Move(c.up);
        Up(c.up);
        // Runs on after the release so that a click raised a few frames late is counted too, which
        // matters for the cases that expect 0.
        world.RunFrames(3);
        EXPECT_EQ(clicks, c.clicks);
    }
    // Not interactable, directly or through a group: no click.
    clicks = 0;
    button->interactable = false;
    Tap({300, 400});
    // Switched back on so that only the group can stop the second tap; the one check below covers
    // both taps.
    button->interactable = true;
    canvas->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    Tap({300, 400});
    EXPECT_EQ(clicks, 0);
}

TEST_F(ControlsTest, ButtonShowsPressFeedbackWhileHeld) {
    int clicks = 0;
    UiButton* button = MakeButton({300, 400}, {200, 100}, &clicks);
    UiImage* image = button->GetComponent<UiImage>();
    UiRect* rect = button->GetComponent<UiRect>();
    button->transform()->SetLocalScale({2, 2, 1});  // a pulse tween may own the scale
    Down({300, 400});
    EXPECT_TRUE(button->IsPressed());
    // 200 wide at scale 2 is 400, and the press factor multiplies that without touching the local
    // scale, which must still read 2.
    EXPECT_NEAR(rect->ScreenRect().width, 400 * button->pressedScale, 1e-3f);
    EXPECT_EQ(button->transform()->LocalScale(), Vec3(2, 2, 1));
    EXPECT_EQ(image->Tint(), button->pressedColor);
    // Tinted in the draw list too.
    EXPECT_EQ(Ui::DrawList().quads.at(0).color, button->pressedColor);
    // Changes the scale while the button is held. A release that restored a scale saved at the
    // press would give a width of 400, not 200.
    button->transform()->SetLocalScale({1, 1, 1});
    Up({300, 400});
    EXPECT_FALSE(button->IsPressed());
    EXPECT_NEAR(rect->ScreenRect().width, 200, 1e-3f);
    EXPECT_EQ(image->Tint(), Color::White);
    EXPECT_EQ(clicks, 1);
    // Disabled buttons show the disabled tint.
    button->interactable = false;
    world.Frame(1.0f / 60);
    EXPECT_EQ(image->Tint(), button->disabledColor);
}

TEST_F(ControlsTest, ToggleFlipsRaisesAndSlidesItsKnob) {
    UiImage* bg = MakeImage(canvas, {300, 400}, {160, 60}, "Switch");
    UiToggle* toggle = bg->gameObject()->AddComponent<UiToggle>();
    UiImage* knobImage = MakeImage(bg, {80, 30}, {50, 50}, "Knob");
    UiRect* knob = knobImage->GetComponent<UiRect>();
    // With both anchors in the middle of the background, anchoredPosition is the offset from that
    // middle, which is how knobOffX and knobOnX are measured.
    knob->anchorMin = knob->anchorMax = {0.5f, 0.5f};
    toggle->knob = knob;
    toggle->background = bg;
    std::vector<bool> events;
    toggle->onValueChanged.Add([&](bool v) { events.push_back(v); });
    world.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(knob->anchoredPosition.x, toggle->knobOffX);
    EXPECT_EQ(bg->color, toggle->offColor);

    Tap({300, 400});
    EXPECT_TRUE(toggle->isOn);
    EXPECT_EQ(events, std::vector<bool>{true});
    world.Frame(1.0f / 60);
    // Sliding: between the two ends for a moment, then at the on end.
    EXPECT_GT(knob->anchoredPosition.x, toggle->knobOffX);
    EXPECT_LT(knob->anchoredPosition.x, toggle->knobOnX);
    Time::timeScale = 0;  // the switch runs on unscaled time
    world.RunSeconds(0.3f);
    Time::timeScale = 1;
    EXPECT_FLOAT_EQ(knob->anchoredPosition.x, toggle->knobOnX);
    EXPECT_EQ(bg->color, toggle->onColor);

    toggle->SetIsOn(false, false);  // silent set
    toggle->SetIsOn(false);         // no change, no event
    EXPECT_EQ(events.size(), 1u);
    // Also proves that the silent set took effect: from off a tap raises true, while a toggle
    // still on would have raised false.
    Tap({300, 400});
    EXPECT_EQ(events, (std::vector<bool>{true, true}));
}

class ScrollSnapTest : public UiFixture {
protected:
    ScrollSnap* snap = nullptr;
    UiRect* content = nullptr;
    std::vector<std::pair<int, int>> events;
    static constexpr int kPanels = 5;
    void SetUp() override {
        Canvas* canvas = MakeCanvas();
        // Viewport 600 wide centred at x 540; panels 400 wide.
        UiImage* viewport = MakeImage(canvas, {540, 960}, {600, 300}, "Viewport");
        viewport->color.a = 0;  // an invisible touch area
        snap = viewport->gameObject()->AddComponent<ScrollSnap>();
        // 400 * 5 = 2000 wide, one slot of 400 for each panel.
        content = MakeRect(viewport, {0, 0.5f}, {0, 0.5f}, {0, 0}, {400.0f * kPanels, 300}, "Content");
        snap->content = content;
        for (int i = 0; i < kPanels; ++i) {
            UiRect* panel = MakeRect(viewport, {0, 0}, {0.5f, 0.5f}, {0, 0}, {400, 300}, "Panel");
            panel->gameObject()->AddComponent<UiImage>();
            snap->AddPanel(panel->gameObject(), i);
        }
        snap->onPanelCentered.Add([this](int index, int previous) { events.emplace_back(index, previous); });
        world.Frame(1.0f / 60);
    }
    float PanelCentreX(int i) { return snap->Panel(i)->GetComponent<UiRect>()->ScreenRect().Center().x; }
    // Splits the way into equal moves, the last landing on the end point. The same distance in
    // fewer steps makes a faster drag. At least one step is needed, or no move is sent. Without
    // the cast, i / steps would be 0 until the last step.
    void Drag(Vec2 from, Vec2 to, int steps) {
        Down(from);
        for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / steps));
        Up(to);
    }
};

TEST_F(ScrollSnapTest, CentresThePanelNearestTheCentreAfterADrag) {
    EXPECT_EQ(snap->PanelCount(), kPanels);
    EXPECT_EQ(snap->CenteredIndex(), 0);
    EXPECT_NEAR(PanelCentreX(0), 540, 1e-2f);
    events.clear();

    // Slowly left by 1.3 panels: the list settles on panel 1.
    Drag({700, 960}, {180, 960}, 40);
    world.RunSeconds(0.5f);
    EXPECT_EQ(snap->CenteredIndex(), 1);
    EXPECT_NEAR(PanelCentreX(1), 540, 0.5f);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{1, 0}}));

    // A quick short flick to the left turns one page.
    Drag({600, 960}, {520, 960}, 1);
    world.RunSeconds(0.5f);
    EXPECT_EQ(snap->CenteredIndex(), 2);
    // A slow short drag does not.
    Drag({600, 960}, {560, 960}, 20);
    world.RunSeconds(0.5f);
    EXPECT_EQ(snap->CenteredIndex(), 2);
    // Dragging far past the end stops on the last panel.
    Drag({900, 960}, {100, 960}, 20);
    Drag({900, 960}, {100, 960}, 20);
    world.RunSeconds(0.5f);
    EXPECT_EQ(snap->CenteredIndex(), kPanels - 1);
    EXPECT_NEAR(PanelCentreX(kPanels - 1), 540, 0.5f);
}

TEST_F(ScrollSnapTest, GoToAddAndRemove) {
    events.clear();
    snap->GoTo(3);
    EXPECT_EQ(snap->CenteredIndex(), 3);
    // No frame has run since GoTo: without the second argument it jumps, and both position and
    // event are there at once.
    EXPECT_NEAR(PanelCentreX(3), 540, 1e-2f);
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{3, 0}}));
    snap->GoTo(3);
    EXPECT_EQ(events.size(), 1u);  // no change, no event
    snap->GoTo(99);
    EXPECT_EQ(snap->CenteredIndex(), kPanels - 1);

    // Panels removed while the list glides to them: it settles on the last one left.
    snap->GoTo(0);
    snap->GoTo(4, true);
    world.Frame(1.0f / 60);
    // Highest index first: removing 3 before 4 would shift the old panel 4 down to index 3.
    snap->RemovePanel(4);
    snap->RemovePanel(3);
    world.RunSeconds(0.5f);
    EXPECT_EQ(snap->CenteredIndex(), 2);
    EXPECT_NEAR(PanelCentreX(2), 540, 0.5f);

    snap->RemovePanel(0);
    EXPECT_EQ(snap->PanelCount(), kPanels - 3);
    snap->RemoveAllPanels();
    EXPECT_EQ(snap->PanelCount(), 0);
    EXPECT_EQ(snap->CenteredIndex(), -1);
    world.Frame(1.0f / 60);  // removed panels are destroyed at frame end, no crash
    EXPECT_TRUE(Ui::Raycast({540, 960}));  // the viewport itself still takes touches
}

TEST_F(ScrollSnapTest, AButtonInsideTheListDoesNotClickAfterASwipe) {
    int clicks = 0;
    snap->Panel(0)->AddComponent<UiButton>()->onClick.Add([&] { ++clicks; });
    // The list follows the finger, so panel 0 is still under it at the release (540 - 240 = 300).
    // Being released inside is not enough here; the drag has to cancel the click.
    Drag({540, 960}, {300, 960}, 10);
    world.RunSeconds(0.5f);
    EXPECT_EQ(clicks, 0);
    snap->GoTo(0);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, DragHandlerReportsDeltasBetweenBeginAndEnd) {
    UiImage* area = MakeImage(canvas, {500, 500}, {400, 400}, "Preview");
    UiDragHandler* drag = area->gameObject()->AddComponent<UiDragHandler>();
    int begins = 0, ends = 0;
    Vec2 total{0, 0};
    std::vector<Vec2> deltas;
    drag->onBeginDrag.Add([&](Vec2) { ++begins; });
    drag->onDrag.Add([&](Vec2 d) {
        total += d;
        deltas.push_back(d);
    });
    drag->onEndDrag.Add([&](Vec2) { ++ends; });

    Down({500, 500});
    Move({504, 500});  // under the threshold: not a drag yet
    EXPECT_EQ(begins, 0);
    // The drag begins here and counts back to the press: 530 - 500 = 30, not 530 - 504 = 26. The
    // next move adds 30 more, giving 60.
    Move({530, 490});
    Move({560, 480});
    Up({560, 480});
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(total, Vec2(60, -20));  // every pixel from the press counts
    EXPECT_EQ(deltas.back(), Vec2(30, -10));

    // A tap is not a drag.
    Tap({500, 500});
    EXPECT_EQ(begins, 1);
}

TEST_F(ControlsTest, UiTweensFadeScaleAndMove) {
    UiImage* img = MakeImage(canvas, {100, 100}, {50, 50}, "Badge");
    UiRect* rect = img->GetComponent<UiRect>();
    CanvasGroup* group = img->gameObject()->AddComponent<CanvasGroup>();
    bool done = false;
    UiTween::Fade(group, 0, 0.5f).OnComplete([&] { done = true; });
    UiTween::Fade(img, 0.25f, 0.5f);
    UiTween::Scale(rect, {2, 2, 1}, 0.5f).SetEase(Ease::OutBack);
    UiTween::Move(rect, {150, -25}, 0.5f).SetIgnoreTimeScale();
    // Stopped for longer than the 0.5 s tweens last, so the move finishes while the fades and the
    // scale wait.
    Time::timeScale = 0;
    world.RunSeconds(0.6f);
    EXPECT_EQ(rect->anchoredPosition, Vec2(150, -25));  // unscaled
    EXPECT_FLOAT_EQ(group->alpha, 1);                     // scaled: held by the time scale
    Time::timeScale = 1;
    world.RunSeconds(0.6f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FLOAT_EQ(img->color.a, 0.25f);
    EXPECT_EQ(rect->transform()->LocalScale(), Vec3(2, 2, 1));
    // A tween of a destroyed element is dropped quietly.
    UiTween::Fade(img, 1, 0.5f);
    Destroy(img->gameObject());
    world.RunSeconds(0.6f);
}

}  // namespace
}  // namespace uitest
