/*
 * Walks the character along its navigation path to the current point, turns it to the point's
 * heading, then waits for a press that hands over to the first-person state. LogicUpdate drives
 * this: GoToPoint calls Move while path remains, then starts CoverAndStay, whose end sets
 * _waitScope and so lets the press count. Enter has to come first, since it clears those flags and
 * records the full capsule size that Move restores.
 */
#include "game_player/ThirdPersonState.hpp"

#include <algorithm>
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_input/Input.hpp"
#include "engine_platform/SettingsStore.h"
#include "engine_physics/Physics.hpp"
#include "engine_tween/Tween.hpp"
#include "game_flow/EventController.hpp"
#include "game_player/Cameras.hpp"
#include "game_player/Character.hpp"
#include "game_player/PointController.hpp"

namespace game {

using engine::Vec3;

void ThirdPersonState::Enter() {
    State::Enter();
    Character* c = character;
    // With this flag set only isExiting is reset; _reachDestination, _waitScope and the recorded
    // capsule size keep their earlier values.
    if (c->extraLifeAfterTransition) return;
    if (c->thirdPersonStateCamera) c->thirdPersonStateCamera->isPlayerControl = true;
    if (c->m_Capsule) {
        data.m_CapsuleHeight = c->m_Capsule->height;
        data.m_CapsuleCenter = c->m_Capsule->center;
    }
    data.m_OrigGroundCheckDistance = data.m_GroundCheckDistance;
    if (c->thirdPersonParent) c->thirdPersonParent->SetActive(true);
    if (c->thirdPersonCameraObject) c->thirdPersonCameraObject->SetActive(true);
    _reachDestination = _waitScope = _isTap = _anyShownTapToRun = _sprinting = false;
    c->SetAnimBool("Aiming", false);
    if (c->GameIsOver()) {
        c->SetAnimFloat("Forward", 0);
        c->SetAnimFloat("Turn", 0);
        return;
    }
    c->SetAnimFloat("Forward", 0.05f, 0.1f);
    // Zero marks the agent as at rest: Move tests for exactly 0 and then starts it at walking
    // speed instead of easing up from a standstill.
    if (c->Agent()) c->Agent()->speed = 0;
    _isMoving = false;
    c->SetDestination();
}

void ThirdPersonState::LogicUpdate() {
    if (isExiting) return;
    Character* c = character;
    if (!_reachDestination || c->extraLifeAfterTransition) {
        if (!c->characterStatusData.isAnimation && c->isPathReady) GoToPoint();
    } else if (_waitScope && !_isTap && engine::Input::GetPointer() && !engine::Input::PointerOverUi()) {
        // Stays set until the next Enter, so one visit to this state asks for the change only
        // once. A press over the UI doesn't count.
        _isTap = true;
        c->ChangeState(&c->FirstPersonState);
    }
}

// Adds up the straight legs between path corners: (0,0,0), (3,0,0), (3,0,4) give 3 + 4 = 7. The
// result -1 means no usable path yet, as distinct from 0, which a single corner gives and
// GoToPoint takes as arrival.
float ThirdPersonState::RemainingPathLength() const {
    engine::NavMeshAgent* agent = character ? character->Agent() : nullptr;
    if (!agent || !agent->Enabled() || agent->pathPending() || agent->pathStatus() == engine::NavPathStatus::Invalid)
        return -1;
    std::vector<Vec3> corners = agent->PathCorners();
    if (corners.empty()) return -1;
    float d = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    return d;
}

void ThirdPersonState::ShowTapToRunText() {
    // A player who has sprinted a few times knows how: the hint would only cover the view.
    if (engine::Prefs::GetInt(SprintCountKey, 0) >= SprintsToLearn) return;
    // An unknown length of -1 fails this test too, so no hint appears before the path is ready.
    if (RemainingPathLength() > 10) {
        _anyShownTapToRun = true;
        if (EventController* hub = EventController::Instance()) hub->OnShowTapToRun.Raise(true);
    }
}

// Move calls this on every running or nearly arrived frame; the flag lets the event through only
// if a hint was raised since the last hide.
void ThirdPersonState::HideTapToRunText() {
    if (!_anyShownTapToRun) return;
    if (EventController* hub = EventController::Instance()) hub->OnShowTapToRun.Raise(false);
    _anyShownTapToRun = false;
}

// One second per 50 degrees, within limits: 5 degrees take 0.1 s, and 12.5 or more take 0.25 s.
// The lower limit keeps the time above zero when the character already faces the right way.
float ThirdPersonState::TurnTime(float angleDegrees) { return std::clamp(angleDegrees / 50.0f, 0.001f, 0.25f); }

void ThirdPersonState::GoToPoint() {
    float d = RemainingPathLength();
    // Without a known path this neither moves nor arrives; a later update tries again.
    if (d <= -1) return;
    if (d > 0 && !_reachDestination) {
        Move();
        return;
    }
    _reachDestination = true;
    character->SetAtCurrentPoint(true);
    HideTapToRunText();
    if (PointController* p = character->CurrentPoint()) p->reachAction.Raise();
    if (character->thirdPersonStateCamera) character->thirdPersonStateCamera->isPlayerControl = false;
    character->StartRoutine(CoverAndStay());
}

void ThirdPersonState::Move() {
    Character* c = character;
    engine::NavMeshAgent* agent = c->Agent();
    engine::Transform* t = c->transform();
    float dt = engine::Time::deltaTime;
    // An agent handed over at rest starts at walking speed.
    if (agent->speed == 0) agent->speed = data.m_standartSpeed;
    // The wanted move, at most unit length, in the character's own space.
    Vec3 m = agent->DesiredVelocity();
    // Only longer vectors are cut to unit length, so a slow approach keeps its smaller size and
    // gives a smaller forward amount.
    if (glm::length(m) > 1) m = engine::Math::Normalize(m);
    m = t->InverseTransformDirection(m);
    // Ground check: note the surface normal and whether the feet touch.
    engine::RaycastHit ground;
    // The ray starts 0.1 above the position so that ground level with it can still be hit; that
    // 0.1 counts against the check distance.
    if (engine::Physics::Raycast(t->Position() + Vec3(0, 0.1f, 0), Vec3(0, -1, 0), ground, data.m_GroundCheckDistance,
                                 engine::Physics::DefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore)) {
        data.m_GroundNormal = ground.normal;
        c->characterStatusData.isGrounded = true;
    } else {
        c->characterStatusData.isGrounded = false;
        data.m_GroundNormal = Vec3(0, 1, 0);
    }
    // Move along the ground and turn towards where the agent heads.
    Vec3 n = engine::Math::Normalize(data.m_GroundNormal);
    m = m - n * glm::dot(m, n);
    // Radians away from straight ahead: 0 for (0, 0, 1), about 0.785 for (1, 0, 1).
    data.m_TurnAmount = std::atan2(m.x, m.z);
    // Walk, or run while the pointer is held and the point is more than 2 units away.
    float forwardTarget = m.z;
    float speedTarget = data.m_standartSpeed;
    float agentLeft = agent->RemainingDistance();
    if (agentLeft <= 2) {
        HideTapToRunText();
    } else if (engine::Input::GetPointer()) {
        HideTapToRunText();
        forwardTarget = m.z + 0.25f;
        speedTarget = data.m_runSpeed;
        // Counts a hold once, not once per frame, and stops counting at the number where
        // ShowTapToRunText gives up the hint.
        if (!_sprinting) {
            _sprinting = true;
            const int sprints = engine::Prefs::GetInt(SprintCountKey, 0);
            if (sprints < SprintsToLearn) engine::Prefs::SetInt(SprintCountKey, sprints + 1);
        }
    }
    if (!engine::Input::GetPointer()) _sprinting = false;
    // Ease the animation and agent speeds towards their targets.
    data.m_ForwardAmount = engine::Math::MoveTowards(data.m_ForwardAmount, forwardTarget, 2 * dt);
    agent->speed = engine::Math::MoveTowards(agent->speed, speedTarget, 1 * dt);
    // Stop the legs just before the point so the character does not skate into it.
    if (agentLeft < 0.25f) data.m_ForwardAmount = 0;
    data.m_MoveSpeedMultiplier = data.m_ForwardAmount;
    // Turn faster standing than moving.
    float turnSpeed = engine::Math::Lerp(data.m_StationaryTurnSpeed, data.m_MovingTurnSpeed, data.m_ForwardAmount);
    // The step grows with the angle still to turn, so the turn eases off as the heading lines up.
    t->Rotate(Vec3(0, dt * turnSpeed * 2 * data.m_TurnAmount, 0), engine::Space::World);
    // Crouch while something low stands overhead; stand up to full height when clear.
    if (c->m_Capsule) {
        float r = c->m_Capsule->radius * ThirdPersonCharacterData::k_Half;
        Vec3 origin = (c->m_Rigidbody ? c->m_Rigidbody->Position() : t->Position()) + Vec3(0, r, 0);
        // The sphere's centre travels from r to the full recorded height above the position: with
        // r = 0.15 and a height of 1.8 it covers 1.65.
        float length = data.m_CapsuleHeight - r;
        engine::RaycastHit above;
        auto cast = [&] {
            return length > 0 && engine::Physics::SphereCast(origin, r, Vec3(0, 1, 0), above, length, engine::Physics::AllLayers,
                                                             engine::QueryTriggerInteraction::Ignore);
        };
        bool castAgain = false;
        if (cast()) {
            c->characterStatusData.isCrouching = true;
        } else {
            // Already at full height (every running frame but the first after a crouch): the
            // world is as the cast just saw it, and the second cast could only say the same.
            castAgain = !(c->m_Capsule->height == data.m_CapsuleHeight && c->m_Capsule->center == data.m_CapsuleCenter);
            c->m_Capsule->height = data.m_CapsuleHeight;
            c->m_Capsule->center = data.m_CapsuleCenter;
            c->characterStatusData.isCrouching = false;
        }
        // The capsule has just changed size, so the space overhead is tested again before the
        // character counts as standing.
        if (!c->characterStatusData.isCrouching && castAgain && cast()) c->characterStatusData.isCrouching = true;
    }
    // Feed the animator.
    c->SetAnimFloat("Forward", data.m_ForwardAmount, 0.1f);
    c->SetAnimFloat("Turn", data.m_TurnAmount, 0.1f);
    if (c->m_Animator)
        c->m_Animator->speed =
            (c->characterStatusData.isGrounded && glm::length(m) > 0) ? data.m_AnimSpeedMultiplier : 1.0f;
}

engine::Routine ThirdPersonState::CoverAndStay() {
    Character* c = character;
    c->SetAnimBool("Cover", true);
    _isRotating = true;
    float yaw = 0;
    if (PointController* p = c->CurrentPoint()) yaw = p->transform()->EulerAngles().y;
    engine::Quat target = engine::Math::Euler(Vec3(0, yaw, 0));
    float angle = engine::Math::Angle(c->transform()->Rotation(), target);
    float time = TurnTime(angle);
    // Taken before the wait: if the level changes during the turn, the routine ends without
    // setting _waitScope, so an old turn can't enable the press in the new level.
    int serial = c->LevelSerial();
    engine::Tween::Rotate(c->transform(), Vec3(0, yaw, 0), time).OnComplete([this] { _isRotating = false; });
    while (_isRotating) {
        co_await engine::NextFrame();
        if (serial != c->LevelSerial()) {
            _isRotating = false;
            co_return;
        }
    }
    _waitScope = true;
}

// The base Exit sets isExiting first, which keeps LogicUpdate idle during the waits. The camera's
// 0.5 s move starts after 0.075 s and the objects are hidden after 0.6 s in all, so the move has
// time to finish before its camera is switched off.
engine::Routine ThirdPersonState::Exit() {
    co_await State::Exit();
    Character* c = character;
    co_await engine::Seconds(0.075f);
    if (c->thirdPersonCameraObject && c->firstPersonThirdPersonTransitionPoint)
        engine::Tween::Move(c->thirdPersonCameraObject->transform(), c->firstPersonThirdPersonTransitionPoint->Position(), 0.5f)
            .SetEase(engine::Ease::InExpo);
    c->SetAnimBool("Aiming", true);
    co_await engine::Seconds(0.525f);
    if (c->firstPersonWeaponHolder) c->firstPersonWeaponHolder->gameObject()->SetActive(false);
    if (c->thirdPersonParent) c->thirdPersonParent->SetActive(false);
    if (c->thirdPersonCameraObject) c->thirdPersonCameraObject->SetActive(false);
}

}  // namespace game
