#pragma once
// The screen-interface system: pointer handling, hit testing, tweens and the
// per-frame draw list of every active canvas.
#include <functional>
#include <memory>
#include <vector>

#include "engine_core/World.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/DrawList.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"

namespace engine {

// The pointer as the UI sees it: screen pixels, origin bottom-left.
struct UiPointerState {
    Vec2 position{0, 0};
    bool down = false;
};

// UI tweens through the engine's tween manager: fades, scale and anchored
// moves. Each returns the manager's handle (SetEase, SetIgnoreTimeScale,
// SetDelay, OnComplete, Id); a tween is dropped when its target dies.
namespace UiTween {
TweenHandle Fade(CanvasGroup* group, float to, float duration);
TweenHandle Fade(UiGraphic* graphic, float to, float duration);
TweenHandle Color(UiGraphic* graphic, engine::Color to, float duration);
TweenHandle Scale(UiRect* rect, Vec3 to, float duration);
TweenHandle Move(UiRect* rect, Vec2 anchoredTo, float duration);
}  // namespace UiTween

// ---- system ---------------------------------------------------------------
class UiSystem : public System {
public:
    UiSystem();
    ~UiSystem() override;
    // Late in each phase: input has been read when BeginFrame runs.
    int Order() const override { return 100; }
    void BeginFrame() override;
    void EndFrame() override;
    void OnSceneUnloaded() override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

struct UiHit {
    UiGraphic* graphic = nullptr;
    GameObject* object = nullptr;
    explicit operator bool() const { return graphic != nullptr; }
};

class Ui {
public:
    // Adds the UI system to the world (once).
    static UiSystem& Install(World& world);
    static UiSystem* System();

    // The list as the last frame left the interface; built on the first call
    // after a frame, so a run that draws nothing never builds it.
    static const UiDrawList& DrawList();
    // Builds the list now (tools and tests).
    static const UiDrawList& Rebuild();

    // Pointer feed: the input module's pointer unless a source is installed
    // (replays, tools); pass null to go back to the input module.
    static void SetPointerSource(std::function<UiPointerState()> source);
    // True while a press that landed on a raycast target is held (through its
    // release frame): the game below must ignore that touch. Mirrors
    // Input::PointerOverUi().
    static bool PointerOverUi();

    // The topmost raycast target under a screen point (draw order: last drawn wins).
    static UiHit Raycast(Vec2 screenPoint);

    // Pixels the pointer must move before a press becomes a drag.
    static inline float dragThreshold = 10.0f;
};

// Registers every UI component type (and the sprite atlas asset) with its fields.
void RegisterUiTypes();

}  // namespace engine
