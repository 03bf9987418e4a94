/*
 * Moves a game object along a navigation mesh towards a destination. SetDestination starts a plan,
 * Replan stores its corners, and Step consumes them from the front and writes the result to the
 * transform. _position is the agent's own point, while the transform sits baseOffset above it.
 * _writtenStamp holds the transform's last known change stamp, so an outside move shows as a
 * different stamp and makes Step place the agent again.
 */
#include "engine_nav/NavMeshAgent.hpp"

#include <fmt/format.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_platform/Log.h"

namespace engine {

namespace {
// Null when no world exists, so OnDisable and OnDestroy can still run then.
NavSystem* SystemOfWorld() { return World::Exists() ? World::Current().GetSystem<NavSystem>() : nullptr; }
}  // namespace

void NavMeshAgent::OnEnable() {
    Nav::Install(World::Current()).AddAgent(this);
    _registered = true;
    _velocity = _desiredVelocity = Vec3(0.0f);
    // Join at the object's current place; the transform is not moved.
    Place(transform()->Position() - Vec3(0, baseOffset, 0));
    // Without this, the first Step could take an older stamp for an outside move and place the
    // agent again.
    _writtenStamp = transform()->ChangeStamp();
}

void NavMeshAgent::OnDisable() {
    if (NavSystem* s = SystemOfWorld()) s->RemoveAgent(this);
    _registered = false;
    ResetPath();
    _velocity = _desiredVelocity = Vec3(0.0f);
}

void NavMeshAgent::OnDestroy() {
    if (NavSystem* s = SystemOfWorld()) s->RemoveAgent(this);
    _registered = false;
}

// A _poly of 0 means off the mesh; _position then stays at the raw point instead of the nearest
// surface point.
void NavMeshAgent::Place(const Vec3& pos) {
    NavSystem* s = SystemOfWorld();
    _mesh = s && s->CurrentMesh() ? s->CurrentMesh().get() : nullptr;
    _poly = 0;
    _position = pos;
    if (!_mesh) return;
    Vec3 ext = _mesh->QueryExtents() + Vec3(0, std::abs(baseOffset), 0);
    Vec3 nearest;
    _poly = _mesh->FindNearestPoly(pos, ext, &nearest);
    if (_poly) _position = nearest;
}

void NavMeshAgent::OnMeshChanged() {
    Vec3 dest = _destination;
    bool had = _hasPath || _pathPending;
    Place(transform()->Position() - Vec3(0, baseOffset, 0));
    if (had) {
        _destination = dest;
        Replan();
    }
}

bool NavMeshAgent::Replan() {
    _pathPending = false;
    _corners.clear();
    _hasPath = false;
    _status = PathStatus::Invalid;
    if (!_mesh || !_poly) return false;
    NavPath path;
    if (!_mesh->CalculatePath(_position, _destination, path)) return false;
    _status = path.status;
    // The first corner is the start, which _position already stands for; PathCorners puts it back
    // in front. The + 1 needs a successful plan to hold at least one corner.
    _corners.assign(path.corners.begin() + 1, path.corners.end());
    _hasPath = true;
    return true;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    if (!_registered) {
        Log::Warning(fmt::format("SetDestination on the disabled agent of \"{}\"", gameObject()->Name()));
        return false;
    }
    _destination = target;
    if (!_mesh || !_poly || !_mesh->IsValidPoly(_poly)) Place(transform()->Position() - Vec3(0, baseOffset, 0));
    if (!_mesh) {
        // Planned as soon as a mesh is set.
        _pathPending = true;
        _hasPath = false;
        _corners.clear();
        return true;
    }
    if (!_poly) {
        Log::Warning(fmt::format("SetDestination: the agent of \"{}\" is not on the navigation mesh", gameObject()->Name()));
        _status = PathStatus::Invalid;
        _hasPath = false;
        _corners.clear();
        return false;
    }
    return Replan();
}

void NavMeshAgent::ResetPath() {
    _corners.clear();
    _hasPath = false;
    _pathPending = false;
    _status = PathStatus::Invalid;
    _desiredVelocity = Vec3(0.0f);
}

bool NavMeshAgent::Warp(const Vec3& pos) {
    ResetPath();
    _velocity = Vec3(0.0f);
    Place(pos);
    if (!_poly) _position = pos;
    WriteTransform();
    return _poly != 0;
}

std::vector<Vec3> NavMeshAgent::PathCorners() const {
    std::vector<Vec3> out;
    if (!_hasPath) return out;
    out.reserve(_corners.size() + 1);
    out.push_back(_position);
    out.insert(out.end(), _corners.begin(), _corners.end());
    return out;
}

float NavMeshAgent::RemainingDistance() const {
    // Infinity keeps an agent that waits for a mesh from looking as if it had arrived.
    if (_pathPending) return Math::Infinity;
    if (!_hasPath) return 0;
    float d = 0;
    Vec3 p = _position;
    for (const Vec3& c : _corners) {
        d += glm::length(c - p);
        p = c;
    }
    return d;
}

void NavMeshAgent::WriteTransform() {
    Transform* t = transform();
    if (updatePosition) t->SetPosition(_position + Vec3(0, baseOffset, 0));
    // Read after the write, so the agent's own move is not mistaken for an outside one.
    _writtenStamp = t->ChangeStamp();
}

void NavMeshAgent::Step(float dt) {
    Transform* t = transform();
    // Moved by someone else (a tween, a script): continue from there.
    if (t->ChangeStamp() != _writtenStamp && updatePosition) {
        Place(t->Position() - Vec3(0, baseOffset, 0));
        if (_hasPath) Replan();
        _writtenStamp = t->ChangeStamp();
    }
    if (_pathPending && _mesh) Replan();
    if (!_mesh || !_poly || dt <= 0) {
        _desiredVelocity = Vec3(0.0f);
        if (dt > 0) _velocity = Vec3(0.0f);
        return;
    }

    float remaining = RemainingDistance();
    float toStop = remaining - stoppingDistance;
    // The corners are kept, so a stopped agent can resume its path, speeding up again from zero.
    if (!_hasPath || _corners.empty() || _stopped || toStop <= 1e-4f) {
        _desiredVelocity = Vec3(0.0f);
        _velocity = Vec3(0.0f);
        return;
    }

    Vec3 dir = Math::Normalize(_corners.front() - _position);
    float desiredSpeed = std::max(0.0f, speed);
    // Highest speed that can still brake to zero within toStop: with acceleration 8 and 1 unit
    // left, sqrt(2 * 8 * 1) = 4.
    if (autoBraking && acceleration > 0) desiredSpeed = std::min(desiredSpeed, std::sqrt(2.0f * acceleration * toStop));
    _desiredVelocity = dir * desiredSpeed;

    float current = glm::length(_velocity);
    float newSpeed = acceleration > 0 ? Math::MoveTowards(current, desiredSpeed, acceleration * dt) : desiredSpeed;
    float travel = std::min(newSpeed * dt, toStop);
    // Covers a tiny remainder now instead of leaving it for another step.
    if (toStop - travel < 1e-4f) travel = toStop;

    // Walk the corners.
    Vec3 start = _position;
    Vec3 p = _position;
    // One step may pass several corners: with travel 3 and corners 1 and then 5 units on, the
    // first is consumed and p goes 2/5 along the next leg. A corner at zero distance takes the
    // first branch, so the division by d is never by zero.
    while (travel > 0 && !_corners.empty()) {
        Vec3 c = _corners.front();
        float d = glm::length(c - p);
        if (d <= travel + 1e-5f) {
            p = c;
            travel -= d;
            _corners.erase(_corners.begin());
        } else {
            p += (c - p) / d * travel;
            travel = 0;
        }
    }
    // Keep on the surface (height, polygon); corners are on it already.
    Vec3 onMesh = _mesh->MoveAlongSurface(_poly, _position, p);
    // Only the height is taken from the surface, and only if its point lies within 0.05
    // horizontally; otherwise p keeps the height of the straight leg.
    if (glm::length(Vec3(onMesh.x - p.x, 0, onMesh.z - p.z)) < 0.05f) p.y = onMesh.y;
    _position = p;
    // Measured from the distance really covered; the next step ramps its speed from this value.
    _velocity = (p - start) / dt;

    if (updateRotation && angularSpeed > 0) {
        Vec3 flat(_velocity.x, 0, _velocity.z);
        if (glm::length(flat) > 1e-3f) {
            Quat target = Math::LookRotation(flat);
            t->SetRotation(Math::RotateTowards(t->Rotation(), target, angularSpeed * dt));
        }
    }
    WriteTransform();
}

}  // namespace engine
