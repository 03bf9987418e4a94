/*
 * Flies a visible bullet to a hit that was already computed and films it with cameras on rails.
 * FireBullet spawns and launches the bullet, then StartSequence picks a track with free room and
 * ties it to the bullet. Update watches the remaining distance and calls ChangeCamera near the
 * target, which sets up the closing shot and starts Finish to restore the normal view. The struck
 * object reacts only when the bullet arrives, in Bullet::Update. TimeScaleController and
 * TimeController both write the global Time::timeScale, so a change to either affects the other.
 */
#include "game_combat/BulletTime.hpp"

#include <algorithm>
#include <cmath>

#include "Feedback.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_math/Random.hpp"
#include "game_combat/BaseShootable.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_flow/GameLogger.hpp"

namespace game {

using namespace engine;

// ---- Bullet

void Bullet::Launch(float force, const RaycastHit& rayHit) {
    hit = rayHit;
    // The collider's own transform is preferred, because Update starts its search for a shootable
    // at this object and climbs from there.
    hitTransform = rayHit.collider ? rayHit.collider->transform() : rayHit.transform;
    hitPoint = rayHit.point;
    shootingForce = force;
    isEnemyShot = false;
}

void Bullet::Update() {
    float dt = Time::deltaTime;
    // Speed builds up by 10 units per second until it reaches shootingForce, which must not be
    // negative or the clamp bounds would be reversed. With shootingForce 30, a current value of 5
    // and a 0.02 s frame, it becomes 5.2 and the bullet moves 0.104 units.
    _currentForce = std::clamp(_currentForce + 10.0f * dt, -shootingForce, shootingForce);
    Vec3 pos = transform()->Position();
    Vec3 delta = hitPoint - pos;
    float dist = glm::length(delta);
    float step = _currentForce * dt;
    // Landing on hitPoint itself, instead of stepping past it, is what lets the zero-distance
    // arrival test below succeed.
    if (dist <= step)
        transform()->SetPosition(hitPoint);
    else if (dist > 0)
        transform()->SetPosition(pos + delta / dist * step);
    if (Transform* visual = visualTransform.Get()) visual->Rotate(Vec3(0, 0, 1200.0f * dt), Space::Self);

    if (glm::length(hitPoint - transform()->Position()) <= 0.0f) {
        if (!isEnemyShot) {
            // The first shootable on the struck collider's object or its parents, as the shot found it.
            Transform* struck = hitTransform.Get();
            if (BaseShootable* target = struck ? BaseShootable::Find(struck->gameObject()) : nullptr) {
                // Set before the call, so one launch delivers at most one shot to the target.
                isEnemyShot = true;
                target->OnEnemyShot(transform()->Forward(), hit);
                if (auto* again = struck ? BaseShootable::Find(struck->gameObject()) : nullptr) again->SpawnDecal(hit);
            }
        }
        // Switched off rather than destroyed: the controller still reads the bullet's position and
        // hitTransform, and Finish destroys the object.
        gameObject()->SetActive(false);
    }
}

// ---- tracks and carts

bool RigcamEnemyPathController::CheckIfPathISClear(Transform* target, float, const Quat& orientation) {
    // The room counts as free unless a solid collider in the box sits on an excluded layer;
    // colliders on other layers are tolerated, and so is a missing box or target. The distance
    // argument is ignored.
    BoxCollider* box = boxCollider.Get();
    if (!box || !target) return true;
    Vec3 center = target->Position() + box->center;
    Vec3 half = box->size * 0.5f;
    for (Collider* c : Physics::OverlapBox(center, half, orientation, Physics::AllLayers, QueryTriggerInteraction::Ignore)) {
        int layer = c->gameObject()->layer;
        // Despite the name, excludedMasks holds plain layer numbers, not bit masks.
        if (std::find(excludedMasks.begin(), excludedMasks.end(), layer) != excludedMasks.end()) {
            GameLogger::LogError("not free");
            return false;
        }
    }
    return true;
}

void CameraCartController::Awake() {
    if (!cart) cart = GetComponent<DollyCart>();
    if (!virtualCamera) virtualCamera = GetComponentInChildren<VirtualCamera>(true);
}

void CameraCartController::InitDolly(SmoothPath* dollyTrack, Transform* target, float speed) {
    DollyCart* c = cart.Get();
    if (!c) return;
    // Zero keeps the speed already set on the cart, which the closing shot relies on.
    if (speed != 0) c->speed = speed;
    c->SetPath(dollyTrack);
    c->position = 0;
    c->Place();
    if (followTarget)
        if (VirtualCamera* vc = virtualCamera.Get()) vc->LookAt(target);
}

// ---- time scale

void TimeScaleController::Awake() { newTimeScale = Time::timeScale / slowFactor; }

// The physics step shrinks with the time scale. With slowFactor 10 and a scale of 1 at Awake, the
// scale becomes 0.1 and a 0.02 s step becomes 0.002 s, so the number of steps per real second
// stays the same.
void TimeScaleController::SlowDownTime() {
    if (_slowed) return;  // one slow-down per speed-up
    _slowed = true;
    Time::timeScale = newTimeScale;
    Time::fixedDeltaTime /= slowFactor;
    Time::maximumDeltaTime /= slowFactor;
}

void TimeScaleController::SpeedUpTime() {
    // Finish also gets here when ChangeCamera found no closing track and slowed nothing, so the
    // scale is set regardless of the flag.
    Time::timeScale = 1;
    if (!_slowed) return;  // nothing was slowed: the steps are already right
    _slowed = false;
    Time::fixedDeltaTime *= slowFactor;
    Time::maximumDeltaTime *= slowFactor;
}

// ---- BulletTimeController

void BulletTimeController::Awake() {
    if (!_instance) _instance = this;
    timeScaleController = GetComponent<TimeScaleController>();
    if (!timeScaleController) timeScaleController = gameObject()->AddComponent<TimeScaleController>();
}

// Only drops references and destroys nothing, so Finish must destroy the track, cart and bullet
// first. The chosen enemy and the top-camera choice are left alone, since StartSequence stores
// them before calling this.
void BulletTimeController::Reset() {
    isLastCameraActive = false;
    trackInstance = nullptr;
    dollyInstance = nullptr;
    activeBullet = nullptr;
    _trackObject = nullptr;
    _cartObject = nullptr;
    clearTracks.clear();
    targetPosition = Vec3(0.0f);
}

namespace {
GameObject* InstantiateTemplate(const TemplateRef& ref, Transform* parent = nullptr) {
    if (!ref) return nullptr;
    auto t = ref.Get();
    return t ? SceneLoader::Instantiate(*t, parent) : nullptr;
}
}  // namespace

// Returns false without a bullet or a usable track; activeBullet then stays null, so Update does
// nothing and the bullet flies on without these cameras.
bool BulletTimeController::StartSequence(Bullet* bullet, Vec3 target, bool topCamera, EnemyController* enemyController) {
    _topCamera = topCamera;
    if (GameObject* sc = scopeCanvas.Get()) sc->SetActive(false);
    _enemyController = enemyController;
    Reset();
    if (!bullet) return false;
    Transform* bt = bullet->transform();
    float distance = glm::length(bt->Position() - target);

    std::vector<const BulletTrackingSetup*> candidates;
    for (const BulletTrackingSetup& s : bulletTackingSetup)
        if (s.minDistance < distance && distance < s.maxDistance) candidates.push_back(&s);

    // Each candidate's track is built once to ask whether its room is free; the chosen one stays.
    std::vector<GameObject*> built;
    for (const BulletTrackingSetup* s : candidates) {
        GameObject* go = InstantiateTemplate(s->avaliableTrack);
        auto* rig = go ? go->GetComponent<RigcamPathController>() : nullptr;
        if (rig && rig->CheckIfPathISClear(bt, distance, bt->Rotation())) {
            // Both lists grow together, so a single index later selects the setup and its built
            // track.
            clearTracks.push_back(s);
            built.push_back(go);
        } else if (go) {
            DestroyImmediate(go);
        }
    }
    if (clearTracks.empty()) return false;
    int pick = Random::RangeInt(0, static_cast<int>(clearTracks.size()));
    for (int i = 0; i < static_cast<int>(built.size()); ++i)
        if (i != pick) DestroyImmediate(built[i]);
    const BulletTrackingSetup* chosen = clearTracks[pick];

    activeBullet = bullet;
    targetPosition = target;
    _running = true;

    // The template's own placement is the track's offset from the bullet.
    GameObject* track = built[pick];
    Vec3 offset = track->transform()->Position();
    Quat turn = track->transform()->Rotation();
    // As a child of the bullet the track travels with it. The placement had to be read first,
    // because Position and Rotation are world values that change with the parent.
    track->transform()->SetParent(bt, false);
    track->transform()->SetLocalPositionAndRotation(offset, turn);
    _trackObject = track;
    auto* rig = track->GetComponent<RigcamPathController>();
    trackInstance = rig && rig->path ? rig->path.Get() : track->GetComponentInChildren<SmoothPath>();

    GameObject* cartObject = InstantiateTemplate(chosen->avaliableDolly);
    _cartObject = cartObject;
    dollyInstance = cartObject ? cartObject->GetComponent<CameraCartController>() : nullptr;

    if (GameObject* brain = cameraBrain.Get()) brain->SetActive(true);
    if (GameObject* c = canvas.Get()) c->SetActive(false);

    SmoothPath* path = trackInstance.Get();
    // Scales the cart so that it covers the whole path in the time the bullet needs at full
    // shootingForce. With force 50, distance 100 and a path of 20, the cart gets speed 10 and both
    // take 2 s. Without a path the result is 0, which keeps the cart's own speed.
    float speed = (path && distance > 0) ? bullet->shootingForce * path->PathLength() / distance : 0;
    if (auto* cart = dollyInstance.Get()) cart->InitDolly(path, bt, speed);
    OnSequenceStarted.Raise();
    return true;
}

void BulletTimeController::Update() {
    Bullet* b = activeBullet.Get();
    // distanceToChangeCamera must be above zero: a bullet resting on the target has distance 0,
    // which still has to be smaller for the sequence to end.
    if (b && glm::length(b->transform()->Position() - targetPosition) < distanceToChangeCamera) ChangeCamera();
}

void BulletTimeController::ChangeCamera() {
    // Update keeps calling while the bullet is in range, so this flag holds the closing shot and
    // Finish to one run until Reset clears it.
    if (isLastCameraActive) return;
    isLastCameraActive = true;
    if (GameObject* t = _trackObject.Get()) Destroy(t);
    if (GameObject* c = _cartObject.Get()) Destroy(c);
    trackInstance = nullptr;
    dollyInstance = nullptr;

    Bullet* bullet = activeBullet.Get();
    Transform* hitT = bullet ? bullet->hitTransform.Get() : nullptr;
    if (hitT) {
        // Entry 0 is the normal closing shot and entry 1 the top view. If the entry or its track
        // is missing, there is no slow-down, but Finish still runs and ends the sequence.
        std::size_t index = _topCamera ? 1 : 0;
        if (index < enemyTrackingSetup.size()) {
            const TargetTrackingSetup& setup = enemyTrackingSetup[index];
            if (GameObject* track = InstantiateTemplate(setup.avaliableTrack)) {
                // Only the heading is taken, so the track stands upright: bullet angles of (12,
                // 90, 5) give (0, 90, 0).
                float yaw = bullet->transform()->Root()->EulerAngles().y;
                track->transform()->SetPositionAndRotation(hitT->Position(), Math::Euler(0, yaw, 0));
                _trackObject = track;
                auto* rig = track->GetComponent<RigcamPathController>();
                trackInstance = rig && rig->path ? rig->path.Get() : track->GetComponentInChildren<SmoothPath>();
                GameObject* cartObject = InstantiateTemplate(setup.avaliableDolly);
                _cartObject = cartObject;
                dollyInstance = cartObject ? cartObject->GetComponent<CameraCartController>() : nullptr;
                EnemyController* enemy = _enemyController.Get();
                Transform* look = enemy ? enemy->transform() : hitT;
                if (auto* cart = dollyInstance.Get()) cart->InitDolly(trackInstance.Get(), look, 0);
                if (auto* tsc = timeScaleController.Get()) tsc->SlowDownTime();
            }
        }
    }
    StartRoutine(Finish());
}

Routine BulletTimeController::Finish() {
    // Waits in real time because the scale may be lowered; 2 scaled seconds at a scale of 0.1
    // would last 20.
    co_await RealSeconds(finishingCameraDuration);
    if (GameObject* brain = cameraBrain.Get()) brain->SetActive(false);
    if (GameObject* c = canvas.Get()) c->SetActive(true);
    if (auto* tsc = timeScaleController.Get()) tsc->SpeedUpTime();
    if (GameObject* t = _trackObject.Get()) Destroy(t);
    if (GameObject* c = _cartObject.Get()) Destroy(c);
    if (Bullet* b = activeBullet.Get()) Destroy(b->gameObject());
    if (GameObject* sc = scopeCanvas.Get()) sc->SetActive(true);
    if (GameObject* fp = firstPersonCamera.Get()) fp->SetActive(true);
    // Must come after the destroying above, which needs the references this clears.
    Reset();
    _running = false;
}

Bullet* BulletTimeController::FireBullet(const TemplateRef& bulletTemplate, Transform* spawnNode, float shootingForce,
                                         const RaycastHit& hit, EnemyController* targetEnemy) {
    if (!spawnNode) return nullptr;
    GameObject* go = InstantiateTemplate(bulletTemplate);
    if (!go) return nullptr;
    // The spawn node's rotation also sets the shot direction, since the bullet later passes its
    // Forward to OnEnemyShot.
    go->transform()->SetPositionAndRotation(spawnNode->Position(), spawnNode->Rotation());
    auto* bullet = go->GetComponent<Bullet>();
    if (!bullet) bullet = go->AddComponent<Bullet>();
    // Comes before StartSequence, which reads shootingForce to work out the cart speed.
    bullet->Launch(shootingForce, hit);
    StartSequence(bullet, hit.point, false, targetEnemy);
    return bullet;
}

// ---- TimeController

void TimeController::Awake() { ClaimInstance(this); }

void TimeController::Update() {
    GameManager* gm = GameManager::Instance();
    if ((gm && gm->isTutorial) || _isSettings) return;
    // Climbs back to 1 in a straight line, using unscaled time so that it also recovers from a
    // scale of 0. With slowdownLength 2, a 0.1 s frame adds 0.05. slowdownLength must not be zero.
    Time::timeScale = std::clamp(Time::timeScale + (1.0f / slowdownLength) * Time::unscaledDeltaTime, 0.0f, 1.0f);
}

void TimeController::DoSlowmotion() {
    Time::timeScale = slowdownFactor;
    // Keeps physics at 50 steps per real second at the slowed scale: a factor of 0.05 gives a step
    // of 0.001 s.
    Time::fixedDeltaTime = Time::timeScale * 0.02f;
}

void TimeController::StopGame() {
    // Without this flag Update would start raising the scale from 0 again on the next frame.
    _isSettings = true;
    Time::timeScale = 0;
}

void TimeController::ResumeGame() {
    _isSettings = false;
    Time::timeScale = 1;
}

}  // namespace game
