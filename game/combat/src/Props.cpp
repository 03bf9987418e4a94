/*
 * Carries out what happens when a shot lands on a prop: an explosive goes off, a vehicle part
 * blows up, a roped container is let loose, or a swatter prop hits its listed enemies.
 * ExplosionTrigger and VehiclePartTrigger share Blast, which chars the wreck, spawns fire, hits
 * enemies and starts the delayed group report; their OnEnemyShot then pushes nearby rigidbodies.
 * Results leave through the combat hub, stat events and analytics. Objects are held by handles
 * that may have gone empty, so each is read and tested just before use.
 */
#include "game_combat/Props.hpp"

#include "Feedback.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_math/Random.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_render/Components.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/EnemyParts.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_services/Analytics.hpp"

namespace game {

using namespace engine;

namespace {
bool g_sfxOn = true;
bool g_sfxHooked = false;

// Follows the settings' sound switch once there is a hub.
void HookSfx() {
    // The flag is set only when a hub was found, so a call that comes too early tries again next
    // time, and later calls cannot add a second listener.
    if (g_sfxHooked) return;
    if (auto* hub = combat::Hub()) {
        g_sfxHooked = true;
        hub->OnChangeSfxEvent.Add(hub, [](bool on) { g_sfxOn = on; });
    }
}
}  // namespace

bool CombatSound::SfxOn() {
    HookSfx();
    return g_sfxOn;
}

void TriggerAdjustEvent(const std::string& adjustEventKey) {
    BaseLevelController* lc = BaseLevelController::Instance();
    // Without a level controller the event counts as level 1; on level 7 the value sent is
    // "explosive_kill_level7".
    int level = lc ? lc->CurrentLevel() : 1;
    AnalyticEventController::SendEvent(adjustEventKey, "explosive_kill_level" + std::to_string(level));
}

namespace {
// What a blast leaves: the prop's own shapes charred and slumped (a wreck, not the whole prop
// beside its own smoke), burnt objects blackened.
void Char(GameObject* root, bool slump) {
    if (!root) return;
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
        Material& m = r->material;
        // White (1, 1, 1) becomes (0.19, 0.165, 0.15), a warm near-black; the small constants keep
        // pure black from staying flat black. Alpha is kept.
        m.color = Color(m.color.r * 0.16f + 0.03f, m.color.g * 0.14f + 0.025f, m.color.b * 0.13f + 0.02f, m.color.a);
        m.emission = Color::Black;
        m.detail = SurfaceDetail::Concrete;
        // Height and scale shrink by the same factor, so parts stay stacked: a unit cube centred
        // at y 0.5 moves to 0.225 with half-height 0.225 and still rests on 0. The root is left
        // alone because its transform carries all the others.
        if (slump && r->transform() != root->transform()) {
            Transform* t = r->transform();
            Vec3 s = t->LocalScale(), p = t->LocalPosition();
            t->SetLocalScale(Vec3(s.x * 1.08f, s.y * 0.45f, s.z * 1.08f));
            t->SetLocalPosition(Vec3(p.x, p.y * 0.45f, p.z));
        }
    }
}

// Our shapes are centred on their objects: a fire on an object burns on its top, not inside it.
Vec3 TopOf(GameObject* o) { return Vec3(0, o && o->GetComponent<MeshRenderer>() ? 0.5f : 0.0f, 0); }
}  // namespace

GameObject* SpawnChild(const TemplateRef& ref, Transform* parent) {
    if (!ref) return nullptr;
    auto t = ref.Get();
    return t ? SceneLoader::Instantiate(*t, parent) : nullptr;
}

void BurnSurroundings(const TemplateRef& explodeParticle, const TemplateRef& fireParticle,
                      const std::vector<Ref<GameObject>>& staticObjects, const std::vector<Ref<GameObject>>& physicalObjects) {
    for (auto& ref : staticObjects)
        if (GameObject* o = ref.Get()) {
            SpawnChild(explodeParticle, o->transform());
            // The offset is local to the burning object, so it scales and moves with it.
            if (GameObject* fire = SpawnChild(fireParticle, o->transform()))
                fire->transform()->SetLocalPosition(
                    Vec3(Random::RangeFloat(-0.5f, 0.5f), 0, static_cast<float>(Random::RangeInt(-1, 1))) + TopOf(o));
        }
    for (auto& ref : physicalObjects)
        if (GameObject* o = ref.Get()) {
            // The push that follows Blast reaches only colliders with an attached rigidbody, so
            // loose objects get both parts here first.
            if (!o->GetComponent<Rigidbody>()) o->AddComponent<Rigidbody>();
            if (!o->GetComponent<BoxCollider>()) o->AddComponent<BoxCollider>();
            SpawnChild(explodeParticle, o->transform());
            if (GameObject* fire = SpawnChild(fireParticle, o->transform())) fire->transform()->SetLocalPosition(TopOf(o));
        }
}

// ---- ExplosionTrigger

void ExplosionTrigger::Start() {
    if (auto* hub = combat::Hub()) {
        // The listener captures the handle, not the component, and does nothing once the source is
        // gone.
        Ref<AudioSource> src = audioSource;
        hub->OnChangeSfxEvent.Add(this, [src](bool on) {
            if (AudioSource* s = src.Get()) s->mute = !on;
        });
    }
    // The event reports changes only, so the starting state is set by hand.
    if (AudioSource* s = audioSource.Get()) s->mute = !CombatSound::SfxOn();
}

void ExplosionTrigger::OnEnemyShot(Vec3 shootDirection, const RaycastHit& hit) {
    // Props may list each other in otherShootables; this test ends such a loop, since Blast sets
    // the flag before the chain runs.
    if (_isTrigger) return;
    combat::HapticHeavy();
    if (!adjustEventKey.empty()) TriggerAdjustEvent(adjustEventKey);
    Blast(shootDirection, hit, true);

    RaycastHit none;
    for (auto& other : otherShootables)
        if (BaseShootable* s = other.Get()) {
            // Blast spawns its particles at hit.point, so a chained prop needs its own position
            // there, not the first prop's.
            none.point = s->transform()->Position();
            s->OnEnemyShot(shootDirection, none);
        }
    Vec3 center = transform()->Position();
    for (Collider* c : Physics::OverlapSphere(center, radius, Physics::AllLayers))
        if (Rigidbody* rb = c->attachedRigidbody()) rb->AddExplosionForce(1250.0f, center, radius, 1.5f, ForceMode::Force);
}


void ExplosionTrigger::Blast(Vec3 shootDirection, const RaycastHit& hit, bool withStats) {
    _isTrigger = true;
    if (AudioSource* s = audioSource.Get()) s->Play();
    // Charring comes before spawning: Char walks the child renderers, and effects already parented
    // here would be darkened too.
    Char(gameObject(), true);
    for (auto& ref : staticObjects) Char(ref.Get(), false);
    for (auto& ref : physicalObjects) Char(ref.Get(), false);

    Transform* self = transform();
    SpawnTemplate(explodeParticle, hit.point, Quat(1, 0, 0, 0), self);
    SpawnTemplate(baseFireParticle, hit.point, Quat(1, 0, 0, 0), self);
    SpawnTemplate(baseSmokeParticle, hit.point, Quat(1, 0, 0, 0), self);

    BurnSurroundings(explodeParticle, fireParticle, staticObjects, physicalObjects);

    if (!enemyControllers.empty()) {
        // Controllers go 1.25 s after a death: the weak handles read none then.
        for (auto& ref : enemyControllers)
            if (EnemyController* e = ref.Get()) {
                e->Hit(shootDirection, hit, BodyPart::Body, true);
                if (withStats) combat::RaiseStat(GameStatType::Explosion);
            }
        StartRoutine(ReportGroup());
    }
    // A kinematic body ignores forces, so civilians are released before the caller's push.
    for (auto& ref : civilianControllers)
        if (CivilianController* c = ref.Get()) c->SetKinematic(false);
}

Routine ExplosionTrigger::ReportGroup() {
    co_await Seconds(1.25f);
    if (auto* hub = combat::Hub()) hub->OnMultipleEnemyDeadEvent.Raise(enemyControllers);
}

// ---- VehiclePartTrigger

void VehiclePartTrigger::OnEnemyShot(Vec3 shootDirection, const RaycastHit& hit) {
    if (_isTrigger) return;
    combat::HapticHeavy();
    // No chain to other props, no analytics event and no Explosion stats for a vehicle part;
    // onShootTrigger is raised last, after the push.
    Blast(shootDirection, hit, false);
    Vec3 center = transform()->Position();
    for (Collider* c : Physics::OverlapSphere(center, radius, Physics::AllLayers))
        if (Rigidbody* rb = c->attachedRigidbody()) rb->AddExplosionForce(1250.0f, center, radius, 1.5f, ForceMode::Force);
    onShootTrigger.Raise();
}

// ---- Container

void Container::OnEnemyShot(Vec3, const RaycastHit&) {
    if (_isHit) return;
    combat::HapticHeavy();
    _isHit = true;
    if (!adjustEventKey.empty()) TriggerAdjustEvent(adjustEventKey);
    if (!GetComponent<BoxCollider>()) gameObject()->AddComponent<BoxCollider>();
    for (auto& rope : ropeGameObjects)
        if (GameObject* r = rope.Get()) r->SetActive(false);
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) rb = gameObject()->AddComponent<Rigidbody>();
    // The ropes are already off, so the body can now fall under physics.
    rb->isKinematic = false;
    rb->mass = 500;
    StartRoutine(DropOnEnemies());
}

Routine Container::DropOnEnemies() {
    // Enemies are hit by this timer, not by contact with the container.
    co_await Seconds(0.25f);
    RaycastHit none;
    for (auto& ref : enemyControllers)
        if (EnemyController* e = ref.Get()) {
            e->Hit(Vec3(0.0f), none, BodyPart::Body, false);
            combat::RaiseStat(GameStatType::Explosion);
        }
}

void ContainerTrigger::Trigger() {
    if (GameObject* l = leftDoor.Get()) Tween::RotateLocal(l->transform(), Vec3(0, 102.076f, 0), 0.5f);
    if (GameObject* r = rightDoor.Get()) Tween::RotateLocal(r->transform(), Vec3(0, -102.076f, 0), 0.5f);
}

// ---- SwatterShootable

void SwatterShootable::Start() {
    for (auto& p : particleObjects)
        if (GameObject* o = p.Get()) o->SetActive(false);
}

// Null when the list is empty or its first handle is; later entries are not tried.
EnemyController* SwatterShootable::FirstAffectedEnemy() const {
    return affectedEnemies.empty() ? nullptr : affectedEnemies.front().Get();
}

void SwatterShootable::OnEnemyShot(Vec3, const RaycastHit& hit) {
    for (auto& p : particleObjects)
        if (GameObject* o = p.Get()) o->SetActive(true);
    if (!adjustEventKey.empty()) TriggerAdjustEvent(adjustEventKey);
    bool anyDies = false;
    for (auto& ref : affectedEnemies)
        if (EnemyController* e = ref.Get()) {
            // Read before Hit, which may change the answer. If the listed enemies were all dead
            // already, or none is left, anyDies stays false.
            anyDies = anyDies || !e->IsDead();
            e->Hit(Vec3(0.0f), hit, BodyPart::Body, false);
            combat::RaiseStat(GameStatType::Explosion);
        }
    // Nobody new dies, so no death report would ever release the bullet camera and the scope.
    if (!anyDies) StartRoutine(ReleaseIfNobodyDies());
}

Routine SwatterShootable::ReleaseIfNobodyDies() {
    co_await Seconds(1.25f);
    if (auto* hub = combat::Hub()) hub->OnMultipleEnemyDeadEvent.Raise(affectedEnemies);
}

}  // namespace game
