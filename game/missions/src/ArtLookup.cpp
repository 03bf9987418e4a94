/*
 * Finds a picture by name: the live atlas controller is asked first, then OwnAtlas and StoreAtlas
 * in that order, and an empty or unknown name gives no sprite.
 */
#include "game_missions/ArtLookup.hpp"

#include "game_flow/Boot.hpp"

namespace game::ArtLookup {

std::optional<engine::Sprite> Sprite(const std::string& spriteName) {
    if (spriteName.empty()) return std::nullopt;
    if (SpriteAtlasController* atlas = SpriteAtlasController::Instance())
        if (auto s = atlas->GetSprite(spriteName)) return s;
    // Item rewards show their store pictures.
    for (const char* path : {OwnAtlas, StoreAtlas})
        if (auto s = engine::SpriteAtlas::Find(path, spriteName)) return s;
    return std::nullopt;
}

}  // namespace game::ArtLookup
