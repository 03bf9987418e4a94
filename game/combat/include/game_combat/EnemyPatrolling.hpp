#pragma once
// Idle enemies stroll around their start on the navigation mesh until they take
// cover; a scripted one walks once to a point. EnemyPatrol walks waypoints.
#include <functional>
#include <vector>

#include "engine_anim/Animator.hpp"
#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_data/SceneEvent.hpp"
#include "engine_nav/NavMeshAgent.hpp"

namespace game {

class EnemyController;

class EnemyPatrolling : public engine::Component {
public:
    float wanderRadius = 3;
    float wanderTimer = 4;
    engine::Vec3 initialPosition{0.0f};
    engine::Ref<engine::NavMeshAgent> agent;
    float timer = 0;
    bool isSpecialMove = false;
    float specialMoveSpeed = 1.5f;
    engine::Ref<engine::Transform> moveToPoint;
    // Raised when the scripted move ends; content binds calls to it.
    engine::SceneEvent specialMoveReachEvent;

    void GoToSpecialPoint();
    engine::Vec3 RandomNavSphere(float dist, int layermask);

    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "EnemyPatrolling"; }

private:
    engine::Ref<engine::Animator> _animator;
    engine::Ref<EnemyController> _enemyController;
};

class EnemyPatrol : public engine::Component {
public:
    std::vector<engine::Vec3> positions;

    bool Damage();
    void Dead();
    int CurrentIndex() const { return _currentIndex; }
    int Health() const { return _health; }

    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "EnemyPatrol"; }

private:
    void LookAtCurrent();
    int _currentIndex = 0;
    engine::Ref<engine::Animator> _animator;
    int _health = 2;
};

}  // namespace game
