/*
 * Converts clip lists between JSON and loaded audio clips, storing each clip as its path.
 */
#include "game_services/ClipList.hpp"

#include <string>

#include "engine_data/Register.hpp"

namespace game {

// Keeps the order and any duplicates of the array. An empty array gives an empty list.
ClipList LoadClipList(const engine::Json& j, engine::LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail(std::string("expected a list of clip paths, got ") + j.type_name());
    ClipList clips;
    for (const auto& item : j) {
        if (!item.is_string()) ctx.Fail(std::string("expected a clip path, got ") + item.type_name());
        auto clip = engine::AudioClip::Load(item.get<std::string>());
        if (!clip) ctx.Fail("clip not found: " + item.get<std::string>());
        clips.push_back(std::move(clip));
    }
    return clips;
}

// Clips that are null or have no path are left out, so the saved array can be shorter than the
// list.
void SaveClipList(const ClipList& clips, engine::Json& j) {
    j = engine::Json::array();
    for (const auto& clip : clips)
        if (clip && !clip->Path().empty()) j.push_back(clip->Path());
}

}  // namespace game
