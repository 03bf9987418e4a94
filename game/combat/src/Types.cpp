/*
 * Describes the combat types to the engine's type registry, so that their fields can be reached by
 * name. RegisterCombatTypes walks through the types one after another: each call names a component
 * or record, then chains its fields as pairs of text and member pointer, with checks, base types
 * and callable operations where needed. Nothing is created or run here; the chains only record
 * descriptions, and the lambdas passed to Validate are kept for the registry to use. The function
 * has to run before anything looks these names up.
 */
#include "engine_data/Register.hpp"
#include "game_combat/Combat.hpp"

namespace game {

namespace {
// Turns a pointer to a base member into one typed for the derived class D. It is needed because
// &VehiclePartTrigger::radius would still have the type of the class that declares radius,
// ExplosionTrigger. D is given by the caller; B and M are deduced from the argument.
template <class D, class B, class M>
M D::*As(M B::*member) {
    // Base to derived is the direction the language allows for member pointers, and it is checked
    // at compile time: a D that does not derive from B fails to build.
    return static_cast<M D::*>(member);
}
}  // namespace

// The text and the member pointer of a field are independent. Renaming a member in code leaves the
// registered name as it was, and a changed text breaks whoever uses the old one, so spellings such
// as "avaliableTrack" and "bulletTackingSetup" must be kept in step with their users.
void RegisterCombatTypes() {
    auto& reg = engine::TypeRegistry::Get();

    reg.Component<BaseShootable>("BaseShootable");

    // In this function each Validate reads the field registered just before it, so a field moved
    // within the chain should take its check along. The check receives the whole component,
    // returns nullopt when the value is good and otherwise a text that does not name the field.
    reg.Component<EnemyController>("EnemyController")
        .Field("isBoss", &EnemyController::isBoss)
        .Field("useOutfit", &EnemyController::useOutfit)
        .Field("outfitIndex", &EnemyController::outfitIndex)
        .Field("armed", &EnemyController::armed)
        .Field("firstArmedState", &EnemyController::firstArmedState)
        .Field("dontMove", &EnemyController::dontMove)
        .Field("enemyIdleAnimationType", &EnemyController::enemyIdleAnimationType)
        .Validate([](const EnemyController& e) -> std::optional<std::string> {
            // An enum variable can hold a number that has no named value, so the test is made on
            // the plain integer: 4 passes, while 5 and -1 get the message. A new animation type
            // needs both the bound and the text changed.
            int v = static_cast<int>(e.enemyIdleAnimationType);
            if (v >= 0 && v <= 4) return std::nullopt;
            return "must be 0 (Idle1) to 4 (Swim)";
        })
        .Field("enemyCoverAnimationType", &EnemyController::enemyCoverAnimationType)
        .Validate([](const EnemyController& e) -> std::optional<std::string> {
            int v = static_cast<int>(e.enemyCoverAnimationType);
            // Just two cover animations exist for this check, so 2 is refused although it would be
            // a good idle type.
            if (v == 0 || v == 1) return std::nullopt;
            return "must be 0 (Cover1) or 1 (Cover2)";
        })
        .Field("enemyAudioController", &EnemyController::enemyAudioController)
        .Field("animationController", &EnemyController::animationController)
        .Field("ragdollController", &EnemyController::ragdollController)
        .Field("outfits", &EnemyController::outfits)
        .Field("weapons", &EnemyController::weapons)
        .Field("bloodPrefab", &EnemyController::bloodPrefab)
        .Field("skinDecalPrefab", &EnemyController::skinDecalPrefab)
        .Field("wallDecal", &EnemyController::wallDecal)
        .Field("muzzlePrefab", &EnemyController::muzzlePrefab)
        .Field("bulletSpawnPoint", &EnemyController::bulletSpawnPoint);

    reg.Component<EnemyHit>("EnemyHit")
        .Field("enemyController", &EnemyHit::enemyController)
        .Field("bodyPart", &EnemyHit::bodyPart)
        .Validate([](const EnemyHit& h) -> std::optional<std::string> {
            // BodyPart::Body, which the props pass to Hit, is number 1 in this order.
            int v = static_cast<int>(h.bodyPart);
            if (v >= 0 && v <= 3) return std::nullopt;
            return "must be 0 (Head), 1 (Body), 2 (Arm) or 3 (Leg)";
        });

    reg.Component<EnemyAnimationController>("EnemyAnimationController")
        .Field("animator", &EnemyAnimationController::animator);
    reg.Component<EnemyAudioController>("EnemyAudioController")
        .Field("headShotClips", &EnemyAudioController::headShotClips)
        .Field("normalShotClips", &EnemyAudioController::normalShotClips)
        .Field("ahClips", &EnemyAudioController::ahClips)
        .Field("fireClips", &EnemyAudioController::fireClips)
        .Field("hitSource", &EnemyAudioController::hitSource)
        .Field("ahSource", &EnemyAudioController::ahSource)
        .Field("weaponSource", &EnemyAudioController::weaponSource)
        .Field("isDisable", &EnemyAudioController::isDisable);
    reg.Component<EnemyParticle>("EnemyParticle").Field("bloodGushParticle", &EnemyParticle::bloodGushParticle);
    reg.Component<RagdollController>("RagdollController");
    reg.Component<AutoDestroy>("AutoDestroy").Field("lifetime", &AutoDestroy::lifetime);

    // Operation registers a method under a name beside the fields, so it can be called without C++
    // code that knows the class.
    reg.Component<EnemyPatrolling>("EnemyPatrolling")
        .Field("wanderRadius", &EnemyPatrolling::wanderRadius)
        .Field("wanderTimer", &EnemyPatrolling::wanderTimer)
        .Field("isSpecialMove", &EnemyPatrolling::isSpecialMove)
        .Field("specialMoveSpeed", &EnemyPatrolling::specialMoveSpeed)
        .Field("moveToPoint", &EnemyPatrolling::moveToPoint)
        .Field("specialMoveReachEvent", &EnemyPatrolling::specialMoveReachEvent)
        .Operation("GoToSpecialPoint", &EnemyPatrolling::GoToSpecialPoint);
    reg.Component<EnemyPatrol>("EnemyPatrol")
        .Field("positions", &EnemyPatrol::positions)
        .Operation("Damage", &EnemyPatrol::Damage)
        .Operation("Dead", &EnemyPatrol::Dead);

    reg.Component<KillTextController>("KillTextController")
        .Field("spriteRenderer", &KillTextController::spriteRenderer)
        .Field("sprites", &KillTextController::sprites);

    reg.Component<CivilianController>("CivilianController")
        .Field("outfitIndex", &CivilianController::outfitIndex)
        .Field("outfits", &CivilianController::outfits)
        .Field("startAnimationDelay", &CivilianController::startAnimationDelay)
        .Field("capsuleCollider", &CivilianController::capsuleCollider)
        .Field("animationName", &CivilianController::animationName)
        .Validate([](const CivilianController& c) -> std::optional<std::string> {
            // A separate numbering from the enemies' idle types: 4 is Swim in both, but 0 means
            // None here and Idle1 there.
            int v = static_cast<int>(c.animationName);
            if (v >= 0 && v <= 4) return std::nullopt;
            return "must be 0 (None) to 4 (Swim)";
        });

    reg.Component<Bullet>("Bullet")
        .Field("visualTransform", &Bullet::visualTransform)
        .Field("shootingForce", &Bullet::shootingForce);
    reg.Component<RigcamPathController>("RigcamPathController")
        .Field("path", &RigcamPathController::path)
        .Field("boxCollider", &RigcamPathController::boxCollider);
    // Adds no fields of its own; Base names the parent, whose path and boxCollider were registered
    // just above.
    reg.Component<RigcamBulletPathController>("RigcamBulletPathController").Base<RigcamPathController>();
    reg.Component<RigcamEnemyPathController>("RigcamEnemyPathController")
        .Base<RigcamPathController>()
        .Field("excludedMasks", &RigcamEnemyPathController::excludedMasks);
    // A record is registered by its fields like a component, but through Record. This one comes
    // before BulletTrackingSetup, which names it as its base and adds the two distances.
    reg.Record<TargetTrackingSetup>("TargetTrackingSetup")
        .Field("avaliableTrack", &TargetTrackingSetup::avaliableTrack)
        .Field("avaliableDolly", &TargetTrackingSetup::avaliableDolly);
    reg.Record<BulletTrackingSetup>("BulletTrackingSetup")
        .Base<TargetTrackingSetup>()
        .Field("minDistance", &BulletTrackingSetup::minDistance)
        .Field("maxDistance", &BulletTrackingSetup::maxDistance);
    reg.Component<CameraCartController>("CameraCartController")
        .Field("followTarget", &CameraCartController::followTarget);
    reg.Component<TimeScaleController>("TimeScaleController");
    reg.Component<BulletTimeController>("BulletTimeController")
        .Field("canvas", &BulletTimeController::canvas)
        .Field("cameraBrain", &BulletTimeController::cameraBrain)
        .Field("bulletTackingSetup", &BulletTimeController::bulletTackingSetup)
        .Field("enemyTrackingSetup", &BulletTimeController::enemyTrackingSetup)
        .Field("distanceToChangeCamera", &BulletTimeController::distanceToChangeCamera)
        .Field("finishingCameraDuration", &BulletTimeController::finishingCameraDuration)
        .Field("scopeCanvas", &BulletTimeController::scopeCanvas)
        .Field("firstPersonCamera", &BulletTimeController::firstPersonCamera);
    reg.Component<TimeController>("TimeController")
        .Field("slowdownFactor", &TimeController::slowdownFactor)
        .Field("slowdownLength", &TimeController::slowdownLength)
        .Validate([](const TimeController& t) -> std::optional<std::string> {
            // Zero and negative lengths fall through to the message, and so would a NaN, since it
            // compares false with everything. slowdownFactor has no check.
            if (t.slowdownLength > 0) return std::nullopt;
            return "must be positive";
        });

    // These are the settings that OnEnemyShot and Blast read. The _isTrigger flag is run-time
    // state and is left out, so it cannot be set by name.
    reg.Component<ExplosionTrigger>("ExplosionTrigger")
        .Field("radius", &ExplosionTrigger::radius)
        .Field("baseFireParticle", &ExplosionTrigger::baseFireParticle)
        .Field("baseSmokeParticle", &ExplosionTrigger::baseSmokeParticle)
        .Field("explodeParticle", &ExplosionTrigger::explodeParticle)
        .Field("fireParticle", &ExplosionTrigger::fireParticle)
        .Field("staticObjects", &ExplosionTrigger::staticObjects)
        .Field("physicalObjects", &ExplosionTrigger::physicalObjects)
        .Field("enemyControllers", &ExplosionTrigger::enemyControllers)
        .Field("civilianControllers", &ExplosionTrigger::civilianControllers)
        .Field("otherShootables", &ExplosionTrigger::otherShootables)
        .Field("audioSource", &ExplosionTrigger::audioSource)
        .Field("adjustEventKey", &ExplosionTrigger::adjustEventKey);
    using V = VehiclePartTrigger;
    // The inherited fields are listed one by one through As instead of with Base. That leaves out
    // otherShootables and adjustEventKey, the two that VehiclePartTrigger::OnEnemyShot never uses,
    // as it neither chains to other props nor sends an event. A field newly added to
    // ExplosionTrigger and read in Blast must be added here as well.
    reg.Component<VehiclePartTrigger>("VehiclePartTrigger")
        .Field("radius", As<V>(&ExplosionTrigger::radius))
        .Field("baseFireParticle", As<V>(&ExplosionTrigger::baseFireParticle))
        .Field("baseSmokeParticle", As<V>(&ExplosionTrigger::baseSmokeParticle))
        .Field("explodeParticle", As<V>(&ExplosionTrigger::explodeParticle))
        .Field("fireParticle", As<V>(&ExplosionTrigger::fireParticle))
        .Field("staticObjects", As<V>(&ExplosionTrigger::staticObjects))
        .Field("physicalObjects", As<V>(&ExplosionTrigger::physicalObjects))
        .Field("enemyControllers", As<V>(&ExplosionTrigger::enemyControllers))
        .Field("civilianControllers", As<V>(&ExplosionTrigger::civilianControllers))
        .Field("audioSource", As<V>(&ExplosionTrigger::audioSource))
        .Field("onShootTrigger", &VehiclePartTrigger::onShootTrigger);
    // The delay, the mass and the _isHit flag are fixed in code and not registered; what can be
    // set is the ropes to hide, the enemies to hit and the event key.
    reg.Component<Container>("Container")
        .Field("ropeGameObjects", &Container::ropeGameObjects)
        .Field("enemyControllers", &Container::enemyControllers)
        .Field("adjustEventKey", &Container::adjustEventKey);
    // The doors are plain object handles; either may be unset, as Trigger tests each on its own.
    reg.Component<ContainerTrigger>("ContainerTrigger")
        .Field("leftDoor", &ContainerTrigger::leftDoor)
        .Field("rightDoor", &ContainerTrigger::rightDoor)
        .Operation("Trigger", &ContainerTrigger::Trigger);
    // List order matters in affectedEnemies: FirstAffectedEnemy looks at the front entry alone.
    reg.Component<SwatterShootable>("SwatterShootable")
        .Field("particleObjects", &SwatterShootable::particleObjects)
        .Field("affectedEnemies", &SwatterShootable::affectedEnemies)
        .Field("adjustEventKey", &SwatterShootable::adjustEventKey);

    reg.Component<ArrowTarget>("ArrowTarget")
        .Field("arrowModel", &ArrowTarget::arrowModel)
        .Field("target", &ArrowTarget::target)
        .Field("height", &ArrowTarget::height)
        .Operation("OpenArrow", &ArrowTarget::OpenArrow);
    reg.Component<WaterPhysics>("WaterPhysics").Field("force", &WaterPhysics::force);
    reg.Record<PropellerData>("PropellerData")
        .Field("isOnPropeller", &PropellerData::isOnPropeller)
        .Field("propeller", &PropellerData::propeller)
        .Field("propellerRotateSpeed", &PropellerData::propellerRotateSpeed)
        .Field("axis", &PropellerData::axis);
    // Holds its own set of blast fields, named as in ExplosionTrigger but registered without As.
    // There are two sound sources, audioSource and explosionAudioSource, so the two names must not
    // be mixed up.
    reg.Component<Helicopter>("Helicopter")
        .Field("propellerData", &Helicopter::propellerData)
        .Field("isMove", &Helicopter::isMove)
        .Field("moveSpeed", &Helicopter::moveSpeed)
        .Field("positions", &Helicopter::positions)
        .Field("isSpecialMove", &Helicopter::isSpecialMove)
        .Field("specialPoint", &Helicopter::specialPoint)
        .Field("specialMoveSpeed", &Helicopter::specialMoveSpeed)
        .Validate([](const Helicopter& h) -> std::optional<std::string> {
            // Checked even when isSpecialMove is off: a speed of 0 is refused either way, and 0.5
            // passes.
            if (h.specialMoveSpeed > 0) return std::nullopt;
            return "must be positive";
        })
        .Field("startInit", &Helicopter::startInit)
        .Field("audioSource", &Helicopter::audioSource)
        .Field("radius", &Helicopter::radius)
        .Field("baseFireParticle", &Helicopter::baseFireParticle)
        .Field("baseSmokeParticle", &Helicopter::baseSmokeParticle)
        .Field("explodeParticle", &Helicopter::explodeParticle)
        .Field("fireParticle", &Helicopter::fireParticle)
        .Field("selfObjects", &Helicopter::selfObjects)
        .Field("staticObjects", &Helicopter::staticObjects)
        .Field("physicalObjects", &Helicopter::physicalObjects)
        .Field("enemyControllers", &Helicopter::enemyControllers)
        .Field("civilianControllers", &Helicopter::civilianControllers)
        .Field("otherShootables", &Helicopter::otherShootables)
        .Field("explosionAudioSource", &Helicopter::explosionAudioSource)
        .Field("onDestroyEvent", &Helicopter::onDestroyEvent)
        .Field("adjustEventKey", &Helicopter::adjustEventKey)
        .Operation("StartEngine", &Helicopter::StartEngine)
        .Operation("StartSpecialMove", &Helicopter::StartSpecialMove);
}

}  // namespace game
