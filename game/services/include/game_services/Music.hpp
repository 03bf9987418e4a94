#pragma once
// Which music plays: the menu's before a level starts, the chapter's piece
// during it. Both sources are the audio controller's music sources, so the
// music switch silences both; the director only picks which one sounds.
#include <memory>
#include <vector>

#include "engine_audio/Audio.hpp"
#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"

namespace game {

class MusicDirector : public engine::Component {
public:
    engine::Ref<engine::AudioSource> menuSource;
    engine::Ref<engine::AudioSource> levelSource;
    // One piece per chapter of five levels, in chapter order; the list repeats.
    std::vector<std::shared_ptr<engine::AudioClip>> chapterClips;

    void Update() override;

    // Chapter of a level (0 for levels 1..5) and its piece's index in a list of `count`.
    static int ChapterOf(int level);
    static int ClipIndexFor(int level, int count);
    const char* TypeName() const override { return "MusicDirector"; }

private:
    bool _levelClipSet = false;
};

}  // namespace game
