#pragma once
// What the bot taps on the screens around a level: yes on the data-usage
// question, play on the menu, the daily reward's claim and close, a star on
// the rating prompt, close on a popup.
#include <optional>

#include "engine_math/Glm.hpp"

namespace longshot {

// The viewport point of the button the bot would press now, if any.
std::optional<engine::Vec2> ScreenTapTarget();

}  // namespace longshot
