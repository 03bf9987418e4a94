#pragma once
// The vehicle level: the player rides forward on a vehicle with a mounted
// minigun that fires by itself while the crosshair rests on an enemy car;
// enemy cars come up in three lanes, the road's blocks leapfrog ahead.
#include <optional>
#include <string>
#include <vector>

#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Glm.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_player/State.hpp"

namespace game {

class Character;
class EnemyVehicleController;

struct VehicleDrivingData {
    float moveSpeed = 30;  // units/s
};

class VehicleDrivingState : public State {
public:
    VehicleDrivingData data;
    engine::Ref<engine::Transform> vehicleWeaponHolder;  // turned with the aim
    engine::Ref<engine::Transform> characterModel;       // set by Init
    engine::Ref<engine::Transform> minigunModel;         // the body model rides under its parent
    engine::Ref<engine::GameObject> characterWeaponHolder;  // set by Init; hidden while driving
    engine::Ref<engine::AudioSource> weaponAudioSource;
    engine::TemplateRef weaponMuzzlePrefab;
    engine::Ref<engine::Transform> muzzlePoint;
    engine::TemplateRef metalImpactPrefab;
    engine::TemplateRef concreteImpactPrefab;
    float fireRate = 0.225f;         // s between shots
    float weaponActiveTime = 0.75f;  // s the gun keeps firing after leaving a car
    int vehicleLayer = engine::Physics::DefaultRaycastLayers;
    float aimRange = 15;  // units

    void Init(Character* character, StateMachine* stateMachine) override;
    void Enter() override;
    void HandleInput() override;
    void LogicUpdate() override;
    engine::Routine Exit() override;
    void Shoot(const engine::RaycastHit& hit, bool isEnemy);
    void UpdateRotation(engine::Vec3 euler);

    bool IsWeaponActive() const { return _isWeaponActive; }
    bool IsTargetEnemy() const { return _isTargetEnemy; }
    bool IsRaycast() const { return _isRaycast; }
    int ShotsFired() const { return _shots; }
    // The car under the crosshair, or none.
    EnemyVehicleController* TargetCar() const { return _isTargetEnemy ? _targetCar.Get() : nullptr; }
    const char* Name() const override { return "VehicleDrivingState"; }

private:
    float _fireRateTimer = 0;
    bool _isTargetEnemy = false;
    bool _isRaycast = false;
    bool _isWeaponActive = false;
    float _weaponActiveTimer = 0;
    engine::RaycastHit _currentHit;
    engine::Ref<EnemyVehicleController> _targetCar;
    int _shots = 0;
    // Where the body model came from, to put it back after the ride.
    engine::Ref<engine::Transform> _modelParent;
    engine::Vec3 _modelLocalPosition{0.0f};
    engine::Quat _modelLocalRotation{1, 0, 0, 0};
};

class VehicleCameraController : public engine::Component {
public:
    engine::Ref<engine::GameObject> soldier;
    engine::Ref<engine::UiImage> reloadImage;
    engine::Ref<engine::Camera> firstPersonCamera;
    engine::Ref<engine::Transform> firstPersonCameraParent;
    engine::Ref<engine::Transform> firstPersonSwayTransform;
    float swayMultiple = 1;
    float swayAmountA = 1;
    float swayAmountB = 2;
    engine::Ref<Character> character;

    void Init();
    void ReloadCounter(float value);
    void Update() override;
    void OnDisable() override;

    // The target angles of the camera parent for the current drag (pitch, yaw).
    engine::Vec2 AimAngles() const { return _aim; }
    engine::Vec3 DragStartAngles() const { return _cameraLastLocalEulerAngles; }
    const char* TypeName() const override { return "VehicleCameraController"; }

private:
    void ClearDrag();
    engine::Vec3 _firstTouchPosition{0.0f}, _lastTouchPosition{0.0f}, _touchDirection{0.0f};
    bool _firstTouching = false;
    float _swayTime = 0;
    engine::Vec3 _cameraLastLocalEulerAngles{0.0f};
    engine::Vec2 _aim{0, 0};
    bool _subscribed = false;
};

struct LaneModel {
    std::string LaneName;
    bool Available = true;
};

class Spawner : public engine::Component {
public:
    static inline int enemyShot = 0;   // cars destroyed in this level
    static inline int enemyCount = 0;  // cars alive
    static inline std::vector<LaneModel> laneList;

    engine::Ref<engine::GameObject> enemySpawnPoint;  // found by its tag when the spawner starts
    std::vector<engine::TemplateRef> _carPrefabs;      // each used once
    float _spawnMinWait = 2;
    float _spawnMaxWait = 3.5f;
    int enemyCarCount = 3;

    void Start() override;
    void Update() override;

    // The lane x of a free lane, marking it taken; nothing when all three are taken.
    static std::optional<float> PickLane(std::string* laneName = nullptr);
    static float LaneX(const std::string& laneName);
    static void FreeLane(const std::string& laneName);

    // The cars this level spawns: never more than its templates.
    int CarsToSpawn() const;
    bool Spawning() const { return _spawnEnemies; }
    int Spawned() const { return _enemySpawned; }
    int TemplatesLeft() const { return static_cast<int>(_remaining.size()); }
    // One turn of the spawning routine (tests call it directly).
    bool SpawnOne();
    const char* TypeName() const override { return "Spawner"; }

private:
    engine::Routine Spawning();
    std::vector<engine::TemplateRef> _remaining;
    bool _spawnEnemies = false;
    float _spawnWait = 1.5f;
    int _enemySpawned = 0;
};

class EnemyVehicleController : public engine::Component {
public:
    int health = 1000;
    float speed = 0;  // units/s
    LaneModel lane;
    engine::TemplateRef _explosion;
    // Seconds after destruction before the car's root goes.
    float removeDelay = 2.5f;
    // Damage per second to the player once the car holds the player's speed.
    float damagePerSecond = 3;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void TakeShot();

    bool IsDying() const { return _dying; }
    bool IsDestroyed() const { return _destroyed; }
    bool HasReachedPlayer() const { return _reached; }
    engine::Transform* Root() const;
    const char* TypeName() const override { return "EnemyVehicleController"; }

    // Raised once per car when it is destroyed, and every frame a car that reached the player fires.
    static inline engine::Event<EnemyVehicleController*> OnDestroyed;
    static inline engine::Event<float> OnDamagePlayer;

private:
    void StartKill();
    void Kill();
    void DestroyCar();
    float _playerSpeed = 30;
    bool _dying = false;
    bool _destroyed = false;
    bool _reached = false;
    engine::Ref<engine::AudioSource> _carSkid;
    engine::Ref<engine::AudioSource> _explosionSound;
    int _speedTween = -1;
};

class CityBlockController : public engine::Component {
public:
    float zPos = 200;  // units the block jumps ahead

    void OnTriggerEnter(engine::Collider& other) override;
    const char* TypeName() const override { return "CityBlockController"; }
};

// Registers the vehicle level's components and records.
void RegisterVehicleTypes();

}  // namespace game
