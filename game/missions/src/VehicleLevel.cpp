/*
 * Runs a vehicle mission from start to result and feeds its on-screen display. Init subscribes to
 * the start event and to enemy damage; StartVehicleLevel finds the mission's template, puts the
 * character on its rig and resets health and time. Update then counts down and calls End, which
 * pays, locks the mission and reports to the game manager. The _playing flag ties these together:
 * damage, countdown and end count only while it is set. The display reads the controller and the
 * character's driving state every frame.
 */
#include "game_missions/VehicleLevel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_levels/LevelObjects.hpp"
#include "game_player/Cameras.hpp"
#include "game_player/Character.hpp"
#include "game_player/LevelProperty.hpp"

namespace game {

void VehicleLevelController::OnDestroy() {
    EnemyVehicleController::OnDamagePlayer.RemoveAll(this);  // a process-wide event: leave nothing behind
    // Only the live controller clears the shared reference. A duplicate destroyed by Init must
    // leave it alone.
    if (_instance.Get() == this) _instance = {};
}

void VehicleLevelController::Init() {
    VehicleLevelController* live = _instance.Get();
    if (live && live != this) {
        // A second controller goes away before it subscribes, so events are not handled twice.
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<VehicleLevelController>(this);
    // The level description hands its car count to its spawner.
    VehicleLevelProperty::applyEnemyCarsCount = [](engine::GameObject* spawner, int count) {
        // The lambda captures nothing, so it does not depend on this controller staying alive. The
        // count is stored even when it exceeds the templates: 5 cars with 3 templates logs an
        // error and keeps 5.
        if (auto* s = spawner ? spawner->GetComponent<Spawner>() : nullptr) {
            s->enemyCarCount = count;
            if (count > static_cast<int>(s->_carPrefabs.size()))
                GameLogger::LogError("Spawner : " + std::to_string(count) + " cars asked for but only " +
                                     std::to_string(s->_carPrefabs.size()) + " templates");
        }
    };
    if (_subscribed) return;
    _subscribed = true;
    if (EventController* hub = EventController::Instance())
        hub->OnStartVehicleLevel.Add(this, [this](Mission* m) {
            if (m) StartVehicleLevel(*m);
        });
    // Damage outside a running level is ignored, and health stops at 0.
    EnemyVehicleController::OnDamagePlayer.Add(this, [this](float damage) {
        if (_playing) _health = std::max(0.0f, _health - damage);
    });
}

// Gives 0 while there is no rig or spawner; Update reads that as nothing to win yet.
int VehicleLevelController::CarsToDestroy() const {
    VehicleRig* rig = _rig.Get();
    Spawner* spawner = rig ? rig->spawner.Get() : nullptr;
    return spawner ? spawner->CarsToSpawn() : 0;
}

bool VehicleLevelController::StartVehicleLevel(const Mission& mission) {
    if (_playing) return false;
    // The loop below does not stop at a match, so the last entry with the levelId is used.
    const VehicleLevelEntry* entry = nullptr;
    for (const auto& e : vehicleLevels)
        if (e.levelId == mission.levelId) entry = &e;
    if (!entry) {
        GameLogger::LogError("Vehicle level : mission " + std::to_string(mission.id) + " names level " +
                             std::to_string(mission.levelId) + ", which no vehicle level has");
        return false;
    }
    // A path that fails the check is never loaded; it ends in the same error as a template that
    // was not found.
    auto tmpl = engine::Assets::IsSafePath(entry->path) ? engine::Assets::LoadTemplate(entry->path) : nullptr;
    Character* character = engine::World::Current().FindObjectOfType<Character>(true);
    GameManager* gm = GameManager::Instance();
    if (!tmpl || !character || !gm) {
        GameLogger::LogError("Vehicle level : can't start " + entry->path + (tmpl ? "" : " (not found)"));
        return false;
    }
    // The sniper level built behind the menu gives way.
    for (LevelProperty* level : engine::World::Current().FindObjectsOfType<LevelProperty>()) level->gameObject()->SetActive(false);
    engine::GameObject* root = engine::SceneLoader::Instantiate(*tmpl);
    VehicleRig* rig = root ? root->GetComponent<VehicleRig>() : nullptr;
    if (!rig || !rig->rig || !rig->vehicleCamera) {
        GameLogger::LogError("Vehicle level : " + entry->path + " has no vehicle rig");
        if (root) engine::Destroy(root);
        return false;
    }
    _levelObject = engine::Ref<engine::GameObject>(root);
    _rig = engine::Ref<VehicleRig>(rig);

    // On the vehicle: the character at the start of the road, the rig riding with it.
    character->Init();
    character->transform()->SetPositionAndRotation({0, 0, 0}, engine::Quat(1, 0, 0, 0));
    rig->rig->SetParent(character->transform(), true);
    // A reference into the character, not a copy. It is filled before Initialize hands this same
    // state to the state machine.
    VehicleDrivingState& drive = character->VehicleDrivingState;
    drive.data.moveSpeed = rig->moveSpeed;
    drive.vehicleWeaponHolder = rig->vehicleWeaponHolder;
    drive.minigunModel = rig->minigunModel;
    drive.muzzlePoint = rig->muzzlePoint;
    drive.weaponAudioSource = rig->weaponAudioSource;
    drive.weaponMuzzlePrefab = rig->weaponMuzzlePrefab;
    drive.metalImpactPrefab = rig->metalImpactPrefab;
    drive.concreteImpactPrefab = rig->concreteImpactPrefab;
    character->vehicleCamera = rig->vehicleCamera;
    if (ThirdPersonCamera* tp = character->thirdPersonStateCamera.Get()) tp->gameObject()->SetActive(false);
    if (engine::GameObject* fp = character->firstPersonParent.Get()) fp->SetActive(false);
    rig->vehicleCamera->gameObject()->SetActive(true);
    if (VehicleCameraController* cam = rig->cameraController.Get()) {
        cam->character = engine::Ref<Character>(character);
        cam->Init();
    }
    character->CharacterStateMachine->Initialize(&character->VehicleDrivingState);

    _mission = mission;
    // The floor of 1 keeps a rig with zero health from losing on the first Update, and keeps the
    // health bar's divisor above zero.
    _maxHealth = _health = std::max(1.0f, rig->playerHealth);
    _timeLeft = rig->timeLimit;
    _paid = false;
    // Set after the counters are reset, because Update and the damage handler act as soon as they
    // see it.
    _playing = true;
    GameLogger::LogMessage("Vehicle level : " + mission.missionName + " (" + entry->path + ")");
    gm->StartGame(false);
    return true;
}

void VehicleLevelController::Update() {
    if (!_playing) return;
    _timeLeft -= engine::Time::deltaTime;
    const int cars = CarsToDestroy();
    // Winning is tested first, so shooting the last car in the frame the time runs out still wins.
    // Without cars > 0, a level with no spawner would be won at once, as any count reaches 0.
    if (cars > 0 && Spawner::enemyShot >= cars)
        End(true);
    else if (_health <= 0 || _timeLeft <= 0)
        End(false);
}

void VehicleLevelController::End(bool won) {
    // Cleared first, so later frames cannot end the level again.
    _playing = false;
    if (won && !_paid) {
        _paid = true;
        if (GameManager* gm = GameManager::Instance()) gm->SetTotalMoney(_mission.missionPrice);
    }
    // A played contract rests, won or lost.
    if (MissionController* mc = MissionController::Instance()) mc->LockMission(_mission);
    if (GameManager* gm = GameManager::Instance())
        gm->GameOver(won, 1, won ? _mission.missionPrice : 0, false, GameOverFailType::None);
}

// Only stops the level; payment and locking happen in End alone.
void VehicleLevelController::GameOver(bool, int, int, GameOverFailType) { _playing = false; }

// ---- the vehicle screen

void VehicleHud::Update() {
    VehicleLevelController* v = VehicleLevelController::Instance();
    if (!v) return;
    if (engine::UiImage* fill = healthFill.Get()) fill->fillAmount = v->MaxHealth() > 0 ? v->Health() / v->MaxHealth() : 0;
    if (engine::UiText* t = carsText.Get())
        t->SetText("CARS " + std::to_string(v->CarsDestroyed()) + "/" + std::to_string(v->CarsToDestroy()));
    if (engine::UiText* t = timeText.Get()) {
        // Rounds up, so 0.2 seconds left still reads 0:01 and 75.3 reads 1:16. A time below zero
        // is shown as 0:00.
        int s = std::max(0, static_cast<int>(std::ceil(v->TimeLeft())));
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
        t->SetText(buf);
    }
    // Looked up again each frame and may be null; the crosshair then takes its idle colour and the
    // target group is hidden.
    Character* c = engine::World::Current().FindObjectOfType<Character>();
    EnemyVehicleController* target = c ? c->VehicleDrivingState.TargetCar() : nullptr;
    if (engine::UiImage* cross = crosshair.Get())
        cross->color = c && c->VehicleDrivingState.IsWeaponActive() ? engine::Color{1.0f, 0.55f, 0.16f, 1} : engine::Color{1, 1, 1, 0.85f};
    if (engine::GameObject* g = targetGroup.Get()) g->SetActive(target && !target->IsDying());
    // A health of 1000 fills the bar, so 250 shows a quarter. With no target the fill keeps its
    // last value.
    if (engine::UiImage* fill = targetFill.Get())
        if (target) fill->fillAmount = target->health / 1000.0f;
}

}  // namespace game
