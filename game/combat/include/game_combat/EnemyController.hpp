#pragma once
// An enemy of one shooting point: hidden until its point is reached, then idle
// (or wandering); takes cover and fires back once the player fires; dies at the
// first hit as a ragdoll and reports its death 1.25 s later.
//
// This header is the contract the player code calls; the combat code implements it.
#include <string>
#include <vector>

#include "engine_core/Event.hpp"
#include "engine_core/Object.hpp"
#include "engine_data/Assets.hpp"
#include "game_combat/BaseShootable.hpp"

namespace game {

class Character;
class EnemyAudioController;
class EnemyAnimationController;
class RagdollController;
class EnemyParticle;

enum class EnemyIdleAnimationType { Idle1 = 0, Idle2 = 1, Idle3 = 2, Idle4 = 3, Swim = 4 };
enum class EnemyCoverAnimationType { Cover1 = 0, Cover2 = 1 };

class EnemyController : public engine::Component {
public:
    bool isBoss = false;
    bool useOutfit = false;
    int outfitIndex = 0;
    bool armed = true;
    bool firstArmedState = true;
    bool dontMove = false;
    EnemyIdleAnimationType enemyIdleAnimationType = EnemyIdleAnimationType::Idle1;
    EnemyCoverAnimationType enemyCoverAnimationType = EnemyCoverAnimationType::Cover1;
    engine::Ref<EnemyAudioController> enemyAudioController;
    engine::Ref<EnemyAnimationController> animationController;
    engine::Ref<RagdollController> ragdollController;
    std::vector<engine::Ref<engine::GameObject>> outfits;
    std::vector<engine::Ref<engine::GameObject>> weapons;
    engine::TemplateRef bloodPrefab, skinDecalPrefab, wallDecal, muzzlePrefab;
    engine::Ref<engine::Transform> bulletSpawnPoint;

    // Called by the character each time the enemy's point becomes current, right after it is shown.
    void Init();
    // Takes cover and faces the character (once); every call switches wandering off.
    void Cover(Character* character);
    void StopAnimation();
    void StartAnimation();
    // Kills the enemy; later hits do nothing.
    void Hit(engine::Vec3 shootDirection, const engine::RaycastHit& hit, BodyPart bodyPart, bool multipleKill);
    void SpawnDecal(const engine::RaycastHit& hit);

    bool IsDead() const { return _isDead; }
    bool IsCover() const { return _isCover; }
    bool IsStop() const { return _isStop; }
    engine::GameObject* SelectedWeapon() const { return _selectedWeapon.Get(); }

    // Takes cover facing a world point (the character's position); null keeps the facing.
    void CoverFacing(const engine::Vec3* lookAt);
    // Blood on the surface behind the enemy, at most once per death.
    void SpawnWallDecal(const engine::RaycastHit& hit, engine::Vec3 shootDirection);
    bool IsSplatBlood() const { return _isSplatBlood; }
    int BurstSize() const { return _bulletCount; }
    float FireRate() const { return _fireRate; }
    float BurstDelay() const { return _delay; }

    // Raised at every shot this enemy fires at the character (after OnHitPlayer).
    static inline engine::Event<EnemyController*> OnFiredAtPlayer;

    void Update() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "EnemyController"; }

    // Problems of the enemy's scene data (weapons, outfits, wandering); empty when valid.
    std::vector<std::string> Validate() const;

protected:
    void FireOnce();
    engine::Routine ReportDeath(bool multipleKill);
    bool _isDead = false;
    bool _isCover = false;
    bool _isStop = false;
    bool _isSplatBlood = false;
    engine::Ref<engine::GameObject> _selectedWeapon;
    engine::Ref<EnemyParticle> _enemyParticle;
    float _delayTimer = 0, _delay = 0, _fireRateTimer = 0, _fireRate = 0;
    int _bulletCount = 0, _currentBulletCount = 0;
};

// One per hit collider of an enemy's body; forwards to its owner.
class EnemyHit : public BaseShootable {
public:
    EnemyHit() : BaseShootable(ShootableType::Enemy) {}
    engine::Ref<EnemyController> enemyController;
    BodyPart bodyPart = BodyPart::Body;

    void OnEnemyShot(engine::Vec3 shootDirection, const engine::RaycastHit& hit) override;
    void StopAnimation() override;
    void SpawnDecal(const engine::RaycastHit& hit) override;
    const char* TypeName() const override { return "EnemyHit"; }
};

}  // namespace game
