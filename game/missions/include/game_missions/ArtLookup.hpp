#pragma once
// Pictures by name for the missions, the daily gift and the story: the scene's
// sprite atlas first, then the atlas of these screens' own art.
#include <optional>
#include <string>

#include "engine_ui/Graphics.hpp"

namespace game::ArtLookup {

inline constexpr const char* OwnAtlas = "Sprites/Progression/Atlas";
inline constexpr const char* StoreAtlas = "Sprites/Store/StoreAtlas";

// None (and no log line) when no atlas has the name.
std::optional<engine::Sprite> Sprite(const std::string& spriteName);

}  // namespace game::ArtLookup
