#pragma once
// The helpers on an enemy: animator wrapper, sounds, blood gush and ragdoll switch.
#include <memory>
#include <string>
#include <vector>

#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_core/Component.hpp"
#include "engine_data/Assets.hpp"
#include "engine_physics/Physics.hpp"

namespace game {

class EnemyAnimationController : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;

    void EnableAnimator();
    void DisableAnimator();
    void SetBool(const std::string& key, bool value);
    bool GetBool(const std::string& key) const;
    void SetTrigger(const std::string& key);

    void Awake() override;
    const char* TypeName() const override { return "EnemyAnimationController"; }
};

class EnemyAudioController : public engine::Component {
public:
    // Clips by content path ("Audio/Shot").
    std::vector<std::string> headShotClips, normalShotClips, ahClips, fireClips;
    engine::Ref<engine::AudioSource> hitSource, ahSource, weaponSource;
    bool isDisable = false;

    void PlayFire();
    void PlayHeadShot();
    void PlayNormalShot();
    void PlayAh();
    int WeaponSoundIndex() const { return _weaponSoundIndex; }

    void Start() override;
    const char* TypeName() const override { return "EnemyAudioController"; }

private:
    bool CanPlay() const;
    void PlayRandom(const std::vector<std::string>& clips, engine::AudioSource* source);
    int _weaponSoundIndex = 0;
};

class EnemyParticle : public engine::Component {
public:
    engine::TemplateRef bloodGushParticle;
    // The gush at the parent's origin, looking along the hit normal.
    engine::GameObject* CreateParticle(const engine::RaycastHit& hit, engine::Transform* parent);
    const char* TypeName() const override { return "EnemyParticle"; }
};

// The shapes a body lies on but nothing else meets (a head's rest sphere, its hat's): switched off
// on the ignore-raycast layer while the figure stands, on when it goes limp, so a living figure
// costs the physics queries nothing more.
void SwitchOnRestShapes(engine::GameObject* figure);

class RagdollController : public engine::Component {
public:
    // Every body under the enemy, collected on first use and kept.
    const std::vector<engine::Ref<engine::Rigidbody>>& Rigidbodies();
    void DisableRagdoll();
    void EnableRagdoll();
    bool IsRagdoll() const { return _isRagdoll; }

    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "RagdollController"; }

private:
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
    bool _collected = false;
    bool _isRagdoll = false;
};

// Removes its object after a while (one-shot effects: flashes, splashes, gushes).
class AutoDestroy : public engine::Component {
public:
    float lifetime = 2;  // seconds of scaled time
    void Start() override;
    const char* TypeName() const override { return "AutoDestroy"; }
};

// Spawns a template at a world placement (under parent when given); null when the template is missing.
engine::GameObject* SpawnTemplate(const engine::TemplateRef& tmpl, const engine::Vec3& position,
                                  const engine::Quat& rotation, engine::Transform* parent = nullptr);

}  // namespace game
