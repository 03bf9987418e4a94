#pragma once
// The third-person follow rig, the scope camera and a framing camera for two targets.
#include <vector>

#include "engine_camera/Camera.hpp"
#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Math.hpp"

namespace engine {
class MeshRenderer;
}

namespace game {

class Character;

// Keeps the third-person camera behind the character; a drag turns the pivot a little.
class ThirdPersonCamera : public engine::Component {
public:
    engine::Ref<Character> target;
    engine::Ref<engine::Transform> playerControlPivot;
    bool isPlayerControl = false;
    float hideDistance = 1.6f;   // units from the figure's axis inside which it is not drawn
    float crawlCentringSpeed = 1.0f;  // units/s the camera slides in behind a crawling figure

    void LateUpdate() override;
    bool ModelHidden() const { return _modelHidden; }
    const char* TypeName() const override { return "ThirdPersonCamera"; }

private:
    void HideModelWhenClose();
    void SetModelHidden(bool hidden);
    bool _modelHidden = false;
    bool _hasLastCamera = false;
    engine::Vec3 _lastCamera{0.0f};
    std::vector<engine::Ref<engine::MeshRenderer>> _hiddenRenderers;
    engine::Vec2 _firstTouchPosition{0.0f}, _lastTouchPosition{0.0f}, _touchDirection{0.0f};
    engine::Vec3 _firstRotation{0.0f};
    bool _isTouching = false;
};

// The scope: drag to aim within the point's limit, edge drift, sway, recoil and zoom.
class FirstPersonCameraController : public engine::Component {
public:
    engine::Ref<engine::Camera> firstPersonCamera;
    engine::Ref<engine::Transform> firstPersonCameraParent;
    engine::Ref<engine::Transform> firstPersonSwayTransform;
    bool isSwayOn = false;
    float swayMultiple = 1;
    float swayAmountA = 1;
    float swayAmountB = 2;
    float maxFovValue = 5;
    float currentFov = 0;
    float maxFov = 48;
    float minFov = 5;
    float lookSpeed = 0.5f;
    float maxLookSpeed = 35.5f;
    float minLookSpeed = 22;

    void Init(engine::Vec3 pointPosition, float rotateLimit, float baseFov);
    void SetFov(float baseFov);
    void StartScopeVerticalReaction();
    void ResetVerticalReaction();
    void SetIsZooming(bool zooming) { _isZooming = zooming; }

    // Yaw and pitch the drag asks for (before the slerp), degrees.
    static float TargetYaw(float touchDirectionX, int screenWidth, float lookSpeed, float baseFov, float lastYaw,
                           float extraX, float rotateLimit);
    static float TargetPitch(float touchDirectionY, int screenHeight, float lookSpeed, float baseFov, float lastPitch,
                             float extraY, float rotateLimit);

    // The player's aim sensitivity (the stored float "AimSensitivity", 1 by default, held to
    // 0.25..2.5) scales the drag; read at every scope opening, so a change in the settings
    // applies from the next point on.
    static constexpr const char* kAimSensitivityKey = "AimSensitivity";
    static constexpr float kMinAimSensitivity = 0.25f, kMaxAimSensitivity = 2.5f;
    static float StoredAimSensitivity();
    void ReadAimSensitivity();
    float EffectiveLookSpeed() const { return lookSpeed * _sensitivity; }

    bool IsZooming() const { return _isZooming; }
    float FovNormalize() const { return _fovNormalize; }
    float BaseFov() const { return _baseFov; }
    float VerticalReaction() const { return _verticalReactionValue; }
    engine::Vec2 ExtraTolerance() const { return {_extraToleranceX, _extraToleranceY}; }
    engine::Vec2 TouchDirection() const { return _touchDirection; }
    float RotateLimit() const { return _rotateLimit; }

    void Update() override;
    const char* TypeName() const override { return "FirstPersonCameraController"; }

private:
    void TouchInput();
    void AimAndSway();
    void Zoom();
    void UpdateFovNormalize();

    bool _isZooming = false;
    engine::Vec2 _firstTouchPosition{0.0f}, _lastTouchPosition{0.0f}, _touchDirection{0.0f};
    engine::Vec3 _parentLastLocalEulerAngles{0.0f}, _cameraLastLocalEulerAngles{0.0f};
    float _extraToleranceX = 0, _extraToleranceY = 0;
    float _rotateLimit = 30;
    float _swayTime = 0;
    float _fovNormalize = 0;
    float _baseFov = 40;
    float _zoomTimer = 0;
    float _verticalReactionValue = 0;
    bool _firstTouching = false;
    float _scopeSpeedNormalize = 0, _swayMultiple = 0;
    bool _isInput = false;
    float _sensitivity = 1;
};

// Follows the first target and looks at the second; the wider the targets
// spread, the wider the view.
class MultipleCameraController : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> targets;
    float smoothTime = 0.5f;
    engine::Vec3 velocity{0.0f};
    float height = 1;
    engine::Vec3 offset{0.0f};
    float minZoom = 40;
    float maxZoom = 10;
    float zoomLimiter = 50;

    void Awake() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "MultipleCameraController"; }

private:
    engine::Ref<engine::Camera> _camera;
};

}  // namespace game
