#pragma once
// Running between points: steer along the navigation path, hold to run faster,
// turn to the point's facing on arrival, take cover and wait for the touch that
// opens the scope.
#include "engine_core/Routine.hpp"
#include "engine_math/Math.hpp"
#include "game_player/State.hpp"

namespace game {

struct ThirdPersonCharacterData {
    float m_MovingTurnSpeed = 360;
    float m_StationaryTurnSpeed = 180;
    float m_standartSpeed = 3.5f;
    float m_runSpeed = 4.5f;
    float m_JumpPower = 6;
    float m_GravityMultiplier = 2;
    float m_RunCycleLegOffset = 0.2f;
    float m_MoveSpeedMultiplier = 1;
    float m_AnimSpeedMultiplier = 1;
    float m_GroundCheckDistance = 0.2f;
    float m_OrigGroundCheckDistance = 0;
    static constexpr float k_Half = 0.5f;
    float m_TurnAmount = 0;
    float m_ForwardAmount = 0;
    engine::Vec3 m_GroundNormal{0, 1, 0};
    float m_CapsuleHeight = 0;
    engine::Vec3 m_CapsuleCenter{0.0f};
};

class ThirdPersonState : public State {
public:
    ThirdPersonCharacterData data;

    void Enter() override;
    void LogicUpdate() override;
    engine::Routine Exit() override;
    const char* Name() const override { return "ThirdPersonState"; }

    // Shows the run hint when the path left is longer than 10 units, until the
    // player has sprinted SprintsToLearn times (counted in the stored settings).
    void ShowTapToRunText();
    static constexpr const char* SprintCountKey = "SprintCount";
    static constexpr int SprintsToLearn = 3;
    void HideTapToRunText();
    // -1 while the path is pending, invalid or empty; else the length along its corners.
    float RemainingPathLength() const;
    // Seconds the arrival turn takes: the angle / 50, clamped to [0.001, 0.25].
    static float TurnTime(float angleDegrees);

    bool ReachDestination() const { return _reachDestination; }
    bool WaitScope() const { return _waitScope; }
    bool AnyShownTapToRun() const { return _anyShownTapToRun; }
    bool IsTap() const { return _isTap; }
    bool IsRotating() const { return _isRotating; }

private:
    void GoToPoint();
    void Move();
    engine::Routine CoverAndStay();

    bool _reachDestination = false;
    bool _waitScope = false;
    bool _anyShownTapToRun = false;
    bool _isTap = false;
    bool _isMoving = false;
    bool _isRotating = false;
    bool _sprinting = false;  // the screen is held on this run
};

}  // namespace game
