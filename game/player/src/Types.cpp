/*
 * Describes the player-side records and components to the engine's type registry, pairing a string
 * key with a member pointer for plain fields. It is one straight pass of chained calls: the data
 * records go in before the state records built on them, and those before Character, which also
 * needs its base type known. A Validate lambda returns nullopt for a good value and a message for
 * a bad one. Clip lists use a Custom pair of load and save functions in place of a member pointer.
 */
#include <nlohmann/json.hpp>

#include "engine_data/Register.hpp"
#include "game_flow/Flow.hpp"
#include "game_combat/BulletTime.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_player/Player.hpp"
#include "game_services/ClipList.hpp"

namespace game {

// The key is a plain string beside a member pointer. Renaming a member without updating this list
// stops the build, but changing a key still compiles and only changes the name the registry knows,
// so existing data has to change with it.
void RegisterPlayerTypes() {
    auto& r = engine::TypeRegistry::Get();
    // Character names BaseController as its base further down, so the flow types must be
    // registered by then. Finding that one name is taken as proof that the whole set is in, and
    // the call is skipped.
    if (!r.Find("BaseController")) RegisterFlowTypes();

    // The keys repeat the member names letter for letter, m_ prefix included. Data has to spell
    // m_standartSpeed just like that; another spelling is a different key.
    r.Record<ThirdPersonCharacterData>("ThirdPersonCharacterData")
        .Field("m_MovingTurnSpeed", &ThirdPersonCharacterData::m_MovingTurnSpeed)
        .Field("m_StationaryTurnSpeed", &ThirdPersonCharacterData::m_StationaryTurnSpeed)
        .Field("m_standartSpeed", &ThirdPersonCharacterData::m_standartSpeed)
        .Field("m_runSpeed", &ThirdPersonCharacterData::m_runSpeed)
        .Field("m_JumpPower", &ThirdPersonCharacterData::m_JumpPower)
        .Field("m_GravityMultiplier", &ThirdPersonCharacterData::m_GravityMultiplier)
        .Field("m_RunCycleLegOffset", &ThirdPersonCharacterData::m_RunCycleLegOffset)
        .Field("m_MoveSpeedMultiplier", &ThirdPersonCharacterData::m_MoveSpeedMultiplier)
        .Field("m_AnimSpeedMultiplier", &ThirdPersonCharacterData::m_AnimSpeedMultiplier)
        .Field("m_GroundCheckDistance", &ThirdPersonCharacterData::m_GroundCheckDistance);
    // The state exposes its tuning values as one nested record, so a run speed sits one level
    // down, under data and then m_runSpeed, not on the state itself.
    r.Record<ThirdPersonState>("ThirdPersonState").Field("data", &ThirdPersonState::data);
    r.Record<FirstPersonCharacterData>("FirstPersonCharacterData").Field("fireRate", &FirstPersonCharacterData::fireRate);
    // Besides its data record this state also carries a camera controller, which the third-person
    // and jump states do not register.
    r.Record<FirstPersonState>("FirstPersonState")
        .Field("data", &FirstPersonState::data)
        .Field("firstPersonCameraController", &FirstPersonState::firstPersonCameraController);

    r.Record<JumpCharacterData>("JumpCharacterData")
        .Field("m_firstJumpSpeed", &JumpCharacterData::m_firstJumpSpeed)
        .Field("m_lastJumpSpeed", &JumpCharacterData::m_lastJumpSpeed);
    r.Record<JumpState>("JumpState").Field("data", &JumpState::data);

    // The first three fields have the same names as the record types registered above. The string
    // in Record names a type and the string in Field names a member of Character, so the two uses
    // do not clash.
    r.Component<Character>("Character")
        .Base<BaseController>()
        .Field("ThirdPersonState", &Character::ThirdPersonState)
        .Field("FirstPersonState", &Character::FirstPersonState)
        .Field("JumpState", &Character::JumpState)
        .Field("m_Rigidbody", &Character::m_Rigidbody)
        .Field("m_Capsule", &Character::m_Capsule)
        .Field("thirdPersonParent", &Character::thirdPersonParent)
        .Field("thirdPersonCameraObject", &Character::thirdPersonCameraObject)
        .Field("thirdPersonStateCamera", &Character::thirdPersonStateCamera)
        .Field("killTextController", &Character::killTextController)
        .Field("firstPersonParent", &Character::firstPersonParent)
        .Field("firstPersonCamera", &Character::firstPersonCamera)
        .Field("firstPersonThirdPersonTransitionPoint", &Character::firstPersonThirdPersonTransitionPoint)
        .Field("vehicleParent", &Character::vehicleParent)
        .Field("vehicleCamera", &Character::vehicleCamera)
        .Field("vehicleAudioSource", &Character::vehicleAudioSource)
        .Field("vehicleScopeCanvas", &Character::vehicleScopeCanvas)
        .Field("firstPersonWeaponHolder", &Character::firstPersonWeaponHolder)
        .Field("scopeImage", &Character::scopeImage)
        .Field("bulletSpawnTransform", &Character::bulletSpawnTransform)
        .Field("muzzleSpawnTransform", &Character::muzzleSpawnTransform)
        .Field("bulletPrefab", &Character::bulletPrefab)
        .Field("muzzlePrefab", &Character::muzzlePrefab)
        .Field("wallDecal", &Character::wallDecal)
        .Field("impactPrefab", &Character::impactPrefab)
        .Field("bulletTimeController", &Character::bulletTimeController)
        .Field("shootingForce", &Character::shootingForce)
        .Field("audioController", &Character::audioController)
        .Field("bloodScreenImage", &Character::bloodScreenImage)
        .Field("characterModelPath", &Character::characterModelPath);

    // Validate comes straight after the field it checks, yet its lambda receives the whole
    // component. A rule that compares several fields could therefore be written the same way.
    r.Component<PointController>("PointController")
        .Field("reachAnimation", &PointController::reachAnimation)
        .Field("leaveAnimation", &PointController::leaveAnimation)
        .Field("fovValue", &PointController::fovValue)
        .Validate([](const PointController& p) -> std::optional<std::string> {
            // Both ends are excluded: 60 passes, while 0 and 180 are refused, as a perspective
            // view needs an angle strictly between them. NaN fails both comparisons and is refused
            // too.
            if (p.fovValue > 0 && p.fovValue < 180) return std::nullopt;
            return "must be between 0 and 180 degrees";
        })
        .Field("scopeRotateLimit", &PointController::scopeRotateLimit)
        .Validate([](const PointController& p) -> std::optional<std::string> {
            // Here the upper end is allowed, unlike the field of view above: 180 passes, 0 and 181
            // do not.
            if (p.scopeRotateLimit > 0 && p.scopeRotateLimit <= 180) return std::nullopt;
            return "must be between 0 and 180 degrees";
        })
        .Field("enemyControllers", &PointController::enemyControllers)
        .Field("civilianControllers", &PointController::civilianControllers)
        .Field("reachAction", &PointController::reachAction)
        .Field("onLeaveAction", &PointController::onLeaveAction)
        .Field("OnShootTrigger", &PointController::OnShootTrigger);
    // Of all these fields navCellSize is the only one with a check; the indexes, counts and
    // references are registered as they are.
    r.Component<LevelProperty>("LevelProperty")
        .Field("levelIndex", &LevelProperty::levelIndex)
        .Field("levelType", &LevelProperty::levelType)
        .Field("points", &LevelProperty::points)
        .Field("bulletCount", &LevelProperty::bulletCount)
        .Field("moneyValue", &LevelProperty::moneyValue)
        .Field("scenePrefab", &LevelProperty::scenePrefab)
        .Field("sceneLocalPosition", &LevelProperty::sceneLocalPosition)
        .Field("sceneLocalEulerAngles", &LevelProperty::sceneLocalEulerAngles)
        .Field("playerSpawnPoint", &LevelProperty::playerSpawnPoint)
        .Field("mapIndex", &LevelProperty::mapIndex)
        .Field("zoneIndex", &LevelProperty::zoneIndex)
        .Field("navCellSize", &LevelProperty::navCellSize)
        .Validate([](const LevelProperty& l) -> std::optional<std::string> {
            // Zero is a choice of its own, so it is tested apart from the range. 0.1, 0.3 and 0.5
            // pass; 0.05, 0.6 and negative sizes are refused. The exact comparison with zero works
            // because a literal 0 in the data is represented exactly.
            if (l.navCellSize == 0.0f || (l.navCellSize >= 0.1f && l.navCellSize <= 0.5f)) return std::nullopt;
            return "must be 0 (the usual cells) or between 0.1 and 0.5";
        });

    // The two audio sources are plain fields. The two clip lists go through LoadClipList and
    // SaveClipList, and both directions of a pair must keep the same format, or a saved list would
    // not load again.
    r.Component<PlayerAudioController>("PlayerAudioController")
        .Field("shootAudioSource", &PlayerAudioController::shootAudioSource)
        .Field("reloadAudioSource", &PlayerAudioController::reloadAudioSource)
        .Custom(
            "shootAudios", [](PlayerAudioController& p, const engine::Json& j, engine::LoadContext& ctx) { p.shootAudios = LoadClipList(j, ctx); },
            [](const PlayerAudioController& p, engine::Json& j, engine::SaveContext&) { SaveClipList(p.shootAudios, j); })
        .Custom(
            "reloadAudios", [](PlayerAudioController& p, const engine::Json& j, engine::LoadContext& ctx) { p.reloadAudios = LoadClipList(j, ctx); },
            [](const PlayerAudioController& p, engine::Json& j, engine::SaveContext&) { SaveClipList(p.reloadAudios, j); });

    r.Component<ThirdPersonCamera>("ThirdPersonCamera")
        .Field("target", &ThirdPersonCamera::target)
        .Field("playerControlPivot", &ThirdPersonCamera::playerControlPivot)
        .Field("isPlayerControl", &ThirdPersonCamera::isPlayerControl);
    // maxFovValue and maxFov are separate keys for separate members, so setting one leaves the
    // other as it was. The look speeds likewise have three independent keys: the current value,
    // the maximum and the minimum.
    r.Component<FirstPersonCameraController>("FirstPersonCameraController")
        .Field("firstPersonCamera", &FirstPersonCameraController::firstPersonCamera)
        .Field("firstPersonCameraParent", &FirstPersonCameraController::firstPersonCameraParent)
        .Field("firstPersonSwayTransform", &FirstPersonCameraController::firstPersonSwayTransform)
        .Field("isSwayOn", &FirstPersonCameraController::isSwayOn)
        .Field("swayMultiple", &FirstPersonCameraController::swayMultiple)
        .Field("swayAmountA", &FirstPersonCameraController::swayAmountA)
        .Field("swayAmountB", &FirstPersonCameraController::swayAmountB)
        .Field("maxFovValue", &FirstPersonCameraController::maxFovValue)
        .Field("maxFov", &FirstPersonCameraController::maxFov)
        .Field("minFov", &FirstPersonCameraController::minFov)
        .Field("lookSpeed", &FirstPersonCameraController::lookSpeed)
        .Field("maxLookSpeed", &FirstPersonCameraController::maxLookSpeed)
        .Field("minLookSpeed", &FirstPersonCameraController::minLookSpeed);
    r.Component<MultipleCameraController>("MultipleCameraController")
        .Field("targets", &MultipleCameraController::targets)
        .Field("smoothTime", &MultipleCameraController::smoothTime)
        .Field("height", &MultipleCameraController::height)
        .Field("offset", &MultipleCameraController::offset)
        .Field("minZoom", &MultipleCameraController::minZoom)
        .Field("maxZoom", &MultipleCameraController::maxZoom)
        .Field("zoomLimiter", &MultipleCameraController::zoomLimiter);

    // The trigger passes this factor on entry and its reciprocal on exit. With 0 the exit call is
    // left out, so only the entry has an effect.
    r.Component<CameraTrigger>("CameraTrigger").Field("multiple", &CameraTrigger::multiple);
    // Registered by name alone: the player tag check and the "Sliding" flag are fixed in the
    // trigger's code, which leaves nothing to set from data.
    r.Component<PlayerStateTrigger>("PlayerStateTrigger");
    r.Component<CrawlingTrigger>("CrawlingTrigger");
    r.Component<LadderTrigger>("LadderTrigger")
        .Field("targetPoint", &LadderTrigger::targetPoint)
        .Field("targetLandingPoint", &LadderTrigger::targetLandingPoint)
        .Field("targetTolerancePoint", &LadderTrigger::targetTolerancePoint);
    // The key is only looked up when the player reaches the trigger. An unknown one is logged at
    // that moment and not refused here. focusPosition counts only while useFocus is on; otherwise
    // the trigger hands on no focus at all.
    r.Component<TutorialTrigger>("TutorialTrigger")
        .Field("tutorialKey", &TutorialTrigger::tutorialKey)
        .Field("useFocus", &TutorialTrigger::useFocus)
        .Field("focusPosition", &TutorialTrigger::focusPosition)
        .Field("title", &TutorialTrigger::title)
        .Field("description", &TutorialTrigger::description)
        .Field("inputType", &TutorialTrigger::inputType)
        .Validate([](const TutorialTrigger& t) -> std::optional<std::string> {
            // An enum variable can hold a number that has no named value, so the two allowed ones
            // are listed. A 2 in the data gets the message below.
            if (t.inputType == TutorialInputType::Tap || t.inputType == TutorialInputType::Hold) return std::nullopt;
            return "must be 0 (tap) or 1 (hold)";
        });

    // Registered ahead of CustomizationData, the component that has the accessoryData field.
    r.Record<CustomizationAccessoryData>("CustomizationAccessoryData")
        .Field("connectBone", &CustomizationAccessoryData::connectBone)
        .Field("localPosition", &CustomizationAccessoryData::localPosition)
        .Field("accessoryObject", &CustomizationAccessoryData::accessoryObject);
    r.Component<CustomizationData>("CustomizationData")
        .Field("id", &CustomizationData::id)
        .Field("skinParts", &CustomizationData::skinParts)
        .Field("disableHair", &CustomizationData::disableHair)
        .Field("accessoryData", &CustomizationData::accessoryData)
        .Field("randomAccessory", &CustomizationData::randomAccessory)
        .Field("suitColor", &CustomizationData::suitColor)
        .Field("bootColor", &CustomizationData::bootColor);
    // The vehicle driving state reads weaponHolder from here to hide the character's own weapon
    // during the ride and show it afterwards. If it is empty, that step is skipped.
    r.Component<CharacterCustomization>("CharacterCustomization")
        .Field("customizationData", &CharacterCustomization::customizationData)
        .Field("hairObject", &CharacterCustomization::hairObject)
        .Field("hairBone", &CharacterCustomization::hairBone)
        .Field("hairPosition", &CharacterCustomization::hairPosition)
        .Field("weaponHolder", &CharacterCustomization::weaponHolder)
        .Field("debugIndex", &CharacterCustomization::debugIndex);
    // suitColor and bootColor are also keys of CustomizationData. Keys belong to the type they are
    // registered on, so the two pairs are set independently.
    r.Component<PrimitiveRig>("PrimitiveRig")
        .Field("height", &PrimitiveRig::height)
        .Field("skinColor", &PrimitiveRig::skinColor)
        .Field("suitColor", &PrimitiveRig::suitColor)
        .Field("bootColor", &PrimitiveRig::bootColor);
    r.Component<ScopeReloadGauge>("ScopeReloadGauge").Field("gauge", &ScopeReloadGauge::gauge);
    // reloadGauge is a key of the overlay and gauge a key of ScopeReloadGauge, so filling one does
    // not fill the other.
    r.Component<ScopeOverlay>("ScopeOverlay")
        .Field("lens", &ScopeOverlay::lens)
        .Field("rimLeft", &ScopeOverlay::rimLeft)
        .Field("rimRight", &ScopeOverlay::rimRight)
        .Field("crosshair", &ScopeOverlay::crosshair)
        .Field("reloadGauge", &ScopeOverlay::reloadGauge)
        .Field("hitMarkerSeconds", &ScopeOverlay::hitMarkerSeconds);
}

}  // namespace game
