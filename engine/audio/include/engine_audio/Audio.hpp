#pragma once
// Sound: clips from content/Audio, sources on scene objects, one listener.
// SDL2_mixer plays them; a null backend (headless runs, tests) tracks the same
// state in real time and plays nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/World.hpp"

namespace engine {

class AudioBackend;

// A plain PCM WAV file's format and data size, from its chunk headers alone; none for
// anything else (compressed, damaged, cut short), which the full loader then reads.
struct WavHeader {
    int sampleRate = 0;
    int channels = 0;
    int bits = 0;
    std::uint32_t dataBytes = 0;
};
std::optional<WavHeader> ReadPlainWavHeader(const std::filesystem::path& file);

// A decoded sound. Mono or stereo PCM from WAV or OGG.
class AudioClip {
public:
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // A content clip by path without extension ("Audio/Shot" -> Audio/Shot.wav or .ogg);
    // cached and shared; null (logged with the path) when missing or broken.
    static std::shared_ptr<AudioClip> Load(const std::string& path);
    // A clip from 16-bit PCM samples (generated sounds, tests).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<std::int16_t> samples, int sampleRate,
                                                  int channels = 1);

    const std::string& Name() const { return _name; }
    const std::string& Path() const { return _path; }  // content path, "" when made by code
    float Length() const { return _length; }            // seconds
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    void* MixerChunk() const { return _chunk; }          // Mix_Chunk*, null without a device

private:
    AudioClip() = default;
    friend class MixerBackend;
    std::string _name, _path;
    std::string _file;  // decoded by the mixer when a device wants it
    float _length = 0;
    int _sampleRate = 0;
    int _channels = 1;
    std::vector<std::int16_t> _pcm;  // kept until a device wants it
    void* _chunk = nullptr;
};

// Plays clips on its object. Volume and pitch apply to what is playing now.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;
    // Every source that exists (the audio system walks them each frame).
    static const std::vector<AudioSource*>& All();

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed; the null backend honours it, SDL_mixer plays at 1
    bool loop = false;
    bool mute = false;    // keeps playing silently
    bool playOnAwake = true;

    void Play();   // from the start
    void Stop();
    void Pause();
    void UnPause();
    // Fire and forget on top of whatever this source plays (shots, clicks).
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool IsPlaying() const;
    bool isPlaying() const { return IsPlaying(); }
    float PlaybackTime() const;  // seconds into the clip

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "AudioSource"; }

    int Voice() const { return _voice; }

private:
    int _voice = -1;  // the backend's handle of the main voice
    std::vector<std::pair<int, float>> _oneShots;  // voice, volume scale
    friend class AudioSystem;
    bool _startedOnce = false;
};

// The ears of the scene. Sounds are not positional, so it only marks the scene as listening.
class AudioListener : public Component {
public:
    static inline float volume = 1.0f;  // master volume 0..1
    const char* TypeName() const override { return "AudioListener"; }
};

// One voice: a clip playing on a channel.
struct VoiceState {
    const AudioSource* owner = nullptr;
    std::shared_ptr<AudioClip> clip;
    float time = 0;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool paused = false;
    bool active = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool IsNull() const = 0;
    // Returns a voice handle, or -1 when nothing can play.
    virtual int Play(const AudioSource* owner, const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(int voice) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual bool IsPlaying(int voice, const AudioSource* owner) const = 0;
    virtual float Time(int voice) const = 0;
    virtual void StopAll(const AudioSource* owner) = 0;
    virtual void Advance(float realSeconds) = 0;  // null backend: runs the voices' clocks
    // Voices currently active (tests, debug view).
    virtual int ActiveVoices() const = 0;
};

class Audio {
public:
    // Starts sound: SDL2_mixer on the audio device, or the null backend when asked
    // or when no device opens. Adds the audio system to the world.
    static void Install(World& world, bool nullBackend);
    // The backend in use (a null one until Install picks another).
    static AudioBackend& Backend();
    static bool IsNull() { return Backend().IsNull(); }
    // Whether the mixer library has been loaded (it is, once a device has been asked for).
    static bool MixerLoaded();
    // Back to a fresh null backend (closes the device).
    static void Shutdown();
};

void RegisterAudioTypes();

}  // namespace engine
