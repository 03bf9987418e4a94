#pragma once
// The player's avatar and the hub of play within a level: owns the states and
// their machine, the level's points and the current one, the bullets, the
// enemies of the current point and the two views; moves on when a point is
// cleared and ends the level when the last point is cleared or bullets run out.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_data/Assets.hpp"
#include "engine_nav/NavMeshAgent.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_flow/BaseController.hpp"
#include "game_player/FirstPersonState.hpp"
#include "game_player/State.hpp"
#include "game_player/ThirdPersonState.hpp"

namespace game {

class PointController;
class LevelProperty;
class EnemyController;
class ThirdPersonCamera;
class CharacterCustomization;
class PlayerAudioController;
class BulletTimeController;
enum class KillTextType : std::int32_t;

struct CharacterStatusData {
    bool isGrounded = false;
    bool isCrouching = false;
    bool isJumping = false;
    bool isClimbing = false;
    bool isBulletCamera = false;
    bool isCrawling = false;
    bool isAnimation = false;
    float health = 100;
};

class Character : public BaseController {
public:
    // The four states (their data comes from the scene description).
    game::ThirdPersonState ThirdPersonState;
    game::FirstPersonState FirstPersonState;
    game::JumpState JumpState;
    game::VehicleDrivingState VehicleDrivingState;
    std::unique_ptr<StateMachine> CharacterStateMachine;
    CharacterStatusData characterStatusData;

    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::Animator> m_Animator;
    engine::Ref<engine::CapsuleCollider> m_Capsule;
    engine::Ref<engine::GameObject> thirdPersonParent;
    engine::Ref<engine::GameObject> thirdPersonCameraObject;
    engine::Ref<engine::Camera> thirdPersonCamera;
    engine::Ref<ThirdPersonCamera> thirdPersonStateCamera;
    std::vector<engine::Ref<PointController>> points;
    engine::TemplateRef killTextController;
    engine::Vec3 firstThirdPersonCameraPosition{0.0f};
    engine::Ref<engine::GameObject> firstPersonParent;
    engine::Ref<engine::Camera> firstPersonCamera;
    bool isMovingToPoint = false;
    bool isPathReady = false;
    engine::Ref<engine::Transform> firstPersonThirdPersonTransitionPoint;
    engine::Ref<engine::Transform> vehicleParent;
    engine::Ref<engine::Camera> vehicleCamera;
    engine::Ref<engine::AudioSource> vehicleAudioSource;
    engine::Ref<engine::GameObject> vehicleScopeCanvas;
    engine::Ref<engine::Transform> thirdPersonWeaponHolder;
    engine::Ref<engine::Transform> firstPersonWeaponHolder;
    engine::Ref<CharacterCustomization> characterCustomization;
    engine::Ref<engine::UiImage> scopeImage;
    engine::Ref<engine::Transform> bulletSpawnTransform;
    engine::Ref<engine::Transform> muzzleSpawnTransform;
    engine::TemplateRef bulletPrefab;
    engine::TemplateRef muzzlePrefab;
    engine::TemplateRef wallDecal;
    engine::TemplateRef impactPrefab;  // dust and sparks where a shot strikes scenery
    engine::Ref<BulletTimeController> bulletTimeController;
    float shootingForce = 15;
    int leftBulletCount = 0;
    int totalBulletCount = 0;
    int totalEnemyCount = 0;
    std::vector<engine::Ref<EnemyController>>* enemyControllers = nullptr;  // the current point's own list
    engine::Ref<PlayerAudioController> audioController;
    engine::Ref<engine::UiImage> bloodScreenImage;
    bool isBloodScreen = false;
    bool extraLifeAfterTransition = false;
    // The character model's template path.
    std::string characterModelPath = "Characters/MAIN_CHAR_FULL";

    // ---- lifecycle (game manager)
    void Init() override;
    void StartGame() override;
    void GameOver(bool isSuccess, int multiple, int score, GameOverFailType gameOverFailType) override;
    void OnExtraLives() override;

    // ---- level entry points (the level controller)
    // The level being played; StartGame reads it (the level controller's built
    // level when none was set).
    void SetLevel(LevelProperty* level);
    LevelProperty* Level() const;
    // Sets the machine's current state to the run state without entering it.
    void SetRunStateAsCurrent() { CharacterStateMachine->Initialize(&ThirdPersonState); }
    // Level preparation (placement, bullets, the first point's enemies).
    void PrepareLevel(LevelProperty* level);

    // ---- used by the states
    void ChangeState(State* state);
    void SetDestination();
    PointController* CurrentPoint() const;
    int DestinationIndex() const { return _destinationIndex; }
    bool InLastPoint() const { return _inLastPoint; }
    bool IsLooping() const { return _isLooping; }
    bool PointShootTrigger() const { return _pointShootTrigger; }
    void TriggerEnemies();
    bool DeadEnemy(EnemyController* enemyController);
    bool DeadEnemy(const std::vector<engine::Ref<EnemyController>>& enemies);
    bool CheckLastEnemy(EnemyController* isLastEnemy) const;
    void NextPoint();
    void SpawnBullet(const engine::RaycastHit& hit, bool topCamera, EnemyController* enemyController);
    void ShowKillText(engine::Vec3 spawnPosition, KillTextType killTextType);
    void StopAllEnemiesAnimation();
    void StartAllEnemiesAnimation();
    void OnHitPlayer();
    // Dust and sparks at a shot's strike on scenery, facing back along the surface.
    void SpawnImpact(const engine::RaycastHit& hit);
    void SpawnWallDecal(const engine::RaycastHit& hit);
    void StartCrawling();
    void EndCrawling();
    void StartClimbing(engine::Transform* mainPoint, engine::Transform* targetPoint, engine::Transform* targetLanding,
                       engine::Transform* targetTolerancePoint);
    void SetThirdPersonCameraValue(float multiple);
    void UpdateVisual();
    engine::NavMeshAgent* Agent() const { return _agent.Get(); }
    // The enemies of the current point that are alive (empty when none).
    std::vector<engine::Ref<EnemyController>>& EnemyList();
    bool GameIsOver() const;
    // The character has reached the current point (false from moving on until arrival).
    bool AtCurrentPoint() const { return _atCurrentPoint; }
    void SetAtCurrentPoint(bool at) { _atCurrentPoint = at; }
    // Bumped at every end of a level: waits begun before it are void.
    int LevelSerial() const { return _levelSerial; }
    int BloodScreenTweenId() const { return _bloodScreenId; }

    // The selected weapon skin and outfit (the store installs its lookup).
    struct Visual {
        std::string weaponSkin = "Default";
        int outfitId = 1;
    };
    static inline std::function<Visual()> SelectedVisual;

    // Animator helpers that tolerate a missing model.
    void SetAnimFloat(const char* name, float value);
    void SetAnimFloat(const char* name, float value, float damp);
    void SetAnimBool(const char* name, bool value);
    void SetAnimTrigger(const char* name);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "Character"; }

private:
    engine::Routine PathRequest();
    engine::Routine ExtraLifeWait(bool runFirst);
    engine::Routine MuzzleFlash(engine::Ref<engine::GameObject> muzzle);
    engine::Routine CrawlRoutine();
    engine::Routine ClimbHandOver(float wait, int serial);
    void ShowPointEnemies();
    void SetRigActive(bool active);
    void HookVisualEvent();

    int _destinationIndex = 0;
    engine::Ref<engine::NavMeshAgent> _agent;
    bool _inLastPoint = false;
    bool _pointShootTrigger = false;
    int _bloodScreenId = -1;
    bool _isLooping = false;
    bool _atCurrentPoint = false;
    int _levelSerial = 0;
    bool _initialised = false;
    engine::Ref<LevelProperty> _level;
    std::vector<engine::Ref<EnemyController>> _noEnemies;
};

}  // namespace game
