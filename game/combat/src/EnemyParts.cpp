/*
 * Supplies the pieces an enemy is assembled from: template spawning, animator access, sounds, the
 * blood gush and the ragdoll. EnemyController calls on them when it fires or dies, and a missing
 * animator, audio source or template is tolerated by doing nothing. RagdollController holds the
 * bodies kinematic from Awake on. EnableRagdoll releases them, turns on the resting colliders and
 * then syncs the physics world, in that order.
 */
#include "game_combat/EnemyParts.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_input/Input.hpp"
#include "engine_math/Random.hpp"
#include "game_combat/Props.hpp"
#include "game_flow/DevHooks.hpp"

namespace game {

using namespace engine;

GameObject* SpawnTemplate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation, Transform* parent) {
    if (!tmpl) return nullptr;
    auto t = tmpl.Get();
    if (!t) return nullptr;
    GameObject* go = SceneLoader::Instantiate(*t, parent);
    // Set after instantiating and in world space, so the parent decides what the object follows,
    // not where it appears.
    if (go) go->transform()->SetPositionAndRotation(position, rotation);
    return go;
}

void AutoDestroy::Start() { Destroy(gameObject(), lifetime); }

// ---- EnemyAnimationController

void EnemyAnimationController::Awake() {
    if (!animator) animator = GetComponent<Animator>();
}
void EnemyAnimationController::EnableAnimator() {
    if (auto* a = animator.Get()) a->SetEnabled(true);
}
void EnemyAnimationController::DisableAnimator() {
    if (auto* a = animator.Get()) a->SetEnabled(false);
}
void EnemyAnimationController::SetBool(const std::string& key, bool value) {
    if (auto* a = animator.Get()) a->SetBool(key, value);
}
bool EnemyAnimationController::GetBool(const std::string& key) const {
    auto* a = animator.Get();
    return a && a->GetBool(key);
}
void EnemyAnimationController::SetTrigger(const std::string& key) {
    if (auto* a = animator.Get()) a->SetTrigger(key);
}

// ---- EnemyAudioController

void EnemyAudioController::Start() {
    // One fire clip is drawn per enemy and kept, so its weapon sounds alike at each shot, while
    // PlayRandom draws anew each time.
    _weaponSoundIndex = fireClips.empty() ? 0 : Random::RangeInt(0, static_cast<int>(fireClips.size()));
}

bool EnemyAudioController::CanPlay() const { return !isDisable && CombatSound::SfxOn(); }

void EnemyAudioController::PlayRandom(const std::vector<std::string>& clips, AudioSource* source) {
    if (!source || clips.empty() || !CanPlay()) return;
    const std::string& path = clips[Random::RangeInt(0, static_cast<int>(clips.size()))];
    if (auto clip = AudioClip::Load(path)) source->PlayOneShot(clip);
}

void EnemyAudioController::PlayFire() {
    AudioSource* source = weaponSource.Get();
    if (!source || fireClips.empty() || !CanPlay()) return;
    int index = _weaponSoundIndex < static_cast<int>(fireClips.size()) ? _weaponSoundIndex : 0;
    if (auto clip = AudioClip::Load(fireClips[index])) source->PlayOneShot(clip);
}
void EnemyAudioController::PlayHeadShot() { PlayRandom(headShotClips, hitSource.Get()); }
void EnemyAudioController::PlayNormalShot() { PlayRandom(normalShotClips, hitSource.Get()); }
void EnemyAudioController::PlayAh() { PlayRandom(ahClips, ahSource.Get()); }

// ---- EnemyParticle

GameObject* EnemyParticle::CreateParticle(const RaycastHit& hit, Transform* parent) {
    if (!bloodGushParticle || !parent) return nullptr;
    auto t = bloodGushParticle.Get();
    if (!t) return nullptr;
    GameObject* go = SceneLoader::Instantiate(*t, parent);
    if (!go) return nullptr;
    if (glm::length(hit.normal) > 1e-6f) go->transform()->SetRotation(Math::LookRotation(hit.normal));
    // The gush sits at the parent's origin, not at hit.point; the hit only supplies its direction.
    go->transform()->SetLocalPosition(Vec3(0.0f));
    return go;
}

// ---- RagdollController

void SwitchOnRestShapes(GameObject* figure) {
    if (!figure) return;
    // Both conditions count: a collider that is switched off on any other layer stays off.
    for (Collider* c : figure->GetComponentsInChildren<Collider>(true))
        if (!c->Enabled() && c->gameObject()->layer == kIgnoreRaycastLayer) c->SetEnabled(true);
}

const std::vector<Ref<Rigidbody>>& RagdollController::Rigidbodies() {
    // A flag marks the search as done, so a figure without rigidbodies is not searched again on
    // each call. Bodies added later are not picked up.
    if (!_collected) {
        _collected = true;
        for (Rigidbody* rb : gameObject()->GetComponentsInChildren<Rigidbody>(true)) _rigidbodies.emplace_back(rb);
    }
    return _rigidbodies;
}

void RagdollController::Awake() { DisableRagdoll(); }

void RagdollController::DisableRagdoll() {
    for (auto& r : Rigidbodies())
        if (Rigidbody* rb = r.Get()) {
            rb->isKinematic = true;
            rb->interpolation = RigidbodyInterpolation::None;
        }
    _isRagdoll = false;
}

void RagdollController::EnableRagdoll() {
    for (auto& r : Rigidbodies())
        if (Rigidbody* rb = r.Get()) {
            rb->isKinematic = false;
            rb->interpolation = RigidbodyInterpolation::Interpolate;
            rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
        }
    _isRagdoll = true;
    SwitchOnRestShapes(gameObject());
    // Brings the physics world up to date with the current transforms before the released bodies
    // are pushed; EnemyController::Hit adds its impulse soon afterwards.
    Physics::SyncTransforms();
}

void RagdollController::Update() {
    // A development aid: players never get it.
    if (DevHooks::Enabled() && Input::GetKeyDown(Key::Space)) EnableRagdoll();
}

}  // namespace game
