/*
 * Drives the game's cameras: a rig that trails the character, a scope view aimed by dragging, and
 * a camera that frames a group of targets. The trailing rig works in LateUpdate, so it sees the
 * character where this frame's updates left it, and it hides the figure when the camera comes too
 * near. The scope view runs its steps in a fixed order: touch input produces a drag, the drag
 * turns the camera, and the turned camera casts the ray that decides the zoom. Recoil and zoom
 * share one normalised field of view, refreshed at the end of each frame.
 */
#include "game_player/Cameras.hpp"

#include <algorithm>
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_input/Input.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_render/Components.hpp"
#include "engine_math/Random.hpp"
#include "engine_platform/SettingsStore.h"
#include "game_combat/BaseShootable.hpp"
#include "game_flow/Utils.hpp"
#include "game_player/Character.hpp"
#include "game_player/CharacterModel.hpp"
#include "game_services/Audio.hpp"

namespace game {

using engine::Math;
using engine::Vec2;
using engine::Vec3;

namespace {
// Both branches return viewport units, so drags measure the same at any resolution. With a camera
// the position is relative to that camera's own viewport, otherwise to the screen.
Vec2 ViewportTouch(engine::Camera* camera) {
    Vec2 px = engine::Input::PointerPosition();
    if (camera) {
        Vec3 v = camera->ScreenToViewportPoint(Vec3(px, 0));
        return Vec2(v.x, v.y);
    }
    return engine::Input::PixelsToViewport(px);
}
}  // namespace

// ---- ThirdPersonCamera

void ThirdPersonCamera::LateUpdate() {
    HideModelWhenClose();
    Character* c = target.Get();
    if (!c) return;
    float dt = engine::Time::deltaTime;
    engine::Transform* rig = transform();
    Vec3 tp = c->transform()->Position();
    // The clamped frame time is the part of the gap that remains, not the part closed: at 60
    // frames a second a 3 m gap shrinks to 0.05 m in one frame. The clamp stops a frame longer
    // than a second from pushing the rig further away.
    rig->SetPosition(tp + (rig->Position() - tp) * Math::Clamp01(dt));
    rig->SetRotation(Math::Slerp(rig->Rotation(), c->transform()->Rotation(), dt * 4));

    engine::Transform* pivot = playerControlPivot.Get();
    if (!pivot) return;
    // Crawling through a low passage the camera comes in right behind the figure, not over its
    // shoulder, so it looks along the passage instead of into its side wall.
    if (c->thirdPersonCameraObject) {
        const bool crawling = c->m_Animator && c->m_Animator->GetBool("Crawling");
        const float shoulder = c->thirdPersonCameraObject->transform()->LocalPosition().x;
        Vec3 at = pivot->LocalPosition();
        // The crawling target is the camera's own sideways offset negated, so the two cancel: a
        // shoulder offset of 0.5 slides the pivot to -0.5. Standing up slides it back to 0 at the
        // same speed.
        at.x = Math::MoveTowards(at.x, crawling ? -shoulder : 0.0f, dt * crawlCentringSpeed);
        pivot->SetLocalPosition(at);
    }
    if (isPlayerControl) {
        engine::Camera* cam = c->thirdPersonCamera.Get();
        // A drag begins only on a press outside the UI. The move and release steps below need
        // _isTouching, so a press that began on a button does not turn the view.
        if (engine::Input::GetPointerDown() && !engine::Input::PointerOverUi()) {
            _isTouching = true;
            _firstTouchPosition = ViewportTouch(cam);
            _firstRotation = pivot->LocalEulerAngles();
        }
        if (_isTouching && engine::Input::GetPointer()) {
            _lastTouchPosition = ViewportTouch(cam);
            // A drag over a fifth of the viewport width gives 0.2 * 50 = 10 degrees, which is
            // already the whole yaw range from centre.
            _touchDirection = (_lastTouchPosition - _firstTouchPosition) * 50.0f;
        }
        if (_isTouching && engine::Input::GetPointerUp()) {
            // The drag is cleared and the pivot's present angles become the new base together, so
            // the view rests where it had eased to instead of swinging back.
            _firstTouchPosition = _lastTouchPosition = _touchDirection = Vec2(0.0f);
            _firstRotation = pivot->LocalEulerAngles();
            _isTouching = false;
        }
        // Only the horizontal part of the drag is used; pitch and roll stay as they were when the
        // base was taken.
        float yaw = Utils::ClampAngle(_touchDirection.x + _firstRotation.y, -10, 10);
        pivot->SetLocalRotation(
            Math::Slerp(pivot->LocalRotation(), Math::Euler(_firstRotation.x, yaw, _firstRotation.z), dt * 10));
    } else {
        pivot->SetLocalRotation(Math::Slerp(pivot->LocalRotation(), Math::Identity(), dt * 15));
    }
}

// The camera flies into the head on its way to the scope and back: the figure and its rifle
// are hidden while the camera is inside them, never drawn through.
void ThirdPersonCamera::HideModelWhenClose() {
    Character* c = target.Get();
    engine::Camera* cam = c ? c->thirdPersonCamera.Get() : nullptr;
    if (!c || !cam || !c->characterCustomization) return;
    // Distance to the figure's axis, feet to the top of the head (crouched or standing).
    const Vec3 feet = c->transform()->Position() + Vec3(0, 0.3f, 0), top = c->transform()->Position() + Vec3(0, 1.85f, 0);
    // Projects the point onto the feet-to-head segment and clamps to its ends. A point 1 m
    // straight above the top projects past it, t becomes 1, and the distance is 1 m.
    auto distance = [&](Vec3 p) {
        const float t = std::clamp(glm::dot(p - feet, top - feet) / glm::dot(top - feet, top - feet), 0.0f, 1.0f);
        return glm::length(p - (feet + (top - feet) * t));
    };
    // The camera's tween moves it after this runs, by a step that grows frame on frame: judge by
    // where it is and where it will be two steps on, so the frame it arrives is already clear.
    const Vec3 p = cam->transform()->Position();
    // A camera that moved 0.3 m since the last frame is also judged 0.6 m further on. The first
    // run has no earlier position, so it looks only at the present one.
    const Vec3 ahead = _hasLastCamera ? p + (p - _lastCamera) * 2.0f : p;
    _lastCamera = p;
    _hasLastCamera = true;
    // Flying in or out on a tween, it can cover the last metres between two frames however slow
    // they are: keep the figure hidden over a wider reach then.
    const float reach = engine::Tween::IsTweening(cam->transform()) ? hideDistance * 2.0f : hideDistance;
    // Either distance inside the reach hides the figure; it returns only when both are outside.
    SetModelHidden(std::min(distance(p), distance(ahead)) < reach);
}

// Called each frame but acts only when the wanted state changes, so the renderer list is built
// once per hiding.
void ThirdPersonCamera::SetModelHidden(bool hidden) {
    if (hidden == _modelHidden) return;
    _modelHidden = hidden;
    Character* c = target.Get();
    if (!c || !c->characterCustomization) return;
    if (!hidden) {
        // Only what this hid comes back: renderers switched off by others stay off.
        for (auto& r : _hiddenRenderers)
            if (r) r->SetEnabled(true);
        _hiddenRenderers.clear();
        return;
    }
    for (auto* r : c->characterCustomization->gameObject()->GetComponentsInChildren<engine::MeshRenderer>(true))
        if (r->Enabled()) {
            r->SetEnabled(false);
            // Kept as a reference that is tested before use, because a renderer can be destroyed
            // while the figure is hidden.
            _hiddenRenderers.emplace_back(r);
        }
}

// ---- FirstPersonCameraController

void FirstPersonCameraController::Init(Vec3 pointPosition, float rotateLimit, float baseFov) {
    // Clearing this makes a finger already held down anchor again on the first frame it is read,
    // so the aim does not jump by its distance from the zeroed start position.
    _firstTouching = false;
    if (firstPersonCamera) firstPersonCamera->transform()->SetLocalEulerAngles(pointPosition);
    _rotateLimit = rotateLimit;
    _extraToleranceX = _extraToleranceY = 0;
    _firstTouchPosition = _lastTouchPosition = _touchDirection = Vec2(0.0f);
    if (firstPersonCameraParent) _parentLastLocalEulerAngles = firstPersonCameraParent->LocalEulerAngles();
    if (firstPersonCamera) _cameraLastLocalEulerAngles = firstPersonCamera->transform()->LocalEulerAngles();
    // The extra field starts at its widest. SetFov shows the bare base for now, and the first Zoom
    // call adds this on top.
    currentFov = maxFovValue;
    SetFov(baseFov);
    UpdateFovNormalize();
    ReadAimSensitivity();
}

float FirstPersonCameraController::StoredAimSensitivity() {
    // A damaged save may hold NaN or infinity: clamping NaN keeps NaN, and either would throw the aim away.
    const float v = engine::Prefs::GetFloat(kAimSensitivityKey, 1.0f);
    if (!std::isfinite(v)) return 1.0f;
    return std::clamp(v, kMinAimSensitivity, kMaxAimSensitivity);
}

// The setting is cached here, so a change to the stored value reaches the aim only at the next
// call.
void FirstPersonCameraController::ReadAimSensitivity() { _sensitivity = StoredAimSensitivity(); }

void FirstPersonCameraController::SetFov(float baseFov) {
    _baseFov = baseFov;
    if (firstPersonCamera) firstPersonCamera->fieldOfView = baseFov;
}

// Gives 0 at minFov and 1 at maxFov without clamping, so the two limits must differ. With no
// camera it rebuilds the field from its two parts.
void FirstPersonCameraController::UpdateFovNormalize() {
    float fov = firstPersonCamera ? firstPersonCamera->fieldOfView : _baseFov + currentFov;
    _fovNormalize = (fov - minFov) / (maxFov - minFov);
}

// The kick scales with the field of view: at a normalised 1 it lies between -10 and -5 degrees, at
// 0.5 between -5 and -2.5.
void FirstPersonCameraController::StartScopeVerticalReaction() {
    float lo = _fovNormalize * -10, hi = _fovNormalize * -5;
    _verticalReactionValue = engine::Random::RangeFloat(lo, hi);
}

void FirstPersonCameraController::ResetVerticalReaction() {
    _verticalReactionValue = 0;
    if (firstPersonCameraParent) firstPersonCameraParent->SetLocalRotation(Math::Identity());
}

// Half the drag in pixels is scaled by speed and base field, then added to the anchor. A drag of
// 0.02 on a 1000 pixel screen at speed 1 and field 70 gives 10 degrees; at field 35 it gives 5, so
// a narrow view turns more finely.
float FirstPersonCameraController::TargetYaw(float touchDirectionX, int screenWidth, float speed, float baseFov, float lastYaw,
                                             float extraX, float rotateLimit) {
    return Utils::ClampAngle(touchDirectionX * screenWidth * 0.5f * speed * baseFov / 70.0f + lastYaw + extraX, -rotateLimit,
                             rotateLimit);
}

// Same scaling as TargetYaw, but the factor is negative: an upward drag of 0.02 on a 1000 pixel
// height at speed 1 and field 70 lowers the pitch by 10 degrees.
float FirstPersonCameraController::TargetPitch(float touchDirectionY, int screenHeight, float speed, float baseFov,
                                               float lastPitch, float extraY, float rotateLimit) {
    return Utils::ClampAngle(baseFov * speed * (touchDirectionY * screenHeight * -0.5f) / 70.0f + lastPitch + extraY,
                             -rotateLimit, rotateLimit);
}

// The order matters: the aim uses this frame's drag, and the zoom ray starts from the camera after
// it has turned.
void FirstPersonCameraController::Update() {
    TouchInput();
    AimAndSway();
    Zoom();
}

void FirstPersonCameraController::TouchInput() {
    float dt = engine::Time::deltaTime;
    auto takeLast = [this] {
        if (firstPersonCameraParent) _parentLastLocalEulerAngles = firstPersonCameraParent->LocalEulerAngles();
        if (firstPersonCamera) _cameraLastLocalEulerAngles = firstPersonCamera->transform()->LocalEulerAngles();
    };
    if (engine::Input::GetPointer() && !engine::Input::PointerOverUi()) {
        Vec2 touch = ViewportTouch(firstPersonCamera.Get());
        if (engine::Input::GetPointerDown() || !_firstTouching) {
            _firstTouchPosition = touch;
            takeLast();
            _firstTouching = true;
        }
        _lastTouchPosition = touch;
        _touchDirection = _lastTouchPosition - _firstTouchPosition;
        bool edge = false;
        // In the outer tenth of the screen the finger has little room left, so holding it there
        // keeps adding to the turn: 3 seconds at the right edge adds 6 degrees. The vertical signs
        // are reversed to match TargetPitch.
        if (touch.x >= 0.9f) { _extraToleranceX += 2 * dt; edge = true; }
        if (touch.x <= 0.1f) { _extraToleranceX -= 2 * dt; edge = true; }
        if (touch.y >= 0.9f) { _extraToleranceY -= 1.5f * dt; edge = true; }
        if (touch.y <= 0.1f) { _extraToleranceY += 1.5f * dt; edge = true; }
        if (edge) HapticController::TriggerLight();
    }
    // Tested outside the UI check above, so lifting the finger over a button still ends the drag.
    if (engine::Input::GetPointerUp()) {
        _extraToleranceX = _extraToleranceY = 0;
        _firstTouchPosition = _lastTouchPosition = _touchDirection = Vec2(0.0f);
        takeLast();
    }
}

void FirstPersonCameraController::AimAndSway() {
    float dt = engine::Time::deltaTime;
    if (isSwayOn && firstPersonSwayTransform) {
        Vec3 v = Utils::LissajousCurve(_swayTime, swayAmountA, swayAmountB);
        _swayTime += dt;
        if (_swayTime >= 6.3f) _swayTime = 0;
        firstPersonSwayTransform->SetLocalEulerAngles(v * swayMultiple);
    }
    if (firstPersonCamera) {
        // The base field is passed, not the zoomed one, so the drag response stays constant while
        // the zoom runs.
        float pitch = TargetPitch(_touchDirection.y, engine::Input::ScreenHeight(), EffectiveLookSpeed(), _baseFov,
                                  _cameraLastLocalEulerAngles.x, _extraToleranceY, _rotateLimit);
        float yaw = TargetYaw(_touchDirection.x, engine::Input::ScreenWidth(), EffectiveLookSpeed(), _baseFov,
                              _cameraLastLocalEulerAngles.y, _extraToleranceX, _rotateLimit);
        engine::Transform* cam = firstPersonCamera->transform();
        cam->SetLocalRotation(
            Math::Slerp(cam->LocalRotation(), Math::Euler(pitch, yaw, _cameraLastLocalEulerAngles.z), dt * 7.5f));
    }
    // Recoil turns the parent, leaving the camera's own local angles untouched, so it never leaks
    // into the angles the next drag starts from.
    if (firstPersonCameraParent) firstPersonCameraParent->SetLocalEulerAngles(Vec3(_verticalReactionValue, 0, 0));
    // Recovery scales with the field just as the kick does: at a normalised 1 a kick of -10 is
    // gone after 10 / 15, about 0.67 seconds. The cap at 0 stops it from swinging past level.
    _verticalReactionValue = std::min(0.0f, _verticalReactionValue + dt * 15 * _fovNormalize);
}

void FirstPersonCameraController::Zoom() {
    float dt = engine::Time::deltaTime;
    // Once zooming, only a reset stops it: the ray would change nothing (the world still
    // catches up as the ray would have made it).
    if (_isZooming && firstPersonCamera) {
        engine::Physics::SyncAsQueryWould();
    } else if (engine::Camera* cam = firstPersonCamera.Get()) {
        engine::Ray ray = cam->ViewportPointToRay(Vec3(0.5f, 0.5f, 0));
        std::vector<engine::RaycastHit> hits;
        engine::Physics::RaycastNonAlloc(ray.origin, ray.direction, hits, 20, 200.0f);
        // Each hit along the ray is checked, not just the nearest, so a shootable behind another
        // collider also starts the zoom. The component must sit on the collider's own object.
        for (const auto& h : hits)
            if (h.collider && h.collider->gameObject()->GetComponent<BaseShootable>()) _isZooming = true;
    }
    if (_isZooming) {
        _zoomTimer = 0;
        currentFov -= 15 * dt;
    } else {
        _zoomTimer += dt;
        // The view widens again only after a quarter of a second without a target.
        if (_zoomTimer > 0.25f) currentFov += 15 * dt;
    }
    currentFov = std::clamp(currentFov, 0.0f, maxFovValue);
    if (firstPersonCamera) firstPersonCamera->fieldOfView = _baseFov + currentFov;
    UpdateFovNormalize();
}

// ---- MultipleCameraController

void MultipleCameraController::Awake() { _camera = engine::Ref<engine::Camera>(GetComponent<engine::Camera>()); }

// Follows the first target while looking at the second, and widens or narrows the view by how far
// the whole group spreads along world X.
void MultipleCameraController::LateUpdate() {
    // The first two targets are required; later entries may be empty and are skipped in the loop.
    if (targets.size() < 2 || !targets[0] || !targets[1]) return;
    float dt = engine::Time::deltaTime;
    engine::Transform* t = transform();
    Vec3 goal = targets[0]->Position() + offset;
    t->SetPosition(Math::SmoothDamp(t->Position(), goal, velocity, smoothTime, dt));
    Vec3 look = targets[1]->Position() + Vec3(0, height, 0);
    t->LookAt(look);
    float minX = targets[1]->Position().x, maxX = minX;
    for (const auto& tr : targets)
        if (tr) {
            minX = std::min(minX, tr->Position().x);
            maxX = std::max(maxX, tr->Position().x);
        }
    float spread = maxX - minX;
    // The names run by closeness: with no spread the field is maxZoom, and at a spread equal to
    // zoomLimiter it is minZoom. zoomLimiter must not be zero.
    float fov = Math::Lerp(maxZoom, minZoom, spread / zoomLimiter);
    if (_camera) _camera->fieldOfView = Math::Lerp(_camera->fieldOfView, fov, dt);
}

}  // namespace game
