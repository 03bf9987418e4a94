#pragma once
// The SDL window and its OpenGL ES 3.0 context. Works on a desktop, under Xvfb
// (x11 driver) and with SDL's offscreen driver (EGL, no display at all).
#include <memory>
#include <string>

#include "engine_core/Event.hpp"

struct SDL_Window;

namespace engine {

struct WindowOptions {
    std::string title = "Longshot";
    int width = 1280;   // pixels
    int height = 720;   // pixels
    // Forces SDL's offscreen video driver (EGL pbuffer); no display needed.
    bool offscreen = false;
    bool vsync = true;  // 60 Hz target on a desktop
    bool resizable = true;
};

class Window {
public:
    // Opens the window and makes its context current; null (and an error in the
    // log) when no GLES 3.0 context can be made.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Drains SDL's queue: resize, focus, keys, mouse and touch (as the single
    // pointer). Returns false once the player asked to close the window.
    bool PollEvents();
    void Swap();

    int Width() const { return _width; }    // drawable pixels
    int Height() const { return _height; }
    bool IsOffscreen() const { return _offscreen; }
    bool HasVsync() const { return _vsync; }  // the swap waits for the display
    bool QuitRequested() const { return _quit; }
    SDL_Window* Handle() const { return _window; }
    void SetTitle(const std::string& title);
    // Resizes the window (the drawable follows); raises OnResized.
    void Resize(int width, int height);

    Event<bool> OnFocusChanged;     // false on focus loss or minimise, true when back
    Event<int, int> OnResized;      // new drawable size in pixels
    VoidEvent OnDebugKey;           // F1 or backquote
    VoidEvent OnScreenshotKey;      // F12
    VoidEvent OnQuit;

private:
    Window() = default;
    void UpdateSize();
    void Focus(bool focused);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    int _width = 0;
    int _height = 0;
    bool _offscreen = false;
    bool _vsync = false;
    bool _quit = false;
    bool _focused = true;
    bool _mouseDown = false;
    long long _activeFinger = -1;
};

}  // namespace engine
