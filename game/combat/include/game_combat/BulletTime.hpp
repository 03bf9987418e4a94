#pragma once
// The slow-motion bullet: a visible bullet flies to the hit point while a camera
// cart rides a track that travels with it; near the target the view cuts to a
// cart at the target, time slows to a quarter, and after a real-time pause the
// scope view comes back at normal speed. The bullet delivers the hit itself.
#include <memory>
#include <vector>

#include "engine_camera/Rig.hpp"
#include "engine_core/Component.hpp"
#include "engine_core/Singleton.hpp"
#include "engine_data/Assets.hpp"
#include "engine_physics/Physics.hpp"

namespace game {

class EnemyController;

class Bullet : public engine::Component {
public:
    engine::Ref<engine::Transform> visualTransform;
    engine::Ref<engine::Transform> hitTransform;
    bool isEnemyShot = false;
    float shootingForce = 15;
    engine::Vec3 hitPoint{0.0f};
    engine::RaycastHit hit;

    void Launch(float force, const engine::RaycastHit& rayHit);
    float CurrentForce() const { return _currentForce; }

    void Update() override;
    const char* TypeName() const override { return "Bullet"; }

private:
    float _currentForce = 0;
};

class RigcamPathController : public engine::Component {
public:
    engine::Ref<engine::SmoothPath> path;
    engine::Ref<engine::BoxCollider> boxCollider;

    virtual bool CheckIfPathISClear(engine::Transform* target, float distance, const engine::Quat& orientation) = 0;
    const char* TypeName() const override { return "RigcamPathController"; }
};

class RigcamBulletPathController : public RigcamPathController {
public:
    bool CheckIfPathISClear(engine::Transform*, float, const engine::Quat&) override { return true; }
    const char* TypeName() const override { return "RigcamBulletPathController"; }
};

class RigcamEnemyPathController : public RigcamPathController {
public:
    std::vector<int> excludedMasks;  // layer numbers (not bit masks)
    bool CheckIfPathISClear(engine::Transform* target, float distance, const engine::Quat& orientation) override;
    const char* TypeName() const override { return "RigcamEnemyPathController"; }
};

// Templates of a track (with a RigcamPathController) and of a camera cart.
struct TargetTrackingSetup {
    engine::TemplateRef avaliableTrack;
    engine::TemplateRef avaliableDolly;
};

struct BulletTrackingSetup : TargetTrackingSetup {
    float minDistance = 0;
    float maxDistance = 0;
};

class CameraCartController : public engine::Component {
public:
    bool followTarget = false;
    engine::Ref<engine::DollyCart> cart;
    engine::Ref<engine::VirtualCamera> virtualCamera;

    void InitDolly(engine::SmoothPath* dollyTrack, engine::Transform* target, float speed);

    void Awake() override;
    const char* TypeName() const override { return "CameraCartController"; }
};

class TimeScaleController : public engine::Component {
public:
    float slowFactor = 4;
    float newTimeScale = 0.25f;

    // Always paired: a speed-up without a slow-down before it leaves the steps alone.
    void SlowDownTime();
    void SpeedUpTime();
    bool IsSlowed() const { return _slowed; }

    void Awake() override;
    const char* TypeName() const override { return "TimeScaleController"; }

private:
    bool _slowed = false;
};

class BulletTimeController : public engine::Component {
public:
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> cameraBrain;
    std::vector<BulletTrackingSetup> bulletTackingSetup;
    std::vector<TargetTrackingSetup> enemyTrackingSetup;
    float distanceToChangeCamera = 3;
    float finishingCameraDuration = 1.5f;
    engine::Ref<TimeScaleController> timeScaleController;
    engine::Ref<engine::SmoothPath> trackInstance;
    engine::Ref<CameraCartController> dollyInstance;
    engine::Ref<Bullet> activeBullet;
    engine::Vec3 targetPosition{0.0f};
    std::vector<const BulletTrackingSetup*> clearTracks;
    bool isLastCameraActive = false;
    engine::Ref<engine::GameObject> scopeCanvas;
    engine::Ref<engine::GameObject> firstPersonCamera;

    // False when no bullet setup fits the distance or no track is clear.
    bool StartSequence(Bullet* bullet, engine::Vec3 target, bool topCamera, EnemyController* enemyController);
    void ChangeCamera();
    bool IsRunning() const { return _running; }

    // Spawns the bullet template at a node and starts the whole shot (the character's part of it).
    Bullet* FireBullet(const engine::TemplateRef& bulletTemplate, engine::Transform* spawnNode, float shootingForce,
                       const engine::RaycastHit& hit, EnemyController* targetEnemy);

    static BulletTimeController* Instance() { return _instance.Get(); }
    // Raised each time a slow-motion camera sequence starts (run reports count them).
    static inline engine::VoidEvent OnSequenceStarted;

    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "BulletTimeController"; }

private:
    void Reset();
    engine::Routine Finish();
    static inline engine::Ref<BulletTimeController> _instance;
    bool _topCamera = false;
    bool _running = false;
    engine::Ref<EnemyController> _enemyController;
    engine::Ref<engine::GameObject> _trackObject, _cartObject;
};

// Pauses the game and lets any slowed time climb back to normal.
class TimeController : public engine::Component, public engine::Singleton<TimeController> {
public:
    float slowdownFactor = 0.05f;
    float slowdownLength = 2;

    void DoSlowmotion();
    void StopGame();
    void ResumeGame();
    bool IsSettings() const { return _isSettings; }

    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "TimeController"; }

private:
    bool _isSettings = false;
};

}  // namespace game
