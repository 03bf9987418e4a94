#pragma once
// Small components of level content: the level's lighting, the root of a
// vehicle level, and the base of trigger-driven level objects.
#include <functional>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Math.hpp"
#include "engine_render/Components.hpp"

namespace game {

// Sets the scene's lighting for the level it sits in.
class LevelSkybox : public engine::Component {
public:
    bool isFog = false;
    float fogIntensity = 0.0025f;  // fog density
    engine::Color sunColor = engine::Color::White;
    float sunIntensity = 1;
    engine::Vec3 sunRotation{45, 35, 0};  // world rotation of the sun, degrees
    float dayTime = 12;                   // authored; nothing reads it
    engine::AmbientMode ambientMode = engine::AmbientMode::Skybox;
    engine::Color ambientColor{0.21f, 0.23f, 0.26f, 1};
    // Optional, for night and dusk levels: applied only when their alpha is above 0.
    engine::Color fogColor{0, 0, 0, 0};
    engine::Color skyColor{0, 0, 0, 0};
    engine::Color skyHorizonColor{0, 0, 0, 0};

    void Awake() override;
    void Start() override;
    engine::Light* DirectionalLight() const { return _directionalLight.Get(); }
    const char* TypeName() const override { return "LevelSkybox"; }

private:
    engine::Ref<engine::Light> _directionalLight;
};

enum class VehicleLevelType { Military = 0, City = 1 };

// The root of a vehicle level's content.
class VehicleLevelProperty : public engine::Component {
public:
    int levelId = 0;
    int prizeMoney = 0;
    int enemyCarsCount = 0;
    engine::Ref<engine::GameObject> spawner;  // the level's enemy-car spawner
    VehicleLevelType vehicleLevelType = VehicleLevelType::Military;

    // Hands enemyCarsCount to the spawner; set by the library that owns the
    // spawner (the vehicle level's driving code).
    static inline std::function<void(engine::GameObject* spawner, int enemyCarsCount)> applyEnemyCarsCount;

    void Start() override;
    const char* TypeName() const override { return "VehicleLevelProperty"; }
};

// Base of level objects driven by a trigger.
class BaseLevelObjectTrigger : public engine::Component {
public:
    bool isTrigger = false;
    virtual void Trigger() { isTrigger = true; }
    const char* TypeName() const override { return "BaseLevelObjectTrigger"; }
};

}  // namespace game
