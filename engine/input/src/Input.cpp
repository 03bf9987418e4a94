/*
 * Queues injected pointer and key events and turns them into one steady state per frame. The
 * Inject functions append to a single queue shared by pointer and keys; LatchFrame takes events
 * from its front and updates the held, down and up flags that the getters read. All of it lives in
 * one State object reached through S(), with no locking, so calls from several threads need
 * outside ordering.
 */
#include "engine_input/Input.hpp"

#include <algorithm>
#include <cstddef>
#include <deque>
#include <unordered_map>
#include <utility>

#include "engine_core/Time.hpp"

namespace engine {

namespace {

// The pointer part is filled in only for the Pointer kind, and key only for the two key kinds.
struct Pending {
    enum class Kind { Pointer, KeyDown, KeyUp } kind = Kind::Pointer;
    PointerEvent pointer;
    int key = 0;
};

struct KeyState {
    bool held = false;
    bool down = false;
    bool up = false;
};

struct State {
    // Latched, per frame.
    bool held = false;
    bool down = false;
    bool up = false;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    std::unordered_map<int, KeyState> keys;
    // UI.
    bool overUi = false;
    bool consumed = false;
    // Between frames.
    std::deque<Pending> pending;
    std::function<void(const PointerEvent&)> recorder;
    int width = 1280;
    int height = 720;
};

// Built on first use, so it is ready even when called during static initialisation elsewhere.
State& S() {
    static State state;
    return state;
}

// The event is stamped with the time and frame of injection, not of latching. The recorder runs
// after the event is queued, and key events do not pass through it.
void InjectPointer(PointerEventType type, Vec2 pixels) {
    State& s = S();
    Pending p;
    p.kind = Pending::Kind::Pointer;
    p.pointer.type = type;
    p.pointer.position = pixels;
    p.pointer.time = Time::unscaledTime;
    p.pointer.frame = Time::frameCount;
    s.pending.push_back(p);
    if (s.recorder) s.recorder(p.pointer);
}

void InjectKey(Pending::Kind kind, int key) {
    Pending p;
    p.kind = kind;
    p.key = key;
    S().pending.push_back(p);
}

}  // namespace

// ---------------------------------------------------------------- state

bool Input::GetPointerDown() { return S().down; }
bool Input::GetPointer() { return S().held; }
bool Input::GetPointerUp() { return S().up; }
Vec2 Input::PointerPosition() { return S().position; }
Vec2 Input::PointerViewportPosition() { return PixelsToViewport(S().position); }
Vec2 Input::PointerDelta() { return S().delta; }

// Looks up with find, so asking about a key that was never pressed reads as false and adds no
// entry.
bool Input::GetKeyDown(Key key) {
    auto& keys = S().keys;
    auto it = keys.find(static_cast<int>(key));
    return it != keys.end() && it->second.down;
}
bool Input::GetKey(Key key) {
    auto& keys = S().keys;
    auto it = keys.find(static_cast<int>(key));
    return it != keys.end() && it->second.held;
}
bool Input::GetKeyUp(Key key) {
    auto& keys = S().keys;
    auto it = keys.find(static_cast<int>(key));
    return it != keys.end() && it->second.up;
}

// ---------------------------------------------------------------- screen

int Input::ScreenWidth() { return S().width; }
int Input::ScreenHeight() { return S().height; }
// The minimum of 1 keeps PixelsToViewport from dividing by zero.
void Input::SetScreenSize(int width, int height) {
    S().width = std::max(1, width);
    S().height = std::max(1, height);
}
Vec2 Input::ViewportToPixels(Vec2 v) { return {v.x * S().width, v.y * S().height}; }
Vec2 Input::PixelsToViewport(Vec2 p) {
    return {p.x / static_cast<float>(S().width), p.y / static_cast<float>(S().height)};
}
// Flips y: with a height of 720, a window y of 20 becomes 700.
Vec2 Input::WindowToPixels(Vec2 w) { return {w.x, static_cast<float>(S().height) - w.y}; }

// ---------------------------------------------------------------- injection

void Input::InjectPointerDown(Vec2 pixels) { InjectPointer(PointerEventType::Down, pixels); }
void Input::InjectPointerMove(Vec2 pixels) { InjectPointer(PointerEventType::Move, pixels); }
void Input::InjectPointerUp(Vec2 pixels) { InjectPointer(PointerEventType::Up, pixels); }
// Viewport positions become pixels here, with the screen size at injection; a later resize does
// not move events already queued.
void Input::InjectPointerDownViewport(Vec2 v) { InjectPointerDown(ViewportToPixels(v)); }
void Input::InjectPointerMoveViewport(Vec2 v) { InjectPointerMove(ViewportToPixels(v)); }
void Input::InjectPointerUpViewport(Vec2 v) { InjectPointerUp(ViewportToPixels(v)); }
void Input::InjectKeyDown(Key key) { InjectKey(Pending::Kind::KeyDown, static_cast<int>(key)); }
void Input::InjectKeyUp(Key key) { InjectKey(Pending::Kind::KeyUp, static_cast<int>(key)); }
// Latching spreads the pair over two frames, so the key reads as down in one and up in the next.
void Input::InjectDebugKey() {
    InjectKeyDown(kDebugKey);
    InjectKeyUp(kDebugKey);
}
int Input::PendingEventCount() { return static_cast<int>(S().pending.size()); }

// ---------------------------------------------------------------- UI

void Input::SetPointerOverUi(bool over) { S().overUi = over; }
// If the pointer is not held, the next LatchFrame clears this again.
void Input::ConsumePointer() { S().consumed = true; }
bool Input::PointerOverUi() { return S().overUi || S().consumed; }

// ---------------------------------------------------------------- lifecycle

void Input::SetRecorder(std::function<void(const PointerEvent&)> recorder) { S().recorder = std::move(recorder); }

void Input::Reset() {
    State& s = S();
    s.held = s.down = s.up = false;
    s.position = s.delta = Vec2(0, 0);
    s.keys.clear();
    s.overUi = s.consumed = false;
    s.pending.clear();
}

// State is cleared even when the system is already there. A second InputSystem would latch twice
// in a frame, and the second pass would wipe the down and up flags of the first.
void Input::Install(World& world) {
    Reset();
    if (!world.GetSystem<InputSystem>()) world.AddSystem(std::make_shared<InputSystem>());
}

// With Down, Up, Down queued for the pointer, the first frame takes the Down, the second the Up
// and the third the last Down.
void Input::LatchFrame() {
    State& s = S();
    s.down = s.up = false;
    for (auto& [code, k] : s.keys) k.down = k.up = false;
    // Must run before events are taken: in the release frame held is still true here, so the flag
    // survives until the latch after it.
    if (!s.held) s.consumed = false;  // a taken press lasts through its release frame
    Vec2 start = s.position;

    // One press or release per frame for the pointer and for each key; the
    // first event that would make a second one waits, with everything after it.
    bool pointerChanged = false;
    // Returns true when the event is used up, false when it has to wait for the next frame. A
    // waiting event also holds back those for other keys, which keeps the injected order.
    auto take = [&](const Pending& p) {
        if (p.kind != Pending::Kind::Pointer) {
            KeyState& k = s.keys[p.key];
            bool press = p.kind == Pending::Kind::KeyDown;
            if (press == k.held) return true;  // a repeat or a stray release
            // The key's own down and up flags, cleared at the start of the latch, show that it has
            // already changed this frame.
            if (k.down || k.up) return false;
            k.held = press;
            (press ? k.down : k.up) = true;
            return true;
        }
        const Vec2 at = p.pointer.position;
        const PointerEventType type = p.pointer.type;
        bool changes = (type == PointerEventType::Down && !s.held) || (type == PointerEventType::Up && s.held);
        // Checked before the position is set, so a press or release that waits does not move the
        // pointer early.
        if (changes && pointerChanged) return false;
        s.position = at;  // moves, repeated presses and stray releases only move
        if (!changes) return true;
        pointerChanged = true;
        s.held = type == PointerEventType::Down;
        if (s.held) {
            s.down = true;
            // A press at (50, 50) followed by a move to (53, 50) in the same frame gives a delta
            // of (3, 0), wherever the pointer was before.
            start = at;  // a new touch has not moved yet
        } else {
            s.up = true;
        }
        return true;
    };
    std::size_t used = 0;
    while (used < s.pending.size() && take(s.pending[used])) ++used;
    s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<std::ptrdiff_t>(used));
    s.delta = s.position - start;
}

}  // namespace engine
