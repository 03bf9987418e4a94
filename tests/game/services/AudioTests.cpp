/*
 * Checks the sound and music switches: how they are stored, how they reach the audio sources, and
 * how components that follow them behave. AudioScene builds a hub, a controller and two sources;
 * tests raise switch events on the hub and then look at the mute and play state of the sources and
 * at the stored preferences. AudioTest gives each test fresh settings in memory, and stored values
 * have to be written before a scene is built, since the controller reads them in Init. Further
 * tests cover clip lists in content files and haptic logging.
 */
#include <gtest/gtest.h>
#include <set>

#include <filesystem>
#include <unistd.h>

#include "engine_audio/Audio.hpp"
#include "engine_data/Register.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "game_flow/EventController.hpp"
#include "game_services/Audio.hpp"
#include "game_services/Music.hpp"
#include "game_services/Services.hpp"

using namespace game;
namespace fs = std::filesystem;

namespace {

// Makes a clip of 88200 equal samples in memory, so no sound file is needed. It is longer than the
// half second that the tests play.
std::shared_ptr<engine::AudioClip> Tone(const char* name) {
    return engine::AudioClip::FromSamples(name, std::vector<std::int16_t>(44100 * 2, 1000), 44100);
}

// One scene: the event hub, the controller with one music and one effects
// source, on the null audio backend.
struct AudioScene {
    engine::World world;
    EventController* hub = nullptr;
    AudioController* controller = nullptr;
    engine::AudioSource* music = nullptr;
    engine::AudioSource* sfx = nullptr;

    // The audio system is installed before any source exists, and Init comes last because it
    // applies the stored switches to the source lists filled in just above it.
    AudioScene() {
        engine::Audio::Install(world, true);
        hub = engine::GameObject::Create("Event Controller")->AddComponent<EventController>();
        music = Source("Music");
        sfx = Source("Shot");
        auto* go = engine::GameObject::Create("Audio Controller");
        controller = go->AddComponent<AudioController>();
        controller->musicSources = {engine::Ref<engine::AudioSource>(music)};
        controller->sfxSources = {engine::Ref<engine::AudioSource>(sfx)};
        controller->Init();
    }
    // Runs before the members are destroyed, so audio shuts down while the world and its sources
    // still exist.
    ~AudioScene() { engine::Audio::Shutdown(); }
    // Does not start the source; tests that find the music playing see the controller's work.
    engine::AudioSource* Source(const char* name) {
        auto* source = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
        source->clip = Tone(name);
        source->loop = true;
        return source;
    }
};

struct AudioTest : ::testing::Test {
    void SetUp() override {
        RegisterServicesTypes();
        engine::Prefs::Use(engine::SettingsStore::InMemory());
    }
};

TEST_F(AudioTest, FirstRunWritesBothSwitchesAsOn) {
    // Makes sure the store is empty, so the values checked below were written by the controller's
    // Init.
    ASSERT_FALSE(engine::Prefs::HasKey(AudioController::SfxKey));
    AudioScene scene;
    // The default of -1 tells a missing key apart from a stored 0 or 1.
    EXPECT_EQ(engine::Prefs::GetInt("SFXValue", -1), 1);
    EXPECT_EQ(engine::Prefs::GetInt("MusicValue", -1), 1);
    EXPECT_TRUE(scene.controller->IsOnSfx());
    EXPECT_TRUE(scene.controller->IsOnMusic());
    EXPECT_FALSE(scene.music->mute);
    EXPECT_TRUE(scene.music->IsPlaying());
}

// Music that is switched off is both muted and not started.
TEST_F(AudioTest, StoredSwitchesApplyAtInit) {
    engine::Prefs::SetInt("SFXValue", 0);
    engine::Prefs::SetInt("MusicValue", 0);
    AudioScene scene;
    EXPECT_FALSE(scene.controller->IsOnSfx());
    EXPECT_FALSE(scene.controller->IsOnMusic());
    EXPECT_TRUE(scene.sfx->mute);
    EXPECT_TRUE(scene.music->mute);
    EXPECT_FALSE(scene.music->IsPlaying());
}

TEST_F(AudioTest, MusicOffThenOnRestartsFromTheBeginning) {
    AudioScene scene;
    scene.world.RunSeconds(0.5f);
    // Proves that playback has moved well past the start; without this the check for a restart
    // below could pass by accident.
    ASSERT_GT(scene.music->PlaybackTime(), 0.3f);
    scene.hub->OnChangeMusicEvent.Raise(false);
    EXPECT_TRUE(scene.music->mute);
    EXPECT_FALSE(scene.music->IsPlaying());
    EXPECT_EQ(engine::Prefs::GetInt("MusicValue", -1), 0);
    scene.world.RunSeconds(0.2f);
    scene.hub->OnChangeMusicEvent.Raise(true);
    EXPECT_FALSE(scene.music->mute);
    EXPECT_TRUE(scene.music->IsPlaying());
    // Switching on starts the clip again from the beginning and does not resume at about 0.5
    // seconds.
    EXPECT_LT(scene.music->PlaybackTime(), 0.05f);
    EXPECT_EQ(engine::Prefs::GetInt("MusicValue", -1), 1);
}

// The two switches are independent: the effects event changes its own sources and its own stored
// key, and the music source stays audible.
TEST_F(AudioTest, SfxEventMutesEffectSourcesAndLeavesMusic) {
    AudioScene scene;
    scene.hub->OnChangeSfxEvent.Raise(false);
    EXPECT_TRUE(scene.sfx->mute);
    EXPECT_FALSE(scene.music->mute);
    EXPECT_FALSE(scene.controller->IsOnSfx());
    EXPECT_EQ(engine::Prefs::GetInt("SFXValue", -1), 0);
    scene.hub->OnChangeSfxEvent.Raise(true);
    EXPECT_FALSE(scene.sfx->mute);
}

TEST_F(AudioTest, ASecondControllerRemovesItself) {
    AudioScene scene;
    auto* other = engine::GameObject::Create("Second")->AddComponent<AudioController>();
    (void)other;
    // The second controller's whole object is gone after a frame, not just the component, so it
    // can no longer be found by name.
    scene.world.Frame(1.0f / 60);
    EXPECT_EQ(AudioController::Instance(), scene.controller);
    EXPECT_EQ(engine::GameObject::Find("Second"), nullptr);
}

// Followers created while the switch is off start silent, with or without a
// live controller (a scene may start its followers before the controller's Init).
TEST_F(AudioTest, FollowersCreatedWhileOffStartMuted) {
    for (bool withController : {true, false}) {
        SCOPED_TRACE(withController ? "with controller" : "stored switch only");
        // A fresh store for each pass; otherwise the second would find the switches already stored
        // as off by the first.
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        std::unique_ptr<AudioScene> scene;
        // The pass without a controller needs a world of its own, with audio installed by hand,
        // because AudioScene would create a controller.
        std::unique_ptr<engine::World> bare;
        if (withController) {
            scene = std::make_unique<AudioScene>();
            scene->hub->OnChangeSfxEvent.Raise(false);
            scene->hub->OnChangeMusicEvent.Raise(false);
        } else {
            // With no controller to ask, the followers have to read these stored values
            // themselves.
            engine::Prefs::SetInt("SFXValue", 0);
            engine::Prefs::SetInt("MusicValue", 0);
            bare = std::make_unique<engine::World>();
            engine::Audio::Install(*bare, true);
        }
        engine::World& world = scene ? scene->world : *bare;

        auto* checkerObject = engine::GameObject::Create("Crowd");
        auto* effect = checkerObject->AddComponent<engine::AudioSource>();
        effect->clip = Tone("Crowd");
        checkerObject->AddComponent<AudioChecker>();
        auto* playerObject = engine::GameObject::Create("Radio");
        auto* radio = playerObject->AddComponent<engine::AudioSource>();
        playerObject->AddComponent<RandomAudioPlayer>()->audioClips = {Tone("A")};
        // The followers set their sources up during this frame, so the mute state is checked after
        // it.
        world.Frame(1.0f / 60);
        EXPECT_TRUE(effect->mute);
        EXPECT_TRUE(radio->mute);
        EXPECT_FALSE(radio->IsPlaying());
        // In the other pass the destructor of AudioScene shuts audio down; here nobody else does.
        if (!withController) engine::Audio::Shutdown();
    }
}

TEST_F(AudioTest, FollowersFollowTheirSwitchEvents) {
    AudioScene scene;
    auto* go = engine::GameObject::Create("Crowd");
    auto* effect = go->AddComponent<engine::AudioSource>();
    effect->clip = Tone("Crowd");
    go->AddComponent<AudioChecker>();
    auto* radioObject = engine::GameObject::Create("Radio");
    auto* radio = radioObject->AddComponent<engine::AudioSource>();
    auto a = Tone("A"), b = Tone("B");
    radioObject->AddComponent<RandomAudioPlayer>()->audioClips = {a, b};
    scene.world.Frame(1.0f / 60);
    // The player chooses one of its clips at random, so either is accepted.
    EXPECT_TRUE(radio->clip == a || radio->clip == b);
    EXPECT_FALSE(effect->mute);

    scene.hub->OnChangeSfxEvent.Raise(false);
    EXPECT_TRUE(effect->mute);
    // A follower stops its source when muted and starts it again when the switch returns, so it
    // does more than set the mute flag.
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_FALSE(radio->mute);  // music follower ignores the effects switch
    scene.hub->OnChangeSfxEvent.Raise(true);
    EXPECT_FALSE(effect->mute);
    EXPECT_TRUE(effect->IsPlaying());
    scene.hub->OnChangeMusicEvent.Raise(false);
    EXPECT_TRUE(radio->mute);
    EXPECT_FALSE(radio->IsPlaying());
}

// Sixty players choose from three clips. If the picks are even, the chance that any clip is left
// out is about 3 * (2/3)^60, less than one in a billion, so a failure points at the choice and not
// at bad luck.
TEST_F(AudioTest, RandomPlayerPicksEveryClip) {
    engine::World world;
    engine::Audio::Install(world, true);
    std::vector<std::shared_ptr<engine::AudioClip>> clips = {Tone("A"), Tone("B"), Tone("C")};
    std::vector<engine::AudioSource*> sources;
    for (int i = 0; i < 60; ++i) {
        auto* go = engine::GameObject::Create("Radio");
        sources.push_back(go->AddComponent<engine::AudioSource>());
        go->AddComponent<RandomAudioPlayer>()->audioClips = clips;
    }
    world.Frame(1.0f / 60);
    std::set<engine::AudioClip*> seen;
    for (auto* source : sources) {
        ASSERT_NE(source->clip, nullptr);
        seen.insert(source->clip.get());
    }
    EXPECT_EQ(seen.size(), 3u);
    engine::Audio::Shutdown();
}

// Plays two runs of the game over one settings file. The first scene switches both off and is
// destroyed; the file is then closed and opened again, so the second scene can only know the
// switches from disk.
TEST_F(AudioTest, SwitchesSurviveARestart) {
    const fs::path file = fs::temp_directory_path() / ("ls_audio_" + std::to_string(::getpid()) + ".db");
    // Removes a file left by an earlier run, which would bring its own switches.
    fs::remove(file);
    {
        engine::Prefs::Use(engine::SettingsStore::OpenFile(file));
        AudioScene scene;
        scene.hub->OnChangeMusicEvent.Raise(false);
        scene.hub->OnChangeSfxEvent.Raise(false);
    }
    engine::Prefs::Use(engine::SettingsStore::InMemory());  // closes the file
    engine::Prefs::Use(engine::SettingsStore::OpenFile(file));
    {
        AudioScene scene;
        EXPECT_FALSE(scene.controller->IsOnMusic());
        EXPECT_FALSE(scene.controller->IsOnSfx());
        EXPECT_TRUE(scene.music->mute);
        EXPECT_TRUE(scene.sfx->mute);
    }
    // Lets go of the file before it is deleted.
    engine::Prefs::Use(engine::SettingsStore::InMemory());
    fs::remove(file);
}

// Both components with a clip list read the content's paths and write them back,
// and refuse what is not a list of existing clips, naming the field.
TEST_F(AudioTest, ClipListsLoadAndSaveAsContentPaths) {
    engine::Paths::SetContentRoots({LS_CONTENT_DIR});
    auto& types = engine::TypeRegistry::Get();
    for (const char* field : {"audioClips", "chapterClips"}) {
        const bool music = field == std::string("chapterClips");
        const engine::TypeInfo& type = *types.Find(music ? "MusicDirector" : "RandomAudioPlayer");
        RandomAudioPlayer player;
        MusicDirector director;
        // The type's field table works on an untyped pointer, so the object has to be of exactly
        // the type that was looked up.
        void* object = music ? static_cast<void*>(&director) : static_cast<void*>(&player);
        // A reference to the live list, so the checks below see what each load did to it.
        const auto& clips = music ? director.chapterClips : player.audioClips;
        engine::LoadContext ctx{"Scenes/Test.json", "Speaker", "", nullptr};
        engine::LoadFields(type, object, engine::Json{{field, {"Audio/Hit", "Audio/Button"}}}, ctx);
        ASSERT_EQ(clips.size(), 2u) << field;
        // A loaded clip remembers its content path, which is what makes it possible to save the
        // list as paths again.
        EXPECT_EQ(clips[1]->Path(), "Audio/Button");
        engine::Json saved;
        engine::SaveContext save;
        engine::SaveFields(type, object, saved, save);
        EXPECT_EQ(saved[field], (engine::Json{"Audio/Hit", "Audio/Button"})) << field;

        // Three kinds of bad value: a single string in place of a list, a list with a number in
        // it, and a path to a clip that does not exist.
        for (const char* bad : {R"("Audio/Hit")", R"(["Audio/Hit", 3])", R"(["Audio/Missing"])"}) {
            engine::LoadContext failing{"Scenes/Test.json", "Speaker", "", nullptr};
            try {
                engine::LoadFields(type, object, engine::Json{{field, engine::Json::parse(bad)}}, failing);
                ADD_FAILURE() << field << " accepted " << bad;
            } catch (const engine::ContentError& e) {
                EXPECT_EQ(e.FieldName(), field) << bad;
            }
        }
        // Loading is all or nothing: even a list whose first entry is good leaves the two clips
        // from before in place.
        EXPECT_EQ(clips.size(), 2u) << "a refused list leaves the loaded one";
    }
}

// Without a haptic device the calls still leave their names in the log, which is all that can be
// checked here.
TEST_F(AudioTest, HapticPulsesAreLoggedWithoutADevice) {
    engine::LogCapture log{engine::LogCapture::Mode::Tap};
    HapticController::TriggerLight();
    HapticController::TriggerMedium();
    HapticController::TriggerHeavy();
    EXPECT_TRUE(log.Contains("TriggerLight"));
    EXPECT_TRUE(log.Contains("TriggerMedium"));
    EXPECT_TRUE(log.Contains("TriggerHeavy"));
}

}  // namespace
