#pragma once
// The rectangle tree of the screen interface: canvases (roots), rectangles with
// anchors and pivots, canvas groups and masks. Units are canvas units: the
// reference resolution scaled to the real screen by the canvas scaler, so a
// layout authored for 1080x1920 adapts to any aspect.
#include <optional>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_math/Glm.hpp"
#include "engine_math/Rect.hpp"

namespace engine {

enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

// Root of a UI tree, drawn over the 3D view. Canvases draw in ascending
// sortOrder (equal orders: creation order); a canvas nested in another is
// just part of its parent's tree.
class Canvas : public Component {
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    // 0 matches the width, 1 the height, in between blends them (logarithmically).
    float matchWidthOrHeight = 0.5f;
    // Used by ConstantPixelSize.
    float scaleFactor = 1.0f;
    int sortOrder = 0;

    // Screen pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    // Canvas size in canvas units (the screen divided by the scale factor).
    Vec2 Size() const;

    // The screen size every canvas lays out against, in pixels.
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    // Canvases that are enabled on active objects, in the order they came on.
    static const std::vector<Canvas*>& Enabled();

    void OnEnable() override;
    void OnDisable() override;
    ~Canvas() override;
    const char* TypeName() const override { return "Canvas"; }
};

// Screen rectangle of a UI object, relative to its parent rectangle (mainstream
// rect-transform semantics). Scale and rotation come from the object's Transform
// (local scale x/y, rotation projected on the screen plane), applied about the pivot.
class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // pivot offset from the anchor reference point
    Vec2 sizeDelta{100, 100};     // size minus the anchors' span

    // The rectangle in its own space (origin at the pivot), in canvas units.
    Rect LocalRect() const;
    // Corners on the screen in pixels: bottom-left, bottom-right, top-right, top-left.
    void ScreenCorners(Vec2 out[4]) const;
    // Axis-aligned bounds of the corners on the screen.
    Rect ScreenRect() const;
    // Screen point to this rectangle's local space (origin at the pivot).
    std::optional<Vec2> ScreenToLocal(Vec2 screenPoint) const;
    bool ContainsScreenPoint(Vec2 screenPoint) const;

    void SetAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }

    // Extra scale about the pivot for press feedback, kept apart from the
    // Transform so it never fights a scale tween on the same object.
    void SetFeedbackScale(float s) { _feedbackScale = s; }
    float FeedbackScale() const { return _feedbackScale; }

    const char* TypeName() const override { return "UiRect"; }

private:
    float _feedbackScale = 1.0f;
};

// Opacity and input for a subtree; nested groups multiply alpha and AND the flags.
// Final: the UI finds groups by exact type every frame.
class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    const char* TypeName() const override { return "CanvasGroup"; }
};

enum class UiMaskShape { Rect = 0, Circle = 1 };

// Clips the object's descendants (drawing and touches) to its rectangle, or to
// the circle inscribed in it (the scope).
class UiMask : public Component {
public:
    UiMaskShape shape = UiMaskShape::Rect;
    bool showMaskGraphic = true;

    const char* TypeName() const override { return "UiMask"; }
};

// Placement of one node of the tree: a local rectangle (origin at the pivot)
// and the affine map from that space to screen pixels.
struct UiPlacement {
    Mat3 toScreen{1.0f};
    Rect rect;
    Canvas* canvas = nullptr;  // the root canvas, null when not under one
    Vec2 ToScreen(Vec2 local) const { return Vec2(toScreen * Vec3(local, 1.0f)); }
};

namespace UiLayout {
// Placement of an object under its parent's placement (objects without a
// UiRect take their parent's placement).
UiPlacement Child(const UiPlacement& parent, const GameObject& object);
UiPlacement Child(const UiPlacement& parent, const UiRect* rect);
// Placement of a canvas root.
UiPlacement Root(Canvas& canvas);
// Placement of any object, found by walking up to its root canvas.
UiPlacement Of(const GameObject& object);
}  // namespace UiLayout

}  // namespace engine
