#pragma once
// At a point, through the scope: drag to aim, release to fire. A shot is an
// instant ray through everything within 200 units; hits are classified on the
// frame after the release and acted on the frame after that.
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_physics/Physics.hpp"
#include "game_player/State.hpp"
#include "game_player/Vehicle.hpp"

namespace game {

class FirstPersonCameraController;
class BaseShootable;
class EnemyController;
enum class KillTextType : std::int32_t;

struct FirstPersonCharacterData {
    float fireRate = 0.75f;  // reload time after a shot, seconds
    bool isReadyForFire = false;
};

class FirstPersonState : public State {
public:
    FirstPersonCharacterData data;
    engine::Ref<FirstPersonCameraController> firstPersonCameraController;
    bool clearAllEnemies = false;

    void Init(Character* character, StateMachine* stateMachine) override;
    void Enter() override;
    void HandleInput() override;
    void LogicUpdate() override;
    engine::Routine Exit() override;
    const char* Name() const override { return "FirstPersonState"; }

    void PrepareWeapon();
    void ResetVerticalReaction();
    void SpawnBullet(BaseShootable* controller, const engine::RaycastHit& hit, EnemyController* enemyController = nullptr);
    void OnDead(EnemyController* enemyController);
    void OnDead(const std::vector<engine::Ref<EnemyController>>& enemies);

    bool IsEmpty() const { return _isEmpty; }
    bool IsShowingBullet() const { return _isShowingBullet; }
    float FireRateTimer() const { return _fireRateTimer; }
    // Shots fired while at points (tests and statistics).
    int ShotsFired() const { return _shotsFired; }

private:
    engine::Routine Fire();
    engine::Routine WaitForBullet(engine::Ref<BaseShootable> controller, engine::RaycastHit hit, engine::Vec3 direction,
                                  KillTextType kind, engine::Ref<EnemyController> enemy, int serial);
    engine::Routine WaitForNextDestination(int serial);
    void LoseOutOfAmmo();
    void ReturnToThirdPerson();
    void Subscribe();

    float _fireRateTimer = 0;
    bool _isEmpty = false;
    bool _isShowingKillText = false;
    bool _isShowingBullet = false;
    bool _subscribed = false;
    int _shotsFired = 0;
};

// The jump onto a wall when leaving a point that asks for it: the agent carries
// the character in two speeds while the animator plays the jump, then the run
// takes over.
struct JumpCharacterData {
    float m_firstJumpSpeed = 1;    // units/s
    float m_lastJumpSpeed = 2.5f;  // units/s
};

class JumpState : public State {
public:
    JumpCharacterData data;
    void Enter() override;
    engine::Routine StartJump();
    const char* Name() const override { return "JumpState"; }
};


}  // namespace game
