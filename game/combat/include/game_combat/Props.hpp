/*
 * Describes scene objects that turn one shot into a wider effect. The shootable ones derive from
 * BaseShootable as ShootableType::Props and receive the shot through OnEnemyShot, while the
 * enemies, civilians and objects tied to them are wired in through public reference lists.
 * VehiclePartTrigger builds on ExplosionTrigger, so it has the same lists, Blast and trigger flag.
 * ContainerTrigger is an ordinary component with its own Trigger call and is not itself a
 * shootable.
 */
#pragma once
// Props that react to a shot and kill the enemies listed on them.
#include <string>
#include <vector>

#include "engine_audio/Audio.hpp"
#include "engine_core/Event.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/SceneEvent.hpp"
#include "game_combat/BaseShootable.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/EnemyController.hpp"

namespace game {

// "explosive_kill_level{N}" through the analytics report.
void TriggerAdjustEvent(const std::string& adjustEventKey);

// A template copied under parent (null when missing).
engine::GameObject* SpawnChild(const engine::TemplateRef& ref, engine::Transform* parent);
// The surroundings of a blast: static ones catch fire, physical ones become burning debris.
void BurnSurroundings(const engine::TemplateRef& explodeParticle, const engine::TemplateRef& fireParticle,
                      const std::vector<engine::Ref<engine::GameObject>>& staticObjects,
                      const std::vector<engine::Ref<engine::GameObject>>& physicalObjects);

class ExplosionTrigger : public BaseShootable {
public:
    ExplosionTrigger() : BaseShootable(ShootableType::Props) {}

    float radius = 5;
    engine::TemplateRef baseFireParticle, baseSmokeParticle, explodeParticle, fireParticle;
    std::vector<engine::Ref<engine::GameObject>> staticObjects, physicalObjects;
    std::vector<engine::Ref<EnemyController>> enemyControllers;
    std::vector<engine::Ref<CivilianController>> civilianControllers;
    // Typed as the base class, so further explosives, containers or a helicopter can be listed
    // here and reached through the same virtual calls.
    std::vector<engine::Ref<BaseShootable>> otherShootables;
    engine::Ref<engine::AudioSource> audioSource;
    std::string adjustEventKey;

    bool IsTrigger() const { return _isTrigger; }
    void OnEnemyShot(engine::Vec3 shootDirection, const engine::RaycastHit& hit) override;
    // Bullet::Update asks for a decal right after OnEnemyShot; the empty body means the shot
    // leaves no mark through this prop.
    void SpawnDecal(const engine::RaycastHit&) override {}
    void Start() override;
    const char* TypeName() const override { return "ExplosionTrigger"; }

protected:
    // The shared blast: effects, kills, civilians, push. withStats: the explosion statistic per enemy.
    void Blast(engine::Vec3 shootDirection, const engine::RaycastHit& hit, bool withStats);
    engine::Routine ReportGroup();
    // Protected, so VehiclePartTrigger's own OnEnemyShot can read and set the same flag that
    // IsTrigger reports.
    bool _isTrigger = false;
};

class VehiclePartTrigger : public ExplosionTrigger {
public:
    engine::SceneEvent onShootTrigger;
    // Replaces the explosive's reaction: ExplosionTrigger::OnEnemyShot runs for a vehicle part
    // only if this override calls it.
    void OnEnemyShot(engine::Vec3 shootDirection, const engine::RaycastHit& hit) override;
    // Hides the inherited start-up, so whatever ExplosionTrigger::Start does is not done for a
    // vehicle part.
    void Start() override {}
    const char* TypeName() const override { return "VehiclePartTrigger"; }
};

class Container : public BaseShootable {
public:
    Container() : BaseShootable(ShootableType::Props) {}
    std::vector<engine::Ref<engine::GameObject>> ropeGameObjects;
    std::vector<engine::Ref<EnemyController>> enemyControllers;
    std::string adjustEventKey;

    bool IsHit() const { return _isHit; }
    void OnEnemyShot(engine::Vec3 shootDirection, const engine::RaycastHit& hit) override;
    void SpawnDecal(const engine::RaycastHit&) override {}
    const char* TypeName() const override { return "Container"; }

private:
    engine::Routine DropOnEnemies();
    bool _isHit = false;
};

class ContainerTrigger : public engine::Component {
public:
    // Both references are unset until content or code fills them.
    engine::Ref<engine::GameObject> leftDoor, rightDoor;
    void Trigger();
    const char* TypeName() const override { return "ContainerTrigger"; }
};

class SwatterShootable : public BaseShootable {
public:
    SwatterShootable() : BaseShootable(ShootableType::Props) {}
    std::vector<engine::Ref<engine::GameObject>> particleObjects;
    std::vector<engine::Ref<EnemyController>> affectedEnemies;
    std::string adjustEventKey;

    // The bullet-time camera's look target.
    EnemyController* FirstAffectedEnemy() const;
    void OnEnemyShot(engine::Vec3 shootDirection, const engine::RaycastHit& hit) override;
    void SpawnDecal(const engine::RaycastHit&) override {}
    void Start() override;
    const char* TypeName() const override { return "SwatterShootable"; }

private:
    engine::Routine ReleaseIfNobodyDies();
};

// Sound effects on or off, as the settings last said (raised through OnChangeSfxEvent).
struct CombatSound {
    // Static, so callers can ask without holding a CombatSound object.
    static bool SfxOn();
};

}  // namespace game
