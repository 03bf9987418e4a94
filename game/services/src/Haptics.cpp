/*
 * Plays short rumble pulses through SDL and logs the name of each one. The device is opened on
 * first use, by a pulse or by HasDevice, and the outcome is kept in one shared state. Without a
 * usable device a pulse is just a log entry.
 */
#include <SDL.h>

#include <string>

#include "engine_platform/Log.h"
#include "game_flow/GameLogger.hpp"
#include "game_services/Audio.hpp"

namespace game {

namespace {

struct Haptics {
    bool headless = false;
    bool tried = false;
    SDL_Haptic* device = nullptr;
    bool rumble = false;
};

Haptics& State() {
    static Haptics haptics;
    return haptics;
}

// Tries once per run: tried is set before any step can fail, so a failure is neither repeated nor
// logged again on later pulses.
Haptics& Open() {
    Haptics& h = State();
    if (h.tried) return h;
    h.tried = true;
    if (h.headless) {
        engine::Log::Info("Headless run: haptic pulses are only logged");
        return h;
    }
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        engine::Log::Info(std::string("Haptics unavailable (") + SDL_GetError() + "): pulses are only logged");
        return h;
    }
    if (SDL_NumHaptics() <= 0) {
        engine::Log::Info("No haptic device: pulses are only logged");
        return h;
    }
    h.device = SDL_HapticOpen(0);
    if (!h.device) {
        engine::Log::Info(std::string("Haptic device didn't open (") + SDL_GetError() + "): pulses are only logged");
        return h;
    }
    // A device may open and still lack rumble, so this is kept apart from the device pointer.
    h.rumble = SDL_HapticRumbleSupported(h.device) == SDL_TRUE && SDL_HapticRumbleInit(h.device) == 0;
    return h;
}

void Pulse(const char* name, float strength, Uint32 milliseconds) {
    GameLogger::LogMessage(name);
    Haptics& h = Open();
    if (h.device && h.rumble) SDL_HapticRumblePlay(h.device, strength, milliseconds);
}

}  // namespace

void HapticController::TriggerLight() { Pulse("TriggerLight", 0.3f, 20); }
void HapticController::TriggerMedium() { Pulse("TriggerMedium", 0.6f, 40); }
void HapticController::TriggerHeavy() { Pulse("TriggerHeavy", 1.0f, 70); }

// Opens the device if no pulse has done so yet. True means only that it opened, not that it can
// rumble.
bool HapticController::HasDevice() { return Open().device != nullptr; }

// Must come before the first pulse or HasDevice call, because Open reads the flag only once.
void HapticController::SetHeadless(bool headless) { State().headless = headless; }

}  // namespace game
