/*
 * Runs a bystander who plays one chosen animation until a shot turns the body over to physics.
 * Awake has to collect the rigidbodies before anything calls SetKinematic, since that method works
 * on the collected list. Start dresses the figure and launches the Activity routine. OnEnemyShot
 * then releases the bodies and raises OnCivilianShot, while LoseForCivilian ends the level as a
 * separate step, unless the game is already over.
 */
#include "game_combat/CivilianController.hpp"

#include "Feedback.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_math/Random.hpp"
#include "game_combat/EnemyParts.hpp"

namespace game {

using namespace engine;

// Leaves no entry in s_all that refers to a destroyed civilian.
CivilianController::~CivilianController() { std::erase(s_all, this); }

const std::vector<Ref<Collider>>& CivilianController::Colliders() {
    const std::uint64_t added = Physics::CollidersAdded(), hierarchy = Transform::HierarchyStamp();
    // The cache holds while both global stamps stand still, so an added collider or a changed
    // hierarchy forces a new search. An empty list counts as stale and is searched for again on
    // each call.
    if (added != _collidersAt || hierarchy != _hierarchyAt || _colliders.empty()) {
        _collidersAt = added;
        _hierarchyAt = hierarchy;
        _colliders.clear();
        for (Collider* c : gameObject()->GetComponentsInChildren<Collider>(true)) _colliders.emplace_back(c);
    }
    return _colliders;
}

void CivilianController::Awake() {
    _animator = GetComponent<Animator>();
    _rigidbodies.clear();
    for (Rigidbody* rb : gameObject()->GetComponentsInChildren<Rigidbody>(true)) _rigidbodies.emplace_back(rb);
    SetKinematic(true);
}

void CivilianController::Start() {
    for (int i = 0; i < static_cast<int>(outfits.size()); ++i)
        if (GameObject* o = outfits[i].Get()) o->SetActive(i == outfitIndex);
    _startAnimationDelay = startAnimationDelay ? Random::RangeFloat(0.5f, 1.5f) : 0.0f;
    StartRoutine(Activity(true));
}

Routine CivilianController::Activity(bool value) {
    co_await Seconds(_startAnimationDelay);
    Animator* anim = _animator.Get();
    if (!anim) co_return;
    switch (animationName) {
        case AnimationName::None: break;
        case AnimationName::Dance1: anim->SetBool("Dance1", value); break;
        case AnimationName::Dance2: anim->SetBool("Dance2", value); break;
        case AnimationName::Walk: anim->SetBool("Walk", value); break;
        case AnimationName::Swim: anim->SetBool("Swim", true); break;
    }
}

void CivilianController::Scary() {
    StartRoutine(Activity(false));
    if (auto* anim = _animator.Get()) anim->SetBool("Scary", true);
}

void CivilianController::SetKinematic(bool value) {
    // Animator and physics take turns: an animator left on would keep writing its pose over the
    // falling body.
    if (auto* anim = _animator.Get()) anim->SetEnabled(value);
    for (auto& r : _rigidbodies)
        if (Rigidbody* rb = r.Get()) {
            rb->isKinematic = value;
            rb->interpolation = value ? RigidbodyInterpolation::None : RigidbodyInterpolation::Interpolate;
        }
    if (!value) {
        SwitchOnRestShapes(gameObject());
        Physics::SyncTransforms();
    }
}

void CivilianController::OnEnemyShot(Vec3, const RaycastHit&) {
    // One shot is enough; later ones must not raise OnCivilianShot a second time.
    if (_isTrigger) return;
    _isTrigger = true;
    combat::HapticLight();
    if (CapsuleCollider* c = capsuleCollider.Get()) {
        c->SetEnabled(false);
        Destroy(c);
    }
    SetKinematic(false);
    OnCivilianShot.Raise(this);
}

void LoseForCivilian() {
    if (GameManager* gm = GameManager::Instance())
        if (!gm->isGameOver) gm->GameOver(false, 1, 0, true, GameOverFailType::CivilianKilled);
}

}  // namespace game
