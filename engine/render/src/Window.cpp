/*
 * Opens an SDL window with a GLES 3.0 context and turns SDL's events into the engine's input and
 * window events. Open does the whole setup and returns null after logging if a step fails.
 * PollEvents, meant to be called every frame, drains the queue: keys and a single pointer go to
 * the detail::Feed functions, and size, focus, quit and special keys are raised as events.
 * UpdateSize keeps _width and _height in drawable pixels, and the pointer conversion depends on
 * them. Swap shows the finished frame.
 */
#include "engine_render/Window.hpp"

#include <SDL.h>
#include <GLES3/gl3.h>

#include <cstdlib>
#include <string>

#include "Gl.hpp"
#include "engine_platform/Log.h"
#include "PointerFeed.hpp"

namespace engine {

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    // Must come before SDL starts its video system, which picks the driver then. The last argument
    // overwrites a value already in the environment.
    if (options.offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // A phone has GLES; ask for it through EGL on X11 as well.
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Keeps SDL from also reporting the mouse as a finger, which would send one click down both
    // the mouse and the touch branches of PollEvents.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Window: cannot start SDL video: ") + SDL_GetError());
        return nullptr;
    }
    // SDL uses these attributes when it creates the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

    // With high DPI allowed the drawable can have more pixels than the window has points, hence
    // the separate size query in UpdateSize and the scaling in PollEvents.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    std::unique_ptr<Window> w(new Window());
    // Asks which driver is really running rather than trusting the option, since the environment
    // can select the offscreen one too.
    w->_offscreen = std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "") == "offscreen";
    w->_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height, flags);
    if (!w->_window) {
        Log::Error(std::string("Window: cannot create the window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context) {
        Log::Error(std::string("Window: cannot create a GLES 3.0 context: ") + SDL_GetError());
        SDL_DestroyWindow(w->_window);
        // Cleared because the Window is destroyed on return, and its destructor would otherwise
        // destroy the same handle again.
        w->_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    std::string why;
    if (!gl::OpenLibrary(&why)) {
        Log::Error("Window: cannot open GLES: " + why);
        SDL_GL_DeleteContext(w->_context);
        w->_context = nullptr;
        SDL_DestroyWindow(w->_window);
        w->_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
    // Needs the context to be current. _vsync records what was obtained, not what was asked for:
    // SDL returns 0 on success, and a refusal falls through to interval 0 below.
    w->_vsync = options.vsync && !w->_offscreen && SDL_GL_SetSwapInterval(1) == 0;
    if (!w->_vsync) SDL_GL_SetSwapInterval(0);
    // The caller does not have the window yet and so cannot hear this OnResized; it has to read
    // the first size itself.
    w->UpdateSize();
    Log::Info(std::string("Window: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " (" + SDL_GetCurrentVideoDriver() + ")");
    return w;
}

Window::~Window() {
    // The context goes before the window it was made for, and SDL's video system last.
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::UpdateSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    // Falls back to window points when the drawable size is not usable.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(_window, &w, &h);
    // One resize can bring both SIZE_CHANGED and RESIZED; comparing with the stored size raises
    // OnResized just once for them.
    bool changed = w != _width || h != _height;
    _width = w;
    _height = h;
    if (changed) {
        // The size is stored and fed first, so listeners already see the new one.
        detail::FeedScreenSize(w, h);
        OnResized.Raise(w, h);
    }
}

void Window::SetTitle(const std::string& title) { SDL_SetWindowTitle(_window, title.c_str()); }

void Window::Resize(int width, int height) {
    SDL_SetWindowSize(_window, width, height);
    // Applies the new size now instead of at the next PollEvents; an event that later reports the
    // same size changes nothing.
    UpdateSize();
}

void Window::Focus(bool focused) {
    // Minimising can bring several of the events mapped to false, so only a real change is passed
    // on.
    if (focused == _focused) return;
    _focused = focused;
    OnFocusChanged.Raise(focused);
}

bool Window::PollEvents() {
    int winW = 1, winH = 1;
    SDL_GetWindowSize(_window, &winW, &winH);
    // Window points (origin top-left) to drawable pixels (origin bottom-left).
    auto toPixels = [&](float x, float y) {
        // With an 800 by 600 window and a 1600 by 1200 drawable both scales are 2, so a click at
        // (200, 150) becomes (400, 1200 - 300) = (400, 900).
        float sx = winW > 0 ? static_cast<float>(_width) / winW : 1.0f;
        float sy = winH > 0 ? static_cast<float>(_height) / winH : 1.0f;
        return Vec2(x * sx, static_cast<float>(_height) - y * sy);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            _quit = true;
            OnQuit.Raise();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: Focus(false); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN: Focus(true); break;
            default: break;
            }
            break;
        case SDL_KEYDOWN:
            // A held key is fed as one press, without the system's auto-repeat.
            if (e.key.repeat) break;
            detail::FeedKey(e.key.keysym.sym, true);
            if (e.key.keysym.sym == SDLK_F1 || e.key.keysym.sym == SDLK_BACKQUOTE) {
                if (e.key.keysym.sym == SDLK_F1) detail::FeedDebugKey();  // the backquote came in as itself
                OnDebugKey.Raise();
            }
            if (e.key.keysym.sym == SDLK_F12) OnScreenshotKey.Raise();
            break;
        case SDL_KEYUP: detail::FeedKey(e.key.keysym.sym, false); break;
        case SDL_MOUSEBUTTONDOWN:
            // The mouse and the fingers share one pointer. Mouse events that SDL makes up from
            // touches are dropped because the finger branches handle those, and a real click is
            // ignored while a finger holds the pointer; a negative _activeFinger means none does.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || _activeFinger >= 0) break;
            _mouseDown = true;
            detail::FeedPointer(detail::PointerPhase::Down, toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Moves are fed without a button held too, so the pointer can hover.
            if (e.motion.which == SDL_TOUCH_MOUSEID || _activeFinger >= 0) break;
            detail::FeedPointer(detail::PointerPhase::Move, toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            // Testing _mouseDown pairs each Up with a Down that was let through above.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
            _mouseDown = false;
            detail::FeedPointer(detail::PointerPhase::Up, toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        // Touch: the first finger down is the pointer until it lifts.
        case SDL_FINGERDOWN:
            if (_activeFinger >= 0 || _mouseDown) break;
            _activeFinger = static_cast<long long>(e.tfinger.fingerId);
            // Finger positions are fractions of the window measured from the top, so they scale by
            // the drawable size directly: y = 0.25 at height 1200 gives 900.
            detail::FeedPointer(detail::PointerPhase::Down, Vec2(e.tfinger.x * _width, (1.0f - e.tfinger.y) * _height));
            break;
        case SDL_FINGERMOTION:
            if (static_cast<long long>(e.tfinger.fingerId) != _activeFinger) break;
            detail::FeedPointer(detail::PointerPhase::Move, Vec2(e.tfinger.x * _width, (1.0f - e.tfinger.y) * _height));
            break;
        case SDL_FINGERUP:
            // Other fingers are ignored, and one already resting on the screen does not take over
            // when the first lifts; it has to touch down again.
            if (static_cast<long long>(e.tfinger.fingerId) != _activeFinger) break;
            _activeFinger = -1;
            detail::FeedPointer(detail::PointerPhase::Up, Vec2(e.tfinger.x * _width, (1.0f - e.tfinger.y) * _height));
            break;
        default: break;
        }
    }
    // The queue is drained to the end even after a quit event, and _quit is not reset here, so
    // later calls go on returning false.
    return !_quit;
}

void Window::Swap() { SDL_GL_SwapWindow(_window); }

}  // namespace engine
