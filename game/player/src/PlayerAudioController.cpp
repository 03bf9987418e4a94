/*
 * Plays one randomly picked clip for a shot or a reload, and stays silent when the source is
 * missing, the clip list is empty or sound effects are off.
 */
#include "game_player/PlayerAudioController.hpp"

#include "engine_math/Random.hpp"
#include "game_services/Audio.hpp"

namespace game {

namespace {
// Falls back to the stored setting while no AudioController exists.
bool SfxOn() {
    if (AudioController* a = AudioController::Instance()) return a->IsOnSfx();
    return AudioController::StoredSfx();
}
void PlayRandom(engine::AudioSource* source, const std::vector<std::shared_ptr<engine::AudioClip>>& clips) {
    if (!source || clips.empty() || !SfxOn()) return;
    source->clip = clips[engine::Random::RangeInt(0, static_cast<int>(clips.size()))];
    source->Play();
}
}  // namespace

void PlayerAudioController::PlayShootAudio() { PlayRandom(shootAudioSource.Get(), shootAudios); }
void PlayerAudioController::PlayReloadAudio() { PlayRandom(reloadAudioSource.Get(), reloadAudios); }

}  // namespace game
