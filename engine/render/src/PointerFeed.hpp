#pragma once
// Hands window pointer events to the engine's input module when it is linked.
#include "engine_math/Math.hpp"

namespace engine::detail {
enum class PointerPhase { Down, Move, Up };
void FeedPointer(PointerPhase phase, Vec2 pixels);
void FeedScreenSize(int width, int height);
void FeedKey(int sdlKey, bool down);
void FeedDebugKey();
}  // namespace engine::detail
