#pragma once
// The player's two sound switches (effects and music), stored across runs and
// applied to the scene's sound sources, and the small followers that keep other
// sources in line with them.
#include <memory>
#include <vector>

#include "engine_audio/Audio.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Singleton.hpp"
#include "game_flow/BaseController.hpp"

namespace game {

class AudioController : public BaseController, public engine::Singleton<AudioController> {
public:
    static constexpr const char* SfxKey = "SFXValue";
    static constexpr const char* MusicKey = "MusicValue";

    using engine::Singleton<AudioController>::Instance;

    std::vector<engine::Ref<engine::AudioSource>> musicSources;
    std::vector<engine::Ref<engine::AudioSource>> sfxSources;

    void Awake() override;
    void OnDestroy() override;

    // Reads the stored switches (writing 1 for a missing one) and applies both.
    void Init() override;
    void StartGame() override {}

    void OnChangeSfxValue(bool value);
    void OnChangeMusicValue(bool value);
    // Applies both switches again.
    void TriggerAudios();

    bool IsOnSfx() const { return _isOnSfx; }
    bool IsOnMusic() const { return _isOnMusic; }

    // The stored switches, for code that runs before (or without) a controller:
    // a missing key reads as on.
    static bool StoredSfx();
    static bool StoredMusic();

    const char* TypeName() const override { return "AudioController"; }

private:
    void Unsubscribe();

    bool _isOnSfx = true;
    bool _isOnMusic = true;
    engine::Ref<engine::Object> _hub;
    engine::HandlerId _musicHandler = 0;
    engine::HandlerId _sfxHandler = 0;
};

// Keeps the sound source on its object in line with the sound-effects switch.
class AudioChecker : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    const char* TypeName() const override { return "AudioChecker"; }

private:
    void Subscribe();
    void OnChangeSfx(bool isOn);

    engine::Ref<engine::AudioSource> _audioSource;
    bool _subscribed = false;
};

// Gives the sound source on its object a random clip and keeps it in line with
// the music switch.
class RandomAudioPlayer : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;

    void Awake() override;
    void Start() override;
    const char* TypeName() const override { return "RandomAudioPlayer"; }

private:
    void Subscribe();
    void OnChangeMusic(bool isOn);
    void PickClip();

    engine::Ref<engine::AudioSource> _audioSource;
    bool _subscribed = false;
    bool _picked = false;
};

// Vibration feedback in three strengths. Without a haptic device each pulse is
// only logged.
class HapticController {
public:
    static void TriggerLight();
    static void TriggerMedium();
    static void TriggerHeavy();
    // Whether a haptic device was found (opens the haptic subsystem on first use).
    static bool HasDevice();
    // A headless run has nothing to feel with: pulses are only logged, no device is looked for.
    static void SetHeadless(bool headless);
};

}  // namespace game
