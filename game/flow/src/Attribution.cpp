/*
 * Both calls share one static function object, created on first use; an empty one sends tokens to
 * the log instead.
 */
#include "game_flow/Attribution.hpp"

#include "engine_platform/Log.h"

namespace game {

namespace {
Attribution::TrackFn& Service() {
    static Attribution::TrackFn fn;
    return fn;
}
}  // namespace

void Attribution::TrackEvent(const std::string& token) {
    if (Service())
        Service()(token);
    else
        engine::Log::Info("attribution event " + token);
}

void Attribution::SetService(TrackFn fn) { Service() = std::move(fn); }

}  // namespace game
