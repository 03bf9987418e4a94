#pragma once
// Lists of audio clips as the content writes them: content paths ("Audio/Crowd1").
// For the custom fields of type registrations.
#include <memory>
#include <vector>

#include "engine_audio/Audio.hpp"
#include "engine_data/Types.hpp"

namespace game {

using ClipList = std::vector<std::shared_ptr<engine::AudioClip>>;

// Fails the load on anything but a list of paths of existing clips.
ClipList LoadClipList(const engine::Json& j, engine::LoadContext& ctx);
// Clips without a path (made in code) are left out.
void SaveClipList(const ClipList& clips, engine::Json& j);

}  // namespace game
