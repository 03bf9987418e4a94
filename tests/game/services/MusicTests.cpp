/*
 * Builds a scene with a menu source and a level source, steps frames by hand and checks which of
 * the two is playing. The scene hands both sources to the audio controller and to the music
 * director; the tests then start the level through the game manager's flag or switch music through
 * the event hub. Preferences are process-wide, so the fixture replaces them before a scene is
 * built.
 */
#include <gtest/gtest.h>

#include "engine_audio/Audio.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameManager.hpp"
#include "game_services/Audio.hpp"
#include "game_services/Music.hpp"
#include "game_services/Services.hpp"

using namespace game;

namespace {

std::shared_ptr<engine::AudioClip> Tone(const char* name) {
    // This makes 44,100 equal samples at 22,050 per second, two seconds of mono sound.
    return engine::AudioClip::FromSamples(name, std::vector<std::int16_t>(22050 * 2, 1000), 22050);
}

// The scene's music: the controller's two music sources and the director.
struct MusicScene {
    engine::World world;
    EventController* hub = nullptr;
    GameManager* gm = nullptr;
    AudioController* audio = nullptr;
    MusicDirector* director = nullptr;
    engine::AudioSource* menu = nullptr;
    engine::AudioSource* level = nullptr;

    // The world and its audio come first, then the managers. The controller's Init runs last, once
    // its sources and the director's clips are in place.
    explicit MusicScene(int currentLevel) {
        engine::Audio::Install(world, true);
        auto* root = engine::GameObject::Create("Managers");
        hub = root->AddComponent<EventController>();
        root->AddComponent<game::LevelController>()->SetCurrentLevel(currentLevel);
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        menu = Source("Menu");
        menu->clip = Tone("MenuTheme");
        // The level source gets no clip here, so a piece found on it later was put there while the
        // scene ran.
        level = Source("Level");
        audio = engine::GameObject::Create("Audio")->AddComponent<AudioController>();
        audio->musicSources = {engine::Ref<engine::AudioSource>(menu), engine::Ref<engine::AudioSource>(level)};
        director = engine::GameObject::Create("Music")->AddComponent<MusicDirector>();
        director->menuSource = engine::Ref<engine::AudioSource>(menu);
        director->levelSource = engine::Ref<engine::AudioSource>(level);
        for (const char* n : {"Coast", "Desert", "Jungle", "Snow"}) director->chapterClips.push_back(Tone(n));
        audio->Init();
    }
    // The destructor body runs before the members are destroyed, so audio shuts down while the
    // world still exists.
    ~MusicScene() { engine::Audio::Shutdown(); }
    engine::AudioSource* Source(const char* name) {
        auto* s = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
        s->loop = true;
        // With play-on-awake off, a source that sounds was started by the music code and not by
        // its own creation.
        s->playOnAwake = false;
        return s;
    }
    void Frames(int n) { world.RunFrames(n, 1.0f / 30); }
};

struct MusicTest : ::testing::Test {
    void SetUp() override {
        RegisterServicesTypes();
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        engine::Prefs::SetInt("RemoveAllPrefs2", 1);
    }
};

TEST_F(MusicTest, TheMenuThemeBeforeALevelAndTheChaptersPieceDuringIt) {
    // The cases fit chapters of five levels over four clips: level 5 is still in the first
    // chapter, level 7 in the second, level 18 in the fourth, and level 23 falls in a fifth, which
    // wraps round to Coast.
    struct Case {
        int level;
        const char* piece;
    } cases[] = {{1, "Coast"}, {5, "Coast"}, {7, "Desert"}, {18, "Snow"}, {23, "Coast"}};
    for (const auto& c : cases) {
        MusicScene scene(c.level);
        scene.Frames(2);
        EXPECT_TRUE(scene.menu->IsPlaying()) << c.level;
        EXPECT_FALSE(scene.level->IsPlaying());
        scene.gm->isGameStart = true;
        scene.Frames(2);
        EXPECT_FALSE(scene.menu->IsPlaying());
        // This one is fatal because the next check reads through the level source's clip.
        ASSERT_TRUE(scene.level->IsPlaying());
        EXPECT_EQ(scene.level->clip->Name(), c.piece) << c.level;
    }
}

TEST_F(MusicTest, MusicOffAtTheStartStaysSilentUntilSwitchedOn) {
    // The preference is written before the scene is built, so it is already off when the
    // controller's Init runs.
    engine::Prefs::SetInt("MusicValue", 0);
    MusicScene scene(2);
    scene.Frames(3);
    EXPECT_FALSE(scene.menu->IsPlaying());
    EXPECT_FALSE(scene.level->IsPlaying());
    scene.hub->OnChangeMusicEvent.Raise(true);
    scene.Frames(2);
    EXPECT_TRUE(scene.menu->IsPlaying());
    EXPECT_FALSE(scene.level->IsPlaying()) << "only the menu's music sounds in the menu";
    scene.hub->OnChangeMusicEvent.Raise(false);
    scene.Frames(2);
    EXPECT_FALSE(scene.menu->IsPlaying());
}

}  // namespace
