/*
 * Chooses between menu and level music on every update, and stops the one not wanted before
 * starting the other.
 */
#include "game_services/Music.hpp"

#include "game_flow/BaseLevelController.hpp"
#include "game_flow/GameManager.hpp"
#include "game_services/Audio.hpp"

namespace game {

// Five levels to a chapter: 1 to 5 give 0, 6 gives 1. Levels below 1 count as chapter 0.
int MusicDirector::ChapterOf(int level) { return level < 1 ? 0 : (level - 1) / 5; }

// Chapters wrap around the clips: level 18 is chapter 3, which with three clips gives index 0. No
// clips gives -1.
int MusicDirector::ClipIndexFor(int level, int count) { return count <= 0 ? -1 : ChapterOf(level) % count; }

void MusicDirector::Update() {
    // The switch as stored, also before the controller's first initialisation.
    AudioController* audio = AudioController::Instance();
    if (!(audio ? audio->IsOnMusic() : AudioController::StoredMusic())) return;
    GameManager* gm = GameManager::Instance();
    const bool inLevel = gm && gm->isGameStart;
    engine::AudioSource* want = inLevel ? levelSource.Get() : menuSource.Get();
    engine::AudioSource* other = inLevel ? menuSource.Get() : levelSource.Get();
    if (inLevel && !_levelClipSet && want) {
        // The clip is chosen once, on the first update within a level.
        _levelClipSet = true;
        BaseLevelController* lc = BaseLevelController::Instance();
        const int index = ClipIndexFor(lc ? lc->CurrentLevel() : 1, static_cast<int>(chapterClips.size()));
        if (index >= 0 && chapterClips[static_cast<std::size_t>(index)]) {
            // Stopped before the swap, so the check below finds it idle and starts the new clip.
            want->Stop();
            want->clip = chapterClips[static_cast<std::size_t>(index)];
        }
    }
    if (other && other->IsPlaying()) other->Stop();
    if (want && !want->IsPlaying()) {
        // Turning music off may have left the source muted.
        want->mute = false;
        want->Play();
    }
}

}  // namespace game
