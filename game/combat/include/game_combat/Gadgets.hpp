#pragma once
// Level gadgets that designers place and wire to scene events: the bouncing
// arrow over a chosen enemy, water that floats enemy bodies, and the helicopter.
#include <string>
#include <vector>

#include "engine_audio/Audio.hpp"
#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/SceneEvent.hpp"
#include "engine_math/Math.hpp"
#include "game_combat/BaseShootable.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/EnemyController.hpp"

namespace game {

// Hovers over its target enemy once opened; goes when that enemy is struck.
class ArrowTarget : public engine::Component {
public:
    engine::Ref<engine::GameObject> arrowModel;
    engine::Ref<engine::GameObject> target;  // the enemy's root
    float height = 3;

    void OpenArrow();
    bool IsActive() const { return _isActive; }

    void Start() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "ArrowTarget"; }

private:
    void Close();
    int _arrowMoveTweenId = -1, _arrowRotateTweenId = -1, _arrowScaleTweenId = -1;
    bool _isActive = false;
};

// A trigger volume that pushes up the bodies of enemies inside it.
class WaterPhysics : public engine::Component {
public:
    float force = 10;

    // Colliders inside the volume now (gone ones are skipped).
    std::size_t InsideCount() const;

    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    const char* TypeName() const override { return "WaterPhysics"; }

private:
    std::vector<engine::Ref<engine::Collider>> _inside;
};

struct PropellerData {
    bool isOnPropeller = true;
    engine::Ref<engine::Transform> propeller;
    float propellerRotateSpeed = 720;  // degrees per second
    engine::Vec3 axis{0, 1, 0};        // in the rotor's own space
};

// Hovers with spinning rotors, patrols or flies once to a special place, and
// blows apart when shot, taking its listed enemies with it.
class Helicopter : public BaseShootable {
public:
    Helicopter() : BaseShootable(ShootableType::Props) {}

    static constexpr int kHighlightLayer = 20;

    std::vector<PropellerData> propellerData;
    bool isMove = false;
    float moveSpeed = 5;
    std::vector<engine::Vec3> positions;  // offsets from the start position
    bool isSpecialMove = false;
    engine::Vec3 specialPoint{0.0f};
    float specialMoveSpeed = 1;
    bool startInit = true;
    engine::Ref<engine::AudioSource> audioSource;
    float radius = 6;
    engine::TemplateRef baseFireParticle, baseSmokeParticle, explodeParticle, fireParticle;
    std::vector<engine::Ref<engine::GameObject>> selfObjects;
    std::vector<engine::Ref<engine::GameObject>> staticObjects, physicalObjects;
    std::vector<engine::Ref<EnemyController>> enemyControllers;
    std::vector<engine::Ref<CivilianController>> civilianControllers;
    std::vector<engine::Ref<BaseShootable>> otherShootables;
    engine::Ref<engine::AudioSource> explosionAudioSource;
    engine::SceneEvent onDestroyEvent;
    std::string adjustEventKey;

    void StartEngine();
    void StartSpecialMove();
    bool IsEngineOn() const { return _isEngineOn; }
    bool IsTrigger() const { return _isTrigger; }
    int CurrentIndex() const { return _currentIndex; }
    engine::Vec3 InitialPosition() const { return _initialTransformPosition; }
    // Listed enemies still alive (what the aiming bot looks for).
    int LiveEnemyCount() const;

    void OnEnemyShot(engine::Vec3 shootDirection, const engine::RaycastHit& hit) override;
    void SpawnDecal(const engine::RaycastHit&) override {}
    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "Helicopter"; }

private:
    void Highlight();
    engine::Routine ReportGroup();
    int _currentIndex = 0;
    engine::Vec3 _initialTransformPosition{0.0f};
    bool _isEngineOn = false;
    bool _isTrigger = false;
    bool _started = false;
};

}  // namespace game
