/*
 * Moves cameras: along a spline track, after a target, and from one virtual camera to another.
 * SmoothPath turns waypoints into a curve and keeps a table of world distances along it, which
 * DollyCart uses to travel at an even speed. Enabled VirtualCameras sit in a shared list, from
 * which Live picks one. In LateUpdate, CameraBrain asks for that camera, lets it update its own
 * transform, blends the result if the choice has changed, and writes it to the brain's transform
 * and Camera.
 */
#include "engine_camera/Rig.hpp"

#include <algorithm>
#include <cmath>

#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"

namespace engine {

// ---------------------------------------------------------------- SmoothPath

int SmoothPath::SegmentCount() const {
    int n = static_cast<int>(waypoints.size());
    if (n < 2) return 0;
    // A closed track has one more segment, from the last waypoint back to the first: 4 waypoints
    // give 4 segments looped and 3 open.
    return looped ? n : n - 1;
}

// Evaluates a Catmull-Rom spline in the path's local space. The whole part of t picks the segment
// and the fraction is the place within it, so t = 1.5 is halfway, in parameter and not in
// distance, from waypoint 1 to 2.
Vec3 SmoothPath::LocalAt(float t) const {
    const int n = static_cast<int>(waypoints.size());
    if (n == 0) return Vec3(0.0f);
    if (n == 1) return waypoints[0].position;
    const int segs = SegmentCount();
    t = looped ? Math::Repeat(t, static_cast<float>(segs)) : Math::Clamp(t, 0.0f, static_cast<float>(segs));
    // At the very end of an open track floor(t) equals segs. With 4 waypoints, t = 3 becomes
    // segment 2 with u = 1, which is the last waypoint.
    int i = std::min(static_cast<int>(std::floor(t)), segs - 1);
    float u = t - static_cast<float>(i);
    auto at = [&](int k) -> Vec3 {
        // k can be -1, and % keeps the sign in C++, so n is added before the second %: with n = 4,
        // -1 becomes 3.
        if (looped) return waypoints[((k % n) + n) % n].position;
        // Open ends: mirror the neighbour so the track leaves its ends straight.
        if (k < 0) return 2.0f * waypoints[0].position - waypoints[1].position;
        if (k >= n) return 2.0f * waypoints[n - 1].position - waypoints[n - 2].position;
        return waypoints[k].position;
    };
    Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    float u2 = u * u, u3 = u2 * u;
    // The curve passes through the waypoints: u = 0 gives p1 and u = 1 gives p2, while p0 and p3
    // only shape the bend.
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * u3);
}

float SmoothPath::RollAt(float t) const {
    const int n = static_cast<int>(waypoints.size());
    if (n == 0) return 0;
    if (n == 1) return waypoints[0].roll;
    const int segs = SegmentCount();
    t = looped ? Math::Repeat(t, static_cast<float>(segs)) : Math::Clamp(t, 0.0f, static_cast<float>(segs));
    int i = std::min(static_cast<int>(std::floor(t)), segs - 1);
    float u = t - static_cast<float>(i);
    // Roll is blended between the segment's two ends only, without the spline. The % n closes the
    // last segment of a looped track onto waypoint 0.
    return Math::LerpAngle(waypoints[i].roll, waypoints[(i + 1) % n].roll, u);
}

// Fills the distance table on demand from const methods. Lengths are measured in world space, so a
// change of the transform's stamp forces a rebuild, as does a change of looped or of a waypoint
// position. Roll is not compared, since it has no effect on length.
void SmoothPath::BuildCache() const {
    const Transform* tr = transform();
    std::uint64_t stamp = tr->ChangeStamp();
    auto same = [&] {
        if (_cacheWaypoints.size() != waypoints.size()) return false;
        for (std::size_t i = 0; i < waypoints.size(); ++i)
            if (_cacheWaypoints[i].position != waypoints[i].position) return false;
        return true;
    };
    if (_cacheStamp == stamp && _cacheLooped == looped && !_distances.empty() && same()) return;
    _cacheStamp = stamp;
    _cacheWaypoints = waypoints;
    _cacheLooped = looped;
    _distances.clear();
    const int segs = SegmentCount();
    const int res = std::max(1, resolution);
    // The leading 0 keeps back() valid on a path without segments, whose length is then 0.
    _distances.push_back(0);
    if (segs == 0) return;
    Vec3 prev = tr->TransformPoint(LocalAt(0));
    // Entry k holds the length up to t = k / res, so 3 segments at resolution 10 give 31 entries.
    for (int k = 1; k <= segs * res; ++k) {
        Vec3 p = tr->TransformPoint(LocalAt(static_cast<float>(k) / res));
        _distances.push_back(_distances.back() + glm::length(p - prev));
        prev = p;
    }
}

float SmoothPath::PathLength() const {
    BuildCache();
    return _distances.back();
}

float SmoothPath::TToDistance(float t) const {
    BuildCache();
    const int segs = SegmentCount();
    if (segs == 0) return 0;
    const int res = std::max(1, resolution);
    t = looped ? Math::Repeat(t, static_cast<float>(segs)) : Math::Clamp(t, 0.0f, static_cast<float>(segs));
    float f = t * res;
    // Stops one short of the last entry so that k + 1 still exists when t is the end of the track.
    int k = std::min(static_cast<int>(std::floor(f)), segs * res - 1);
    return Math::LerpUnclamped(_distances[k], _distances[k + 1], f - static_cast<float>(k));
}

float SmoothPath::DistanceToT(float d) const {
    BuildCache();
    const int segs = SegmentCount();
    if (segs == 0) return 0;
    const int res = std::max(1, resolution);
    float len = _distances.back();
    d = looped ? Math::Repeat(d, len) : Math::Clamp(d, 0.0f, len);
    // Finds the last sample at or before d. With distances 0, 2, 6, resolution 1 and d = 3, k is
    // 1, u is (3 - 2) / 4 = 0.25 and t is 1.25.
    auto it = std::upper_bound(_distances.begin(), _distances.end(), d);
    int k = static_cast<int>(it - _distances.begin()) - 1;
    // For d equal to the full length upper_bound returns end(); the clamp goes back to the last
    // interval.
    k = Math::Clamp(k, 0, segs * res - 1);
    float span = _distances[k + 1] - _distances[k];
    float u = span > 0 ? (d - _distances[k]) / span : 0;
    return (static_cast<float>(k) + Math::Clamp01(u)) / res;
}

float SmoothPath::ToDistance(float pos, PathUnits units) const {
    float len = PathLength();
    switch (units) {
        case PathUnits::Distance: return looped ? Math::Repeat(pos, len) : Math::Clamp(pos, 0.0f, len);
        case PathUnits::Normalized: {
            // On a track 40 long, 1.25 means 50, which wraps to 10 when looped and stops at 40
            // when open.
            float d = pos * len;
            return looped ? Math::Repeat(d, len) : Math::Clamp(d, 0.0f, len);
        }
        case PathUnits::Waypoint: return TToDistance(pos);
    }
    return 0;
}

float SmoothPath::FromDistance(float d, PathUnits units) const {
    float len = PathLength();
    switch (units) {
        case PathUnits::Distance: return d;
        case PathUnits::Normalized: return len > 0 ? d / len : 0;
        case PathUnits::Waypoint: return DistanceToT(d);
    }
    return 0;
}

Vec3 SmoothPath::EvaluatePosition(float pos, PathUnits units) const {
    // Going through distance makes equal steps in Distance or Normalized units cover about equal
    // lengths, however unevenly the waypoints are spaced.
    return transform()->TransformPoint(LocalAt(DistanceToT(ToDistance(pos, units))));
}

Vec3 SmoothPath::EvaluateTangent(float pos, PathUnits units) const {
    float t = DistanceToT(ToDistance(pos, units));
    // The tangent is the difference of two points just either side of t. Open ends clamp one of
    // them, giving a one-sided difference; looped values past the ends are wrapped by LocalAt.
    const float e = 1e-3f;
    float segs = static_cast<float>(SegmentCount());
    float a = looped ? t - e : std::max(0.0f, t - e);
    float b = looped ? t + e : std::min(segs, t + e);
    Vec3 d = transform()->TransformVector(LocalAt(b) - LocalAt(a));
    Vec3 n = Math::Normalize(d);
    // A path with fewer than two waypoints has no direction, so the object's own forward is used.
    return glm::length(n) > 0 ? n : transform()->Forward();
}

Quat SmoothPath::EvaluateOrientation(float pos, PathUnits units) const {
    float t = DistanceToT(ToDistance(pos, units));
    Quat look = Math::LookRotation(EvaluateTangent(pos, units), Axis::Up);
    // Multiplying on the right applies the roll about the track's forward axis, after the look
    // rotation has set it.
    return look * Math::AngleAxis(RollAt(t), Axis::Forward);
}

// ---------------------------------------------------------------- DollyCart

void DollyCart::Advance(float dt) {
    SmoothPath* p = path.Get();
    position += speed * dt;
    // Speed is in position's own units per second, so 0.1 in Normalized units takes 10 seconds for
    // the track. The round trip through distance wraps or clamps the stored position, so it cannot
    // grow without limit.
    if (p) position = p->FromDistance(p->ToDistance(position, positionUnits), positionUnits);
    Place();
}

void DollyCart::Place() {
    SmoothPath* p = path.Get();
    if (!p) return;
    transform()->SetPositionAndRotation(p->EvaluatePosition(position, positionUnits),
                                        p->EvaluateOrientation(position, positionUnits));
}

void DollyCart::Update() {
    if (updateMethod == UpdateMethod::Update) Advance(Time::deltaTime);
}
void DollyCart::LateUpdate() {
    if (updateMethod == UpdateMethod::LateUpdate) Advance(Time::deltaTime);
}

// ---------------------------------------------------------------- VirtualCamera

namespace {
std::vector<VirtualCamera*>& VCams() {
    static std::vector<VirtualCamera*> list;
    return list;
}
std::uint64_t g_activation = 0;
}  // namespace

// Returns the list itself, not a copy: enabling or disabling a virtual camera while iterating
// changes it.
const std::vector<VirtualCamera*>& VirtualCamera::All() { return VCams(); }

void VirtualCamera::OnEnable() {
    // Each enable takes a fresh number, so among equal priorities Live picks the camera enabled
    // last.
    _activation = ++g_activation;
    auto& l = VCams();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}
void VirtualCamera::OnDisable() { std::erase(VCams(), this); }
void VirtualCamera::OnDestroy() { OnDisable(); }

VirtualCamera* VirtualCamera::Live() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VCams()) {
        if (!v->IsActiveAndEnabled()) continue;
        if (!best || v->priority > best->priority || (v->priority == best->priority && v->_activation > best->_activation))
            best = v;
    }
    return best;
}

CameraState VirtualCamera::State() const {
    return CameraState{transform()->Position(), transform()->Rotation(), fieldOfView};
}

// Moves this camera's own transform, position before rotation, because the look direction starts
// from the new position. Snap, zero damping or a zero dt goes straight to the target.
CameraState VirtualCamera::UpdateState(float dt, bool snap) {
    Transform* t = transform();
    if (Transform* f = follow.Get()) {
        Vec3 target = f->Position() + f->Rotation() * bodyOffset;
        if (snap || positionDamping <= 0 || dt <= 0) {
            // Clears leftover speed so that later damping starts from rest.
            _velocity = Vec3(0.0f);
            t->SetPosition(target);
        } else {
            t->SetPosition(Math::SmoothDamp(t->Position(), target, _velocity, positionDamping, dt));
        }
    }
    if (Transform* l = lookAt.Get()) {
        Vec3 dir = l->Position() - t->Position();
        // Too close to the target there is no usable direction, so the rotation stays as it was.
        if (glm::length(dir) > 1e-5f) {
            Quat target = Math::LookRotation(dir, Axis::Up);
            // The exponential closes about 95% of the angle to a still target in lookAtDamping
            // seconds (1 - exp(-3)), whatever the frame rate.
            if (snap || lookAtDamping <= 0 || dt <= 0)
                t->SetRotation(target);
            else
                t->SetRotation(Math::Slerp(t->Rotation(), target, 1.0f - std::exp(-dt / lookAtDamping * 3.0f)));
        }
    }
    return State();
}

// ---------------------------------------------------------------- CameraBrain

void CameraBrain::OnEnable() {
    _live = nullptr;
    _hasLive = false;
    _blendTime = 0;
}

void CameraBrain::LateUpdate() { ManualUpdate(ignoreTimeScale ? Time::unscaledDeltaTime : Time::deltaTime); }

void CameraBrain::ManualUpdate(float dt) {
    VirtualCamera* live = VirtualCamera::Live();
    Camera* cam = GetComponent<Camera>();
    Transform* t = transform();
    if (!live) {
        // The transform keeps its last pose. _hasLive is left alone, so a camera that goes live
        // later can still blend from there.
        _live = nullptr;
        return;
    }
    bool snap = false;
    if (live != _live.Get()) {
        if (_hasLive && defaultBlend > 0) {
            // Starts from the brain's present pose, not the old camera's, so a switch in mid-blend
            // carries on without a jump.
            _blendFrom = CameraState{t->Position(), t->Rotation(), cam ? cam->fieldOfView : live->fieldOfView};
            _blendTime = defaultBlend;
            _blendElapsed = 0;
        } else {
            _blendTime = 0;
        }
        _live = live;
        // Only the live camera is updated here, so a newly chosen one may be far behind its target
        // and has to jump there.
        snap = true;
    }
    CameraState s = live->UpdateState(dt, snap);
    if (_blendTime > 0) {
        // The switching frame adds no time, so a blend's first output is exactly the starting
        // pose.
        _blendElapsed += snap ? 0 : dt;
        float u = Math::Clamp01(_blendElapsed / _blendTime);
        // For example, a quarter of the way through, u = 0.25 becomes about 0.16.
        u = u * u * (3 - 2 * u);  // ease in and out
        s.position = Math::Lerp(_blendFrom.position, s.position, u);
        s.rotation = Math::Slerp(_blendFrom.rotation, s.rotation, u);
        s.fieldOfView = Math::Lerp(_blendFrom.fieldOfView, s.fieldOfView, u);
        if (_blendElapsed >= _blendTime) _blendTime = 0;
    }
    t->SetPositionAndRotation(s.position, s.rotation);
    if (cam) cam->fieldOfView = s.fieldOfView;
    _hasLive = true;
}

}  // namespace engine
