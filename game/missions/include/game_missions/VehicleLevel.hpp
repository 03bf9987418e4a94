#pragma once
// A contract played as a vehicle level: a mission card's start event loads the
// mission's vehicle level, puts the character on its vehicle in the driving
// state and shows the vehicle screen; the level is won when every car of its
// spawner is destroyed and lost when the cars that caught up have worn the
// player's health down or time runs out. Either way it ends through the
// game-over screen; a win pays the mission's price once, and the mission rests.
#include <string>
#include <vector>

#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/Object.hpp"
#include "engine_data/Assets.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_flow/BaseController.hpp"
#include "game_missions/MissionController.hpp"
#include "game_player/Vehicle.hpp"

namespace game {

// On a vehicle level's root, beside its VehicleLevelProperty: the player's
// vehicle and gun, handed to the character's driving state when the level starts.
class VehicleRig : public engine::Component {
public:
    engine::Ref<engine::Transform> rig;  // rides under the character
    engine::Ref<engine::Transform> vehicleWeaponHolder;
    engine::Ref<engine::Transform> minigunModel;
    engine::Ref<engine::Transform> muzzlePoint;
    engine::Ref<engine::AudioSource> weaponAudioSource;
    engine::TemplateRef weaponMuzzlePrefab;
    engine::TemplateRef metalImpactPrefab;
    engine::TemplateRef concreteImpactPrefab;
    engine::Ref<engine::Camera> vehicleCamera;
    engine::Ref<VehicleCameraController> cameraController;
    engine::Ref<Spawner> spawner;
    float moveSpeed = 30;     // units/s
    float playerHealth = 100;
    float timeLimit = 150;    // s of game time

    const char* TypeName() const override { return "VehicleRig"; }
};

struct VehicleLevelEntry {
    int levelId = 0;
    std::string path;  // the level's template
};

class VehicleLevelController : public BaseController {
public:
    static VehicleLevelController* Instance() { return _instance.Get(); }

    std::vector<VehicleLevelEntry> vehicleLevels;

    void Init() override;
    void StartGame() override {}
    void GameOver(bool isSuccess, int multiple, int score, GameOverFailType gameOverFailType) override;
    void Update() override;
    void OnDestroy() override;

    // Loads the mission's vehicle level and starts it; false (and logged) when it has none.
    bool StartVehicleLevel(const Mission& mission);

    bool Playing() const { return _playing; }
    float Health() const { return _health; }
    float MaxHealth() const { return _maxHealth; }
    float TimeLeft() const { return _timeLeft; }
    int CarsToDestroy() const;
    int CarsDestroyed() const { return Spawner::enemyShot; }
    const Mission& CurrentMission() const { return _mission; }
    VehicleRig* Rig() const { return _rig.Get(); }
    bool Paid() const { return _paid; }

    const char* TypeName() const override { return "VehicleLevelController"; }

private:
    void End(bool won);
    static inline engine::Ref<VehicleLevelController> _instance;
    Mission _mission;
    engine::Ref<VehicleRig> _rig;
    engine::Ref<engine::GameObject> _levelObject;
    bool _playing = false;
    bool _paid = false;
    float _health = 0;
    float _maxHealth = 100;
    float _timeLeft = 0;
    bool _subscribed = false;
};

// The vehicle screen's display: the player's health, the cars left, the aimed
// car's health and the crosshair that lights up while the gun fires.
class VehicleHud : public engine::Component {
public:
    engine::Ref<engine::UiImage> healthFill;
    engine::Ref<engine::UiText> carsText;
    engine::Ref<engine::UiText> timeText;
    engine::Ref<engine::UiImage> crosshair;
    engine::Ref<engine::GameObject> targetGroup;
    engine::Ref<engine::UiImage> targetFill;

    void Update() override;
    const char* TypeName() const override { return "VehicleHud"; }
};

}  // namespace game
