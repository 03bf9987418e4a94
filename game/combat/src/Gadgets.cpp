/*
 * Provides three set pieces: a bobbing arrow over a target enemy, water that lifts bodies, and a
 * helicopter that patrols until shot down. The arrow listens on the event hub and closes when its
 * own enemy is hit. The water tracks trigger entries and exits and applies its force in the
 * physics step. The helicopter moves either by a tween or by the patrol in Update, with
 * isSpecialMove deciding which; a hit sets off one chain that kills the listed enemies, triggers
 * linked shootables and throws nearby bodies.
 */
#include "game_combat/Gadgets.hpp"

#include <algorithm>

#include "Feedback.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/EnemyParts.hpp"
#include "game_combat/Props.hpp"
#include "game_flow/GameLogger.hpp"

namespace game {

using namespace engine;

// ---- ArrowTarget

void ArrowTarget::Start() {
    GameObject* enemy = target.Get();
    if (!enemy) {
        GameLogger::LogError("Target not defined!");
        return;
    }
    // Attached without keeping the world pose, then placed height units above the enemy's origin,
    // so the arrow follows the enemy about.
    transform()->SetParent(enemy->transform(), false);
    transform()->SetLocalPosition(Vec3(0, height, 0));
    if (GameObject* model = arrowModel.Get()) model->SetActive(false);
    // Bound to this arrow: the hub raises the event at every later hit, long after the arrow is gone.
    if (auto* hub = combat::Hub())
        hub->OnArrowCloseEvent.Add(this, [this](EnemyController* struck) {
            // The event is raised for other enemies too, so the arrow has to pick out its own.
            if (struck && target && struck->gameObject() == target.Get()) Close();
        });
}

void ArrowTarget::OpenArrow() {
    _isActive = true;
    GameObject* model = arrowModel.Get();
    if (!model) return;
    model->SetActive(true);
    Transform* t = model->transform();
    Vec3 p = t->LocalPosition();
    // The three tweens loop without end, so their ids are kept for Close and OnDestroy to cancel.
    _arrowMoveTweenId = Tween::MoveLocal(t, Vec3(p.x, -0.175f, p.z), 0.5f).SetLoops(-1, LoopType::PingPong).SetTarget(model).Id();
    _arrowRotateTweenId =
        Tween::RotateLocal(t, Vec3(0, 180, 0), 1.5f).SetDelay(0.25f).SetLoops(-1, LoopType::PingPong).SetTarget(model).Id();
    _arrowScaleTweenId = Tween::Scale(t, Vec3(1.375f), 0.5f).SetLoops(-1, LoopType::PingPong).SetTarget(model).Id();
}

void ArrowTarget::Close() {
    if (GameObject* model = arrowModel.Get()) model->SetActive(false);
    Tween::Cancel(_arrowMoveTweenId);
    Tween::Cancel(_arrowRotateTweenId);
    Tween::Cancel(_arrowScaleTweenId);
    _arrowMoveTweenId = _arrowRotateTweenId = _arrowScaleTweenId = -1;
    Destroy(gameObject());
}

// Covers an arrow destroyed by other means than Close, for instance along with its parent; its
// endless tweens have to be stopped then too.
void ArrowTarget::OnDestroy() {
    Tween::Cancel(_arrowMoveTweenId);
    Tween::Cancel(_arrowRotateTweenId);
    Tween::Cancel(_arrowScaleTweenId);
}

// ---- WaterPhysics

std::size_t WaterPhysics::InsideCount() const {
    return static_cast<std::size_t>(std::count_if(_inside.begin(), _inside.end(), [](const auto& c) { return bool(c); }));
}

void WaterPhysics::OnTriggerEnter(Collider& other) {
    // A collider listed twice would be pushed twice per step.
    for (const auto& c : _inside)
        if (c.Get() == &other) return;
    _inside.emplace_back(&other);
}

void WaterPhysics::OnTriggerExit(Collider& other) {
    // Also sweeps out handles whose colliders have been destroyed; until then InsideCount and
    // FixedUpdate skip them.
    _inside.erase(std::remove_if(_inside.begin(), _inside.end(), [&](const Ref<Collider>& c) { return !c || c.Get() == &other; }),
                  _inside.end());
}

void WaterPhysics::FixedUpdate() {
    for (const auto& ref : _inside) {
        Collider* c = ref.Get();
        if (!c || !c->gameObject()->CompareTag("Enemy")) continue;
        if (Rigidbody* body = c->attachedRigidbody()) body->AddForce(Vec3(0, force, 0), ForceMode::Force);
    }
}

// ---- Helicopter

void Helicopter::Start() {
    _currentIndex = 0;
    _initialTransformPosition = transform()->Position();
    _isEngineOn = startInit;
    _started = true;
    if (_isEngineOn)
        if (AudioSource* s = audioSource.Get()) {
            s->mute = !CombatSound::SfxOn();
            if (!s->IsPlaying()) s->Play();
        }
}

int Helicopter::LiveEnemyCount() const {
    int n = 0;
    for (const auto& e : enemyControllers)
        if (e && !e->IsDead()) ++n;
    return n;
}

void Helicopter::Update() {
    if (!_isEngineOn) return;
    float dt = Time::deltaTime;
    for (const PropellerData& p : propellerData) {
        Transform* rotor = p.propeller.Get();
        if (!p.isOnPropeller || !rotor || glm::length(p.axis) < 1e-6f) continue;
        // Multiplying on the right turns the rotor about its own axis. At 360 degrees per second
        // and a 0.02 s frame this adds 7.2 degrees.
        rotor->SetLocalRotation(rotor->LocalRotation() *
                                glm::angleAxis(glm::radians(p.propellerRotateSpeed * dt), glm::normalize(p.axis)));
    }
    if (isSpecialMove || !isMove || positions.empty()) return;
    Vec3 target = _initialTransformPosition + positions[_currentIndex];
    Vec3 pos = transform()->Position();
    // Covers a share of the remaining way, so the approach slows near the target: with moveSpeed 2
    // and a 0.02 s frame, 4 percent. The clamp stops a long frame from overshooting. Since the gap
    // shrinks but rarely closes, less than 0.1 units counts as arrived.
    transform()->SetPosition(pos + (target - pos) * std::clamp(dt * moveSpeed, 0.0f, 1.0f));
    if (glm::length(target - transform()->Position()) < 0.1f)
        _currentIndex = (_currentIndex + 1) % static_cast<int>(positions.size());
}

void Helicopter::Highlight() {
    for (const PropellerData& p : propellerData)
        if (Transform* rotor = p.propeller.Get()) rotor->gameObject()->layer = kHighlightLayer;
}

void Helicopter::StartEngine() {
    if (_isTrigger) return;  // a wreck stays down
    _isEngineOn = true;
    if (AudioSource* s = audioSource.Get())
        if (!s->IsPlaying()) s->Play();
    if (!isSpecialMove) Highlight();
}

void Helicopter::StartSpecialMove() {
    if (!isSpecialMove) return;
    StartEngine();
    // Before Start has run, the base position is not recorded yet, so it is taken here.
    if (!_started) _initialTransformPosition = transform()->Position();
    Vec3 to = _initialTransformPosition + specialPoint;
    float distance = glm::length(to - transform()->Position());
    float duration = specialMoveSpeed > 0 ? distance / specialMoveSpeed : 0;
    Ref<Helicopter> self(this);
    Tween::Move(transform(), to, duration).SetTarget(this).OnComplete([self] {
        Helicopter* h = self.Get();
        if (!h) return;
        // Hands over to the patrol: clearing the flag lets Update move the helicopter, and the
        // base shifts by specialPoint so that the offsets in positions apply around the new place.
        h->isSpecialMove = false;
        h->_initialTransformPosition += h->specialPoint;
        h->Highlight();
    });
}

void Helicopter::OnEnemyShot(Vec3 shootDirection, const RaycastHit& hit) {
    if (_isTrigger) return;
    combat::HapticHeavy();
    // Set before the chain begins, because a linked shootable may hit this helicopter in turn and
    // would otherwise start it all over.
    _isTrigger = true;
    if (AudioSource* s = explosionAudioSource.Get()) s->Play();
    if (AudioSource* s = audioSource.Get()) s->Stop();
    if (!adjustEventKey.empty()) TriggerAdjustEvent(adjustEventKey);

    Transform* self = transform();
    SpawnTemplate(explodeParticle, hit.point, Quat(1, 0, 0, 0), self);
    SpawnTemplate(baseFireParticle, hit.point, Quat(1, 0, 0, 0), self);
    SpawnTemplate(baseSmokeParticle, hit.point, Quat(1, 0, 0, 0), self);
    BurnSurroundings(explodeParticle, fireParticle, staticObjects, physicalObjects);

    // The helicopter falls apart: its parts drop on their own, burning.
    for (const auto& ref : selfObjects)
        if (GameObject* part = ref.Get()) {
            if (!part->GetComponent<Rigidbody>()) part->AddComponent<Rigidbody>();
            SpawnChild(explodeParticle, part->transform());
            if (GameObject* fire = SpawnChild(fireParticle, part->transform())) fire->transform()->SetLocalPosition(Vec3(0.0f));
            // Detached last and in its world pose, so the part falls from where it was mounted.
            part->transform()->SetParent(nullptr, true);
        }

    if (!enemyControllers.empty()) {
        // Controllers go 1.25 s after a death: walk the list by weak handle.
        for (const auto& ref : std::vector<Ref<EnemyController>>(enemyControllers))
            if (EnemyController* e = ref.Get()) {
                // The zero direction means no push, wall decal or blood, and true leaves the death
                // report to ReportGroup.
                e->Hit(Vec3(0.0f), hit, BodyPart::Body, true);
                combat::RaiseStat(GameStatType::Explosion);
            }
        StartRoutine(ReportGroup());
    }
    for (const auto& ref : civilianControllers)
        if (CivilianController* c = ref.Get()) c->SetKinematic(false);
    RaycastHit none;
    for (const auto& ref : std::vector<Ref<BaseShootable>>(otherShootables))
        if (BaseShootable* s = ref.Get()) {
            none.point = s->transform()->Position();
            s->OnEnemyShot(shootDirection, none);
        }
    onDestroyEvent.Raise();

    Vec3 center = self->Position();
    // Comes after the enemies and civilians have been released, because kinematic bodies would
    // ignore the force.
    for (Collider* c : Physics::OverlapSphere(center, radius, Physics::AllLayers))
        if (Rigidbody* rb = c->attachedRigidbody()) rb->AddExplosionForce(500.0f, center, radius, 2.0f, ForceMode::Force);
    _isEngineOn = false;
}

Routine Helicopter::ReportGroup() {
    // The report releases the scope even when every listed enemy was dead already.
    co_await Seconds(1.25f);
    if (auto* hub = combat::Hub()) hub->OnMultipleEnemyDeadEvent.Raise(enemyControllers);
}

}  // namespace game
