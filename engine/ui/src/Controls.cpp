/*
 * Turns pointer events and per-frame updates into the behaviour of buttons, toggles and a paged
 * list. Buttons and toggles ask UiGroupsInteractable before they react, so a CanvasGroup higher up
 * can block them. The list lays out its panels, then measures from that layout where its content
 * must stand to centre one. A drag moves the content directly, and its end hands over to GoTo,
 * which sets a target that LateUpdate eases towards. _target is where the list is heading and
 * _settled the panel it last came to rest on; the event is raised when the second catches up with
 * the first.
 */
#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_ui/Ui.hpp"

namespace engine {

bool UiGroupsInteractable(const GameObject& object) {
    // Every button asks this every frame, up its whole chain of parents: no list is made,
    // and the exact type test (CanvasGroup is final) costs a fraction of a cast.
    for (const Transform* t = object.transform(); t; t = t->Parent()) {
        for (const auto& c : t->gameObject()->Components()) {
            if (typeid(*c) != typeid(CanvasGroup) || c->DestroyQueued()) continue;
            const auto* g = static_cast<const CanvasGroup*>(c.get());
            if (!g->Enabled()) continue;
            // Tested before ignoreParentGroups, so a group that blocks and also ignores its
            // parents still blocks.
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

// ---- UiButton ------------------------------------------------------------------

UiGraphic* UiButton::Target() const {
    // The assigned graphic wins over one on the button's own object. Both may be missing, so
    // callers test the result.
    if (UiGraphic* g = targetGraphic.Get()) return g;
    return GetComponent<UiGraphic>();
}

bool UiButton::IsInteractable() const { return interactable && UiGroupsInteractable(*gameObject()); }

void UiButton::OnPointerDown(const UiPointerEvent&) {
    if (!IsInteractable() || _pressed) return;
    _pressed = true;
    if (auto* r = GetComponent<UiRect>()) r->SetFeedbackScale(pressedScale);
    if (UiGraphic* g = Target()) g->SetTint(pressedColor);
}

// Both pointer up and disabling end here, and the _pressed test makes the second call do nothing.
// The tint follows the present state, so a button blocked while held goes straight to
// disabledColor.
void UiButton::Release() {
    if (!_pressed) return;
    _pressed = false;
    if (auto* r = GetComponent<UiRect>()) r->SetFeedbackScale(1.0f);
    if (UiGraphic* g = Target()) g->SetTint(IsInteractable() ? Color::White : disabledColor);
}

void UiButton::OnPointerUp(const UiPointerEvent&) { Release(); }

void UiButton::OnPointerClick(const UiPointerEvent&) {
    // Asked again here because the button may have been blocked since the press began.
    if (IsInteractable()) onClick.Raise();
}

void UiButton::LateUpdate() {
    // A held button keeps pressedColor; otherwise the tint is worked out anew each time, so a
    // change in a parent group shows without any notification.
    if (_pressed) return;
    if (UiGraphic* g = Target()) g->SetTint(IsInteractable() ? Color::White : disabledColor);
}

void UiButton::OnDisable() { Release(); }

// ---- UiToggle ------------------------------------------------------------------

bool UiToggle::IsInteractable() const { return interactable && UiGroupsInteractable(*gameObject()); }

void UiToggle::Start() { ApplyVisual(false); }

// An unchanged value starts no tween and raises no event. isOn is written before the event, so
// listeners read the new state. Before Start the visuals jump instead of sliding.
void UiToggle::SetIsOn(bool value, bool notify) {
    if (value == isOn) return;
    isOn = value;
    ApplyVisual(HasStarted());
    if (notify) onValueChanged.Raise(isOn);
}

void UiToggle::OnPointerClick(const UiPointerEvent&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

void UiToggle::ApplyVisual(bool animate) {
    float toX = isOn ? knobOnX : knobOffX;
    Color toColor = isOn ? onColor : offColor;
    // Two running tweens would both write the knob and the background.
    if (_tween > 0) Tween::Cancel(_tween);
    _tween = 0;
    Ref<UiRect> k = knob;
    Ref<UiGraphic> bg = background;
    if (!animate || slideDuration <= 0) {
        if (k) k->anchoredPosition.x = toX;
        if (bg) bg->color = toColor;
        return;
    }
    // Starts from where the knob is now, so a flip in mid-slide turns back without a jump: with
    // ends -10 and 10, a knob caught at 4 runs from 4 to -10.
    float fromX = k ? k->anchoredPosition.x : toX;
    Color fromColor = bg ? bg->color : toColor;
    _tween = Tween::Custom(this, slideDuration, [k, bg, fromX, toX, fromColor, toColor](float t) {
                 if (k) k->anchoredPosition.x = fromX + (toX - fromX) * t;
                 if (bg) bg->color = Color::LerpUnclamped(fromColor, toColor, t);
             })
                 .SetEase(Ease::OutQuad)
                 .SetIgnoreTimeScale(true)
                 .Id();
}

// ---- ScrollSnap ----------------------------------------------------------------

int ScrollSnap::PanelCount() const {
    UiRect* c = content.Get();
    return c ? c->transform()->ChildCount() : 0;
}

GameObject* ScrollSnap::Panel(int index) const {
    UiRect* c = content.Get();
    if (!c || index < 0 || index >= c->transform()->ChildCount()) return nullptr;
    return c->transform()->GetChild(index)->gameObject();
}

void ScrollSnap::Relayout() const {
    UiRect* c = content.Get();
    if (!c || !layoutPanels) return;
    float x = 0;
    for (Transform* child : c->transform()->Children()) {
        UiRect* r = child->gameObject()->GetComponent<UiRect>();
        if (!r) continue;
        // A positive panelSpacing gives every panel the same slot width; otherwise each slot is as
        // wide as its panel.
        float w = panelSpacing > 0 ? panelSpacing : r->sizeDelta.x;
        r->anchorMin = r->anchorMax = Vec2(0.0f, 0.5f);
        // Centres the panel in its slot whatever its pivot. For a first panel 100 wide without
        // spacing, pivot 0.5 gives x = 50 and pivot 0 gives 50 - 50 = 0.
        r->anchoredPosition = Vec2(x + w * 0.5f + (r->pivot.x - 0.5f) * r->sizeDelta.x, 0.0f);
        x += w;
    }
}

// The x the content needs for this panel's centre to meet the view's centre, measured in the space
// of the content's parent. With content at -100, view centre 200 and panel centre 250, it is -100
// + (200 - 250) = -150.
float ScrollSnap::ContentXFor(int index) const {
    UiRect* c = content.Get();
    GameObject* panel = Panel(index);
    if (!c || !panel) return 0;
    Transform* parent = c->transform()->Parent();
    UiPlacement pp = parent ? UiLayout::Of(*parent->gameObject()) : UiLayout::Of(*c->gameObject());
    // A parent scaled to nothing has no inverse; the present x means no movement.
    if (std::fabs(glm::determinant(pp.toScreen)) < 1e-12f) return c->anchoredPosition.x;
    Mat3 toParent = glm::inverse(pp.toScreen);
    UiPlacement vp = UiLayout::Of(*gameObject());
    UiPlacement pl = UiLayout::Of(*panel);
    Vec2 viewCentre = Vec2(toParent * Vec3(vp.ToScreen(vp.rect.Center()), 1));
    Vec2 panelCentre = Vec2(toParent * Vec3(pl.ToScreen(pl.rect.Center()), 1));
    return c->anchoredPosition.x + (viewCentre.x - panelCentre.x);
}

int ScrollSnap::NearestIndex() const {
    int n = PanelCount();
    UiRect* c = content.Get();
    if (n == 0 || !c) return -1;
    int best = 0;
    float bestD = 1e30f;
    for (int i = 0; i < n; ++i) {
        float d = std::fabs(ContentXFor(i) - c->anchoredPosition.x);
        // The strict comparison gives a tie to the lower index.
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

int ScrollSnap::CenteredIndex() const {
    // At rest the settled panel is the answer; during a drag or a snap it is whichever panel is
    // nearest at that moment.
    if (!_dragging && !_snapping && _settled >= 0 && _settled < PanelCount()) return _settled;
    return NearestIndex();
}

GameObject* ScrollSnap::AddPanel(GameObject* panel, int index) {
    UiRect* c = content.Get();
    if (!c || !panel) return panel;
    panel->transform()->SetParent(c->transform(), false);
    int n = c->transform()->ChildCount();
    // The panel is already counted in n here, so n - 1 is the last place and any larger index
    // appends.
    panel->transform()->SetSiblingIndex(std::clamp(index, 0, n - 1));
    Relayout();
    return panel;
}

GameObject* ScrollSnap::AddPanel(const Template& tmpl, int index) {
    UiRect* c = content.Get();
    if (!c) return nullptr;
    GameObject* go = SceneLoader::Instantiate(tmpl, c->transform());
    return AddPanel(go, index);
}

void ScrollSnap::RemovePanel(int index) {
    GameObject* panel = Panel(index);
    if (!panel) return;
    // Out of the list at once (so counts are right now); the object goes at frame end.
    panel->transform()->SetParent(nullptr, false);
    panel->SetActive(false);
    Destroy(panel);
    Relayout();
    int n = PanelCount();
    // Moves without raising onPanelCentered; an emptied list ends at -1.
    if (_settled >= n) _settled = n - 1;
}

void ScrollSnap::RemoveAllPanels() {
    while (PanelCount() > 0) RemovePanel(PanelCount() - 1);
}

void ScrollSnap::Settle() {
    if (_target == _settled) return;
    int previous = _settled;
    // Written before the event, so a listener that asks for CenteredIndex gets the new panel.
    _settled = _target;
    onPanelCentered.Raise(_settled, previous);
}

void ScrollSnap::GoTo(int index, bool animate) {
    int n = PanelCount();
    UiRect* c = content.Get();
    if (n == 0 || !c) return;
    // ContentXFor reads the panels' rects, so they must be laid out first.
    Relayout();
    _target = std::clamp(index, 0, n - 1);
    _dragging = false;
    if (animate && snapDuration > 0) {
        _snapping = true;
        _snapFrom = c->anchoredPosition.x;
        _snapTo = ContentXFor(_target);
        _snapTime = 0;
        // Only the start of the move is recorded here; LateUpdate carries it out and calls Settle
        // on arrival.
        return;
    }
    _snapping = false;
    c->anchoredPosition.x = ContentXFor(_target);
    Settle();
}

void ScrollSnap::Start() {
    Relayout();
    // A GoTo made before Start has set _settled or _snapping, and is left alone.
    if (_settled < 0 && !_snapping && PanelCount() > 0) GoTo(NearestIndex());
}

void ScrollSnap::OnBeginDrag(const UiPointerEvent&) {
    _dragging = true;
    _snapping = false;
    _velocity = 0;
    _dragStartIndex = NearestIndex();
}

void ScrollSnap::OnDrag(const UiPointerEvent& e) {
    UiRect* c = content.Get();
    int n = PanelCount();
    if (!c || n == 0) return;
    Transform* parent = c->transform()->Parent();
    UiPlacement pp = parent ? UiLayout::Of(*parent->gameObject()) : UiLayout::Of(*c->gameObject());
    if (std::fabs(glm::determinant(pp.toScreen)) < 1e-12f) return;
    // The zero third component drops the translation, since this is a distance and not a point.
    // Under a parent drawn at scale 2, a 20 pixel drag moves the content by 10.
    float dx = (glm::inverse(pp.toScreen) * Vec3(e.delta, 0)).x;
    // Some give past the ends, then hard stops.
    float first = ContentXFor(0), last = ContentXFor(n - 1);
    float give = UiLayout::Of(*gameObject()).rect.width * 0.25f;
    // Later panels need a smaller content x, hence the min and max. A view 400 wide allows 100
    // past either end.
    c->anchoredPosition.x = std::clamp(c->anchoredPosition.x + dx, std::min(first, last) - give, std::max(first, last) + give);
    float dt = std::max(Time::unscaledDeltaTime, 1e-3f);
    // Smooths uneven frames: from rest, 10 units in 0.02 s is 500 per second, of which 350 is
    // taken.
    _velocity = _velocity * 0.3f + (dx / dt) * 0.7f;
}

void ScrollSnap::OnEndDrag(const UiPointerEvent&) {
    UiRect* c = content.Get();
    _dragging = false;
    int n = PanelCount();
    if (!c || n == 0) return;
    int index = NearestIndex();
    // A quick swipe that did not cross half a panel still turns one page.
    if (index == _dragStartIndex && std::fabs(_velocity) > flickSpeed) index += _velocity < 0 ? 1 : -1;
    // A flick on the first or last panel can step to -1 or n, so the clamp brings it back.
    GoTo(std::clamp(index, 0, n - 1), true);
}

void ScrollSnap::LateUpdate() {
    if (_dragging) return;
    UiRect* c = content.Get();
    if (!c) return;
    Relayout();
    if (!_snapping) return;
    int n = PanelCount();
    if (n == 0) {
        _snapping = false;
        return;
    }
    _target = std::min(_target, n - 1);  // panels may go while the list moves
    _snapTime += Time::unscaledDeltaTime;
    float t = snapDuration > 0 ? std::min(_snapTime / snapDuration, 1.0f) : 1.0f;
    _snapTo = ContentXFor(_target);  // follows relayouts
    // The start stays fixed while the end is measured each frame, so the move still lands on the
    // panel if the layout shifts.
    c->anchoredPosition.x = _snapFrom + (_snapTo - _snapFrom) * Eases::Evaluate(Ease::OutCubic, t);
    if (t >= 1) {
        _snapping = false;
        Settle();
    }
}

}  // namespace engine
