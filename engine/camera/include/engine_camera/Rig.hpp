#pragma once
// Camera rig: smooth tracks, carts that ride them, virtual cameras and the
// brain that makes a real camera follow the live virtual camera.
#include <cstdint>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Math.hpp"

namespace engine {

class Camera;
class Transform;

enum class PathUnits {
    Distance,    // world units along the track from its start
    Normalized,  // 0 at the start, 1 at the end
    Waypoint,    // waypoint index (1.5 = halfway between the second and third)
};

// A Catmull-Rom track through waypoints given in the track object's local space.
class SmoothPath : public Component {
public:
    struct Waypoint {
        Vec3 position{0.0f};
        float roll = 0;  // degrees about the track direction
    };
    std::vector<Waypoint> waypoints;
    bool looped = false;  // the track closes back to its first waypoint
    int resolution = 20;  // length samples per segment

    // World length of the track.
    float PathLength() const;
    // Converts between units (clamped, or wrapped for looped tracks).
    float ToDistance(float pos, PathUnits units) const;
    float FromDistance(float distance, PathUnits units) const;
    Vec3 EvaluatePosition(float pos, PathUnits units = PathUnits::Distance) const;
    Vec3 EvaluateTangent(float pos, PathUnits units = PathUnits::Distance) const;  // world, unit length
    // Looks along the tangent with world up, turned by the roll.
    Quat EvaluateOrientation(float pos, PathUnits units = PathUnits::Distance) const;
    // Edits of waypoints and moves of the object are noticed on their own.
    void InvalidateDistanceCache() { _cacheStamp = 0; }

    const char* TypeName() const override { return "SmoothPath"; }

private:
    int SegmentCount() const;
    Vec3 LocalAt(float t) const;  // t in waypoint units
    float RollAt(float t) const;
    float DistanceToT(float distance) const;
    float TToDistance(float t) const;
    void BuildCache() const;
    mutable std::vector<float> _distances;  // cumulative distance at each sample
    mutable std::uint64_t _cacheStamp = 0;
    mutable std::vector<Waypoint> _cacheWaypoints;
    mutable bool _cacheLooped = false;
};

// Rides a SmoothPath at a speed, placing its object on the track each frame.
class DollyCart : public Component {
public:
    enum class UpdateMethod { Update, LateUpdate };
    Ref<SmoothPath> path;
    float speed = 0;  // position units per second (scaled time)
    float position = 0;
    PathUnits positionUnits = PathUnits::Distance;
    UpdateMethod updateMethod = UpdateMethod::Update;

    void SetPath(SmoothPath* p) { path = p; }
    // Moves by speed * dt and places the object.
    void Advance(float dt);
    void Place();

    void Start() override { Place(); }
    void Update() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "DollyCart"; }
};

struct CameraState {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60.0f;
};

// A camera pose the brain may show: at its own place, or following a target
// with an offset, looking at a target; the highest priority one is live.
class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<Transform> follow;  // keeps bodyOffset (in the target's frame) from it
    Ref<Transform> lookAt;  // keeps it centred in view
    float fieldOfView = 60.0f;
    Vec3 bodyOffset{0.0f, 0.0f, -10.0f};
    float positionDamping = 0;  // seconds to catch up with the follow target; 0 = rigid
    float lookAtDamping = 0;    // seconds to turn to the look target; 0 = at once

    void Follow(Transform* t) { follow = t; }
    void LookAt(Transform* t) { lookAt = t; }
    // Moves and turns the object towards the targets and returns the pose.
    // `snap` ignores damping (the first frame live).
    CameraState UpdateState(float dt, bool snap);
    CameraState State() const;

    // The enabled, active virtual camera with the highest priority (the one
    // enabled last among equals); null when none.
    static VirtualCamera* Live();
    static const std::vector<VirtualCamera*>& All();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "VirtualCamera"; }

private:
    std::uint64_t _activation = 0;
    Vec3 _velocity{0.0f};
};

// On the real camera's object: each LateUpdate it shows the live virtual
// camera (position, rotation, field of view), blending over defaultBlend
// seconds when the live camera changes.
class CameraBrain : public Component {
public:
    float defaultBlend = 0;  // seconds; 0 cuts
    bool ignoreTimeScale = false;

    VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blendTime > 0 && _blendElapsed < _blendTime; }
    // One step (LateUpdate calls it with the frame time).
    void ManualUpdate(float dt);

    void OnEnable() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "CameraBrain"; }

private:
    Ref<VirtualCamera> _live;
    CameraState _blendFrom;
    float _blendTime = 0;
    float _blendElapsed = 0;
    bool _hasLive = false;
};

}  // namespace engine
