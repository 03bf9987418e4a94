/*
 * Runs the aiming and shooting part of a level, from setting up the scope camera to sending the
 * character on. A pointer release starts Fire, which casts through the centre of the scope, sorts
 * the hits and then shows a flying bullet, applies a hit after a short delay or ends the level.
 * Deaths come back through the event hub to OnDead. _isEmpty blocks the next shot until
 * LogicUpdate has counted out the reload, _isShowingBullet holds back both reload and departure,
 * and the level serial lets a delayed departure notice that its level has ended.
 */
#include "game_player/FirstPersonState.hpp"

#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_input/Input.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_combat/KillText.hpp"
#include "game_combat/Props.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/Cameras.hpp"
#include "game_player/Character.hpp"
#include "game_player/PlayerAudioController.hpp"
#include "game_player/PointController.hpp"
#include "game_services/Audio.hpp"

namespace game {

using engine::Vec3;

namespace {
void Lose(GameOverFailType type) {
    if (GameManager* gm = GameManager::Instance()) gm->GameOver(false, 1, 0, true, type);
}

// The scope camera's centre ray, cast as every shot is.
std::vector<engine::RaycastHit> CentreHits(engine::Camera* camera) {
    // Without a camera the list is empty, which Fire treats as a miss.
    if (!camera) return {};
    // Viewport coordinates run from 0 to 1, so 0.5, 0.5 is the centre at any resolution.
    engine::Ray ray = camera->ViewportPointToRay(Vec3(0.5f, 0.5f, 0));
    return CastShot(ray.origin, ray.direction);
}
}  // namespace

void FirstPersonState::Init(Character* c, StateMachine* machine) {
    State::Init(c, machine);
    // One touch is tracked: the input layer has a single pointer already.
    Subscribe();
}

// Called from Init and again from Enter, because the hub may not exist yet at Init. The flag is
// set only once a hub is found and keeps the handlers from being added twice, which would report
// each death twice.
void FirstPersonState::Subscribe() {
    if (_subscribed) return;
    EventController* hub = EventController::Instance();
    if (!hub) return;
    _subscribed = true;
    // Both handlers capture this, so the state has to live as long as they can be called.
    hub->OnEnemyDeadEvent.Add(character, [this](EnemyController* e) { OnDead(e); });
    hub->OnMultipleEnemyDeadEvent.Add(character,
                                      [this](const std::vector<engine::Ref<EnemyController>>& list) { OnDead(list); });
}

void FirstPersonState::Enter() {
    State::Enter();
    Subscribe();
    Character* c = character;
    // While aiming, the character must stand still; WaitForNextDestination turns the agent on
    // again.
    if (c->Agent()) c->Agent()->SetEnabled(false);
    clearAllEnemies = false;
    if (c->firstPersonParent) c->firstPersonParent->SetActive(true);
    _fireRateTimer = 0;
    data.isReadyForFire = true;
    HapticController::TriggerLight();
    // Only the point's pitch is taken over, with yaw and roll at zero. Without a current point the
    // camera keeps the settings it had.
    if (PointController* p = c->CurrentPoint())
        if (FirstPersonCameraController* cam = firstPersonCameraController.Get())
            cam->Init(Vec3(p->transform()->LocalEulerAngles().x, 0, 0), p->scopeRotateLimit, p->fovValue);
    if (c->thirdPersonStateCamera) c->thirdPersonStateCamera->gameObject()->SetActive(false);
}

void FirstPersonState::PrepareWeapon() {
    _isEmpty = false;
    _fireRateTimer = 0;
    // 1 stands for a full reload bar, the end of the fractions that LogicUpdate raises.
    if (EventController* hub = EventController::Instance()) hub->OnReloadTimerEvent.Raise(1.0f);
}

void FirstPersonState::ResetVerticalReaction() {
    if (firstPersonCameraController) firstPersonCameraController->ResetVerticalReaction();
}

// Counts the reload after a shot. While a bullet is being shown the timer is paused, not reset, so
// the reload goes on from where it stopped.
void FirstPersonState::LogicUpdate() {
    if (!data.isReadyForFire || !_isEmpty || _isShowingBullet) return;
    _fireRateTimer += engine::Time::deltaTime;
    // data.fireRate is the number of seconds between shots: with 2, half a second into the reload
    // raises 0.5 / 2 = 0.25. A rate of 0 takes this branch at once, so the division below never
    // sees it.
    if (_fireRateTimer >= data.fireRate) {
        PrepareWeapon();
    } else if (EventController* hub = EventController::Instance()) {
        hub->OnReloadTimerEvent.Raise(_fireRateTimer / data.fireRate);
    }
}

void FirstPersonState::HandleInput() {
    // A shot is fired on release, which lets the player hold and aim first. A release over the
    // interface is ignored.
    if (!engine::Input::GetPointerUp() || engine::Input::PointerOverUi()) return;
    if (clearAllEnemies || _isEmpty) return;
    if (character->leftBulletCount <= 0) {
        // An empty magazine never fires. A release then ends the level unless a
        // kill or a slow-motion bullet of the last shot is still to be reported.
        bool pending = _isShowingBullet || character->characterStatusData.isBulletCamera;
        for (auto& e : character->EnemyList())
            if (e && e->IsDead()) pending = true;
        if (!pending && !character->GameIsOver()) LoseOutOfAmmo();
        return;
    }
    character->StartRoutine(Fire());
}

// The objects are switched at once here, whereas Exit does so only after its 0.35 second camera
// move.
void FirstPersonState::ReturnToThirdPerson() {
    Character* c = character;
    if (c->firstPersonParent) c->firstPersonParent->SetActive(false);
    if (c->thirdPersonParent) c->thirdPersonParent->SetActive(true);
    if (c->thirdPersonCameraObject) c->thirdPersonCameraObject->SetActive(true);
    c->ChangeState(&c->ThirdPersonState);
}

void FirstPersonState::LoseOutOfAmmo() {
    Lose(GameOverFailType::OutOfAmmo);
    character->StartRoutine(WaitForNextDestination(character->LevelSerial()));
    ReturnToThirdPerson();
}

// Carries one shot from the trigger to its results. It waits two frames on the way, so whatever
// was hit may be destroyed in between and is tested through weak handles before use.
engine::Routine FirstPersonState::Fire() {
    Character* c = character;
    // A bullet-camera shot is already on its way.
    if (c->characterStatusData.isBulletCamera) co_return;
    FirstPersonCameraController* cam = firstPersonCameraController.Get();
    // Leave the zoom and spend the bullet.
    if (cam) cam->SetIsZooming(false);
    c->leftBulletCount = std::max(0, c->leftBulletCount - 1);
    ++_shotsFired;
    if (EventController* hub = EventController::Instance()) hub->OnBulletCountEvent.Raise(c->leftBulletCount, c->totalBulletCount);
    // Recoil and the shot sound.
    _isEmpty = true;
    // Shared by all bodies this shot hits, so that only the first of them shows a kill text.
    _isShowingKillText = false;
    if (cam) cam->StartScopeVerticalReaction();
    if (c->audioController) c->audioController->PlayShootAudio();
    // With bullets left, the bolt is worked after the shot.
    if (c->leftBulletCount > 0) {
        // The call comes 0.2 seconds later, so the audio controller is held by handle and tested
        // again then.
        engine::Ref<PlayerAudioController> audio = c->audioController;
        c->Invoke([audio] {
            engine::Time::timeScale = 1;
            if (audio) audio->PlayReloadAudio();
        }, 0.2f);
    }
    // What the centre of the scope hits, held by weak handle: a hit may be gone next frame.
    std::vector<engine::RaycastHit> raycastHits = CentreHits(c->firstPersonCamera.Get());
    // Runs parallel to raycastHits: entry i tells whether the collider of hit i still exists. The
    // two lists must keep the same order and length.
    std::vector<engine::Ref<engine::Collider>> alive;
    for (auto& h : raycastHits) alive.emplace_back(h.collider);
    // Taken before the first wait, so it names the level in which the shot was fired.
    int serial = c->LevelSerial();
    // Let the shot leave the barrel first.
    co_await engine::NextFrame();
    // A miss alerts the enemies, and an empty magazine loses the level.
    if (raycastHits.empty()) {
        c->TriggerEnemies();
        if (c->leftBulletCount < 1) LoseOutOfAmmo();
        co_return;
    }
    // One classification for every shot: the badge rules rest on it.
    std::vector<engine::RaycastHit> liveHits;
    for (std::size_t i = 0; i < raycastHits.size(); ++i)
        if (alive[i]) liveHits.push_back(raycastHits[i]);
    ShotClassification shot = ClassifyShot(liveHits);
    std::vector<engine::RaycastHit> filteredHitList = shot.filteredHits;
    // A second set of handles, because another frame passes before the filtered hits are used.
    std::vector<engine::Ref<engine::Collider>> filteredAlive;
    for (auto& h : filteredHitList) filteredAlive.emplace_back(h.collider);
    const bool shootingEnemy = shot.shootingEnemy, isSwatter = shot.isSwatter, isBaseShootable = shot.isBaseShootable;
    // One frame for the hit parts to settle before the results.
    co_await engine::NextFrame();
    // Badges, impacts and hits for every body the bullet passed.
    const KillTextType kind = shot.Badge();
    // One bullet can pass several surfaces, but only the first one left shows an impact.
    bool impactShown = false;
    // Falls back to the character's own position when no muzzle is set. The direction derived from
    // it is not normalised: its length is the distance to the hit.
    Vec3 from = c->bulletSpawnTransform ? c->bulletSpawnTransform->Position() : c->transform()->Position();
    for (std::size_t i = 0; i < filteredHitList.size(); ++i) {
        if (!filteredAlive[i]) continue;
        const engine::RaycastHit& hit = filteredHitList[i];
        BaseShootable* controller = BaseShootable::Find(hit.gameObject());
        Vec3 direction = hit.point - from;
        if (auto* part = dynamic_cast<EnemyHit*>(controller)) {
            EnemyController* enemy = part->enemyController.Get();
            // A boss or the last enemy gets the visible bullet, and the loop ends there, so bodies
            // further along the line are not handled. Other enemies take the quick path through
            // WaitForBullet.
            if ((enemy && enemy->isBoss) || c->CheckLastEnemy(enemy)) {
                SpawnBullet(controller, hit);
                break;
            }
            c->StartRoutine(WaitForBullet(engine::Ref<BaseShootable>(controller), hit, direction, kind,
                                          engine::Ref<EnemyController>(enemy), serial));
        } else if (auto* swatter = dynamic_cast<SwatterShootable*>(controller)) {
            // When the swatter has an enemy to strike, that enemy is passed along with the bullet.
            if (EnemyController* target = swatter->FirstAffectedEnemy()) {
                GameLogger::LogMessage("targetEnemy != null");
                SpawnBullet(controller, hit, target);
            } else {
                SpawnBullet(controller, hit);
            }
            break;
        } else if (dynamic_cast<CivilianController*>(controller)) {
            // A civilian takes the hit without the delay given to enemies, and the level is lost
            // in the same step.
            controller->StopAnimation();
            controller->OnEnemyShot(direction, hit);
            Lose(GameOverFailType::CivilianKilled);
            c->StartRoutine(WaitForNextDestination(c->LevelSerial()));
            ReturnToThirdPerson();
        } else if (controller) {
            controller->StopAnimation();
            controller->OnEnemyShot(direction, hit);
        } else {
            if (!impactShown) {
                impactShown = true;
                c->SpawnImpact(hit);
            }
            // While the bullet camera runs, hitting scenery neither alerts the enemies nor loses
            // the level.
            if (c->characterStatusData.isBulletCamera) continue;
            c->TriggerEnemies();
            // The last bullet loses the level here only if it struck nothing but scenery. If it
            // passed through an enemy into a wall, the result of that enemy's hit decides instead.
            // GameIsOver keeps a second wall from ending the level again.
            if (c->leftBulletCount <= 0 && !shootingEnemy && !isSwatter && !isBaseShootable && !c->GameIsOver())
                LoseOutOfAmmo();
        }
    }
}

// Applies a quick hit after 0.125 seconds. The parameters are taken by value because the routine
// outlives the loop in Fire, whose locals would be gone after the wait.
engine::Routine FirstPersonState::WaitForBullet(engine::Ref<BaseShootable> controller, engine::RaycastHit hit, Vec3 direction,
                                                KillTextType kind, engine::Ref<EnemyController> enemy, int serial) {
    co_await engine::Seconds(0.125f);
    (void)serial;
    // Several of these routines can wake for one shot. The first sets the flag, and the others go
    // straight on to their hit.
    if (!_isShowingKillText) {
        _isShowingKillText = true;
        if (enemy) character->ShowKillText(enemy->transform()->Position(), kind);
    }
    if (!controller) co_return;
    controller->OnEnemyShot(direction, hit);
    character->TriggerEnemies();
    // Tested again because the object may have gone as a result of the hit.
    if (controller) controller->SpawnDecal(hit);
}

// Starts the visible bullet and freezes the enemies meanwhile. _isShowingBullet then stays set
// until one of the OnDead overloads clears it and starts their animation again.
void FirstPersonState::SpawnBullet(BaseShootable* controller, const engine::RaycastHit& hit, EnemyController* enemyController) {
    _isShowingBullet = true;
    if (controller) controller->StopAnimation();
    character->SpawnBullet(hit, false, enemyController);
    character->StopAllEnemiesAnimation();
}

// Handles one reported death. DeadEnemy tells whether the point is cleared, and this is asked
// before the ammunition is looked at, so killing the last enemy with the last bullet is not a
// loss.
void FirstPersonState::OnDead(EnemyController* enemyController) {
    _isShowingBullet = false;
    if (character->DeadEnemy(enemyController)) {
        clearAllEnemies = true;
        character->StartRoutine(WaitForNextDestination(character->LevelSerial()));
    } else if (character->leftBulletCount <= 0) {
        character->StartRoutine(WaitForNextDestination(character->LevelSerial()));
        Lose(GameOverFailType::OutOfAmmo);
    }
    character->StartAllEnemiesAnimation();
}

// The same rules for several deaths at once. The group is passed to DeadEnemy in one call, so only
// one departure is started for all of them.
void FirstPersonState::OnDead(const std::vector<engine::Ref<EnemyController>>& enemies) {
    _isShowingBullet = false;
    if (character->DeadEnemy(enemies)) {
        clearAllEnemies = true;
        character->StartRoutine(WaitForNextDestination(character->LevelSerial()));
    } else if (character->leftBulletCount <= 0) {
        character->StartRoutine(WaitForNextDestination(character->LevelSerial()));
        Lose(GameOverFailType::OutOfAmmo);
    }
    character->StartAllEnemiesAnimation();
}

// Sends the character on once the bullet has landed and the reload is finished. The serial is the
// one read when the wait was started.
engine::Routine FirstPersonState::WaitForNextDestination(int serial) {
    co_await engine::NextFrame();
    while (_isShowingBullet) co_await engine::NextFrame();
    while (_isEmpty) co_await engine::NextFrame();
    // A wait begun before the level ended (and a continue) must not move the character on.
    if (serial != character->LevelSerial() && !character->extraLifeAfterTransition) co_return;
    if (character->Agent()) character->Agent()->SetEnabled(true);
    // With an extra life the agent is on again, but the state is left as it is.
    if (character->extraLifeAfterTransition) co_return;
    // The point is read before the state changes, because Exit moves on to the next point. Its
    // leaveAnimation chooses between the wall jump and the plain run.
    PointController* p = character->CurrentPoint();
    if (p && p->leaveAnimation == AnimationType::JumpOnWall)
        character->ChangeState(&character->JumpState);
    else
        character->ChangeState(&character->ThirdPersonState);
}

// Leaves the scope view in step with the camera. The move and the wait both last 0.35 seconds, so
// the first-person objects are switched off only when the third-person camera has reached its
// place.
engine::Routine FirstPersonState::Exit() {
    co_await State::Exit();
    Character* c = character;
    if (c->characterStatusData.isCrawling) {
        c->SetAnimBool("Cover", false);
        c->SetAnimBool("Crawling", false);
    }
    c->SetAnimBool("Cover", false);
    c->SetAnimBool("Aiming", false);
    if (c->thirdPersonCameraObject)
        engine::Tween::MoveLocal(c->thirdPersonCameraObject->transform(), c->firstThirdPersonCameraPosition, 0.35f)
            .SetEase(engine::Ease::InExpo);
    co_await engine::Seconds(0.35f);
    // The identity rotation, with w first, so the next aim doesn't start from the old one.
    if (c->firstPersonCamera) c->firstPersonCamera->transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    if (c->firstPersonParent) c->firstPersonParent->SetActive(false);
    if (c->thirdPersonParent) c->thirdPersonParent->SetActive(true);
    if (c->thirdPersonCameraObject) c->thirdPersonCameraObject->SetActive(true);
    // After the game is over the current point is kept.
    if (!c->GameIsOver()) c->NextPoint();
    co_await engine::Seconds(0.15f);
}


}  // namespace game
