#pragma once
// Interactive UI components and the pointer-event interfaces they implement.
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Object.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Glm.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"

namespace engine {

// One pointer event, in screen pixels (origin bottom-left).
struct UiPointerEvent {
    Vec2 position{0, 0};
    Vec2 pressPosition{0, 0};
    Vec2 delta{0, 0};  // movement since the previous event of this press
    GameObject* pressed = nullptr;  // the object that took the press
};

// Implemented by components that react to presses; the system looks for the
// nearest one upwards from the touched graphic.
class UiPressHandler {
public:
    virtual ~UiPressHandler() = default;
    virtual void OnPointerDown(const UiPointerEvent&) {}
    virtual void OnPointerUp(const UiPointerEvent&) {}
    // Down and up on the same handler, without a drag in between.
    virtual void OnPointerClick(const UiPointerEvent&) {}
    // False to let the press fall through to a parent handler.
    virtual bool AcceptsPress() const { return true; }
};

// Implemented by components that follow drags (found upwards from the touch too).
class UiDragReceiver {
public:
    virtual ~UiDragReceiver() = default;
    virtual void OnBeginDrag(const UiPointerEvent&) {}
    virtual void OnDrag(const UiPointerEvent&) {}
    virtual void OnEndDrag(const UiPointerEvent&) {}
};

// True when the object and its canvas groups allow interaction.
bool UiGroupsInteractable(const GameObject& object);

class UiButton : public Component, public UiPressHandler {
public:
    bool interactable = true;
    // Press feedback while held: the rectangle shrinks about its pivot and the
    // target graphic is tinted.
    float pressedScale = 0.95f;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Graphic that gets the tint; the object's own graphic when empty.
    Ref<UiGraphic> targetGraphic;

    Event<> onClick;

    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }

    void OnPointerDown(const UiPointerEvent&) override;
    void OnPointerUp(const UiPointerEvent&) override;
    void OnPointerClick(const UiPointerEvent&) override;
    void LateUpdate() override;
    void OnDisable() override;
    const char* TypeName() const override { return "UiButton"; }

private:
    UiGraphic* Target() const;
    void Release();
    bool _pressed = false;
};

// An on/off switch: a click flips isOn; the knob slides between two anchored x
// positions and the background takes the on or off colour.
class UiToggle : public Component, public UiPressHandler {
public:
    bool isOn = false;
    bool interactable = true;
    Ref<UiRect> knob;
    Ref<UiGraphic> background;
    float knobOffX = -40;
    float knobOnX = 40;
    Color onColor{0.30f, 0.85f, 0.39f, 1.0f};
    Color offColor{0.6f, 0.6f, 0.6f, 1.0f};
    float slideDuration = 0.15f;  // unscaled seconds

    Event<bool> onValueChanged;

    // Sets the value; raises onValueChanged when it changes and notify is true.
    void SetIsOn(bool value, bool notify = true);
    bool IsInteractable() const;

    void Start() override;
    void OnPointerClick(const UiPointerEvent&) override;
    const char* TypeName() const override { return "UiToggle"; }

private:
    void ApplyVisual(bool animate);
    int _tween = 0;
};

// Relays drags as events (a preview model turns by dragging).
class UiDragHandler : public Component, public UiDragReceiver {
public:
    Event<Vec2> onBeginDrag;  // screen position
    Event<Vec2> onDrag;       // movement since the previous drag event, pixels
    Event<Vec2> onEndDrag;    // screen position

    void OnBeginDrag(const UiPointerEvent& e) override { onBeginDrag.Raise(e.position); }
    void OnDrag(const UiPointerEvent& e) override { onDrag.Raise(e.delta); }
    void OnEndDrag(const UiPointerEvent& e) override { onEndDrag.Raise(e.position); }
    const char* TypeName() const override { return "UiDragHandler"; }
};

// A horizontal list that centres one panel after a drag. The component sits on
// the viewport (which needs a raycast graphic to be dragged); `content` is the
// holder whose children are the panels, laid out left to right every
// `panelSpacing` units (0: each panel's own width).
class ScrollSnap : public Component, public UiDragReceiver {
public:
    Ref<UiRect> content;
    float panelSpacing = 0;
    float snapDuration = 0.25f;     // unscaled seconds
    float flickSpeed = 800;         // canvas units per second that turn a short swipe into a page
    bool layoutPanels = true;

    // (centred index, previous centred index), once the list settles on a new panel.
    Event<int, int> onPanelCentered;

    int PanelCount() const;
    GameObject* Panel(int index) const;
    // The panel nearest the viewport centre (the settled one while still).
    int CenteredIndex() const;
    bool IsMoving() const { return _dragging || _snapping; }

    // Puts an object (or a copy of a template) into the list at an index (clamped).
    GameObject* AddPanel(GameObject* panel, int index);
    GameObject* AddPanel(const Template& tmpl, int index);
    // Removes (and destroys) the panel at an index; out of range is ignored.
    void RemovePanel(int index);
    void RemoveAllPanels();
    // Centres a panel; without a transition it is there at once.
    void GoTo(int index, bool animate = false);

    void OnBeginDrag(const UiPointerEvent&) override;
    void OnDrag(const UiPointerEvent&) override;
    void OnEndDrag(const UiPointerEvent&) override;
    void Start() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "ScrollSnap"; }

private:
    void Relayout() const;
    // Content x that centres panel i.
    float ContentXFor(int index) const;
    void Settle();
    int NearestIndex() const;
    bool _dragging = false;
    bool _snapping = false;
    int _settled = -1;
    int _target = 0;
    int _dragStartIndex = 0;
    float _snapFrom = 0, _snapTo = 0, _snapTime = 0;
    float _velocity = 0;
};

}  // namespace engine
