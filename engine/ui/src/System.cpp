/*
 * Runs the UI each frame: walks the canvas trees to collect quads or to find what lies under the
 * pointer, and turns pointer states into press, drag and click calls. Drawing and hit testing
 * share one walk, so they agree on placement, order, groups and clipping. BeginFrame drives the
 * pointer state machine; EndFrame just marks the draw list stale, and the next DrawList call
 * rebuilds it. The list and the pointer source are process-wide, while the press in progress
 * belongs to the UiSystem.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Ui.hpp"

namespace engine {

namespace {

struct Globals {
    // Lives outside the system, so a reference handed out by DrawList stays valid when a system
    // goes; the next system's constructor empties it.
    UiDrawList list;
    bool stale = false;  // a frame ended since the list was built
    std::function<UiPointerState()> source;
};
Globals& G() {
    static Globals g;
    return g;
}

// What a subtree inherits from its ancestors.
struct WalkState {
    // Handed down by value, so what one child changes doesn't reach its siblings.
    float alpha = 1;
    bool blocks = true;
    bool interactable = true;
    // Zero width means no clip so far, just as radius 0 means no circle.
    Rect clip{0, 0, 0, 0};
    Vec2 circleCenter{0, 0};
    float circleRadius = 0;
};

// The upright screen box of a placement. Masks clip by it, so a turned mask clips to the box
// around it.
Rect ScreenBounds(const UiPlacement& pl) {
    const Rect& r = pl.rect;
    Vec2 c[4] = {pl.ToScreen({r.XMin(), r.YMin()}), pl.ToScreen({r.XMax(), r.YMin()}), pl.ToScreen({r.XMax(), r.YMax()}),
                 pl.ToScreen({r.XMin(), r.YMax()})};
    Vec2 lo = c[0], hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = glm::min(lo, c[i]);
        hi = glm::max(hi, c[i]);
    }
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

// What a component is to the UI, worked out once per dynamic type (by vtable
// pointer, as the cached casts are): dynamic casts over every component of every
// UI object each frame cost more than the drawing.
enum class UiKind : unsigned char { Other, Graphic, Rect, Group, Mask };
// A slot: the vtable address above 16 bits, the kind + 1 below (0: empty). More slots than
// a cast's table: every UI object's every component comes here.
std::atomic<std::uint64_t> g_kindSlots[256];
// Takes the top 8 bits of the 64-bit product, an index from 0 to 255. The shift and the table size
// have to change together.
std::atomic<std::uint64_t>& KindSlot(std::uintptr_t vt) { return g_kindSlots[(static_cast<std::uint64_t>(vt) * 0x9E3779B97F4A7C15ull) >> 56]; }

[[gnu::noinline]] UiKind KindFirstSeen(Component* c, std::uintptr_t vt) {
    UiKind kind = UiKind::Other;
    // The first match wins, so a component that is both a graphic and one of the later kinds
    // counts as a graphic.
    if (dynamic_cast<UiGraphic*>(c))
        kind = UiKind::Graphic;
    else if (dynamic_cast<UiRect*>(c))
        kind = UiKind::Rect;
    else if (dynamic_cast<CanvasGroup*>(c))
        kind = UiKind::Group;
    else if (dynamic_cast<UiMask*>(c))
        kind = UiKind::Mask;
    // An address with bits above 48 would lose them in the shift, so such a type isn't cached and
    // goes through the casts each time. Relaxed order is enough, as the one word holds the whole
    // entry. Two types that share a slot overwrite each other, which costs time but gives no wrong
    // answer.
    if ((vt >> 48) == 0) KindSlot(vt).store((static_cast<std::uint64_t>(vt) << 16) | (static_cast<std::uint64_t>(kind) + 1), std::memory_order_relaxed);
    return kind;
}

inline UiKind KindOf(Component* c) {
    const std::uintptr_t vt = detail::VtableOf(c);
    const std::uint64_t seen = KindSlot(vt).load(std::memory_order_relaxed);
    // The kind is stored plus one, so Rect, which is 2, sits there as 3. An empty slot has address
    // 0 and can't match a real vtable.
    if ((seen >> 16) == vt) return static_cast<UiKind>((seen & 0xffff) - 1);
    return KindFirstSeen(c, vt);
}

// Root canvases in draw order: ascending sortOrder, then the order they were enabled.
std::vector<Canvas*> RootCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvas::Enabled()) {
        // A canvas below another is reached by the outer one's walk and placed as an ordinary
        // child; its own scale factor and sortOrder play no part there.
        bool nested = false;
        for (Transform* t = c->transform()->Parent(); t && !nested; t = t->Parent())
            if (t->gameObject()->GetComponent<Canvas>()) nested = true;
        if (!nested) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

// Visits every enabled graphic of a tree in draw order (parents before
// children, siblings in order). visit(graphic, placement, state, drawn).
template <class F>
void Walk(GameObject* go, const UiPlacement& parent, WalkState st, Canvas* root, F& visit) {
    // Skips the children too.
    if (!go->ActiveInHierarchy()) return;
    // One pass over the components: this runs for every UI object every frame.
    UiRect* rect = nullptr;
    UiMask* mask = nullptr;
    // Collected now and visited after the loop: a group or mask further along the component list
    // must still count for graphics that come before it. An object has room for four enabled
    // graphics; further ones are passed over.
    UiGraphic* graphics[4];
    int graphicCount = 0;
    for (const auto& owned : go->Components()) {
        Component* c = owned.get();
        UiKind kind = KindOf(c);
        if (kind == UiKind::Other) continue;
        if (kind == UiKind::Graphic) {
            auto* g = static_cast<UiGraphic*>(c);
            if (g->Enabled() && graphicCount < 4) graphics[graphicCount++] = g;
        } else if (kind == UiKind::Rect) {
            // The first UiRect places the object, and its enabled state isn't asked.
            if (!rect) rect = static_cast<UiRect*>(c);
        } else if (kind == UiKind::Group) {
            auto* cg = static_cast<CanvasGroup*>(c);
            if (!cg->Enabled()) continue;
            // Groups multiply down the tree: 0.8 under a parent of 0.5 gives 0.4. With
            // ignoreParentGroups the inherited values are replaced, and the alpha is 0.8 again.
            if (cg->ignoreParentGroups) {
                st.alpha = cg->alpha;
                st.blocks = cg->blocksRaycasts;
                st.interactable = cg->interactable;
            } else {
                st.alpha *= cg->alpha;
                st.blocks = st.blocks && cg->blocksRaycasts;
                st.interactable = st.interactable && cg->interactable;
            }
        } else if (kind == UiKind::Mask) {
            auto* m = static_cast<UiMask*>(c);
            if (m->Enabled() && !mask) mask = m;
        }
    }
    UiPlacement pl = root ? UiLayout::Root(*root) : UiLayout::Child(parent, rect);
    // The object's own graphics get the clip it inherited; its mask applies to the children below.
    // A hidden mask graphic is still visited, with drawn false, so that it can take touches.
    for (int i = 0; i < graphicCount; ++i) visit(*graphics[i], pl, st, !(mask && !mask->showMaskGraphic));
    if (mask) {
        Rect b = ScreenBounds(pl);
        // The state holds one circle, the innermost. An outer circle still limits what is below
        // through its box in clip.
        if (mask->shape == UiMaskShape::Circle) {
            st.circleCenter = b.Center();
            // Half the shorter side: a 200x100 box gives radius 50.
            st.circleRadius = std::min(b.width, b.height) * 0.5f;
            if (st.circleRadius <= 0) return;
        }
        // Nested masks intersect: 0..100 with 60..200 leaves 60..100.
        if (st.clip.width > 0) {
            Rect c = st.clip;
            float x0 = std::max(c.XMin(), b.XMin()), y0 = std::max(c.YMin(), b.YMin());
            float x1 = std::min(c.XMax(), b.XMax()), y1 = std::min(c.YMax(), b.YMax());
            // Leaving here also keeps the state honest: a clip of zero width passed on would read
            // as no clip at all.
            if (x1 <= x0 || y1 <= y0) return;  // nothing below can show or be touched
            st.clip = Rect::MinMax(x0, y0, x1, y1);
        } else {
            if (b.width <= 0 || b.height <= 0) return;
            st.clip = b;
        }
    }
    Transform* t = go->transform();
    // The null root makes each child take its place from its parent's placement instead of a
    // canvas.
    for (int i = 0; i < t->ChildCount(); ++i) Walk(t->GetChild(i)->gameObject(), pl, st, nullptr, visit);
}

template <class F>
void WalkAll(F& visit) {
    UiPlacement none;
    for (Canvas* c : RootCanvases()) Walk(c->gameObject(), none, WalkState{}, c, visit);
}

void BuildInto(UiDrawList& list) {
    list.Clear();
    list.screenWidth = Canvas::ScreenWidth();
    list.screenHeight = Canvas::ScreenHeight();
    auto visit = [&](UiGraphic& g, const UiPlacement& pl, const WalkState& st, bool drawn) {
        // Drops the graphic but not the subtree, because a group further down that ignores its
        // parents can be visible again.
        if (!drawn || st.alpha <= 0) return;
        UiQuad tmpl;
        tmpl.clip = st.clip;
        tmpl.circleCenter = st.circleCenter;
        tmpl.circleRadius = st.circleRadius;
        g.Emit(pl, st.alpha, tmpl, list);
    };
    const auto& font = Font::Default();
    // Taken before the walk, so that a change while glyphs are baked shows afterwards.
    int generation = font->Generation();
    WalkAll(visit);
    if (font->Generation() != generation) {
        // The glyph atlas grew while building: earlier glyphs' coordinates are stale.
        list.quads.clear();
        WalkAll(visit);
    }
}

// Goes from the object towards the root and returns the first enabled component that implements I,
// so the nearest handler wins. With press set, a handler that refuses presses is passed over and
// the search goes on upwards. A null object gives null.
template <class I>
Component* FindUp(GameObject* go, bool press) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->Parent()) {
        for (Component* c : t->gameObject()->GetComponents<Component>()) {
            if (!c->Enabled()) continue;
            if (auto* h = ComponentCastNotNull<I>(c)) {
                if constexpr (std::is_same_v<I, UiPressHandler>)
                    if (press && !h->AcceptsPress()) continue;
                return c;
            }
        }
    }
    return nullptr;
}

}  // namespace

// ---- system ----------------------------------------------------------------------

struct UiSystem::Impl {
    // The pointer state of the last frame; presses and releases are found by comparing with it.
    bool wasDown = false;
    Vec2 lastPosition{0, 0};
    // The current press.
    bool pressing = false;
    // Kept as Refs and tested at each use, since callbacks run between frames and within them may
    // destroy the object.
    Ref<GameObject> pressObject;
    Ref<Component> pressHandler;
    Ref<Component> dragHandler;
    bool dragging = false;
    bool eligibleForClick = false;
    Vec2 pressPosition{0, 0};
};

UiSystem::UiSystem() : _impl(std::make_unique<Impl>()) {
    // Quads left by an earlier system would otherwise still be drawn.
    G().list.Clear();
    G().stale = false;
}
UiSystem::~UiSystem() = default;

void UiSystem::BeginFrame() {
    Impl& s = *_impl;
    UiPointerState p;
    if (G().source) {
        p = G().source();
    } else {
        p.position = Input::PointerPosition();
        // GetPointerDown counts as well, so a press reported just as begun isn't missed.
        p.down = Input::GetPointer() || Input::GetPointerDown();
    }
    bool pressed = p.down && !s.wasDown;
    bool released = !p.down && s.wasDown;
    s.wasDown = p.down;

    UiPointerEvent e;
    e.position = p.position;
    e.pressPosition = s.pressPosition;

    bool active = p.down || released;
    // The ray is cast while the pointer is down and in the frame it comes up, when the click needs
    // to know what is below. In other frames PointerOverUi is set to false.
    UiHit hover = active ? Ui::Raycast(p.position) : UiHit{};
    Input::SetPointerOverUi(static_cast<bool>(hover));

    if (pressed) {
        // Forgets what is left of an earlier press. wasDown has to be set again at once, or the
        // next frame would take the held pointer for a new press.
        s = Impl{};
        s.wasDown = true;
        // Set even when nothing was hit; the handlers are then null and the later frames pass
        // without calls.
        s.pressing = true;
        s.pressPosition = e.pressPosition = p.position;
        s.lastPosition = p.position;
        if (hover) {
            // The touch is the UI's: the game below must not see it.
            Input::ConsumePointer();
            s.pressObject = hover.object;
            // The two may be different components: for a button in a scrolling list the press can
            // go to the button and the drag to the list.
            s.pressHandler = FindUp<UiPressHandler>(hover.object, true);
            s.dragHandler = FindUp<UiDragReceiver>(hover.object, false);
            s.eligibleForClick = true;
            e.pressed = hover.object;
            if (auto* h = dynamic_cast<UiPressHandler*>(s.pressHandler.Get())) h->OnPointerDown(e);
        }
        return;
    }
    // Also true for a pointer still held after a scene unload: it is ignored until it is released
    // and pressed anew.
    if (!s.pressing) return;
    e.pressed = s.pressObject.Get();

    if (p.down) {
        // Measured from the press position, not from the last frame, so a slow drag gets there as
        // well.
        if (!s.dragging && s.dragHandler && glm::length(p.position - s.pressPosition) >= Ui::dragThreshold) {
            s.dragging = true;
            // A drag cancels the press: a button under a list does not click after a swipe.
            if (s.pressHandler && s.pressHandler.Get() != s.dragHandler.Get()) {
                // The handler gets its OnPointerUp now, and the Reset keeps the release from
                // sending a second one. A component that handles both press and drag keeps its
                // press until the release, but gets no click.
                if (auto* h = dynamic_cast<UiPressHandler*>(s.pressHandler.Get())) h->OnPointerUp(e);
                s.pressHandler.Reset();
            }
            s.eligibleForClick = false;
            if (auto* d = dynamic_cast<UiDragReceiver*>(s.dragHandler.Get())) {
                d->OnBeginDrag(e);
                // With a threshold of 10 and moves to 4 and then 12, the first OnDrag carries 12;
                // later ones carry the step since the last frame.
                e.delta = p.position - s.pressPosition;  // the movement under the threshold counts too
                d->OnDrag(e);
            }
        } else if (s.dragging && p.position != s.lastPosition) {
            e.delta = p.position - s.lastPosition;
            if (auto* d = dynamic_cast<UiDragReceiver*>(s.dragHandler.Get())) d->OnDrag(e);
        }
        s.lastPosition = p.position;
        return;
    }

    // Released.
    if (s.dragging) {
        // Movement in the release frame is delivered before OnEndDrag, so the drag ends where the
        // pointer did.
        if (p.position != s.lastPosition) {
            e.delta = p.position - s.lastPosition;
            if (auto* d = dynamic_cast<UiDragReceiver*>(s.dragHandler.Get())) d->OnDrag(e);
        }
        if (auto* d = dynamic_cast<UiDragReceiver*>(s.dragHandler.Get())) d->OnEndDrag(e);
    }
    if (auto* h = dynamic_cast<UiPressHandler*>(s.pressHandler.Get())) {
        h->OnPointerUp(e);
        // A click needs the same handler under the pointer at release. Another child of the same
        // button will do, since the search upwards ends at that button.
        Component* under = FindUp<UiPressHandler>(hover.object, true);
        if (s.eligibleForClick && under == s.pressHandler.Get())
            if (auto* again = dynamic_cast<UiPressHandler*>(s.pressHandler.Get())) again->OnPointerClick(e);
    }
    // The pointer is up here, so the default wasDown of false is right.
    s = Impl{};
}

// Built when someone asks (the renderer, right after): a headless run never does.
void UiSystem::EndFrame() { G().stale = true; }

void UiSystem::OnSceneUnloaded() {
    // Drops the press without telling its handlers. wasDown is kept so that a finger held across
    // the unload doesn't press something in the next scene.
    bool down = _impl->wasDown;
    *_impl = Impl{};
    _impl->wasDown = down;
}

// ---- Ui facade ---------------------------------------------------------------------

UiSystem& Ui::Install(World& world) {
    // Calling Install again returns the system already there and keeps its press state.
    if (auto* s = world.GetSystem<UiSystem>()) return *s;
    auto s = std::make_shared<UiSystem>();
    world.AddSystem(s);
    return *s;
}

UiSystem* Ui::System() { return World::Exists() ? World::Current().GetSystem<UiSystem>() : nullptr; }

const UiDrawList& Ui::DrawList() {
    // Rebuilds at most once per EndFrame. Without a world or a system the last list is returned as
    // it is.
    if (G().stale && World::Exists() && System()) Rebuild();
    return G().list;
}

const UiDrawList& Ui::Rebuild() {
    G().stale = false;
    BuildInto(G().list);
    return G().list;
}

void Ui::SetPointerSource(std::function<UiPointerState()> source) { G().source = std::move(source); }

bool Ui::PointerOverUi() { return Input::PointerOverUi(); }

UiHit Ui::Raycast(Vec2 point) {
    UiHit hit;
    auto visit = [&](UiGraphic& g, const UiPlacement& pl, const WalkState& st, bool) {
        // The drawn flag is ignored here, so a mask graphic that isn't shown can still be hit.
        if (!g.raycastTarget || !st.blocks) return;
        // A faded-out, switched-off group is gone as far as touches go.
        if (st.alpha <= 0 && !st.interactable) return;
        if (st.clip.width > 0 && !st.clip.Contains(point)) return;
        if (st.circleRadius > 0 && glm::length(point - st.circleCenter) > st.circleRadius) return;
        // An object scaled to zero has no inverse transform and can't be touched.
        if (std::fabs(glm::determinant(pl.toScreen)) < 1e-12f) return;
        // Tested in local space, so a turned or scaled rect is hit by its real shape and not by
        // its box.
        Vec2 local = Vec2(glm::inverse(pl.toScreen) * Vec3(point, 1));
        if (!pl.rect.Contains(local)) return;
        hit.graphic = &g;  // later graphics draw on top
        hit.object = g.gameObject();
    };
    WalkAll(visit);
    return hit;
}

// ---- tweens ----------------------------------------------------------------------------

namespace UiTween {

// Tweens read their start value when they first step (after any delay), as the
// engine's own transform tweens do.
template <class T, class V, class Get, class Set>
TweenHandle Lazy(T* target, V to, float duration, Get get, Set set) {
    // The tween may outlive its target; a step without a target does nothing.
    Ref<T> r(target);
    // Shared, because copies of the callback must all see the start value that the first step
    // stores. From 0.2 to 1, t = 0.5 then gives 0.6.
    auto from = std::make_shared<std::optional<V>>();
    return Tween::Custom(target, duration, [r, from, to, get, set](float t) {
        T* p = r.Get();
        if (!p) return;
        if (!*from) *from = get(*p);
        set(*p, **from + (to - **from) * t);
    });
}

TweenHandle Fade(CanvasGroup* group, float to, float duration) {
    // Changes the alpha that the group's whole subtree inherits.
    return Lazy(group, to, duration, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float v) { g.alpha = v; });
}

TweenHandle Fade(UiGraphic* graphic, float to, float duration) {
    return Lazy(graphic, to, duration, [](UiGraphic& g) { return g.color.a; }, [](UiGraphic& g, float v) { g.color.a = v; });
}

TweenHandle Color(UiGraphic* graphic, engine::Color to, float duration) {
    // Goes through Vec4 for the arithmetic. Alpha is written along with the colour, so a Fade on
    // the same graphic would be overwritten or overwrite it.
    return Lazy(graphic, to.ToVec4(), duration, [](UiGraphic& g) { return g.color.ToVec4(); },
                [](UiGraphic& g, Vec4 v) { g.color = engine::Color::FromVec4(v); });
}

TweenHandle Scale(UiRect* rect, Vec3 to, float duration) {
    return Lazy(rect, to, duration, [](UiRect& r) { return r.transform()->LocalScale(); },
                [](UiRect& r, Vec3 v) { r.transform()->SetLocalScale(v); });
}

TweenHandle Move(UiRect* rect, Vec2 anchoredTo, float duration) {
    // Moves the offset from the anchors and leaves the anchors alone, so the rect still follows
    // its parent's size.
    return Lazy(rect, anchoredTo, duration, [](UiRect& r) { return r.anchoredPosition; },
                [](UiRect& r, Vec2 v) { r.anchoredPosition = v; });
}

}  // namespace UiTween

}  // namespace engine
