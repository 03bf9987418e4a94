/*
 * Keeps the sound and music switches in the preferences and applies them to audio sources.
 * AudioController stores each change and updates its source lists, while AudioChecker and
 * RandomAudioPlayer listen to the same EventController events for the one source on their own
 * object. The followers subscribe in Awake or, if the hub was not there yet, in Start. Their Start
 * reads the controller's switch, or the stored value when there is no controller, so a scene
 * begins in the right state.
 */
#include "game_services/Audio.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_math/Random.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"
#include "game_flow/EventController.hpp"

namespace game {

namespace {

// A missing key counts as on; a stored value other than 1 counts as off.
bool ReadSwitch(const char* key) {
    return !engine::Prefs::HasKey(key) || engine::Prefs::GetInt(key) == 1;
}

void StoreSwitch(const char* key, bool value) {
    engine::Prefs::SetInt(key, value ? 1 : 0);
    engine::Prefs::Save();
}

// Off: silent and stopped. On: audible and playing from the start.
void Follow(engine::AudioSource* source, bool isOn) {
    // A follower without a source ends up here with null, so its events do nothing.
    if (!source) return;
    source->mute = !isOn;
    if (isOn)
        source->Play();
    else
        source->Stop();
}

}  // namespace

// ---------------------------------------------------------------- controller

bool AudioController::StoredSfx() { return ReadSwitch(SfxKey); }
bool AudioController::StoredMusic() { return ReadSwitch(MusicKey); }

void AudioController::Awake() { ClaimInstance(this); }

void AudioController::OnDestroy() { Unsubscribe(); }

// Does nothing to the hub when none was subscribed, so Init can call it first. Clearing the ids
// afterwards keeps a second call from removing anything twice.
void AudioController::Unsubscribe() {
    // Only the hub we subscribed to: a newer one never saw our handlers.
    if (auto* hub = EventController::Instance(); hub && _hub == static_cast<engine::Object*>(hub)) {
        hub->OnChangeMusicEvent.Remove(_musicHandler);
        hub->OnChangeSfxEvent.Remove(_sfxHandler);
    }
    _hub = nullptr;
    _musicHandler = _sfxHandler = 0;
}

void AudioController::Init() {
    // Init runs at every scene's start: subscribe once per hub.
    Unsubscribe();
    if (auto* hub = EventController::Instance()) {
        _musicHandler = hub->OnChangeMusicEvent.Add(this, [this](bool isOn) { OnChangeMusicValue(isOn); });
        _sfxHandler = hub->OnChangeSfxEvent.Add(this, [this](bool isOn) { OnChangeSfxValue(isOn); });
        _hub = engine::Ref<engine::Object>(hub);
    }

    // A first run finds no key: the switch starts on and is written at once.
    if (engine::Prefs::HasKey(SfxKey)) {
        _isOnSfx = engine::Prefs::GetInt(SfxKey) == 1;
    } else {
        _isOnSfx = true;
        StoreSwitch(SfxKey, true);
    }
    if (engine::Prefs::HasKey(MusicKey)) {
        _isOnMusic = engine::Prefs::GetInt(MusicKey) == 1;
    } else {
        _isOnMusic = true;
        StoreSwitch(MusicKey, true);
    }
    // Brings the sources in line with the loaded switches. With music on this also calls Play on
    // each music source again.
    OnChangeSfxValue(_isOnSfx);
    OnChangeMusicValue(_isOnMusic);
}

// Effects are only muted or unmuted; unlike music, nothing is started or stopped here.
void AudioController::OnChangeSfxValue(bool value) {
    _isOnSfx = value;
    StoreSwitch(SfxKey, value);
    for (auto& source : sfxSources)
        if (source) source->mute = !value;
}

void AudioController::OnChangeMusicValue(bool value) {
    _isOnMusic = value;
    StoreSwitch(MusicKey, value);
    for (auto& source : musicSources) Follow(source.Get(), value);
}

// Reapplies the current switches without changing them, for instance after the source lists have
// changed.
void AudioController::TriggerAudios() {
    OnChangeSfxValue(_isOnSfx);
    OnChangeMusicValue(_isOnMusic);
}

// ---------------------------------------------------------------- followers

void AudioChecker::Awake() {
    _audioSource = engine::Ref<engine::AudioSource>(gameObject()->GetComponent<engine::AudioSource>());
    if (!_audioSource) engine::Log::Warning("AudioChecker on \"" + gameObject()->Name() + "\" has no sound source");
    Subscribe();
}

void AudioChecker::Start() {
    // The hub may have come up after us.
    Subscribe();
    // The switch as it stands when the scene starts, not only on later changes.
    auto* controller = AudioController::Instance();
    const bool isOn = controller ? controller->IsOnSfx() : AudioController::StoredSfx();
    // Sets only the mute flag, so a source is not started just because the scene begins. Later
    // changes go through Follow, which does play or stop it.
    if (_audioSource) _audioSource->mute = !isOn;
}

// The flag keeps the second call, from Start, from adding the handler twice.
void AudioChecker::Subscribe() {
    if (_subscribed) return;
    if (auto* hub = EventController::Instance()) {
        hub->OnChangeSfxEvent.Add(this, [this](bool isOn) { OnChangeSfx(isOn); });
        _subscribed = true;
    }
}

void AudioChecker::OnChangeSfx(bool isOn) { Follow(_audioSource.Get(), isOn); }

void RandomAudioPlayer::Awake() {
    _audioSource = engine::Ref<engine::AudioSource>(gameObject()->GetComponent<engine::AudioSource>());
    if (!_audioSource) engine::Log::Warning("RandomAudioPlayer on \"" + gameObject()->Name() + "\" has no sound source");
    PickClip();
    Subscribe();
}

// Picks at most once. _picked stays false while the source or the clips are missing, which lets
// Start try again after Awake.
void RandomAudioPlayer::PickClip() {
    if (_picked || !_audioSource || audioClips.empty()) return;
    // With three clips the call is RangeInt(0, 3) and the result is used as an index, so the upper
    // bound must be exclusive.
    const int index = engine::Random::RangeInt(0, static_cast<int>(audioClips.size()));
    _audioSource->clip = audioClips[static_cast<std::size_t>(index)];
    _picked = true;
}

void RandomAudioPlayer::Start() {
    // Clips given by code after creation are picked from here.
    PickClip();
    Subscribe();
    // Music off when the scene starts: silent from the first frame.
    auto* controller = AudioController::Instance();
    const bool isOn = controller ? controller->IsOnMusic() : AudioController::StoredMusic();
    if (_audioSource && !isOn) {
        _audioSource->mute = true;
        _audioSource->Stop();
    }
}

void RandomAudioPlayer::Subscribe() {
    if (_subscribed) return;
    if (auto* hub = EventController::Instance()) {
        hub->OnChangeMusicEvent.Add(this, [this](bool isOn) { OnChangeMusic(isOn); });
        _subscribed = true;
    }
}

void RandomAudioPlayer::OnChangeMusic(bool isOn) { Follow(_audioSource.Get(), isOn); }

}  // namespace game
