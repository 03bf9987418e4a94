/*
 * Moves enemies around in two separate ways. EnemyPatrolling sends a navigation agent to random
 * points near where the enemy started, or, for a special move, waits until GoToSpecialPoint slides
 * it to one target with a tween. EnemyPatrol needs no agent: it walks a fixed loop of positions in
 * straight lines and counts down its own health through Damage.
 */
#include "game_combat/EnemyPatrolling.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_math/Random.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/EnemyController.hpp"

namespace game {

using namespace engine;

void EnemyPatrolling::Start() {
    initialPosition = transform()->Position();
    _enemyController = GetComponent<EnemyController>();
    if (!agent) agent = GetComponent<NavMeshAgent>();
    _animator = GetComponent<Animator>();
    // A random head start keeps enemies that appear together from setting off in the same frame.
    timer = Random::RangeFloat(0.0f, wanderTimer);
    if (isSpecialMove) return;
    EnemyController* enemy = _enemyController.Get();
    if (enemy && enemy->isBoss) SetEnabled(false);
    if (enemy && enemy->dontMove) {
        if (auto* a = agent.Get()) a->SetEnabled(false);
        transform()->SetPosition(initialPosition);
    }
}

void EnemyPatrolling::Update() {
    EnemyController* enemy = _enemyController.Get();
    if (isSpecialMove || (enemy && enemy->dontMove)) return;
    NavMeshAgent* a = agent.Get();
    if (!a || !a->Enabled()) return;
    timer += Time::deltaTime;
    if (timer >= wanderTimer) {
        a->SetDestination(RandomNavSphere(wanderRadius, -1));
        timer = 0;
    }
    if (auto* anim = _animator.Get()) anim->SetBool("Walk", a->RemainingDistance() > 0.1f);
}

Vec3 EnemyPatrolling::RandomNavSphere(float dist, int layermask) {
    // Drawn around the starting point and not the current one, so repeated trips do not add up and
    // carry the enemy away.
    Vec3 wish = initialPosition + Random::Global().InsideUnitSphere() * dist;
    NavMeshHit hit;
    if (Nav::SamplePosition(wish, dist, hit, layermask)) return hit.position;
    // Nowhere navigable close by: stay where the enemy started.
    return initialPosition;
}

void EnemyPatrolling::GoToSpecialPoint() {
    Transform* target = moveToPoint.Get();
    if (!target) return;
    if (auto* anim = _animator.Get()) anim->SetBool("Walk", true);
    float distance = glm::length(target->Position() - transform()->Position());
    // 10 units at speed 2 take 5 s. A speed of zero or less gives a duration of 0 instead of a
    // division by zero.
    float duration = specialMoveSpeed > 0 ? distance / specialMoveSpeed : 0;
    // The tween may finish after the enemy is gone, so it holds a handle it can test, not a raw
    // pointer.
    Ref<EnemyPatrolling> self(this);
    Tween::Move(transform(), target->Position(), duration).OnComplete([self] {
        if (EnemyPatrolling* p = self.Get()) {
            if (auto* anim = p->_animator.Get()) anim->SetBool("Walk", false);
            p->specialMoveReachEvent.Raise();
        }
    });
}

// ---- EnemyPatrol

void EnemyPatrol::Start() {
    _animator = GetComponent<Animator>();
    if (auto* anim = _animator.Get()) anim->SetBool("Walk", true);
    if (!positions.empty()) LookAtCurrent();
}

void EnemyPatrol::LookAtCurrent() {
    Vec3 target = positions[_currentIndex];
    if (glm::length(target - transform()->Position()) > 1e-5f) transform()->LookAt(target);
}

void EnemyPatrol::Update() {
    if (positions.empty()) return;
    Vec3 pos = transform()->Position();
    Vec3 target = positions[_currentIndex];
    Vec3 delta = target - pos;
    float d = glm::length(delta);
    float step = 1.0f * Time::deltaTime;
    // The last step snaps to the point to avoid overshooting. It also takes the case d = 0, which
    // keeps the division below from dividing by zero.
    if (d <= step) {
        transform()->SetPosition(target);
        _currentIndex = (_currentIndex + 1) % static_cast<int>(positions.size());
        LookAtCurrent();
    } else {
        transform()->SetPosition(pos + delta / d * step);
    }
}

bool EnemyPatrol::Damage() {
    _health -= 1;
    if (auto* anim = _animator.Get()) anim->SetBool("Injure", true);
    if (_health > 0) return false;
    Dead();
    return true;
}

void EnemyPatrol::Dead() {
    if (auto* anim = _animator.Get()) anim->SetTrigger("Dead");
    Destroy(this);
}

}  // namespace game
