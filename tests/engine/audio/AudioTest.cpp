/*
 * Tests sound playback, clip loading and the plain WAV header reader. Most cases use a fixture
 * that installs the silent backend, so AudioSource timing is driven by world frames and needs no
 * hardware. The device tests install a real backend over SDL's dummy driver and skip themselves if
 * that cannot open. The driver variable has to be set before Audio::Install, and Audio::Shutdown
 * comes before the World goes away. The closing tests check that the mixer library is loaded only
 * for a device, and that header lengths match a full decode.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine_audio/Audio.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"

using namespace engine;

namespace {

// Builds a mono-style clip of constant samples at 1000 per second, so length is easy to work out:
// 0.5 s gives 500 samples.
std::shared_ptr<AudioClip> Tone(float seconds) {
    const int rate = 1000;
    return AudioClip::FromSamples("tone", std::vector<std::int16_t>(static_cast<std::size_t>(seconds * rate), 1000), rate);
}

// Each test gets its own World with the silent backend installed. TearDown runs before members are
// destroyed, so audio shuts down while the world still exists.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Paths::SetContentRoots({LS_CONTENT_DIR});
        Audio::Install(world, true);
    }
    void TearDown() override { Audio::Shutdown(); }
    // The object is inactive while the component is added and its fields are set. Activating it
    // last lets playOnAwake see the final clip and flag; on an active object the source would wake
    // before either was assigned.
    AudioSource* Source(std::shared_ptr<AudioClip> clip, bool playOnAwake = false) {
        auto* go = GameObject::Create("speaker");
        go->SetActive(false);
        auto* s = go->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        s->playOnAwake = playOnAwake;
        go->SetActive(true);
        return s;
    }
    World world;
};

}  // namespace

TEST_F(AudioTest, PlaysForTheClipLengthInRealTimeThenStops) {
    ASSERT_TRUE(Audio::IsNull());
    AudioSource* s = Source(Tone(0.5f));
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    Time::timeScale = 0;  // sound runs on real time, paused game or not
    // Frames default to 1/60 s, so 15 of them reach the middle of the 0.5 s clip.
    world.RunFrames(15);  // 0.25 s
    Time::timeScale = 1;
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_NEAR(s->PlaybackTime(), 0.25f, 0.02f);
    // That makes 35 frames in total, about 0.58 s, which is past the end of the clip.
    world.RunFrames(20);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, LoopKeepsPlayingUntilStopped) {
    AudioSource* s = Source(Tone(0.2f));
    s->loop = true;
    s->Play();
    // One second covers the 0.2 s clip five times over, so only looping can keep it playing.
    world.RunFrames(60);
    EXPECT_TRUE(s->IsPlaying());
    // The reported time wraps with each pass instead of growing with the total time played.
    EXPECT_LT(s->PlaybackTime(), 0.2f);
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    // Stop must also give the voice back to the backend, not just change what the source reports.
    EXPECT_EQ(Audio::Backend().ActiveVoices(), 0);
}

TEST_F(AudioTest, MuteSilencesButKeepsPlayingAndPlayRestartsFromTheStart) {
    AudioSource* s = Source(Tone(2));
    s->volume = 0.8f;
    s->Play();
    // Half a second of playback moves the position off zero, so the later check proves that Play
    // rewinds.
    world.RunFrames(30);
    s->mute = true;
    world.RunFrames(1);
    EXPECT_TRUE(s->IsPlaying());
    s->mute = false;
    s->Play();
    EXPECT_NEAR(s->PlaybackTime(), 0.0f, 1e-6f);
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakePauseAndDisable) {
    AudioSource* s = Source(Tone(1), true);
    EXPECT_TRUE(s->IsPlaying());
    s->Pause();
    EXPECT_FALSE(s->IsPlaying());
    // Half a second passes while paused; if it counted, the position after UnPause would be near
    // 0.5.
    world.RunFrames(30);
    s->UnPause();
    EXPECT_NEAR(s->PlaybackTime(), 0.0f, 0.02f) << "paused time does not count";
    // Deactivating the object ends the sound and frees its voice, with no call to Stop.
    s->gameObject()->SetActive(false);
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(Audio::Backend().ActiveVoices(), 0);
}

TEST_F(AudioTest, OneShotsOverlapTheMainClip) {
    AudioSource* s = Source(Tone(1));
    s->Play();
    s->PlayOneShot(Tone(0.1f), 0.5f);
    s->PlayOneShot(Tone(0.1f));
    // One voice for the main clip and one for each one-shot: a one-shot neither replaces the main
    // clip nor another one-shot.
    EXPECT_EQ(Audio::Backend().ActiveVoices(), 3);
    // Twelve frames are 0.2 s, enough to finish both 0.1 s one-shots but not the 1 s main clip.
    world.RunFrames(12);
    EXPECT_EQ(Audio::Backend().ActiveVoices(), 1);
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioTest, ShippedClipsLoadWithTheirLengths) {
    struct Case {
        const char* path;
        float minSeconds, maxSeconds;
    } cases[] = {
        {"Audio/Shot", 0.2f, 1.0f},      {"Audio/Reload", 0.3f, 1.5f},   {"Audio/EnemyFire", 0.2f, 1.0f},
        {"Audio/Hit", 0.05f, 0.6f},      {"Audio/Pain", 0.2f, 1.0f},     {"Audio/Explosion", 1.0f, 3.0f},
        {"Audio/CarSkid", 0.5f, 2.0f},   {"Audio/Rotor", 0.5f, 3.0f},    {"Audio/MusicLoop", 8.0f, 15.0f},
        {"Audio/Button", 0.03f, 0.3f},
    };
    for (const Case& c : cases) {
        auto clip = AudioClip::Load(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_GE(clip->Length(), c.minSeconds) << c.path;
        EXPECT_LE(clip->Length(), c.maxSeconds) << c.path;
        EXPECT_EQ(clip->SampleRate(), 22050) << c.path;
        EXPECT_EQ(clip->Channels(), 1) << c.path;
        // Comparing shared pointers tests identity: a second load must return the same clip
        // object, not an equal copy.
        EXPECT_EQ(AudioClip::Load(c.path), clip) << "cached";
    }
}

TEST_F(AudioTest, MissingOrUnsafeClipIsNullAndLogged) {
    LogCapture log;
    EXPECT_FALSE(AudioClip::Load("Audio/NoSuchSound"));
    EXPECT_FALSE(AudioClip::Load("../etc/passwd"));
    auto lines = log.Lines();
    // Exactly one line per failed load: the missing file and the path that leaves the content
    // root.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Audio/NoSuchSound"), std::string::npos);
}

// Stands outside the fixture because it needs Install with a real device rather than the silent
// backend, so it sets up and shuts down audio itself.
TEST(AudioDeviceTest, DummyDriverPlaysThroughTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    World world;
    Audio::Install(world, false);
    if (Audio::IsNull()) GTEST_SKIP() << "no audio device, even the dummy one";
    auto* go = GameObject::Create("speaker");
    auto* s = go->AddComponent<AudioSource>();
    s->clip = Tone(0.5f);
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    s->mute = true;
    world.RunFrames(1);
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    // A shipped file decodes through the mixer too.
    Paths::SetContentRoots({LS_CONTENT_DIR});
    s->clip = AudioClip::Load("Audio/Rotor");
    ASSERT_TRUE(s->clip);
    s->loop = true;
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // Playing the clip has given it a decoded mixer chunk, which the check after Shutdown needs as
    // its starting point.
    EXPECT_NE(s->clip->MixerChunk(), nullptr);
    Audio::Shutdown();
    // The source still holds the clip here, so the clip object outlives the device while its chunk
    // does not.
    EXPECT_EQ(s->clip->MixerChunk(), nullptr) << "chunks are freed before the device closes";
    EXPECT_TRUE(Audio::IsNull());
}

#include <nlohmann/json.hpp>

#include "engine_data/Register.hpp"

TEST_F(AudioTest, SourceLoadsItsClipFromContentFields) {
    RegisterAudioTypes();
    // The source belongs to no GameObject; loading fields works on the bare component.
    AudioSource s;
    LoadContext ctx{"Scenes/Test.json", "Speaker", "", nullptr};
    LoadFields(*TypeRegistry::Get().Find("AudioSource"), &s,
               Json::parse(R"({"clip": "Audio/Rotor", "loop": true, "volume": 0.4, "playOnAwake": false})"), ctx);
    ASSERT_TRUE(s.clip);
    EXPECT_EQ(s.clip->Path(), "Audio/Rotor");
    EXPECT_TRUE(s.loop);
    EXPECT_FLOAT_EQ(s.volume, 0.4f);
    LoadContext bad{"Scenes/Test.json", "Speaker", "", nullptr};
    // A try block is used instead of EXPECT_THROW because the exception's field name is checked as
    // well. ADD_FAILURE covers the case where nothing is thrown.
    try {
        LoadFields(*TypeRegistry::Get().Find("AudioSource"), &s, Json::parse(R"({"clip": "Audio/Missing"})"), bad);
        ADD_FAILURE() << "accepted a missing clip";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.FieldName(), "clip");
    }
}

// ---- the mixer library loads only for a device; clip lengths come from the headers

#include <SDL.h>

#include <filesystem>
#include <fstream>

namespace {

// Looks for the library in the list of files mapped into this process, which is independent of
// what Audio itself reports. Where that list cannot be opened, the loop never runs and the answer
// is false.
bool MixerMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libSDL2_mixer") != std::string::npos) return true;
    return false;
}

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}
// Writes the low byte first, as RIFF requires: 22050 is 0x5622 and becomes 22 56 00 00.
std::string Le32(std::uint32_t v) { return {char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char(v >> 24)}; }
std::string Le16(std::uint16_t v) { return {char(v & 255), char(v >> 8)}; }
// A RIFF WAV with the given format tag, an optional chunk before "fmt ", and `declared`
// data bytes of which `present` are in the file.
std::string Wav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t declared,
                std::uint32_t present, const std::string& extraChunk = "") {
    // Bytes per frame: mono 16-bit gives 2 and stereo 8-bit also gives 2. The 4-bit case comes to
    // 0 through integer division.
    const std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    std::string body = "WAVE" + extraChunk + "fmt " + Le32(16) + Le16(tag) + Le16(channels) + Le32(rate) +
                       Le32(rate * block) + Le16(block) + Le16(bits) + "data" + Le32(declared) + std::string(present, '\x01');
    // The RIFF size is taken from the body as built, so in a file with missing data only the data
    // chunk's own size is wrong.
    return "RIFF" + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

}  // namespace

TEST_F(AudioTest, ASilentRunNeverLoadsTheMixer) {
    // Tests may share a process, and an earlier device test would already have loaded the library,
    // leaving nothing to prove here.
    if (Audio::MixerLoaded()) GTEST_SKIP() << "a device was opened earlier in this process";
    AudioSource* s = Source(AudioClip::Load("Audio/Rotor"));
    ASSERT_TRUE(s->clip);
    s->Play();
    world.RunFrames(3);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(Audio::MixerLoaded());
    EXPECT_FALSE(MixerMapped()) << "the mixer library was mapped without a device";
}

TEST(AudioDeviceTest, OpeningADeviceLoadsTheMixer) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    World world;
    Audio::Install(world, false);
    if (Audio::IsNull()) GTEST_SKIP() << "no audio device, even the dummy one";
    EXPECT_TRUE(Audio::MixerLoaded());
    EXPECT_TRUE(MixerMapped());
    Audio::Shutdown();
}

// SDL's own loader is the reference: the header reader must report the same rate, channels, bit
// depth and data length for each shipped WAV.
TEST(WavHeaderTest, EveryShippedClipReadsAsTheFullLoaderReadsIt) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(LS_CONTENT_DIR) / "Audio")) {
        if (entry.path().extension() != ".wav") continue;
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        ASSERT_TRUE(SDL_LoadWAV(entry.path().string().c_str(), &spec, &buffer, &length)) << entry.path();
        // Only the spec and the length are compared, so the decoded samples can be released at
        // once.
        SDL_FreeWAV(buffer);
        auto h = ReadPlainWavHeader(entry.path());
        ASSERT_TRUE(h) << entry.path();
        EXPECT_EQ(h->sampleRate, spec.freq) << entry.path();
        EXPECT_EQ(h->channels, spec.channels) << entry.path();
        EXPECT_EQ(h->bits, SDL_AUDIO_BITSIZE(spec.format)) << entry.path();
        EXPECT_EQ(h->dataBytes, length) << entry.path();
        ++checked;
    }
    // Without this count, a folder holding no WAV files would pass without comparing anything.
    EXPECT_GT(checked, 5);
}

// Files the reader cannot vouch for must give an empty result rather than a guessed length. The
// cases vary one property at a time; 401 data bytes in 2-byte frames, for instance, leave half a
// frame over.
TEST(WavHeaderTest, AnythingButWholePlainPcmIsLeftToTheFullLoader) {
    const auto dir = std::filesystem::temp_directory_path() / "ls_wav_header_test";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* what;
        std::string bytes;
        bool plain;
        std::uint32_t dataBytes;
    };
    // RIFF chunks start on even offsets. The size field says 5 but 6 bytes follow, so a reader
    // that skips only 5 would miss the "fmt " chunk after it.
    const std::string list = "LIST" + Le32(5) + "abcde" + std::string(1, '\0');  // odd size: one pad byte
    const std::vector<Case> cases = {
        {"mono 16-bit", Wav(1, 1, 22050, 16, 400, 400), true, 400},
        {"stereo 8-bit", Wav(1, 2, 8000, 8, 64, 64), true, 64},
        {"a padded chunk before the format", Wav(1, 1, 11025, 16, 20, 20, list), true, 20},
        {"data cut short", Wav(1, 1, 22050, 16, 400, 100), false, 0},
        {"half a frame", Wav(1, 1, 22050, 16, 401, 401), false, 0},
        {"ADPCM", Wav(2, 1, 22050, 4, 100, 100), false, 0},
        {"float samples", Wav(3, 1, 22050, 32, 100, 100), false, 0},
        {"no channels", Wav(1, 0, 22050, 16, 0, 0), false, 0},
        {"not RIFF", "RIFX" + Wav(1, 1, 22050, 16, 4, 4).substr(4), false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        const auto file = dir / "clip.wav";
        // The same file is reused; opening it for output truncates it, so no bytes remain from the
        // case before.
        WriteBytes(file, c.bytes);
        auto h = ReadPlainWavHeader(file);
        EXPECT_EQ(h.has_value(), c.plain) << c.what;
        // The length is read only when a header came back, since a failed expectation does not
        // stop the loop.
        if (h && c.plain) {
            EXPECT_EQ(h->dataBytes, c.dataBytes) << c.what;
        }
    }
    std::filesystem::remove_all(dir);
}
