/*
 * Runs the vehicle ride: the player's state drives forward and fires a mounted gun, a camera
 * controller turns drags into aim, and a spawner sends enemy cars down three lanes. The camera
 * passes its target angles to the driving state, whose HandleInput casts a ray from the screen
 * centre and whose LogicUpdate shoots at what was hit, so input must come first. Shots reach an
 * enemy car through TakeShot, and a destroyed car frees its lane and updates the spawner's static
 * counters. Those counters and lanes are shared state, reset when a Spawner starts.
 */
#include "game_player/Vehicle.hpp"

#include <algorithm>
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_data/Register.hpp"
#include "engine_input/Input.hpp"
#include "engine_math/Math.hpp"
#include "engine_math/Random.hpp"
#include "engine_physics/Rigidbody.hpp"
#include "engine_render/Components.hpp"
#include "engine_tween/Tween.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/Utils.hpp"
#include "game_player/Character.hpp"
#include "game_player/CharacterModel.hpp"

namespace game {

using engine::Vec3;

namespace {

// Returns null both for an empty reference and for one whose template cannot be found, so callers
// test the result before placing the object. A null parent leaves the new object without one.
engine::GameObject* Spawn(const engine::TemplateRef& prefab, engine::Transform* parent) {
    if (!prefab) return nullptr;
    auto tmpl = prefab.Get();
    if (!tmpl) return nullptr;
    return engine::SceneLoader::Instantiate(*tmpl, parent);
}

}  // namespace

// ---------------------------------------------------------------- driving state

void VehicleDrivingState::Init(Character* c, StateMachine* sm) {
    State::Init(c, sm);
    // Without a customization component both references stay unset, and Enter and Exit then skip
    // the model and the weapon.
    if (CharacterCustomization* cc = c ? c->characterCustomization.Get() : nullptr) {
        characterModel = engine::Ref<engine::Transform>(cc->transform());
        if (engine::Transform* holder = cc->weaponHolder.Get()) characterWeaponHolder = engine::Ref<engine::GameObject>(holder->gameObject());
    }
}

void VehicleDrivingState::Enter() {
    State::Enter();
    _fireRateTimer = 0;
    _weaponActiveTimer = 0;
    _isWeaponActive = _isTargetEnemy = _isRaycast = false;
    engine::Transform* model = characterModel.Get();
    engine::Transform* gun = minigunModel.Get();
    if (model && gun && gun->Parent()) {
        // Parent, position and rotation are saved before the model moves, because the local values
        // only have meaning under the old parent. Exit puts them back.
        _modelParent = engine::Ref<engine::Transform>(model->Parent());
        _modelLocalPosition = model->LocalPosition();
        _modelLocalRotation = model->LocalRotation();
        model->SetParent(gun->Parent(), true);
        // Only the sideways offset is cleared, which centres the model on the gun's parent; its
        // height and depth stay as they were.
        Vec3 p = model->LocalPosition();
        model->SetLocalPosition({0, p.y, p.z});
    }
    if (engine::GameObject* holder = characterWeaponHolder.Get()) holder->SetActive(false);
    // The ride moves the character by its transform: physics must not pull it down.
    if (character)
        if (auto* body = character->GetComponent<engine::Rigidbody>()) body->isKinematic = true;
}

engine::Routine VehicleDrivingState::Exit() {
    co_await State::Exit();
    // Off the vehicle the character looks as before: its model back in place, its own weapon shown.
    if (engine::Transform* model = characterModel.Get()) {
        // The parent goes back first, since the saved position and rotation are relative to it.
        if (engine::Transform* parent = _modelParent.Get()) {
            model->SetParent(parent, false);
            model->SetLocalPosition(_modelLocalPosition);
            model->SetLocalRotation(_modelLocalRotation);
        }
    }
    if (engine::GameObject* holder = characterWeaponHolder.Get()) holder->SetActive(true);
}

void VehicleDrivingState::HandleInput() {
    engine::Camera* cam = character ? character->vehicleCamera.Get() : nullptr;
    if (!cam) {
        _isRaycast = false;
        return;
    }
    // Viewport (0.5, 0.5) is the middle of the view, so the crosshair and the shot share one line.
    // Only vehicleLayer within aimRange can be hit.
    engine::Ray ray = cam->ViewportPointToRay(Vec3(0.5f, 0.5f, 0.0f));
    engine::RaycastHit hit;
    _isRaycast = engine::Physics::Raycast(ray.origin, ray.direction, hit, aimRange, vehicleLayer);
    if (_isRaycast) {
        // The hit is kept for LogicUpdate, which fires at it. After a miss no shot follows,
        // because firing also requires _isRaycast.
        _currentHit = hit;
        engine::GameObject* go = hit.gameObject();
        _isTargetEnemy = go && go->CompareTag("EnemyVehicle");
        _targetCar = engine::Ref<EnemyVehicleController>(_isTargetEnemy ? go->GetComponent<EnemyVehicleController>() : nullptr);
    }
}

void VehicleDrivingState::LogicUpdate() {
    const float dt = engine::Time::deltaTime;
    if (_isTargetEnemy) {
        _isWeaponActive = true;
        _weaponActiveTimer = 0;
    } else {
        _weaponActiveTimer += dt;
        // The gun stays active for weaponActiveTime after the aim leaves an enemy, and during that
        // time it also fires at other surfaces the ray hits.
        if (_weaponActiveTimer >= weaponActiveTime) _isWeaponActive = false;
    }
    if (_isWeaponActive && _isRaycast) {
        _fireRateTimer += dt;
        // fireRate is the number of seconds between shots, so a larger value fires more slowly.
        // The timer restarts from zero and drops the excess: with 0.1 and frames of 0.04 it
        // reaches 0.12 on the third frame and fires then. One call fires at most once.
        if (_fireRateTimer >= fireRate) {
            _fireRateTimer = 0;
            Shoot(_currentHit, _isTargetEnemy);
        }
    }
    if (character) {
        engine::Transform* t = character->transform();
        t->SetPosition(t->Position() + t->Forward() * (data.moveSpeed * dt));
    }
}

void VehicleDrivingState::Shoot(const engine::RaycastHit& hit, bool isEnemy) {
    ++_shots;
    if (engine::AudioSource* a = weaponAudioSource.Get()) a->Play();
    if (engine::Transform* muzzle = muzzlePoint.Get())
        if (engine::GameObject* flash = Spawn(weaponMuzzlePrefab, muzzle)) {
            // The flash is a child of the muzzle, so a zero offset and the identity rotation (w =
            // 1) put it exactly there and let it move with the barrel.
            flash->transform()->SetLocalPosition({0, 0, 0});
            flash->transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
        }
    engine::GameObject* struck = hit.gameObject();
    // The hit object itself must carry the controller; damage and the car's end are handled in
    // TakeShot.
    if (isEnemy && struck)
        if (auto* car = struck->GetComponent<EnemyVehicleController>()) car->TakeShot();
    engine::Transform* node = hit.transform;
    if (!struck || !node) return;
    if (engine::GameObject* impact = Spawn(isEnemy ? metalImpactPrefab : concreteImpactPrefab, nullptr)) {
        // LookRotation needs a direction, so a normal of almost no length is replaced by straight
        // up.
        Vec3 n = glm::length(hit.normal) > 1e-4f ? hit.normal : Vec3(0, 1, 0);
        impact->transform()->SetPositionAndRotation(hit.point, engine::Math::LookRotation(n));
        // Placed in world space first, then attached with that pose kept, so the mark travels with
        // a moving car.
        impact->transform()->SetParent(node, true);
    }
}

void VehicleDrivingState::UpdateRotation(engine::Vec3 euler) {
    engine::Transform* holder = vehicleWeaponHolder.Get();
    if (!holder) return;
    // The barrels follow the crosshair: pitch down when the camera looks down.
    engine::Quat target = engine::Math::Euler({euler.x, euler.y, 0});
    // The angles are relative to the holder's parent, while SetRotation takes a world rotation, so
    // the parent's rotation is applied first.
    if (engine::Transform* parent = holder->Parent()) target = parent->Rotation() * target;
    // Covers a share of the remaining turn each frame: at 60 frames per second 15 / 60 is a
    // quarter, so the gun starts fast and settles softly.
    holder->SetRotation(engine::Math::Slerp(holder->Rotation(), target, 15 * engine::Time::deltaTime));
}

// ---------------------------------------------------------------- vehicle camera

void VehicleCameraController::Init() {
    // Init may run more than once; the flag keeps a second reload listener from being added.
    if (!_subscribed) {
        _subscribed = true;
        if (EventController* hub = EventController::Instance())
            hub->OnReloadTimerEvent.Add(this, [this](float v) { ReloadCounter(v); });
    }
    if (engine::GameObject* s = soldier.Get()) s->SetActive(true);
    ClearDrag();
    if (engine::Transform* p = firstPersonCameraParent.Get()) _cameraLastLocalEulerAngles = p->LocalEulerAngles();
    if (engine::Transform* sway = firstPersonSwayTransform.Get()) sway->SetLocalEulerAngles({0, 0, 0});
}

void VehicleCameraController::ReloadCounter(float value) {
    if (engine::UiImage* image = reloadImage.Get()) image->fillAmount = value;
}

// With no drag offset left, Update aims at the stored camera angles alone.
void VehicleCameraController::ClearDrag() {
    _firstTouching = false;
    _firstTouchPosition = _lastTouchPosition = _touchDirection = Vec3(0.0f);
}

// A drag cut off by disabling must not carry on from its old starting point when the controller is
// enabled again.
void VehicleCameraController::OnDisable() { ClearDrag(); }

void VehicleCameraController::Update() {
    engine::Transform* parent = firstPersonCameraParent.Get();
    if (!parent) return;
    const float dt = engine::Time::deltaTime;
    // The drag, in viewport units.
    if (engine::Input::GetPointer()) {
        engine::Vec2 v = engine::Input::PointerViewportPosition();
        // The second test also starts a drag when the pointer was already down before this
        // controller saw it. The current angles become the base to which the whole drag is added.
        if (engine::Input::GetPointerDown() || !_firstTouching) {
            _firstTouchPosition = Vec3(v, 0);
            _cameraLastLocalEulerAngles = parent->LocalEulerAngles();
            _firstTouching = true;
        }
        _lastTouchPosition = Vec3(v, 0);
        _touchDirection = _lastTouchPosition - _firstTouchPosition;
    } else if (engine::Input::GetPointerUp() || _firstTouching) {
        ClearDrag();
        // Takes the angles the camera has reached, not the ones it was heading for, so the view
        // stops where it is on release.
        _cameraLastLocalEulerAngles = parent->LocalEulerAngles();
    }
    // Idle sway.
    if (engine::Transform* sway = firstPersonSwayTransform.Get()) {
        sway->SetLocalEulerAngles({std::sin(_swayTime) * swayMultiple,
                                   swayAmountA * std::sin(_swayTime * swayAmountB + engine::Math::PI) * swayMultiple, 0});
    }
    _swayTime += dt;
    // 6.3 is just over one full turn of the sine (2 pi, about 6.283), so the pitch sway restarts
    // close to zero.
    if (_swayTime >= 6.3f) _swayTime = 0;
    // Aim.
    const float h = static_cast<float>(engine::Input::ScreenHeight()), w = static_cast<float>(engine::Input::ScreenWidth());
    // The drag is a fraction of the screen; times the height it becomes pixels, and ten pixels
    // make one degree. From pitch 10, a drag of 0.05 on a 1000 pixel high screen gives 10 - 5 = 5.
    // Pitch stays within 0 to 17.5.
    float pitch = Utils::ClampAngle(_cameraLastLocalEulerAngles.x - _touchDirection.y * h / 10, 0, 17.5f);
    // Works the same across the width but with the sign reversed: from yaw 10, a drag of 0.1 on
    // 1000 pixels gives 20, which is held at 15.5.
    float yaw = Utils::ClampAngle(_touchDirection.x * w / 10 + _cameraLastLocalEulerAngles.y, -15.5f, 15.5f);
    _aim = {pitch, yaw};
    engine::Quat target = engine::Math::Euler({pitch, yaw, _cameraLastLocalEulerAngles.z});
    parent->SetLocalRotation(engine::Math::Slerp(parent->LocalRotation(), target, 15 * dt));
    // The gun follows.
    if (Character* c = character.Get()) c->VehicleDrivingState.UpdateRotation(engine::Math::EulerAngles(target));
}

// ---------------------------------------------------------------- spawner

float Spawner::LaneX(const std::string& laneName) {
    if (laneName == "Left") return 2.0f;
    if (laneName == "Mid") return -0.2f;
    if (laneName == "Right") return -2.4f;
    return 0.0f;
}

std::optional<float> Spawner::PickLane(std::string* laneName) {
    std::vector<LaneModel*> free;
    for (LaneModel& l : laneList)
        if (l.Available) free.push_back(&l);
    // Must come before the draw, which needs at least one entry to index.
    if (free.empty()) return std::nullopt;
    LaneModel* pick = free[static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(free.size())))];
    // The lane stays taken until FreeLane is called with its name, so a caller that fails to place
    // a car has to give it back.
    pick->Available = false;
    if (laneName) *laneName = pick->LaneName;
    return LaneX(pick->LaneName);
}

void Spawner::FreeLane(const std::string& laneName) {
    for (LaneModel& l : laneList)
        if (l.LaneName == laneName) l.Available = true;
}

void Spawner::Start() {
    // Works on a copy, so _carPrefabs keeps the full list that CarsToSpawn counts. The counters
    // and lanes are static and would otherwise carry over from an earlier run.
    _remaining = _carPrefabs;
    enemyShot = 0;
    enemyCount = 0;
    _spawnEnemies = true;
    _spawnWait = 1.5f;
    _enemySpawned = 0;
    laneList = {LaneModel{"Left", true}, LaneModel{"Mid", true}, LaneModel{"Right", true}};
    if (!enemySpawnPoint) enemySpawnPoint = engine::Ref<engine::GameObject>(engine::GameObject::FindWithTag("EnemySpawnPoint"));
    if (enemyCarCount > static_cast<int>(_carPrefabs.size()))
        // Each template is used once: more cars than templates can't be spawned (the validator says so too).
        GameLogger::LogError("Spawner : " + std::to_string(enemyCarCount) + " cars asked for but only " +
                             std::to_string(_carPrefabs.size()) + " templates");
    StartRoutine(Spawning());
}

// Asking for 5 cars with 3 templates gives 3.
int Spawner::CarsToSpawn() const { return std::min(enemyCarCount, static_cast<int>(_carPrefabs.size())); }

void Spawner::Update() {
    if (!_spawnEnemies) return;
    // Once all the cars are destroyed this ends the spawning loop as well as the work here.
    if (enemyShot >= CarsToSpawn()) _spawnEnemies = false;
    // Drawn again every frame, so the loop finds a fresh random wait whenever it starts the next
    // one.
    _spawnWait = engine::Random::RangeFloat(_spawnMinWait, _spawnMaxWait);
}

bool Spawner::SpawnOne() {
    // More than two cars alive blocks a new one, which allows three at a time, one for each lane.
    if (enemyCount > 2 || _remaining.empty() || _enemySpawned >= CarsToSpawn()) return false;
    std::string laneName;
    std::optional<float> x = PickLane(&laneName);
    if (!x) return false;
    const std::size_t index = static_cast<std::size_t>(engine::Random::RangeInt(0, static_cast<int>(_remaining.size())));
    engine::TemplateRef prefab = _remaining[index];
    float z = 0;
    if (engine::GameObject* sp = enemySpawnPoint.Get()) z = sp->transform()->Position().z;
    engine::GameObject* car = Spawn(prefab, nullptr);
    if (!car) {
        GameLogger::LogError("Spawner : car template not found : " + prefab.path);
        FreeLane(laneName);
        // A template that cannot be loaded is dropped so it is not drawn again, and it does not
        // count as a spawned car.
        _remaining.erase(_remaining.begin() + static_cast<std::ptrdiff_t>(index));
        return false;
    }
    car->transform()->SetPositionAndRotation({*x, 0, z}, engine::Quat(1, 0, 0, 0));
    // The car remembers its lane so that DestroyCar can free it by name. The search includes
    // inactive children.
    if (auto* controller = car->GetComponentInChildren<EnemyVehicleController>(true)) controller->lane = LaneModel{laneName, false};
    _remaining.erase(_remaining.begin() + static_cast<std::ptrdiff_t>(index));
    ++_enemySpawned;
    ++enemyCount;
    return true;
}

engine::Routine Spawner::Spawning() {
    co_await engine::Seconds(_spawnWait);
    while (_spawnEnemies && _enemySpawned < CarsToSpawn()) {
        // The result is not needed: with no lane free or three cars alive, the loop just waits and
        // tries again.
        SpawnOne();
        co_await engine::Seconds(_spawnWait);
    }
}

// ---------------------------------------------------------------- enemy car

engine::Transform* EnemyVehicleController::Root() const {
    engine::Transform* t = transform();
    return t->Parent() ? t->Parent() : t;
}

void EnemyVehicleController::Start() {
    // HandleInput recognises enemy cars by this tag.
    gameObject()->tag = "EnemyVehicle";
    speed = static_cast<float>(engine::Random::RangeInt(75, 80));
    if (engine::GameObject* player = engine::GameObject::FindWithTag("Player"))
        if (auto* c = player->GetComponent<Character>()) _playerSpeed = c->VehicleDrivingState.data.moveSpeed;
    _carSkid = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    if (engine::GameObject* sound = engine::GameObject::Find("ExplosionSound"))
        _explosionSound = engine::Ref<engine::AudioSource>(sound->GetComponent<engine::AudioSource>());
}

void EnemyVehicleController::Update() {
    engine::Transform* root = Root();
    root->SetPosition(root->Position() + root->Forward() * (speed * engine::Time::deltaTime));
    // Runs before the damage check: Kill sets _destroyed, so a fallen car does no damage in the
    // same frame.
    if (root->LocalPosition().y < -100) Kill();
    // Scaled by the frame time: 10 per second at 0.02 seconds raises 0.2.
    if (_reached && !_dying && !_destroyed) OnDamagePlayer.Raise(damagePerSecond * engine::Time::deltaTime);
}

void EnemyVehicleController::OnTriggerEnter(engine::Collider& other) {
    // Reacts once, and not while dying, so the tween below cannot compete with the one that stops
    // the car.
    if (_reached || _dying || !other.gameObject()->CompareTag("Vehicle")) return;
    _reached = true;
    // The tween can outlast the car, so its callback goes through a reference and checks it
    // instead of using this.
    engine::Ref<EnemyVehicleController> self(this);
    engine::Tween::Cancel(_speedTween);
    _speedTween = engine::Tween::Value(speed, _playerSpeed, 1.4f,
                                       [self](float v) {
                                           if (EnemyVehicleController* c = self.Get()) c->speed = v;
                                       })
                      .SetEase(engine::Ease::InOutBack)
                      .SetTarget(this)
                      .Id();
}

void EnemyVehicleController::TakeShot() {
    if (health <= 0) return;
    // Each shot takes 50 and health stops at zero: 100 needs two shots, and so does 70. Further
    // shots are ignored by the check above, so StartKill is called only once from here.
    health = std::max(health - 50, 0);
    if (health == 0) StartKill();
}

void EnemyVehicleController::StartKill() {
    _dying = true;
    if (engine::AudioSource* skid = _carSkid.Get()) skid->Play();
    engine::Ref<EnemyVehicleController> self(this);
    // The matching-speed tween has to stop first, or two tweens would write speed at once.
    engine::Tween::Cancel(_speedTween);
    auto slow = engine::Tween::Value(speed, 0.0f, 1.5f, [self](float v) {
                    if (EnemyVehicleController* c = self.Get()) c->speed = v;
                }).SetTarget(this);
    if (engine::Random::Value01() > 0.5f) {
        // A skid: the car slows and swerves, and burns out when it stops.
        slow.OnComplete([self] {
            if (EnemyVehicleController* c = self.Get()) c->Kill();
        });
        engine::Transform* root = Root();
        engine::Vec3 e = root->LocalEulerAngles();
        float turn = engine::Random::RangeFloat(-10, 10);
        engine::Tween::RotateLocal(root, {e.x, e.y + turn, e.z}, 0.5f)
            .SetEase(engine::Ease::OutSine)
            .OnComplete([self, e, turn] {
                EnemyVehicleController* c = self.Get();
                if (!c) return;
                // The second turn is measured from the original angle: with turn 8 and more 3 the
                // car swings to +8 degrees and settles at +5. Both turns take 1.2 seconds, within
                // the 1.5 the car needs to stop.
                float more = engine::Random::RangeFloat(-5, 7);
                engine::Tween::RotateLocal(c->Root(), {e.x, e.y + turn - more, e.z}, 0.7f).SetEase(engine::Ease::InOutBack);
            });
    } else {
        if (engine::AudioSource* boom = _explosionSound.Get()) boom->Play();
        Spawn(_explosion, transform());
        // Blows up at once, but the slowing tween goes on, so the wreck loses speed until it is
        // removed.
        DestroyCar();
    }
}

void EnemyVehicleController::Kill() {
    if (_destroyed) return;
    // Children are hidden before the explosion is added as one, so the loop does not switch it
    // off.
    for (engine::Transform* child : transform()->Children()) child->gameObject()->SetActive(false);
    if (auto* mr = GetComponent<engine::MeshRenderer>()) mr->SetEnabled(false);
    if (engine::AudioSource* boom = _explosionSound.Get()) boom->Play();
    if (engine::GameObject* fx = Spawn(_explosion, transform())) fx->SetActive(true);
    DestroyCar();
}

void EnemyVehicleController::DestroyCar() {
    // Both a shot and a fall can end here; the guard keeps the lane and counters from being
    // updated twice.
    if (_destroyed) return;
    _destroyed = true;
    Spawner::FreeLane(lane.LaneName);
    --Spawner::enemyCount;
    ++Spawner::enemyShot;
    // The car object still exists while listeners receive it, as its removal is only requested
    // afterwards.
    OnDestroyed.Raise(this);
    engine::Destroy(Root()->gameObject(), removeDelay);
}

// ---------------------------------------------------------------- city blocks

void CityBlockController::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    engine::Transform* t = transform();
    // Jumps ahead along world z on each entry: with zPos 300 a block at 100 goes to 400, so a few
    // blocks can serve a long road.
    t->SetPosition(t->Position() + Vec3(0, 0, zPos));
}

// ---------------------------------------------------------------- registration

void RegisterVehicleTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Record<VehicleDrivingData>("VehicleDrivingData").Field("moveSpeed", &VehicleDrivingData::moveSpeed);
    r.Component<VehicleCameraController>("VehicleCameraController")
        .Field("soldier", &VehicleCameraController::soldier)
        .Field("reloadImage", &VehicleCameraController::reloadImage)
        .Field("firstPersonCamera", &VehicleCameraController::firstPersonCamera)
        .Field("firstPersonCameraParent", &VehicleCameraController::firstPersonCameraParent)
        .Field("firstPersonSwayTransform", &VehicleCameraController::firstPersonSwayTransform)
        .Field("swayMultiple", &VehicleCameraController::swayMultiple)
        .Field("swayAmountA", &VehicleCameraController::swayAmountA)
        .Field("swayAmountB", &VehicleCameraController::swayAmountB)
        .Field("character", &VehicleCameraController::character);
    // The keys for the underscored members leave the underscore out, so data says carPrefabs for
    // _carPrefabs.
    r.Component<Spawner>("Spawner")
        .Field("enemySpawnPoint", &Spawner::enemySpawnPoint)
        .Field("carPrefabs", &Spawner::_carPrefabs)
        .Field("spawnMinWait", &Spawner::_spawnMinWait)
        .Field("spawnMaxWait", &Spawner::_spawnMaxWait)
        .Field("enemyCarCount", &Spawner::enemyCarCount);
    r.Component<EnemyVehicleController>("EnemyVehicleController")
        .Field("health", &EnemyVehicleController::health)
        .Field("explosion", &EnemyVehicleController::_explosion)
        .Field("removeDelay", &EnemyVehicleController::removeDelay)
        .Field("damagePerSecond", &EnemyVehicleController::damagePerSecond);
    r.Component<CityBlockController>("CityBlockController").Field("zPos", &CityBlockController::zPos);
}

}  // namespace game
