/*
 * Loads and caches clips and plays them for audio sources through one replaceable backend. A clip
 * starts with its format, length and file or samples; the mixer backend decodes it on first play
 * and stores the chunk in the clip, while the null backend just counts time against the length.
 * Sources hold integer voice handles given out by the current backend, and the audio system
 * advances that backend and refreshes volumes at the end of each frame. Chunks have to be freed
 * before the device closes, which the mixer backend's destructor takes care of.
 */
#include "engine_audio/Audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <type_traits>
#include <map>
#include <mutex>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"

namespace engine {

// ---------------------------------------------------------------- the mixer library

namespace {
// SDL_mixer and its codecs (a dozen libraries: module, MIDI, FLAC, MP3, Opus players) are
// loaded when a device opens, not linked: a headless run never maps them.
struct MixerLibrary {
    bool loaded = false;
// Takes the pointer type from the SDL_mixer header. decltype does not evaluate its operand, so no
// link dependency on the library arises.
#define LS_MIX_FN(name) decltype(&Mix_##name) name = nullptr;
    LS_MIX_FN(Init)
    LS_MIX_FN(Quit)
    LS_MIX_FN(OpenAudio)
    LS_MIX_FN(CloseAudio)
    LS_MIX_FN(AllocateChannels)
    LS_MIX_FN(LoadWAV)
    LS_MIX_FN(LoadWAV_RW)
    LS_MIX_FN(FreeChunk)
    LS_MIX_FN(QuerySpec)
    LS_MIX_FN(PlayChannel)
    LS_MIX_FN(HaltChannel)
    LS_MIX_FN(Pause)
    LS_MIX_FN(Resume)
    LS_MIX_FN(Volume)
    LS_MIX_FN(Playing)
    LS_MIX_FN(Paused)
#undef LS_MIX_FN

    // Loads the library once; false (with the reason) when it can't be had.
    bool Load(std::string& why) {
        if (loaded) return true;
        void* lib = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            why = e ? e : kMixerLibrary;
            return false;
        }
        // Every symbol is looked up even after one is absent, so `why` ends up naming the last one
        // not found.
        bool all = true;
        auto get = [&](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
            if (!fn) {
                all = false;
                why = std::string("no ") + symbol + " in " + kMixerLibrary;
            }
        };
#define LS_MIX_GET(name) get(name, "Mix_" #name);
        LS_MIX_GET(Init)
        LS_MIX_GET(Quit)
        LS_MIX_GET(OpenAudio)
        LS_MIX_GET(CloseAudio)
        LS_MIX_GET(AllocateChannels)
        LS_MIX_GET(LoadWAV)
        LS_MIX_GET(LoadWAV_RW)
        LS_MIX_GET(FreeChunk)
        LS_MIX_GET(QuerySpec)
        LS_MIX_GET(PlayChannel)
        LS_MIX_GET(HaltChannel)
        LS_MIX_GET(Pause)
        LS_MIX_GET(Resume)
        LS_MIX_GET(Volume)
        LS_MIX_GET(Playing)
        LS_MIX_GET(Paused)
#undef LS_MIX_GET
        if (!all) {
            // `loaded` stays false here, so a later Load opens the library and fetches all the
            // pointers again.
            dlclose(lib);
            return false;
        }
        loaded = true;  // kept for the rest of the process: chunks may outlive a backend
        return true;
    }
    static constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
};

MixerLibrary& Mixer() {
    static MixerLibrary library;
    return library;
}
}  // namespace

bool Audio::MixerLoaded() { return Mixer().loaded; }

// ---------------------------------------------------------------- clips

AudioClip::~AudioClip() {
    // The chunk exists only once a mixer backend has decoded the clip. That backend nulls the
    // pointer when it closes, so a clip that outlives the device does not free its chunk twice.
    if (_chunk) Mixer().FreeChunk(static_cast<Mix_Chunk*>(_chunk));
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
// Weak entries share a clip while somebody uses it without keeping it in memory. gClipMutex guards
// the map, both in Load and when the mixer backend closes.
std::map<std::string, std::weak_ptr<AudioClip>> gClips;

// The top byte is made unsigned before the shift, because as an int it could run into the sign
// bit. Bytes 44 AC 00 00 (hex) give 44100.
std::uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

std::optional<WavHeader> ReadPlainWavHeader(const std::filesystem::path& file) {
    // Only the chunk headers are read: a clip's length is all a silent run needs, and
    // the music alone is megabytes.
    std::ifstream in(file, std::ios::binary);
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    std::optional<WavHeader> fmt;
    // Offset of the next chunk header, starting just past the 12-byte RIFF header. With a 16-byte
    // "fmt " chunk first, the next header is at 12 + 8 + 16 = 36 and its data at 44.
    std::uintmax_t at = 12;
    // The cap of 64 chunks bounds the work on a file made of many tiny chunks.
    for (int chunks = 0; chunks < 64 && at + 8 <= fileSize; ++chunks) {
        unsigned char head[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(head), 8)) return std::nullopt;
        const std::uint32_t size = Le32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char f[16];
            // Only the first 16 bytes of the format are read; a longer chunk is still skipped by
            // its full size below.
            if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16)) return std::nullopt;
            const int tag = Le16(f), channels = Le16(f + 2), bits = Le16(f + 14), block = Le16(f + 12);
            const std::uint32_t rate = Le32(f + 4);
            // Plain 8- or 16-bit PCM only; anything else goes through the full loader.
            if (tag != 1 || (bits != 8 && bits != 16) || channels < 1 || rate < 1 || rate > 1000000 ||
                block != channels * bits / 8)
                return std::nullopt;
            fmt = WavHeader{static_cast<int>(rate), channels, bits, 0};
        } else if (std::memcmp(head, "data", 4) == 0) {
            // The whole data chunk present, in whole frames: as the full loader reads it.
            if (!fmt || at + 8 + size > fileSize || size % static_cast<std::uint32_t>(fmt->channels * fmt->bits / 8) != 0)
                return std::nullopt;
            fmt->dataBytes = size;
            return fmt;
        }
        // RIFF chunks are padded to an even length: one of 27 bytes advances by 8 + 27 + 1 = 36.
        // The sum is done in the wider type so a size near 4 GB does not wrap.
        at += 8 + static_cast<std::uintmax_t>(size) + (size & 1);
    }
    return std::nullopt;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    // Held for the whole load, so two threads asking for the same path end up with one shared
    // clip.
    std::lock_guard lock(gClipMutex);
    // An expired entry falls through, and the clip is loaded again and replaces it.
    if (auto it = gClips.find(path); it != gClips.end())
        if (auto c = it->second.lock()) return c;
    if (!Assets::IsSafePath(path)) {
        Log::Error("Audio: unsafe clip path \"" + path + "\"");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_path = path;
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
    // the name.
    clip->_name = path.substr(path.find_last_of('/') + 1);
    // A WAV wins when both files exist.
    const auto wav = Assets::Resolve(path + ".wav");
    const std::optional<WavHeader> plain = wav ? ReadPlainWavHeader(*wav) : std::nullopt;
    if (plain) {
        clip->_sampleRate = plain->sampleRate;
        clip->_channels = plain->channels;
        // Bytes divided by bytes per second: 176400 bytes of 16-bit stereo at 22050 Hz are 176400
        // / 88200 = 2 seconds.
        clip->_length = static_cast<float>(plain->dataBytes) /
                        static_cast<float>(plain->sampleRate * plain->channels * std::max(1, plain->bits / 8));
        clip->_file = wav->string();
    } else if (wav) {
        // The samples are read here just to learn format and length and are then freed; the mixer
        // decodes the file itself when the clip is first played.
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
    // Reached only on success, so a failed path is tried afresh on the next call.
    gClips[path] = clip;
    return clip;
}

// ---------------------------------------------------------------- backends

namespace {

// Voices without sound. A handle is an index into _voices, which reuses free slots and does not
// shrink, so an index once given out stays in range for this backend's lifetime.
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
        // Resetting the slot marks it free and also drops its share of the clip.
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
        // The owner is compared because a slot may since have been reused by another source.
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
            // A negative pitch counts as 0 and holds the voice in place.
            s.time += dt * std::max(0.0f, s.pitch);
            float len = s.clip->Length();
            if (s.time >= len) {
                // A loop keeps the overshoot: with a 2 second clip, 2.2 becomes 0.2. A clip of
                // length 0, such as an OGG without a device, ends at its first unpaused step even
                // when looped, as fmod by zero has no usable result.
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

// Plays through SDL_mixer, with the channel number as voice handle. It stands outside the unnamed
// namespace because AudioClip's friend declaration names engine::MixerBackend; a class inside
// would be a different one without access to the clip's private members.
class MixerBackend final : public AudioBackend {
public:
    static constexpr int kChannels = 32;
    // Opens library, audio subsystem and device in that order. On failure _open stays false, which
    // makes the destructor do nothing, so a subsystem already started has to be shut down here.
    bool Open() {
        std::string why;
        if (!Mixer().Load(why)) {
            Log::Warning("Audio: no SDL_mixer (" + why + "); sound is off");
            return false;
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("Audio: no audio subsystem (") + SDL_GetError() + "); sound is off");
            return false;
        }
        Mixer().Init(MIX_INIT_OGG);
        if (Mixer().OpenAudio(22050, AUDIO_S16SYS, 2, 1024) != 0) {
            Log::Warning(std::string("Audio: no audio device (") + Mix_GetError() + "); sound is off");
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mixer().AllocateChannels(kChannels);
        // These three are indexed by channel and must stay kChannels long.
        _owners.assign(kChannels, nullptr);
        _starts.assign(kChannels, 0);
        _lengths.assign(kChannels, 0.0f);
        _open = true;
        Log::Info(std::string("Audio: SDL_mixer on ") + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
        return true;
    }
    ~MixerBackend() override {
        if (!_open) return;
        // -1 means every channel; playback stops before the chunks it reads are freed.
        Mixer().HaltChannel(-1);
        // Chunks belong to the device: free them before it closes.
        std::lock_guard lock(gClipMutex);
        // Clips already gone have freed their own chunk. The living ones keep their file or
        // samples, so a later device can decode them again.
        for (auto& [path, weak] : gClips)
            if (auto c = weak.lock()) Release(*c);
        for (auto& c : _made)
            if (auto clip = c.lock()) Release(*clip);
        Mixer().CloseAudio();
        Mixer().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    static void Release(AudioClip& c) {
        if (c._chunk) Mixer().FreeChunk(static_cast<Mix_Chunk*>(c._chunk));
        c._chunk = nullptr;
    }
    // Returns the clip's chunk, decoding it on first use. A failed decode leaves the pointer null,
    // so the next play tries again.
    Mix_Chunk* ChunkOf(const std::shared_ptr<AudioClip>& clip) {
        if (clip->_chunk) return static_cast<Mix_Chunk*>(clip->_chunk);
        Mix_Chunk* chunk = nullptr;
        const std::string& file = clip->_file;
        if (!file.empty()) {
            chunk = Mixer().LoadWAV(file.c_str());
            if (!chunk) Log::Error("Audio: cannot decode " + file + ": " + Mix_GetError());
        } else if (!clip->_pcm.empty()) {
            // Code-made clips go through an in-memory WAV so the mixer converts the format.
            std::vector<Uint8> wav = MakeWav(clip->_pcm, clip->_sampleRate, clip->_channels);
            // The final 1 makes the mixer free the stream. The samples are decoded into the chunk
            // before the call returns, so `wav` may be a local buffer.
            chunk = Mixer().LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
            // Clips made from samples are not in gClips, so the destructor finds them through this
            // list.
            _made.push_back(clip);
        }
        // Fills in the length an OGG could not have before decoding. The chunk is already in the
        // device's format, hence the device's rate and channels, with 2 bytes for each 16-bit
        // sample.
        if (chunk && clip->_length <= 0) {
            int freq = 0, channels = 0;
            Uint16 format = 0;
            Mixer().QuerySpec(&freq, &format, &channels);
            clip->_length = static_cast<float>(chunk->alen) / static_cast<float>(freq * channels * 2);
        }
        clip->_chunk = chunk;
        return chunk;
    }
    // Builds a 44-byte header followed by the samples. For 100 samples the result is 244 bytes,
    // the RIFF size is 236 (all but the first 8) and the data size 200. Numbers are copied in host
    // byte order, which equals WAV's order on little-endian machines.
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
        // Channel -1 asks for the first free one, and the call fails when all are busy. The last
        // argument counts extra repeats: -1 is endless, 0 plays once.
        int ch = Mixer().PlayChannel(-1, chunk, loop ? -1 : 0);
        if (ch < 0 || ch >= kChannels) return -1;
        _owners[ch] = owner;
        _starts[ch] = SDL_GetTicks();
        _lengths[ch] = clip->Length();
        // A channel keeps the volume of whatever it played before, so it is set anew for each
        // sound.
        SetVolume(ch, volume);
        return ch;
    }
    bool Valid(int ch) const { return ch >= 0 && ch < kChannels; }
    void Stop(int ch) override {
        if (!Valid(ch)) return;
        Mixer().HaltChannel(ch);
        _owners[ch] = nullptr;
    }
    void SetPaused(int ch, bool paused) override {
        if (!Valid(ch)) return;
        if (paused) Mixer().Pause(ch);
        else Mixer().Resume(ch);
    }
    void SetVolume(int ch, float volume) override {
        // Maps 0..1 to the mixer's 0..128, so 0.5 gives 64. The clamp matters below zero too,
        // where Mix_Volume would only query the volume.
        if (Valid(ch)) Mixer().Volume(ch, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    }
    bool IsPlaying(int ch, const AudioSource* owner) const override {
        // The owner stays recorded after a sound ends by itself, so the mixer is asked as well.
        return Valid(ch) && _owners[ch] == owner && Mixer().Playing(ch) && !Mixer().Paused(ch);
    }
    float Time(int ch) const override {
        if (!Valid(ch) || ch >= static_cast<int>(_lengths.size())) return 0;
        // Unsigned subtraction stays right when the millisecond counter wraps. For a looping 2
        // second clip, 5 seconds after the start gives 1.
        float t = static_cast<float>(SDL_GetTicks() - _starts[ch]) / 1000.0f;
        return _lengths[ch] > 0 ? std::fmod(t, _lengths[ch]) : t;
    }
    void StopAll(const AudioSource* owner) override {
        for (int ch = 0; ch < kChannels; ++ch)
            if (_owners[ch] == owner) Stop(ch);
    }
    // SDL_mixer runs on the audio device's own clock.
    void Advance(float) override {}
    int ActiveVoices() const override { return Mixer().Playing(-1); }

private:
    bool _open = false;
    std::vector<const AudioSource*> _owners;
    std::vector<Uint32> _starts;
    std::vector<float> _lengths;
    std::vector<std::weak_ptr<AudioClip>> _made;
};

namespace {
// Starts out holding a null backend, so Backend() has something to return before Install runs.
std::unique_ptr<AudioBackend>& BackendSlot() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<NullBackend>();
    return backend;
}
// Source volume times scale is clamped before the master applies: 0.8 scaled by 2 becomes 1, and a
// master of 0.5 makes it 0.5.
float Effective(const AudioSource& s, float scale = 1.0f) {
    return s.mute ? 0.0f : std::clamp(s.volume * scale, 0.0f, 1.0f) * std::clamp(AudioListener::volume, 0.0f, 1.0f);
}
}  // namespace

namespace {
// A function-local static exists on first use, whichever source is constructed first.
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
        // Unscaled time keeps sounds running at normal speed when game time is slowed or stopped.
        // Advancing first lets one-shots that end in this frame be dropped below.
        b.Advance(Time::unscaledDeltaTime);
        if (!World::Exists()) return;
        for (AudioSource* s : AudioSource::All()) {
            if (s->_voice >= 0) b.SetVolume(s->_voice, Effective(*s));
            auto& shots = s->_oneShots;
            shots.erase(std::remove_if(shots.begin(), shots.end(),
                                       [&](const std::pair<int, float>& v) { return !b.IsPlaying(v.first, s); }),
                        shots.end());
            // The stored scale is applied again, so a change of volume or mute reaches running
            // one-shots without losing their own loudness.
            for (auto& [voice, scale] : shots) b.SetVolume(voice, Effective(*s, scale));
        }
    }
};

// Shutdown comes first so an earlier device is closed before another is opened. If Open fails, the
// null backend it left stays in use. Repeated calls add the system once; it asks for the backend
// each frame and so follows the change.
void Audio::Install(World& world, bool nullBackend) {
    Shutdown();
    if (!nullBackend) {
        auto mixer = std::make_unique<MixerBackend>();
        if (mixer->Open()) BackendSlot() = std::move(mixer);
    }
    if (!world.GetSystem<AudioSystem>()) world.AddSystem(std::make_shared<AudioSystem>());
}

AudioBackend& Audio::Backend() { return *BackendSlot(); }

// Replacing the pointer destroys the old backend, and that closes the device.
void Audio::Shutdown() { BackendSlot() = std::make_unique<NullBackend>(); }

// ---------------------------------------------------------------- source

void AudioSource::Play() {
    AudioBackend& b = Audio::Backend();
    // Only the main voice is cut off; one-shots play on.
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
    // The handle is kept, so UnPause can resume the same voice.
    if (_voice >= 0) Audio::Backend().SetPaused(_voice, true);
}

void AudioSource::UnPause() {
    if (_voice >= 0) Audio::Backend().SetPaused(_voice, false);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) return;
    int v = Audio::Backend().Play(this, oneShot, Effective(*this, volumeScale), pitch, false);
    // Stores the plain scale, not the effective volume, because EndFrame computes that anew. When
    // no voice is free the sound is dropped.
    if (v >= 0) _oneShots.push_back({v, volumeScale});
}

bool AudioSource::IsPlaying() const { return _voice >= 0 && Audio::Backend().IsPlaying(_voice, this); }

// Reads 0 while paused too, since IsPlaying is false then.
float AudioSource::PlaybackTime() const { return IsPlaying() ? Audio::Backend().Time(_voice) : 0.0f; }

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Stops main voice and one-shots together by owner, after which the stored handles mean
    // nothing and are cleared.
    Audio::Backend().StopAll(this);
    _voice = -1;
    _oneShots.clear();
}

void AudioSource::OnDestroy() {
    Audio::Backend().StopAll(this);
    _voice = -1;
}

}  // namespace engine
