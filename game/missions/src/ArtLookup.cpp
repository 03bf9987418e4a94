#include "game_missions/ArtLookup.hpp"

#include "game_flow/Boot.hpp"

namespace game::ArtLookup {

std::optional<engine::Sprite> Sprite(const std::string& spriteName) {
    if (spriteName.empty()) return std::nullopt;
    if (SpriteAtlasController* atlas = SpriteAtlasController::Instance())
        if (auto s = atlas->GetSprite(spriteName)) return s;
    if (auto own = engine::SpriteAtlas::Load(OwnAtlas)) return own->GetSprite(spriteName);
    return std::nullopt;
}

}  // namespace game::ArtLookup
