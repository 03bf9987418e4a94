/*
 * Connects the window, the renderer and the input module, and runs the frame: BeginFrame polls
 * events, Render draws, swaps and then paces. Install builds the system and hands it to the world.
 * The Feed functions forward window events to input, or do nothing when its header is absent. Pace
 * stores the time in _lastSwap, which both the next wait and the timing figures rely on.
 */
#include <SDL.h>

#include <ctime>

#include "PointerFeed.hpp"
#include "engine_core/Time.hpp"
#include "engine_platform/Log.h"
#include "engine_render/Renderer.hpp"

#if __has_include("engine_input/Input.hpp")
#include "engine_input/Input.hpp"
#define LS_RENDER_HAS_INPUT 1
#endif

namespace engine {

namespace detail {
void FeedPointer(PointerPhase phase, Vec2 pixels) {
#ifdef LS_RENDER_HAS_INPUT
    switch (phase) {
    case PointerPhase::Down: Input::InjectPointerDown(pixels); break;
    case PointerPhase::Move: Input::InjectPointerMove(pixels); break;
    case PointerPhase::Up: Input::InjectPointerUp(pixels); break;
    }
#else
    (void)phase;
    (void)pixels;
#endif
}
void FeedScreenSize(int width, int height) {
#ifdef LS_RENDER_HAS_INPUT
    Input::SetScreenSize(width, height);
#else
    (void)width;
    (void)height;
#endif
}
// Forwards codes 1 to 127 only; SDL's arrow and function keys lie above that and are dropped.
void FeedKey(int sdlKey, bool down) {
#ifdef LS_RENDER_HAS_INPUT
    // The input module's key codes are SDL's for the keys it knows.
    if (sdlKey <= 0 || sdlKey >= 128) return;
    if (down) Input::InjectKeyDown(sdlKey);
    else Input::InjectKeyUp(sdlKey);
#else
    (void)sdlKey;
    (void)down;
#endif
}
void FeedDebugKey() {
#ifdef LS_RENDER_HAS_INPUT
    Input::InjectDebugKey();
#endif
}
}  // namespace detail

RenderSystem::RenderSystem(std::unique_ptr<Window> window, std::unique_ptr<Renderer> renderer)
    : _window(std::move(window)), _renderer(std::move(renderer)) {
    // The handler captures this, so the system must not move while the window can raise the event.
    _window->OnScreenshotKey.Add([this] {
        char stamp[32];
        std::time_t now = std::time(nullptr);
        std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", std::localtime(&now));
        // The counter keeps two shots within the same second from sharing a name.
        RequestScreenshot("screenshot-" + std::string(stamp) + "-" + std::to_string(++_screenshotCounter) + ".png");
    });
}

RenderSystem::~RenderSystem() = default;

void RenderSystem::BeginFrame() { _window->PollEvents(); }

void RenderSystem::Render() {
    const int w = _window->Width(), h = _window->Height();
    const std::uint64_t start = SDL_GetPerformanceCounter();
    if (!_pendingScreenshot.empty()) {
        // Screenshot draws the frame itself, so DrawFrame is skipped; it must read the pixels
        // before Swap. The request is cleared even when writing fails.
        _renderer->Screenshot(_pendingScreenshot, w, h);
        _pendingScreenshot.clear();
    } else {
        _renderer->DrawFrame(w, h);
    }
    // Waits for the GPU so that its work counts in the draw time.
    if (_syncTiming) _renderer->Finish();
    _window->Swap();
    const std::uint64_t drawn = SDL_GetPerformanceCounter();
    Pace();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    _lastDrawSeconds = static_cast<double>(drawn - start) / freq;
    // Pace has just updated _lastSwap, so this must come after it.
    _lastPaceSeconds = static_cast<double>(_lastSwap - drawn) / freq;
    // GPU copies of destroyed meshes and images go now and then.
    if (Time::frameCount % 300 == 0) _renderer->CollectGarbage();
}

void RenderSystem::Pace() {
    int target = Time::targetFrameRate;
    // Without a target, vsync sets the pace and offscreen runs are uncapped; otherwise 60 applies.
    if (target <= 0) target = (_window->HasVsync() || _window->IsOffscreen()) ? 0 : 60;
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    if (target > 0 && _lastSwap != 0) {
        const std::uint64_t frame = freq / static_cast<std::uint64_t>(target);
        std::uint64_t now = SDL_GetPerformanceCounter();
        if (now - _lastSwap < frame) {
            // Rounded down to whole milliseconds: at 60 a second with 6 ms gone, about 10.7 left
            // becomes 10.
            const std::uint64_t waitMs = (frame - (now - _lastSwap)) * 1000 / freq;
            if (waitMs > 0) SDL_Delay(static_cast<Uint32>(waitMs));
        }
    }
    _lastSwap = SDL_GetPerformanceCounter();
}

bool RenderSystem::Screenshot(const std::string& path) {
    // Draws a fresh frame at once, without swapping or pacing.
    return _renderer->Screenshot(path, _window->Width(), _window->Height());
}

// Returns null if the window or renderer fails. The returned pointer does not own the system.
RenderSystem* Render::Install(World& world, const WindowOptions& options) {
    auto window = Window::Open(options);
    if (!window) return nullptr;
    auto renderer = std::make_unique<Renderer>();
    if (!renderer->Init()) {
        Log::Error("Render: the renderer could not start");
        return nullptr;
    }
    auto system = std::make_shared<RenderSystem>(std::move(window), std::move(renderer));
    RenderSystem* raw = system.get();
    world.AddSystem(system);
    return raw;
}

}  // namespace engine
