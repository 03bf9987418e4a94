/*
 * Keeps one audio source and one clip list per sound, with a play call for each; the character
 * holds this component as audioController.
 */
#pragma once
// The character's shot and reload sounds.
#include <memory>
#include <vector>

#include "engine_audio/Audio.hpp"
#include "engine_core/Component.hpp"

namespace game {

class PlayerAudioController : public engine::Component {
public:
    engine::Ref<engine::AudioSource> shootAudioSource;
    engine::Ref<engine::AudioSource> reloadAudioSource;
    // Shared ownership keeps a clip alive while either list holds it.
    std::vector<std::shared_ptr<engine::AudioClip>> shootAudios;
    std::vector<std::shared_ptr<engine::AudioClip>> reloadAudios;

    void PlayShootAudio();
    void PlayReloadAudio();
    const char* TypeName() const override { return "PlayerAudioController"; }
};

}  // namespace game
