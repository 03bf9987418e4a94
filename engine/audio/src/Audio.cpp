#include "engine_audio/Audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"

namespace engine {

// ---------------------------------------------------------------- clips

AudioClip::~AudioClip() {
    if (_chunk) Mix_FreeChunk(static_cast<Mix_Chunk*>(_chunk));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<std::int16_t> samples, int sampleRate,
                                                  int channels) {
    std::shared_ptr<AudioClip> c(new AudioClip());
    c->_name = std::move(name);
    c->_sampleRate = std::max(1, sampleRate);
    c->_channels = std::max(1, channels);
    c->_length = static_cast<float>(samples.size()) / static_cast<float>(c->_sampleRate * c->_channels);
    c->_pcm = std::move(samples);
    return c;
}

namespace {
std::mutex gClipMutex;
std::map<std::string, std::weak_ptr<AudioClip>> gClips;
}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    std::lock_guard lock(gClipMutex);
    if (auto it = gClips.find(path); it != gClips.end())
        if (auto c = it->second.lock()) return c;
    if (!Assets::IsSafePath(path)) {
        Log::Error("Audio: unsafe clip path \"" + path + "\"");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_path = path;
    clip->_name = path.substr(path.find_last_of('/') + 1);
    if (auto wav = Assets::Resolve(path + ".wav")) {
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 length = 0;
        if (!SDL_LoadWAV(wav->string().c_str(), &spec, &buffer, &length)) {
            Log::Error("Audio: " + wav->string() + " is not a readable WAV: " + SDL_GetError());
            return nullptr;
        }
        const int bytes = SDL_AUDIO_BITSIZE(spec.format) / 8;
        clip->_sampleRate = spec.freq;
        clip->_channels = spec.channels;
        clip->_length = static_cast<float>(length) / static_cast<float>(spec.freq * spec.channels * std::max(1, bytes));
        SDL_FreeWAV(buffer);
        clip->_file = wav->string();
    } else if (auto ogg = Assets::Resolve(path + ".ogg")) {
        // OGG is decoded by the mixer; without a device its length stays unknown (0).
        clip->_file = ogg->string();
    } else {
        Log::Error("Audio: no clip " + path + ".wav or .ogg");
        return nullptr;
    }
    gClips[path] = clip;
    return clip;
}

// ---------------------------------------------------------------- backends

namespace {

class NullBackend final : public AudioBackend {
public:
    bool IsNull() const override { return true; }
    int Play(const AudioSource* owner, const std::shared_ptr<AudioClip>& clip, float volume, float pitch, bool loop) override {
        if (!clip) return -1;
        std::size_t i = 0;
        while (i < _voices.size() && _voices[i].active) ++i;
        if (i == _voices.size()) _voices.emplace_back();
        _voices[i] = VoiceState{owner, clip, 0, volume, pitch, loop, false, true};
        return static_cast<int>(i);
    }
    VoiceState* Get(int v) { return v >= 0 && v < static_cast<int>(_voices.size()) ? &_voices[v] : nullptr; }
    const VoiceState* Get(int v) const { return v >= 0 && v < static_cast<int>(_voices.size()) ? &_voices[v] : nullptr; }
    void Stop(int v) override {
        if (auto* s = Get(v)) *s = VoiceState{};
    }
    void SetPaused(int v, bool paused) override {
        if (auto* s = Get(v)) s->paused = paused;
    }
    void SetVolume(int v, float volume) override {
        if (auto* s = Get(v)) s->volume = volume;
    }
    bool IsPlaying(int v, const AudioSource* owner) const override {
        const auto* s = Get(v);
        return s && s->active && !s->paused && s->owner == owner;
    }
    float Time(int v) const override {
        const auto* s = Get(v);
        return s && s->active ? s->time : 0.0f;
    }
    void StopAll(const AudioSource* owner) override {
        for (auto& s : _voices)
            if (s.owner == owner) s = VoiceState{};
    }
    void Advance(float dt) override {
        for (auto& s : _voices) {
            if (!s.active || s.paused) continue;
            s.time += dt * std::max(0.0f, s.pitch);
            float len = s.clip->Length();
            if (s.time >= len) {
                if (s.loop && len > 0) s.time = std::fmod(s.time, len);
                else s = VoiceState{};
            }
        }
    }
    int ActiveVoices() const override {
        return static_cast<int>(std::count_if(_voices.begin(), _voices.end(), [](const VoiceState& s) { return s.active; }));
    }

private:
    std::vector<VoiceState> _voices;
};

}  // namespace

class MixerBackend final : public AudioBackend {
public:
    static constexpr int kChannels = 32;
    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: no audio subsystem (") + SDL_GetError() + "); sound is off");
            return false;
        }
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
            Log::Warning(std::string("Audio: no audio device (") + Mix_GetError() + "); sound is off");
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        _owners.assign(kChannels, nullptr);
        _starts.assign(kChannels, 0);
        _lengths.assign(kChannels, 0.0f);
        _open = true;
        Log::Info(std::string("Audio: SDL_mixer on ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
        return true;
    }
    ~MixerBackend() override {
        if (!_open) return;
        Mix_HaltChannel(-1);
        // Chunks belong to the device: free them before it closes.
        std::lock_guard lock(gClipMutex);
        for (auto& [path, weak] : gClips)
            if (auto c = weak.lock()) Release(*c);
        for (auto& c : _made)
            if (auto clip = c.lock()) Release(*clip);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    static void Release(AudioClip& c) {
        if (c._chunk) Mix_FreeChunk(static_cast<Mix_Chunk*>(c._chunk));
        c._chunk = nullptr;
    }
    Mix_Chunk* ChunkOf(const std::shared_ptr<AudioClip>& clip) {
        if (clip->_chunk) return static_cast<Mix_Chunk*>(clip->_chunk);
        Mix_Chunk* chunk = nullptr;
        const std::string& file = clip->_file;
        if (!file.empty()) {
            chunk = Mix_LoadWAV(file.c_str());
            if (!chunk) Log::Error("Audio: cannot decode " + file + ": " + Mix_GetError());
        } else if (!clip->_pcm.empty()) {
            // Code-made clips go through an in-memory WAV so the mixer converts the format.
            std::vector<Uint8> wav = MakeWav(clip->_pcm, clip->_sampleRate, clip->_channels);
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
            _made.push_back(clip);
        }
        if (chunk && clip->_length <= 0) {
            int freq = 0, channels = 0;
            Uint16 format = 0;
            Mix_QuerySpec(&freq, &format, &channels);
            clip->_length = static_cast<float>(chunk->alen) / static_cast<float>(freq * channels * 2);
        }
        clip->_chunk = chunk;
        return chunk;
    }
    static std::vector<Uint8> MakeWav(const std::vector<std::int16_t>& pcm, int rate, int channels) {
        std::vector<Uint8> out(44 + pcm.size() * 2);
        auto put32 = [&](std::size_t at, Uint32 v) { std::memcpy(&out[at], &v, 4); };
        auto put16 = [&](std::size_t at, Uint16 v) { std::memcpy(&out[at], &v, 2); };
        std::memcpy(&out[0], "RIFF", 4);
        put32(4, static_cast<Uint32>(out.size() - 8));
        std::memcpy(&out[8], "WAVEfmt ", 8);
        put32(16, 16);
        put16(20, 1);
        put16(22, static_cast<Uint16>(channels));
        put32(24, static_cast<Uint32>(rate));
        put32(28, static_cast<Uint32>(rate * channels * 2));
        put16(32, static_cast<Uint16>(channels * 2));
        put16(34, 16);
        std::memcpy(&out[36], "data", 4);
        put32(40, static_cast<Uint32>(pcm.size() * 2));
        std::memcpy(&out[44], pcm.data(), pcm.size() * 2);
        return out;
    }

    bool IsNull() const override { return false; }
    int Play(const AudioSource* owner, const std::shared_ptr<AudioClip>& clip, float volume, float, bool loop) override {
        if (!clip) return -1;
        Mix_Chunk* chunk = ChunkOf(clip);
        if (!chunk) return -1;
        int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0 || ch >= kChannels) return -1;
        _owners[ch] = owner;
        _starts[ch] = SDL_GetTicks();
        _lengths[ch] = clip->Length();
        SetVolume(ch, volume);
        return ch;
    }
    bool Valid(int ch) const { return ch >= 0 && ch < kChannels; }
    void Stop(int ch) override {
        if (!Valid(ch)) return;
        Mix_HaltChannel(ch);
        _owners[ch] = nullptr;
    }
    void SetPaused(int ch, bool paused) override {
        if (!Valid(ch)) return;
        if (paused) Mix_Pause(ch);
        else Mix_Resume(ch);
    }
    void SetVolume(int ch, float volume) override {
        if (Valid(ch)) Mix_Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
    bool IsPlaying(int ch, const AudioSource* owner) const override {
        return Valid(ch) && _owners[ch] == owner && Mix_Playing(ch) && !Mix_Paused(ch);
    }
    float Time(int ch) const override {
        if (!Valid(ch) || ch >= static_cast<int>(_lengths.size())) return 0;
        float t = static_cast<float>(SDL_GetTicks() - _starts[ch]) / 1000.0f;
        return _lengths[ch] > 0 ? std::fmod(t, _lengths[ch]) : t;
    }
    void StopAll(const AudioSource* owner) override {
        for (int ch = 0; ch < kChannels; ++ch)
            if (_owners[ch] == owner) Stop(ch);
    }
    void Advance(float) override {}
    int ActiveVoices() const override { return Mix_Playing(-1); }

private:
    bool _open = false;
    std::vector<const AudioSource*> _owners;
    std::vector<Uint32> _starts;
    std::vector<float> _lengths;
    std::vector<std::weak_ptr<AudioClip>> _made;
};

namespace {
std::unique_ptr<AudioBackend>& BackendSlot() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<NullBackend>();
    return backend;
}
float Effective(const AudioSource& s, float scale = 1.0f) {
    return s.mute ? 0.0f : std::clamp(s.volume * scale, 0.0f, 1.0f) * std::clamp(AudioListener::volume, 0.0f, 1.0f);
}
}  // namespace

namespace {
std::vector<AudioSource*>& Sources() {
    static std::vector<AudioSource*> sources;
    return sources;
}
}  // namespace

AudioSource::AudioSource() { Sources().push_back(this); }
AudioSource::~AudioSource() { std::erase(Sources(), this); }
const std::vector<AudioSource*>& AudioSource::All() { return Sources(); }

// ---------------------------------------------------------------- system

// Keeps playing voices in step with their sources' volume and mute, and runs
// the null backend's clock in real time.
class AudioSystem final : public System {
public:
    void EndFrame() override {
        AudioBackend& b = Audio::Backend();
        b.Advance(Time::unscaledDeltaTime);
        if (!World::Exists()) return;
        for (AudioSource* s : AudioSource::All()) {
            if (s->_voice >= 0) b.SetVolume(s->_voice, Effective(*s));
            auto& shots = s->_oneShots;
            shots.erase(std::remove_if(shots.begin(), shots.end(),
                                       [&](const std::pair<int, float>& v) { return !b.IsPlaying(v.first, s); }),
                        shots.end());
            for (auto& [voice, scale] : shots) b.SetVolume(voice, Effective(*s, scale));
        }
    }
};

void Audio::Install(World& world, bool nullBackend) {
    Shutdown();
    if (!nullBackend) {
        auto mixer = std::make_unique<MixerBackend>();
        if (mixer->Open()) BackendSlot() = std::move(mixer);
    }
    if (!world.GetSystem<AudioSystem>()) world.AddSystem(std::make_shared<AudioSystem>());
}

AudioBackend& Audio::Backend() { return *BackendSlot(); }

void Audio::Shutdown() { BackendSlot() = std::make_unique<NullBackend>(); }

// ---------------------------------------------------------------- source

void AudioSource::Play() {
    AudioBackend& b = Audio::Backend();
    if (_voice >= 0) b.Stop(_voice);
    _voice = -1;
    if (!clip) return;
    _voice = b.Play(this, clip, Effective(*this), pitch, loop);
}

void AudioSource::Stop() {
    AudioBackend& b = Audio::Backend();
    if (_voice >= 0) b.Stop(_voice);
    _voice = -1;
}

void AudioSource::Pause() {
    if (_voice >= 0) Audio::Backend().SetPaused(_voice, true);
}

void AudioSource::UnPause() {
    if (_voice >= 0) Audio::Backend().SetPaused(_voice, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    int v = Audio::Backend().Play(this, oneShot, Effective(*this, volumeScale), pitch, false);
    if (v >= 0) _oneShots.push_back({v, volumeScale});
}

bool AudioSource::IsPlaying() const { return _voice >= 0 && Audio::Backend().IsPlaying(_voice, this); }

float AudioSource::PlaybackTime() const { return IsPlaying() ? Audio::Backend().Time(_voice) : 0.0f; }

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Audio::Backend().StopAll(this);
    _voice = -1;
    _oneShots.clear();
}

void AudioSource::OnDestroy() {
    Audio::Backend().StopAll(this);
    _voice = -1;
}

}  // namespace engine
