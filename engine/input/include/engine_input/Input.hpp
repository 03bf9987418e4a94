#pragma once
// The single pointer (one touch, or the mouse's primary button) and a few keys.
//
// Whoever produces input (the window, a test, a bot, a replay) injects events
// at any time; the input system latches them in order at the start of the next
// frame, so game code sees one consistent state for the whole frame. A frame
// sees at most one press or release of the pointer (and of each key): a press
// and a release injected between two frames show as down this frame and up the
// next, never lost.
//
// Positions are in pixels with the origin at the bottom-left of the screen;
// viewport units run from (0, 0) bottom-left to (1, 1) top-right.
#include <functional>
#include <memory>

#include "engine_core/World.hpp"
#include "engine_math/Glm.hpp"

namespace engine {

enum class PointerEventType { Down, Move, Up };

struct PointerEvent {
    PointerEventType type = PointerEventType::Move;
    Vec2 position{0, 0};  // pixels, bottom-left origin
    float time = 0;       // unscaled seconds (Time::unscaledTime) when injected
    int frame = 0;        // Time::frameCount when injected
};

// Key codes match the window layer's (SDL) key codes for these keys, so the
// window can pass its codes straight through.
enum class Key : int {
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Backquote = '`',
    A = 'a', B = 'b', C = 'c', D = 'd', E = 'e', F = 'f', G = 'g', H = 'h', I = 'i', J = 'j',
    K = 'k', L = 'l', M = 'm', N = 'n', O = 'o', P = 'p', Q = 'q', R = 'r', S = 's', T = 't',
    U = 'u', V = 'v', W = 'w', X = 'x', Y = 'y', Z = 'z',
};

class Input {
public:
    // The key of the game's debug view (F1 in a window sends it too).
    static constexpr Key kDebugKey = Key::Backquote;
    // The key of the ads debug menu (development builds and tester devices only).
    static constexpr Key kAdsDebugKey = Key::H;

    // ---- per-frame state (stable from the input phase to the next frame)
    static bool GetPointerDown();  // pressed this frame
    static bool GetPointer();      // held
    static bool GetPointerUp();    // released this frame
    static Vec2 PointerPosition();          // pixels; last known position when not held
    static Vec2 PointerViewportPosition();  // the same in viewport units
    static Vec2 PointerDelta();             // pixels moved this frame; 0 on the frame of a press

    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    static bool GetKeyUp(Key key);
    static bool GetKeyDown(int key) { return GetKeyDown(static_cast<Key>(key)); }
    static bool GetKey(int key) { return GetKey(static_cast<Key>(key)); }
    static bool GetKeyUp(int key) { return GetKeyUp(static_cast<Key>(key)); }
    static bool GetDebugKeyDown() { return GetKeyDown(kDebugKey); }

    // ---- screen (pixels; 1280 x 720 until set)
    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);  // values below 1 become 1
    static Vec2 ViewportToPixels(Vec2 viewport);
    static Vec2 PixelsToViewport(Vec2 pixels);
    // Window coordinates have y pointing down from the top edge.
    static Vec2 WindowToPixels(Vec2 window);

    // ---- injection (takes effect at the next frame's input phase, in order)
    static void InjectPointerDown(Vec2 pixels);
    static void InjectPointerMove(Vec2 pixels);
    static void InjectPointerUp(Vec2 pixels);
    static void InjectPointerDownViewport(Vec2 viewport);
    static void InjectPointerMoveViewport(Vec2 viewport);
    static void InjectPointerUpViewport(Vec2 viewport);
    static void InjectKeyDown(Key key);
    static void InjectKeyUp(Key key);
    static void InjectKeyDown(int key) { InjectKeyDown(static_cast<Key>(key)); }
    static void InjectKeyUp(int key) { InjectKeyUp(static_cast<Key>(key)); }
    // A full press and release of the debug key.
    static void InjectDebugKey();
    static int PendingEventCount();

    // ---- user interface
    // Set by the UI toolkit every frame: the pointer is on an interactive element.
    static void SetPointerOverUi(bool over);
    // The UI toolkit took the current press: PointerOverUi() stays true until
    // the press ends (through its release frame), whatever SetPointerOverUi says.
    static void ConsumePointer();
    static bool PointerOverUi();
    static bool IsPointerOverUi() { return PointerOverUi(); }

    // ---- recording: every injected pointer event, as it is injected
    static void SetRecorder(std::function<void(const PointerEvent&)> recorder);

    // Adds the input system to the world once and clears the pointer, key and
    // pending-event state (screen size and recorder are kept).
    static void Install(World& world);
    // Clears pointer, key, pending-event and UI state.
    static void Reset();

    // The input phase: latches pending events into this frame's state. Called
    // by InputSystem; tests without a world may call it directly.
    static void LatchFrame();
};

// Latches input at the start of every frame, before everything else.
class InputSystem final : public System {
public:
    static constexpr int kOrder = -100000;
    int Order() const override { return kOrder; }
    void BeginFrame() override { Input::LatchFrame(); }
};

}  // namespace engine
