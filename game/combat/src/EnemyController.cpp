/*
 * Carries an enemy from idling through cover and burst fire to a ragdoll death. Init rolls the
 * random weapon, burst size and timings; CoverFacing shows the weapon and sets _isCover, which
 * opens the firing cycle in Update. _isDead and _isStop close that cycle again. Shots arrive
 * through an EnemyHit on the struck part, which forwards them to its owner's Hit, while a blast
 * calls Hit directly. An accepted hit ends by starting ReportDeath, which announces the death and
 * removes the controllers after a pause, leaving the body in the scene.
 */
#include "game_combat/EnemyController.hpp"

#include <algorithm>

#include "Feedback.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_math/Random.hpp"
#include "engine_nav/NavMeshAgent.hpp"
#include "engine_render/Components.hpp"
#include "game_combat/EnemyParts.hpp"
#include "game_combat/EnemyPatrolling.hpp"

namespace game {

using namespace engine;

namespace {
const char* IdleName(EnemyIdleAnimationType t) {
    switch (t) {
        case EnemyIdleAnimationType::Idle1: return "Idle1";
        case EnemyIdleAnimationType::Idle2: return "Idle2";
        case EnemyIdleAnimationType::Idle3: return "Idle3";
        case EnemyIdleAnimationType::Idle4: return "Idle4";
        case EnemyIdleAnimationType::Swim: return "Swim";
    }
    return "Idle1";
}
const char* CoverName(EnemyCoverAnimationType t) {
    return t == EnemyCoverAnimationType::Cover2 ? "Cover2" : "Cover1";
}
bool IsZero(const Vec3& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
}  // namespace

void EnemyController::Init() {
    _enemyParticle = GetComponent<EnemyParticle>();
    // The upper bound is excluded, as the list picks below rely on, so a burst is 3 or 4 shots.
    _bulletCount = Random::RangeInt(3, 5);
    _fireRate = Random::RangeFloat(0.15f, 0.3f);
    _delay = Random::RangeFloat(0.5f, 1.5f);

    if (useOutfit)
        for (int i = 0; i < static_cast<int>(outfits.size()); ++i)
            if (GameObject* o = outfits[i].Get()) o->SetActive(i == outfitIndex);

    _selectedWeapon = nullptr;
    // An unarmed enemy may list no weapon at all: pick only from a non-empty list.
    if (firstArmedState) {
        if (!weapons.empty()) {
            int pick = Random::RangeInt(0, static_cast<int>(weapons.size()));
            _selectedWeapon = weapons[pick];
            for (int i = 0; i < static_cast<int>(weapons.size()); ++i)
                if (i != pick)
                    if (GameObject* w = weapons[i].Get()) w->SetActive(false);
        }
    } else {
        for (auto& w : weapons)
            if (w) w->SetActive(false);
        // The chosen weapon stays hidden here; CoverFacing shows it when the enemy takes cover.
        if (armed && !weapons.empty()) _selectedWeapon = weapons[Random::RangeInt(0, static_cast<int>(weapons.size()))];
    }

    if (auto* anim = animationController.Get()) anim->SetBool(IdleName(enemyIdleAnimationType), true);
}

void EnemyController::Cover(Character* character) {
#ifdef LS_COMBAT_CHARACTER
    if (character) {
        Vec3 p = character->transform()->Position();
        CoverFacing(&p);
        return;
    }
#else
    (void)character;
#endif
    CoverFacing(nullptr);
}

void EnemyController::CoverFacing(const Vec3* lookAt) {
    // Runs ahead of the _isCover test, so a repeated call still halts wandering that was switched
    // on again. A boss skips it.
    if (!isBoss) {
        if (auto* patrol = GetComponent<EnemyPatrolling>()) patrol->SetEnabled(false);
        if (auto* agent = GetComponent<NavMeshAgent>()) agent->SetEnabled(false);
        if (auto* anim = animationController.Get()) anim->SetBool("Walk", false);
    }
    if (_isCover) return;
    if (armed)
        if (GameObject* w = _selectedWeapon.Get()) w->SetActive(true);
    _isCover = true;
    if (auto* anim = animationController.Get()) {
        anim->SetBool("Cover", true);
        anim->SetBool(CoverName(enemyCoverAnimationType), true);
    }
    if (lookAt) {
        Vec3 dir = *lookAt - transform()->Position();
        // Dropping the height difference keeps the enemy upright when the target stands higher or
        // lower. The length test covers a target straight above, where normalizing would divide by
        // zero.
        dir.y = 0;
        if (glm::length(dir) > 1e-6f) transform()->SetRotation(Math::LookRotation(glm::normalize(dir)));
    }
}

void EnemyController::StopAnimation() {
    _isStop = true;
    if (auto* anim = animationController.Get()) anim->DisableAnimator();
}

void EnemyController::StartAnimation() {
    if (_isDead) return;
    _isStop = false;
    if (auto* anim = animationController.Get()) anim->EnableAnimator();
}

void EnemyController::Update() {
    if (combat::IsGameOver()) {
        if (auto* anim = animationController.Get()) anim->SetBool("Aiming", false);
        return;
    }
    if (!_isCover || !armed || _isDead || _isStop) return;
    _delayTimer += Time::deltaTime;
    // Each burst waits out _delay first. With _delay 1.0, _fireRate 0.2 and _bulletCount 3, shots
    // fall at roughly 1.2, 1.4 and 1.6 s, then the delay timer returns to zero and the wait begins
    // again. The fire timer stands still during the wait.
    if (_delayTimer < _delay) return;
    _fireRateTimer += Time::deltaTime;
    if (!(_fireRateTimer > _fireRate)) return;
    FireOnce();
    if (_currentBulletCount >= _bulletCount) {
        _delayTimer = 0;
        _currentBulletCount = 0;
        if (auto* anim = animationController.Get()) anim->SetBool("Aiming", false);
    }
}

void EnemyController::FireOnce() {
    if (auto* anim = animationController.Get()) anim->SetBool("Aiming", true);
    // Reset to zero instead of subtracting the interval: a long frame yields one shot, not a
    // catch-up volley.
    _fireRateTimer = 0;
    _currentBulletCount += 1;
    if (auto* audio = enemyAudioController.Get()) audio->PlayFire();
    if (Transform* spawn = bulletSpawnPoint.Get()) SpawnTemplate(muzzlePrefab, spawn->Position(), spawn->Rotation());
#ifdef LS_COMBAT_CHARACTER
    if (World::Exists())
        if (auto* character = World::Current().FindObjectOfType<Character>()) character->OnHitPlayer();
#endif
    OnFiredAtPlayer.Raise(this);
}

void EnemyController::Hit(Vec3 shootDirection, const RaycastHit& hit, BodyPart bodyPart, bool multipleKill) {
    // Several parts of one body may be struck, and a blast may follow a shot; only the first
    // accepted hit counts as a kill.
    if (_isDead) return;
    // A later point's enemy is hidden until its point comes: a blast that reaches it now
    // would kill it where its death could never be reported, and the point never clears.
    if (!gameObject()->ActiveInHierarchy()) return;
    combat::HapticMedium();
    if (auto* hub = combat::Hub()) {
        hub->OnArrowCloseEvent.Raise(this);
        hub->OnChangeGameStatData.Raise(1, GameStatType::KillCount);
    }
    _isDead = true;
    // Must precede EnableRagdoll, or the animator would go on posing the limbs that physics is
    // meant to move.
    StopAnimation();
    // The body is the ragdoll's now: a wandering enemy's agent would drag it along.
    if (auto* patrol = GetComponent<EnemyPatrolling>()) patrol->SetEnabled(false);
    if (auto* agent = GetComponent<NavMeshAgent>()) agent->SetEnabled(false);

    SpawnWallDecal(hit, shootDirection);

    auto* audio = enemyAudioController.Get();
    if (bodyPart == BodyPart::Head) {
        if (audio) audio->PlayHeadShot();
        combat::RaiseStat(GameStatType::Headshot);
    } else if (audio) {
        audio->PlayNormalShot();
    }
    if (audio) audio->PlayAh();

    if (auto* ragdoll = ragdollController.Get()) ragdoll->EnableRagdoll();

    if (GameObject* weapon = _selectedWeapon.Get()) {
        // Keeping the world pose lets the weapon drop from where it was held. It is shown as well,
        // because an enemy killed before taking cover may still have it hidden.
        weapon->transform()->SetParent(nullptr, true);
        weapon->SetActive(true);
        for (MeshRenderer* mr : weapon->GetComponentsInChildren<MeshRenderer>(true)) {
            GameObject* go = mr->gameObject();
            if (go->GetComponent<Collider>()) continue;
            auto* mc = go->AddComponent<MeshCollider>();
            mc->convex = true;
            mc->shape = mr->primitive == PrimitiveType::Sphere ? "Sphere" : "Cube";
        }
        if (!weapon->GetComponent<Rigidbody>()) weapon->AddComponent<Rigidbody>();
    }

    // A blast passes a zero direction and so skips the push and the blood. The push has to follow
    // EnableRagdoll, since a kinematic body ignores forces.
    if (!IsZero(shootDirection) && hit.collider) {
        GameObject* struck = hit.collider->gameObject();
        if (auto* body = struck->GetComponent<Rigidbody>()) {
            body->AddForce(glm::normalize(shootDirection) * 65.0f, ForceMode::Impulse);
            Transform* parent = struck->transform()->Parent();
            if (glm::length(hit.normal) > 1e-6f)
                SpawnTemplate(bloodPrefab, hit.point + hit.normal * 0.05f, Math::LookRotation(hit.normal), parent);
            if (auto* gush = _enemyParticle.Get()) gush->CreateParticle(hit, struck->transform());
        }
    }

    StartRoutine(ReportDeath(multipleKill));
}

Routine EnemyController::ReportDeath(bool multipleKill) {
    co_await Seconds(1.25f);
    // multipleKill silences the single report, because the cause of a group kill announces the
    // whole list itself, as Helicopter::ReportGroup does.
    if (!multipleKill)
        if (auto* hub = combat::Hub()) hub->OnEnemyDeadEvent.Raise(this);
    // The hit receivers go along with the controller they forward to, so the remaining body no
    // longer takes shots as an enemy.
    for (EnemyHit* h : gameObject()->GetComponentsInChildren<EnemyHit>(true)) Destroy(h);
    Destroy(this);
}

void EnemyController::SpawnWallDecal(const RaycastHit& hit, Vec3 shootDirection) {
    _isSplatBlood = false;
    if (IsZero(shootDirection)) return;
    // Looks up to 7 units past the wound for a surface behind the enemy. Sorting puts the nearest
    // first and hits tagged Enemy are passed over, so the blood lands on the first other thing in
    // the shot's path.
    auto hits = Physics::RaycastAll(hit.point, shootDirection, 7.0f);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (const RaycastHit& h : hits) {
        GameObject* go = h.gameObject();
        if (!go || go->CompareTag("Enemy")) continue;
        Quat rot = glm::length(h.normal) > 1e-6f ? Math::LookRotation(h.normal) : Quat(1, 0, 0, 0);
        SpawnTemplate(wallDecal, h.point, rot);
        _isSplatBlood = true;
        break;
    }
}

void EnemyController::SpawnDecal(const RaycastHit& hit) {
    if (!hit.collider || !skinDecalPrefab) return;
    Quat rot = glm::length(hit.normal) > 1e-6f ? Math::LookRotation(hit.normal) : Quat(1, 0, 0, 0);
    // Lifted 0.05 off the skin so the decal does not sink into the surface, and parented to the
    // struck collider so it moves with the limb.
    SpawnTemplate(skinDecalPrefab, hit.point + hit.normal * 0.05f, rot, hit.collider->transform());
}

void EnemyController::OnDestroy() {}

std::vector<std::string> EnemyController::Validate() const {
    std::vector<std::string> problems;
    if (armed && weapons.empty()) problems.push_back("weapons: an armed enemy needs at least one weapon");
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (!weapons[i]) problems.push_back("weapons[" + std::to_string(i) + "]: missing object");
    // The index is checked only when outfits are in use. With 3 outfits, 0 to 2 pass and 3 is
    // reported.
    if (useOutfit && (outfitIndex < 0 || outfitIndex >= static_cast<int>(outfits.size())))
        problems.push_back("outfitIndex: " + std::to_string(outfitIndex) + " is outside the outfit list (" +
                           std::to_string(outfits.size()) + " outfits)");
    if (!isBoss) {
        if (!GetComponent<EnemyPatrolling>()) problems.push_back("EnemyPatrolling: a non-boss enemy needs the wandering component");
        if (!GetComponent<NavMeshAgent>()) problems.push_back("NavMeshAgent: a non-boss enemy needs a navigation agent");
    }
    if (!animationController) problems.push_back("animationController: missing");
    if (!ragdollController) problems.push_back("ragdollController: missing");
    return problems;
}

// ---- EnemyHit

void EnemyHit::OnEnemyShot(Vec3 shootDirection, const RaycastHit& hit) {
    // Passing false marks a single kill, so the enemy reports its own death.
    if (auto* owner = enemyController.Get()) owner->Hit(shootDirection, hit, bodyPart, false);
}

void EnemyHit::StopAnimation() {
    if (auto* owner = enemyController.Get())
        if (auto* anim = owner->animationController.Get()) anim->DisableAnimator();
}

void EnemyHit::SpawnDecal(const RaycastHit& hit) {
    if (auto* owner = enemyController.Get()) owner->SpawnDecal(hit);
}

}  // namespace game
