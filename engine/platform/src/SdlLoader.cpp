// SDL opened at its first call instead of at start-up.
//
// The system's SDL links some fifty libraries (X11, Wayland, PulseAudio, ALSA, D-Bus,
// codecs...): mapping and relocating them is a few milliseconds of every start, and a
// headless run never calls SDL at all. The game links this file instead of the library;
// each function below has SDL's own signature and forwards to the library opened on the
// first call. When the library can't be opened, the calls fail the way SDL fails
// (SDL_InitSubSystem returns -1, SDL_GetError says why), so a window reports it can't open.
#include <SDL.h>

#include "engine_platform/LazyLibrary.h"

namespace {

// One library object serves all the functions below; as a local static it is built by the first of
// them to be called.
engine::LazyLibrary& Sdl() {
    static engine::LazyLibrary lib("libSDL2-2.0.so.0");
    return lib;
}

// Gives null when the name can't be resolved, which each caller below tests before it calls.
void* Symbol(const char* name) { return Sdl().Symbol(name); }

}  // namespace

extern "C" {

// Start and stop.
int SDL_InitSubSystem(Uint32 flags) {
    // The static keeps the address, so the lookup runs once per function, and C++ makes that first
    // run thread-safe. A null is kept too: a failed lookup is not tried again. decltype takes the
    // type from SDL's own header, so the pointer can't drift from the declaration. The functions
    // below repeat this pattern, and any further SDL function the game calls needs an entry here
    // to link.
    static const auto fn = reinterpret_cast<decltype(&::SDL_InitSubSystem)>(Symbol("SDL_InitSubSystem"));
    return fn ? fn(flags) : -1;
}
void SDL_QuitSubSystem(Uint32 flags) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_QuitSubSystem)>(Symbol("SDL_QuitSubSystem"));
    // With nothing to forward to, there is no subsystem to stop, so a clean-up path may call this
    // after a failed start.
    if (fn) fn(flags);
}
const char* SDL_GetError(void) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GetError)>(Symbol("SDL_GetError"));
    // Without the library there is no SDL error text, so the loader's own message stands in.
    return fn ? fn() : Sdl().Error().c_str();
}
SDL_bool SDL_SetHint(const char* name, const char* value) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_SetHint)>(Symbol("SDL_SetHint"));
    // SDL_FALSE is SDL's answer for a hint that was not set.
    return fn ? fn(name, value) : SDL_FALSE;
}

// Time.
Uint32 SDL_GetTicks(void) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GetTicks)>(Symbol("SDL_GetTicks"));
    // Time stands still at 0 without the library, so a loop waiting for ticks to pass would not
    // end.
    return fn ? fn() : 0;
}
Uint64 SDL_GetPerformanceCounter(void) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GetPerformanceCounter)>(Symbol("SDL_GetPerformanceCounter"));
    return fn ? fn() : 0;
}
Uint64 SDL_GetPerformanceFrequency(void) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GetPerformanceFrequency)>(Symbol("SDL_GetPerformanceFrequency"));
    // With the counter fixed at 0, an elapsed time works out as (0 - 0) / 1 = 0 s.
    return fn ? fn() : 1;  // a divisor
}
void SDL_Delay(Uint32 ms) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_Delay)>(Symbol("SDL_Delay"));
    // Returns at once without the library, so it can't be relied on to pace a loop there.
    if (fn) fn(ms);
}

// The window and its GL context.
const char* SDL_GetCurrentVideoDriver(void) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GetCurrentVideoDriver)>(Symbol("SDL_GetCurrentVideoDriver"));
    return fn ? fn() : nullptr;
}
SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_CreateWindow)>(Symbol("SDL_CreateWindow"));
    // Null is SDL's own failure value, so the caller's usual check covers a missing library as
    // well.
    return fn ? fn(title, x, y, w, h, flags) : nullptr;
}
void SDL_DestroyWindow(SDL_Window* window) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_DestroyWindow)>(Symbol("SDL_DestroyWindow"));
    if (fn) fn(window);
}
void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GetWindowSize)>(Symbol("SDL_GetWindowSize"));
    // Without the library w and h are left unwritten, so the caller needs to give them values
    // beforehand.
    if (fn) fn(window, w, h);
}
void SDL_SetWindowSize(SDL_Window* window, int w, int h) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_SetWindowSize)>(Symbol("SDL_SetWindowSize"));
    if (fn) fn(window, w, h);
}
void SDL_SetWindowTitle(SDL_Window* window, const char* title) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_SetWindowTitle)>(Symbol("SDL_SetWindowTitle"));
    if (fn) fn(window, title);
}
Uint32 SDL_GetWindowID(SDL_Window* window) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GetWindowID)>(Symbol("SDL_GetWindowID"));
    // SDL doesn't use 0 as a window id, so it matches no real window.
    return fn ? fn(window) : 0;
}
int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GL_SetAttribute)>(Symbol("SDL_GL_SetAttribute"));
    // SDL's GL calls return 0 for success and a negative number for failure, hence -1 here and in
    // the two below that return int.
    return fn ? fn(attr, value) : -1;
}
SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GL_CreateContext)>(Symbol("SDL_GL_CreateContext"));
    return fn ? fn(window) : nullptr;
}
void SDL_GL_DeleteContext(SDL_GLContext context) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GL_DeleteContext)>(Symbol("SDL_GL_DeleteContext"));
    if (fn) fn(context);
}
int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GL_MakeCurrent)>(Symbol("SDL_GL_MakeCurrent"));
    return fn ? fn(window, context) : -1;
}
int SDL_GL_SetSwapInterval(int interval) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GL_SetSwapInterval)>(Symbol("SDL_GL_SetSwapInterval"));
    return fn ? fn(interval) : -1;
}
void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GL_SwapWindow)>(Symbol("SDL_GL_SwapWindow"));
    if (fn) fn(window);
}
void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GL_GetDrawableSize)>(Symbol("SDL_GL_GetDrawableSize"));
    // As with SDL_GetWindowSize, the outputs stay as they were when there is nothing to call.
    if (fn) fn(window, w, h);
}

// Events.
int SDL_PollEvent(SDL_Event* event) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_PollEvent)>(Symbol("SDL_PollEvent"));
    // A loop that polls until 0 ends at once, and event is left unwritten.
    return fn ? fn(event) : 0;  // no events
}
int SDL_PushEvent(SDL_Event* event) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_PushEvent)>(Symbol("SDL_PushEvent"));
    // SDL returns 1 for a queued event and 0 for a filtered one, so only a negative value reads as
    // an error.
    return fn ? fn(event) : -1;
}

// Sound files and the audio device.
const char* SDL_GetCurrentAudioDriver(void) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_GetCurrentAudioDriver)>(Symbol("SDL_GetCurrentAudioDriver"));
    return fn ? fn() : nullptr;
}
SDL_RWops* SDL_RWFromFile(const char* file, const char* mode) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_RWFromFile)>(Symbol("SDL_RWFromFile"));
    return fn ? fn(file, mode) : nullptr;
}
SDL_RWops* SDL_RWFromConstMem(const void* mem, int size) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_RWFromConstMem)>(Symbol("SDL_RWFromConstMem"));
    // SDL reads from mem in place and doesn't copy it, so the memory has to outlive the returned
    // stream.
    return fn ? fn(mem, size) : nullptr;
}
SDL_AudioSpec* SDL_LoadWAV_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** audio_buf, Uint32* audio_len) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_LoadWAV_RW)>(Symbol("SDL_LoadWAV_RW"));
    // A non-zero freesrc makes SDL close src itself, even when loading fails. In the fallback src
    // isn't closed and the outputs aren't written, but then the stream functions above have no
    // library to open one from either.
    return fn ? fn(src, freesrc, spec, audio_buf, audio_len) : nullptr;
}
void SDL_FreeWAV(Uint8* audio_buf) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_FreeWAV)>(Symbol("SDL_FreeWAV"));
    // Releases a buffer from SDL_LoadWAV_RW, which comes from SDL's allocator and so has to go
    // back through SDL.
    if (fn) fn(audio_buf);
}

// Rumble.
int SDL_NumHaptics(void) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_NumHaptics)>(Symbol("SDL_NumHaptics"));
    // Reporting no devices means a caller that goes by the count never tries to open one.
    return fn ? fn() : 0;
}
SDL_Haptic* SDL_HapticOpen(int device_index) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_HapticOpen)>(Symbol("SDL_HapticOpen"));
    return fn ? fn(device_index) : nullptr;
}
int SDL_HapticRumbleSupported(SDL_Haptic* haptic) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_HapticRumbleSupported)>(Symbol("SDL_HapticRumbleSupported"));
    // Here 0 means "not supported", unlike the two calls below, where 0 is success and the
    // fallback has to be -1.
    return fn ? fn(haptic) : 0;
}
int SDL_HapticRumbleInit(SDL_Haptic* haptic) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_HapticRumbleInit)>(Symbol("SDL_HapticRumbleInit"));
    return fn ? fn(haptic) : -1;
}
int SDL_HapticRumblePlay(SDL_Haptic* haptic, float strength, Uint32 length) {
    static const auto fn = reinterpret_cast<decltype(&::SDL_HapticRumblePlay)>(Symbol("SDL_HapticRumblePlay"));
    return fn ? fn(haptic, strength, length) : -1;
}

}  // extern "C"
