/*
 * Runs the player character through a level: it loads the model, stands at the spawn point, and
 * moves from point to point, where each point supplies the enemies to clear. Movement and aiming
 * live in state objects on one state machine; Update and FixedUpdate forward to the current state,
 * and ChangeState hands over between them in a routine. Init must run before play and StartGame
 * calls it if needed, then PrepareLevel sets up bullets and points before the events announce
 * them. DeadEnemy shrinks the current point's list and reports when it is empty, NextPoint moves
 * on or wins the level, and GameOver and OnExtraLives stop and resume the loop.
 */
#include "game_player/Character.hpp"

#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_render/ParticleSystem.hpp"
#include "game_combat/BulletTime.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_combat/KillText.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/Boot.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/Cameras.hpp"
#include "game_player/CharacterModel.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_player/PointController.hpp"

namespace game {

namespace {
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}
void DestroyChildren(engine::Transform* holder) {
    if (!holder) return;
    // Walks a copy of the child list, so destroying children cannot disturb the iteration.
    for (engine::Transform* child : std::vector<engine::Transform*>(holder->Children())) engine::Destroy(child->gameObject());
}
}  // namespace

void Character::Awake() {
    // The states exist from construction so the level controller may set the
    // current state before Init has run.
    if (!CharacterStateMachine) CharacterStateMachine = std::make_unique<StateMachine>();
}

void Character::OnDestroy() {
    // The blood-screen tween loops without end, so it has to be cancelled here or it would outlast
    // the character.
    if (_bloodScreenId >= 0) engine::Tween::Cancel(_bloodScreenId);
}

LevelProperty* Character::Level() const { return _level.Get(); }
void Character::SetLevel(LevelProperty* level) { _level = engine::Ref<LevelProperty>(level); }

// Without a GameManager the game counts as still running.
bool Character::GameIsOver() const {
    GameManager* gm = GameManager::Instance();
    return gm && gm->isGameOver;
}

void Character::SetAnimFloat(const char* name, float value) {
    if (m_Animator) m_Animator->SetFloat(name, value);
}
void Character::SetAnimFloat(const char* name, float value, float damp) {
    if (m_Animator) m_Animator->SetFloat(name, value, damp, engine::Time::deltaTime);
}
void Character::SetAnimBool(const char* name, bool value) {
    if (m_Animator) m_Animator->SetBool(name, value);
}
void Character::SetAnimTrigger(const char* name) {
    if (m_Animator) m_Animator->SetTrigger(name);
}

// Returns the current point's own list, not a copy: erasing from it changes the point itself. The
// empty member list stands in when there is no point, so callers need no null check.
std::vector<engine::Ref<EnemyController>>& Character::EnemyList() {
    return enemyControllers ? *enemyControllers : _noEnemies;
}

void Character::HookVisualEvent() {
    if (EventController* hub = EventController::Instance()) hub->OnVisualChangeEvent.Add(this, [this] { UpdateVisual(); });
}

void Character::Init() {
    if (!CharacterStateMachine) CharacterStateMachine = std::make_unique<StateMachine>();
    // Set before the work starts, so a later call, such as the one StartGame would make, neither
    // loads a second model nor hooks the event twice.
    if (_initialised) return;
    _initialised = true;

    // The model under the third-person parent.
    if (thirdPersonParent) {
        engine::GameObject* model = nullptr;
        if (auto tmpl = engine::Assets::LoadTemplate(characterModelPath))
            model = engine::SceneLoader::Instantiate(*tmpl, thirdPersonParent->transform());
        else
            GameLogger::LogError("Resource not found : " + characterModelPath);
        // A model that failed to load is logged and play goes on; the animator helpers above
        // tolerate a missing animator.
        if (model) {
            if (auto* cc = model->GetComponentInChildren<CharacterCustomization>(true)) {
                characterCustomization = engine::Ref<CharacterCustomization>(cc);
                thirdPersonWeaponHolder = cc->weaponHolder;
            }
            if (auto* anim = model->GetComponentInChildren<engine::Animator>(true))
                m_Animator = engine::Ref<engine::Animator>(anim);
        }
    }
    // Follow the store's selection when it changes mid-scene.
    HookVisualEvent();
    // Body and capsule; the body never tips over.
    if (!m_Rigidbody) m_Rigidbody = engine::Ref<engine::Rigidbody>(GetComponent<engine::Rigidbody>());
    // A reference already assigned is kept; the lookup only fills an empty one.
    if (!m_Capsule) m_Capsule = engine::Ref<engine::CapsuleCollider>(GetComponent<engine::CapsuleCollider>());
    if (m_Rigidbody) m_Rigidbody->constraints = m_Rigidbody->constraints | engine::RigidbodyConstraints::FreezeRotation;
    // The third-person camera, and the first-person rig hidden until the scope opens.
    if (thirdPersonCameraObject && !thirdPersonCamera)
        thirdPersonCamera = engine::Ref<engine::Camera>(thirdPersonCameraObject->GetComponent<engine::Camera>());
    SetActive(firstPersonParent, false);
    SetActive(thirdPersonParent, false);
    // The agent stays off until the first run; the run state turns the character itself.
    _agent = engine::Ref<engine::NavMeshAgent>(GetComponent<engine::NavMeshAgent>());
    characterStatusData.health = 100;
    if (_agent) {
        _agent->updateRotation = false;  // the run state turns the character itself
        _agent->SetEnabled(false);
    }
    // Where the follow camera starts, to come back to after the scope.
    if (thirdPersonCameraObject) firstThirdPersonCameraPosition = thirdPersonCameraObject->transform()->LocalPosition();
    // The two states on one machine.
    StateMachine* m = CharacterStateMachine.get();
    // Done last, so the states receive a character whose model, body, cameras and agent are
    // already looked up.
    ThirdPersonState.Init(this, m);
    FirstPersonState.Init(this, m);
    JumpState.Init(this, m);
    VehicleDrivingState.Init(this, m);
}

void Character::StartGame() {
    if (!_initialised) Init();
    _isLooping = true;
    if (isNormalLevel) {
        LevelProperty* level = Level();
        if (!level) {
            if (BaseLevelController* lc = BaseLevelController::Instance())
                level = lc->gameObject() ? engine::World::Current().FindObjectOfType<LevelProperty>() : nullptr;
            if (!level) level = engine::World::Current().FindObjectOfType<LevelProperty>();
        }
        if (level) {
            // Must come before the events below, which publish the bullet counts it sets.
            PrepareLevel(level);
            if (EventController* hub = EventController::Instance()) {
                hub->OnBulletCountEvent.Raise(leftBulletCount, totalBulletCount);
                hub->OnVisualChangeEvent.Raise();
                hub->OnChangeGameStatData.Raise(level->moneyValue, GameStatType::LevelCompletion);
                hub->OnChangeGameStatData.Raise(0, GameStatType::Headshot);
                hub->OnChangeGameStatData.Raise(0, GameStatType::Explosion);
            } else {
                // With a hub the raised event reaches UpdateVisual through the hook made in Init;
                // without one it is called directly, so the weapon appears either way.
                UpdateVisual();
            }
            level->StartGame();
        } else {
            GameLogger::LogError("Character : no level to play");
        }
    }
    // A state chosen before the start is kept, and the run state is only the default. The line
    // below then enters whichever one is current.
    if (!CharacterStateMachine->CurrentState) CharacterStateMachine->Initialize(&ThirdPersonState);
    CharacterStateMachine->CurrentState->Enter();
}

void Character::ShowPointEnemies() {
    auto& list = EnemyList();
    for (auto& ref : list) {
        EnemyController* e = ref.Get();
        if (!e) continue;
        // Activated before Init, so the enemy is set up as a live object.
        e->gameObject()->SetActive(true);
        e->Init();
        if (e->isBoss)
            if (EventController* hub = EventController::Instance()) hub->OnBossLevelEvent.Raise();
    }
}

// Resets everything that belongs to one run of a level: position, point index and flags, enemies,
// bullets. All enemies are hidden first and the first point's are shown at the end; the other way
// round they would be hidden again.
void Character::PrepareLevel(LevelProperty* level) {
    _level = engine::Ref<LevelProperty>(level);
    // A sniper level starts off the vehicle.
    if (vehicleParent) vehicleParent->gameObject()->SetActive(false);
    // Stand at the level's spawn point.
    if (level->playerSpawnPoint) {
        engine::Transform* spawn = level->playerSpawnPoint.Get();
        transform()->SetPositionAndRotation(spawn->Position(), spawn->Rotation());
        // Moving the transform does not tell an enabled agent about the jump, so it is warped to
        // the same place.
        if (_agent && _agent->Enabled()) _agent->Warp(spawn->Position());
    }
    points = level->points;
    _destinationIndex = 0;
    _inLastPoint = false;
    _pointShootTrigger = false;
    _atCurrentPoint = false;
    // Every enemy hides until its point comes.
    totalEnemyCount = 0;
    // The total counts the enemies found in the world, not the entries in the points' lists. An
    // enemy listed by a point but not found here is hidden by the next loop without being counted.
    for (EnemyController* e : engine::World::Current().FindObjectsOfType<EnemyController>()) {
        e->gameObject()->SetActive(false);
        ++totalEnemyCount;
    }
    for (auto& p : points)
        if (p)
            for (auto& e : p->enemyControllers)
                if (e) e->gameObject()->SetActive(false);
    // A full magazine of the level's bullets.
    leftBulletCount = totalBulletCount = level->bulletCount;
    // The first point's enemies show.
    enemyControllers = (!points.empty() && points[0]) ? &points[0]->enemyControllers : nullptr;
    ShowPointEnemies();
}

void Character::Update() {
    // Taken once, so if HandleInput starts a change of state, LogicUpdate still runs on the state
    // that handled the input.
    State* s = CharacterStateMachine ? CharacterStateMachine->CurrentState : nullptr;
    if (!_isLooping || !s) return;
    s->HandleInput();
    s->LogicUpdate();
}

void Character::FixedUpdate() {
    // Not gated by _isLooping as Update is: physics steps go on for the current state after the
    // game is over.
    if (CharacterStateMachine && CharacterStateMachine->CurrentState) CharacterStateMachine->CurrentState->PhysicsUpdate();
}

// Asking again for a state that is already pending is ignored, so it can be requested on
// successive frames. The change runs as a routine, so CurrentState may still be the old one when
// this returns.
void Character::ChangeState(State* state) {
    StateMachine* m = CharacterStateMachine.get();
    if (!m || !state || m->NextState == state) return;
    GameLogger::LogMessage(std::string("ChangeState : ") + (m->CurrentState ? m->CurrentState->Name() : "None") + "->" +
                           state->Name());
    StartRoutine(m->ChangeState(state));
}

void Character::SetDestination() {
    if (GameIsOver()) return;
    StartRoutine(PathRequest());
}

// Asks the agent for a path to the current point and waits, frame by frame, until it is computed.
// isPathReady turns true only at the end, while isMovingToPoint covers the wait.
engine::Routine Character::PathRequest() {
    SetAnimFloat("Forward", 0);
    isPathReady = false;
    isMovingToPoint = true;
    PointController* point = CurrentPoint();
    engine::NavMeshAgent* agent = _agent.Get();
    if (agent) {
        agent->SetEnabled(true);
        // With no point the agent gets no new destination, but the prompt and the ready flag still
        // follow.
        if (point) agent->SetDestination(point->transform()->Position());
        while (_agent && _agent->pathPending()) co_await engine::NextFrame();
    }
    ThirdPersonState.ShowTapToRunText();
    isMovingToPoint = false;
    isPathReady = true;
}

// Null for an index outside the list, which covers an empty list too (0 is not below 0), and for a
// point whose reference is empty.
PointController* Character::CurrentPoint() const {
    if (_destinationIndex < 0 || _destinationIndex >= static_cast<int>(points.size())) return nullptr;
    return points[_destinationIndex].Get();
}

// Sends the enemies into cover on every call, but raises the point's trigger and scares its
// civilians only on the first call at each point; NextPoint rearms that. Copies of the lists are
// walked, so the calls may change the originals.
void Character::TriggerEnemies() {
    for (auto& ref : std::vector<engine::Ref<EnemyController>>(EnemyList()))
        if (EnemyController* e = ref.Get()) e->Cover(this);
    if (!_pointShootTrigger) {
        _pointShootTrigger = true;
        if (PointController* p = CurrentPoint()) {
            p->OnShootTrigger.Raise();
            for (auto& c : std::vector<engine::Ref<CivilianController>>(p->civilianControllers))
                if (c) c->Scary();
        }
    }
}

// The state camera is switched when there is one; the plain camera object is only the fallback.
void Character::SetRigActive(bool active) {
    if (thirdPersonStateCamera) thirdPersonStateCamera->gameObject()->SetActive(active);
    else SetActive(thirdPersonCameraObject, active);
}

// Takes a killed enemy off the current point and returns true once none are left. It also ends the
// bullet view that SpawnBullet began. A boss wins the level at once, whatever enemies remain.
bool Character::DeadEnemy(EnemyController* enemyController) {
    SetRigActive(true);
    characterStatusData.isBulletCamera = false;
    if (enemyController && enemyController->isBoss) {
        if (GameManager* gm = GameManager::Instance())
            gm->GameOver(true, 1, Level() ? Level()->moneyValue : 0, true, GameOverFailType::None);
    } else {
        TriggerEnemies();
    }
    auto& list = EnemyList();
    // Empty references go out together with the dead enemy; otherwise a destroyed one would keep
    // the list from ever becoming empty.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const engine::Ref<EnemyController>& r) { return !r || r.Get() == enemyController; }),
               list.end());
    return list.empty();
}

// For several enemies killed by one shot: the point is alerted once, not once per body. Unlike the
// single version it has no boss case.
bool Character::DeadEnemy(const std::vector<engine::Ref<EnemyController>>& enemies) {
    SetRigActive(true);
    characterStatusData.isBulletCamera = false;
    TriggerEnemies();
    auto& list = EnemyList();
    for (const auto& dead : enemies) {
        EnemyController* d = dead.Get();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const engine::Ref<EnemyController>& r) { return !r || (d && r.Get() == d); }),
                   list.end());
    }
    return list.empty();
}

// The enemy in question is still in the list, so exactly one entry at the last point means that
// its death clears the level. The argument itself is ignored.
bool Character::CheckLastEnemy(EnemyController*) const {
    return _inLastPoint && enemyControllers && enemyControllers->size() == 1;
}

void Character::NextPoint() {
    // Clear the blood screen of the last point.
    if (_bloodScreenId >= 0) engine::Tween::Cancel(_bloodScreenId);
    // The tween is cancelled before the alpha is cleared, or its next step would tint the screen
    // again. -1 marks that no tween is running.
    _bloodScreenId = -1;
    isBloodScreen = false;
    if (bloodScreenImage) bloodScreenImage->color.a = 0;
    // Move on to the next point.
    _pointShootTrigger = false;
    // With three points, going from index 1 to 2 sets _inLastPoint, since 2 is 3 - 1. The call
    // after that reaches 3, fails the range test below and wins the level.
    _destinationIndex += 1;
    _atCurrentPoint = false;
    characterStatusData.health = 100;
    // Its enemies, or the end of the run.
    if (_destinationIndex < static_cast<int>(points.size())) {
        PointController* p = points[_destinationIndex].Get();
        // Points into the new point's own list, so the points must stay alive while it is in use.
        enemyControllers = p ? &p->enemyControllers : nullptr;
        _inLastPoint = _destinationIndex == static_cast<int>(points.size()) - 1;
        ShowPointEnemies();
        // Arriving with enemies ahead and no bullets loses the level here, before the character
        // has run to the point. OnExtraLives handles that case separately.
        if (!EnemyList().empty() && leftBulletCount <= 0)
            if (GameManager* gm = GameManager::Instance()) gm->GameOver(false, 1, 0, true, GameOverFailType::OutOfAmmo);
    } else {
        // No point left: the level is won.
        _destinationIndex = 0;
        SetAnimFloat("Forward", 0);
        SetAnimFloat("Turn", 0);
        if (GameManager* gm = GameManager::Instance())
            gm->GameOver(true, 1, Level() ? Level()->moneyValue : 0, true, GameOverFailType::None);
    }
}

// The result arguments are ignored: a win and a loss stop the character in the same way.
void Character::GameOver(bool, int, int, GameOverFailType) {
    ++_levelSerial;
    // Stop aiming and firing.
    _isLooping = false;
    // Clearing _isLooping stops input and logic in Update, but the hand-over to the run state
    // requested below still proceeds, as it runs in its own routine.
    FirstPersonState.ResetVerticalReaction();
    FirstPersonState.data.isReadyForFire = false;
    SetAnimFloat("Forward", 0);
    SetAnimFloat("Turn", 0);
    // Back to the run state, standing still.
    ChangeState(&ThirdPersonState);
    // Off the agent and out of the scope view.
    if (_agent) _agent->SetEnabled(false);
    SetActive(firstPersonParent, false);
    SetRigActive(true);
    if (vehicleAudioSource) vehicleAudioSource->Stop();
    SetActive(vehicleScopeCanvas, false);
    // The extra life starts once the hand-over is done.
    extraLifeAfterTransition = true;
}

// Resumes after a loss with three bullets. The level's total is left alone, so after a level of 10
// the event carries 3 and 10.
void Character::OnExtraLives() {
    leftBulletCount = 3;
    if (EventController* hub = EventController::Instance()) hub->OnBulletCountEvent.Raise(3, totalBulletCount);
    // A level lost on moving on leaves the character short of its new point:
    // it runs there first instead of opening the scope where it stands.
    bool runFirst = !_atCurrentPoint && CurrentPoint() != nullptr;
    StartRoutine(ExtraLifeWait(runFirst));
    FirstPersonState.data.isReadyForFire = false;
    // The weapon is prepared at once, while the change of state waits for the routine's delay, so
    // it is ready before the scope opens.
    FirstPersonState.PrepareWeapon();
    FirstPersonState.ResetVerticalReaction();
    // The cover pose is only for opening the scope on the spot; a character that still has to run
    // does not take it.
    if (!runFirst) SetAnimBool("Cover", true);
}

// Brings the loop back after a short wait, either by running to the point first or by opening the
// scope directly. Both ways clear the flag GameOver set.
engine::Routine Character::ExtraLifeWait(bool runFirst) {
    co_await engine::RealSeconds(0.2f);
    if (runFirst) {
        _isLooping = true;
        extraLifeAfterTransition = false;
        StateMachine* m = CharacterStateMachine.get();
        // Already running with nothing pending, the state is entered again to restart it; in all
        // other cases it goes through the normal change.
        if (m->CurrentState == &ThirdPersonState && !m->NextState) {
            ThirdPersonState.Enter();
        } else {
            ChangeState(&ThirdPersonState);
        }
        co_return;
    }
    ChangeState(&FirstPersonState);
    _isLooping = true;
    extraLifeAfterTransition = false;
}

// Hands the shot to the bullet-time director and returns at once if it takes it; the third-person
// rig and the bullet flag are then restored by DeadEnemy. If there is no director, or it declines,
// the hit is delivered immediately.
void Character::SpawnBullet(const engine::RaycastHit& hit, bool topCamera, EnemyController* enemyController) {
    SetRigActive(false);
    if (firstPersonCamera) firstPersonCamera->gameObject()->SetActive(false);
    characterStatusData.isBulletCamera = true;

    BulletTimeController* btc = bulletTimeController.Get();
    if (btc && bulletPrefab && bulletSpawnTransform) {
        if (muzzlePrefab && muzzleSpawnTransform) {
            if (auto tmpl = muzzlePrefab.Get()) {
                engine::GameObject* muzzle = engine::SceneLoader::Instantiate(*tmpl);
                engine::Vec3 e = muzzleSpawnTransform->EulerAngles() - engine::Vec3(0, 90, 0);
                muzzle->transform()->SetPosition(muzzleSpawnTransform->Position());
                muzzle->transform()->SetEulerAngles(e);
                // Held paused here so that MuzzleFlash can start it a moment later.
                if (auto* ps = muzzle->GetComponent<engine::ParticleSystem>()) ps->Pause();
                StartRoutine(MuzzleFlash(engine::Ref<engine::GameObject>(muzzle)));
            }
        }
        if (btc->FireBullet(bulletPrefab, bulletSpawnTransform.Get(), shootingForce, hit, enemyController)) return;
        (void)topCamera;
    }
    // Without a bullet-time director the bullet arrives at once.
    if (firstPersonCamera) firstPersonCamera->gameObject()->SetActive(true);
    if (BaseShootable* target = BaseShootable::Find(hit.gameObject())) {
        engine::Vec3 from = bulletSpawnTransform ? bulletSpawnTransform->Position() : transform()->Position();
        // The first argument is the whole offset from muzzle to hit, not a unit direction: its
        // length is the distance of the shot.
        target->OnEnemyShot(hit.point - from, hit);
    }
    characterStatusData.isBulletCamera = false;
}

// Shows the weapon, plays the flash after 0.075 seconds and hides the weapon 0.25 seconds later,
// 0.325 in all. The muzzle and the holder are tested again after each wait, as either may be gone
// by then.
engine::Routine Character::MuzzleFlash(engine::Ref<engine::GameObject> muzzle) {
    SetActive(engine::Ref<engine::GameObject>(firstPersonWeaponHolder ? firstPersonWeaponHolder->gameObject() : nullptr), true);
    co_await engine::Seconds(0.075f);
    if (muzzle)
        if (auto* ps = muzzle->GetComponent<engine::ParticleSystem>()) ps->Play();
    co_await engine::Seconds(0.25f);
    if (firstPersonWeaponHolder) firstPersonWeaponHolder->gameObject()->SetActive(false);
}

void Character::ShowKillText(engine::Vec3 spawnPosition, KillTextType killTextType) {
    if (killTextType == KillTextType::None || !killTextController) return;
    engine::Transform* cam = firstPersonCamera ? firstPersonCamera->transform() : nullptr;
    // The game:: prefix is needed, because inside this method the plain name finds the member
    // itself. The camera may be null here.
    game::ShowKillText(killTextController, spawnPosition, killTextType, cam);
}

void Character::StopAllEnemiesAnimation() {
    // A copy is walked, so an enemy may leave the point's list during the call.
    for (auto& ref : std::vector<engine::Ref<EnemyController>>(EnemyList()))
        if (ref) ref->StopAnimation();
}

void Character::StartAllEnemiesAnimation() {
    for (auto& ref : std::vector<engine::Ref<EnemyController>>(EnemyList()))
        if (ref) ref->StartAnimation();
}

// Further hits while the screen is already pulsing change nothing, so only one tween runs at a
// time. NextPoint clears the flag.
void Character::OnHitPlayer() {
    if (isBloodScreen) return;
    isBloodScreen = true;
    // The tween captures its own reference and tests it, so it does not write to an overlay that
    // has been destroyed.
    engine::Ref<engine::UiImage> overlay = bloodScreenImage;
    // Alpha rises from 0 to 0.5 in half a second and falls back in the next half, so one pulse
    // lasts a second. It repeats until cancelled by the stored id.
    _bloodScreenId = engine::Tween::Value(0.0f, 0.5f, 0.5f, [overlay](float v) {
                         if (overlay) overlay->color.a = v;
                     })
                         .SetEase(engine::Ease::OutSine)
                         .SetLoops(-1, engine::LoopType::PingPong)
                         .SetTarget(this)
                         .Id();
}

void Character::SpawnImpact(const engine::RaycastHit& hit) {
    auto tmpl = impactPrefab.Get();
    if (!tmpl) return;
    engine::GameObject* puff = engine::SceneLoader::Instantiate(*tmpl);
    // Lifted 0.02 along the surface normal and turned to face away from the surface, so the effect
    // does not start inside the wall.
    puff->transform()->SetPositionAndRotation(hit.point + hit.normal * 0.02f, engine::Math::LookRotation(hit.normal));
}

void Character::SpawnWallDecal(const engine::RaycastHit& hit) {
    auto tmpl = wallDecal.Get();
    if (!tmpl) return;
    engine::GameObject* decal = engine::SceneLoader::Instantiate(*tmpl);
    decal->transform()->SetPositionAndRotation(hit.point, engine::Math::LookRotation(hit.normal));
}


// Scales height and depth but keeps the sideways offset: with 0.5, (0.5, 2, -4) goes to (0.5, 1,
// -2). It works from the present position, so calls add up, and two calls with 0.5 leave a
// quarter.
void Character::SetThirdPersonCameraValue(float multiple) {
    if (!thirdPersonCameraObject) return;
    engine::Transform* t = thirdPersonCameraObject->transform();
    engine::Vec3 p = t->LocalPosition();
    // While this tween runs on the follow camera, ThirdPersonCamera doubles the distance at which
    // it hides the figure.
    engine::Tween::MoveLocal(t, engine::Vec3(p.x, p.y * multiple, p.z * multiple), 1.0f).SetEase(engine::Ease::InSine);
}

// Rebuilds everything the store's selection affects: weapon models, outfit and scope picture. It
// can run repeatedly, since the old weapons are removed first; if the new one fails to load, the
// holders stay empty.
void Character::UpdateVisual() {
    // Drop the weapons carried so far.
    DestroyChildren(firstPersonWeaponHolder.Get());
    DestroyChildren(thirdPersonWeaponHolder.Get());
    // Ask the store what is selected.
    Visual visual = SelectedVisual ? SelectedVisual() : Visual{};
    AssetController* assets = AssetController::Instance();
    std::string weaponsFolder = assets ? assets->weaponsPath : "Weapons";
    std::string scopesFolder = assets ? assets->scopesPath : "Scopes";
    // The selected skin's weapon model in both holders.
    std::shared_ptr<const engine::Template> weapon;
    if (assets) {
        weapon = assets->GetResource(weaponsFolder, visual.weaponSkin);
    } else if (engine::Assets::IsSafeName(visual.weaponSkin)) {
        weapon = engine::Assets::LoadTemplate(weaponsFolder + "/" + visual.weaponSkin);
        if (!weapon) GameLogger::LogError("Resource not found : " + weaponsFolder + "/" + visual.weaponSkin);
    }
    if (weapon) {
        if (thirdPersonWeaponHolder) {
            engine::GameObject* w = engine::SceneLoader::Instantiate(*weapon, thirdPersonWeaponHolder.Get());
            // Zero position and no rotation, so the holder alone decides how the weapon sits in
            // the hand. The scope copy below needs its own offset and turn instead.
            w->transform()->SetLocalPositionAndRotation(engine::Vec3(0.0f), engine::Quat(1, 0, 0, 0));
        }
        if (firstPersonWeaponHolder) {
            engine::GameObject* w = engine::SceneLoader::Instantiate(*weapon, firstPersonWeaponHolder.Get());
            w->transform()->SetLocalPosition(engine::Vec3(0, -0.019f, 0.164f));
            w->transform()->SetLocalEulerAngles(engine::Vec3(-90, 90, 0));
        }
    }
    // The selected outfit on the body.
    if (characterCustomization) characterCustomization->OpenSkin(visual.outfitId);
    // The scope picture of the skin.
    if (scopeImage) {
        std::shared_ptr<engine::Image> picture;
        if (assets) {
            picture = assets->GetResourceSprite(scopesFolder, visual.weaponSkin);
        } else if (engine::Assets::IsSafeName(visual.weaponSkin)) {
            picture = engine::Assets::LoadImage(scopesFolder + "/" + visual.weaponSkin);
            if (!picture) GameLogger::LogError("Resource not found : " + scopesFolder + "/" + visual.weaponSkin);
        }
        engine::Sprite s;
        s.image = picture;
        s.name = visual.weaponSkin;
        // Set even when no picture was found: the sprite then carries the skin's name without an
        // image, so the previous skin's scope does not linger.
        scopeImage->SetSprite(s);
    }
}

}  // namespace game
