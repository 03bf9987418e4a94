/*
 * Works out where UI objects lie on the screen. A canvas supplies a scale and a size in its own
 * units; from there each UiRect step composes a transform and a rect whose origin is the pivot,
 * down to the object asked about. The rect queries rebuild that chain on each call and cache
 * nothing, so they follow changes at once but cost a walk up the hierarchy. The enabled canvases
 * sit in one shared list of raw pointers, which a canvas joins on enable and leaves on disable or
 * destruction.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Layout.hpp"

namespace engine {

namespace {
std::vector<Canvas*>& EnabledCanvases() {
    static std::vector<Canvas*> list;
    return list;
}
}  // namespace

void Canvas::OnEnable() {
    auto& list = EnabledCanvases();
    // The check makes a repeated enable harmless. Appending keeps the order of enabling, which
    // breaks ties between root canvases of equal sortOrder.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}
void Canvas::OnDisable() {
    auto& list = EnabledCanvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}
// Leaves the list even if OnDisable was not called, so no dangling pointer stays behind; removing
// an absent canvas does nothing.
Canvas::~Canvas() { Canvas::OnDisable(); }
const std::vector<Canvas*>& Canvas::Enabled() { return EnabledCanvases(); }

// The screen is the input module's: the window keeps it up to date.
void Canvas::SetScreenSize(int width, int height) { Input::SetScreenSize(width, height); }
int Canvas::ScreenWidth() { return Input::ScreenWidth(); }
int Canvas::ScreenHeight() { return Input::ScreenHeight(); }

float Canvas::ScaleFactor() const {
    // Size divides by this factor, so zero and negative settings become 1.
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    // Blend in log space so that a 2x wider and 2x shorter screen averages to 1.
    float logW = std::log2(static_cast<float>(ScreenWidth()) / referenceResolution.x);
    float logH = std::log2(static_cast<float>(ScreenHeight()) / referenceResolution.y);
    float match = matchWidthOrHeight < 0 ? 0 : (matchWidthOrHeight > 1 ? 1 : matchWidthOrHeight);
    // match 0 follows the width, 1 the height. A 1920x1080 screen with a 960x1080 reference has
    // logs 1 and 0, so match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::Size() const {
    float s = ScaleFactor();
    return {static_cast<float>(ScreenWidth()) / s, static_cast<float>(ScreenHeight()) / s};
}

namespace UiLayout {

UiPlacement Root(Canvas& canvas) {
    UiPlacement p;
    float s = canvas.ScaleFactor();
    p.toScreen = Mat3(1.0f);
    p.toScreen[0][0] = s;
    p.toScreen[1][1] = s;
    Vec2 size = canvas.Size();
    p.rect = Rect{0, 0, size.x, size.y};
    p.canvas = &canvas;
    return p;
}

UiPlacement Child(const UiPlacement& parent, const GameObject& object) { return Child(parent, object.GetComponent<UiRect>()); }

UiPlacement Child(const UiPlacement& parent, const UiRect* r) {
    // An object without a UiRect passes its parent's placement on unchanged; its own transform has
    // no effect on the layout.
    if (!r) return parent;
    const GameObject& object = *r->gameObject();
    const Rect& pr = parent.rect;
    Vec2 pmin = pr.Min(), psize = pr.Size();
    // Anchors are fractions of the parent rect and sizeDelta is added to the span between them. In
    // a parent 400 wide from 0, anchors 0.25 and 0.75 with sizeDelta -20 give 100 to 300, size
    // 180, and a 0.5 pivot at 200. Equal anchors leave sizeDelta as the size.
    Vec2 aMin = pmin + psize * r->anchorMin;
    Vec2 aMax = pmin + psize * r->anchorMax;
    Vec2 size = (aMax - aMin) + r->sizeDelta;
    Vec2 pivotPos = aMin + (aMax - aMin) * r->pivot + r->anchoredPosition;

    const Transform* t = object.transform();
    const Quat& q = t->LocalRotation();
    const Vec3& sc = t->LocalScale();
    // Most UI is not turned: with no vector part (and a finite w) the rotation gives the
    // axis back bit for bit, so it is skipped.
    const bool turned = q.x != 0 || q.y != 0 || q.z != 0 || !std::isfinite(q.w);
    Vec3 ax = (turned ? q * Vec3(1, 0, 0) : Vec3(1, 0, 0)) * (sc.x * r->FeedbackScale());
    Vec3 ay = (turned ? q * Vec3(0, 1, 0) : Vec3(0, 1, 0)) * (sc.y * r->FeedbackScale());
    // The axes lose their z, so a turn about x or y shows as a narrower rect.
    Mat3 local(Vec3(ax.x, ax.y, 0), Vec3(ay.x, ay.y, 0), Vec3(pivotPos, 1));

    UiPlacement p;
    p.toScreen = parent.toScreen * local;
    // Placed around the pivot as origin, so that rotation and scale act about it: size 180 with
    // pivot 0.5 runs from -90 to 90.
    p.rect = Rect{-size.x * r->pivot.x, -size.y * r->pivot.y, size.x, size.y};
    p.canvas = parent.canvas;
    return p;
}

UiPlacement Of(const GameObject& object) {
    // Chain from the object up to its topmost canvas (on the stack unless it is deep).
    const GameObject* near[24];
    std::vector<const GameObject*> deep;
    std::size_t depth = 0;
    for (const Transform* t = object.transform(); t; t = t->Parent()) ++depth;
    if (depth > std::size(near)) deep.resize(depth);
    const GameObject** chain = depth > std::size(near) ? deep.data() : near;
    Canvas* root = nullptr;
    std::size_t rootIndex = 0;
    std::size_t n = 0;
    for (const Transform* t = object.transform(); t; t = t->Parent()) {
        chain[n++] = t->gameObject();
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) {
            // Overwritten at each canvas on the way up, so the topmost one is left.
            root = c;
            rootIndex = n - 1;
        }
    }
    UiPlacement p;
    std::size_t start;
    if (root) {
        p = Root(*root);
        start = rootIndex;  // the canvas object itself is the root placement
    } else {
        p.rect = Rect{0, 0, static_cast<float>(Canvas::ScreenWidth()), static_cast<float>(Canvas::ScreenHeight())};
        start = n;
    }
    // Runs from just below the root down to the object at index 0. For object, panel, canvas the
    // rootIndex is 2: the panel is placed first, then the object. Asked about the canvas itself,
    // the loop doesn't run.
    for (std::size_t i = start; i-- > 0;) p = Child(p, *chain[i]);
    return p;
}

}  // namespace UiLayout

Rect UiRect::LocalRect() const { return UiLayout::Of(*gameObject()).rect; }

void UiRect::ScreenCorners(Vec2 out[4]) const {
    UiPlacement p = UiLayout::Of(*gameObject());
    const Rect& r = p.rect;
    out[0] = p.ToScreen({r.XMin(), r.YMin()});
    out[1] = p.ToScreen({r.XMax(), r.YMin()});
    out[2] = p.ToScreen({r.XMax(), r.YMax()});
    out[3] = p.ToScreen({r.XMin(), r.YMax()});
}

Rect UiRect::ScreenRect() const {
    Vec2 c[4];
    ScreenCorners(c);
    // The upright box around the four corners; for a turned rect it is larger than the rect
    // itself.
    Vec2 lo = c[0], hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = glm::min(lo, c[i]);
        hi = glm::max(hi, c[i]);
    }
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

std::optional<Vec2> UiRect::ScreenToLocal(Vec2 screenPoint) const {
    UiPlacement p = UiLayout::Of(*gameObject());
    // A zero scale flattens the rect and leaves no inverse, so such a rect contains no point.
    if (std::fabs(glm::determinant(p.toScreen)) < 1e-12f) return std::nullopt;
    return Vec2(glm::inverse(p.toScreen) * Vec3(screenPoint, 1.0f));
}

bool UiRect::ContainsScreenPoint(Vec2 screenPoint) const {
    auto local = ScreenToLocal(screenPoint);
    return local && LocalRect().Contains(*local);
}

}  // namespace engine
