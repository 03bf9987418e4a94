#pragma once
// An object that walks on the current navigation mesh.
//
// SetDestination plans a path at once (pathPending is only true while no mesh
// is available to plan on). Each frame the NavSystem steers the agent along the
// path corners: its velocity moves towards the desired velocity by at most
// `acceleration` per second, it brakes to stop at `stoppingDistance` from the
// end, and (with updateRotation) it turns its object at `angularSpeed`.
#include <cstdint>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_math/Math.hpp"
#include "engine_nav/NavMesh.hpp"

namespace engine {

class NavMesh;

class NavMeshAgent : public Component {
public:
    using PathStatus = NavPathStatus;

    float speed = 3.5f;           // units/s, top speed along the path
    float acceleration = 8.0f;    // units/s^2
    float angularSpeed = 120.0f;  // degrees/s
    float stoppingDistance = 0;   // units from the end where the agent stops
    bool autoBraking = true;      // slow down so as to stop at the end rather than overshoot
    bool updatePosition = true;   // write the walked position to the transform
    bool updateRotation = true;   // turn the transform to face the way it walks
    float radius = 0.5f;          // units; informational (the mesh is baked for one size)
    float height = 2.0f;          // units
    float baseOffset = 0;         // units between the mesh surface and the object's pivot

    // Plans a path to target. False (and no path) when there is no mesh, the
    // agent is not on it, or the target is not near it.
    bool SetDestination(const Vec3& target);
    Vec3 Destination() const { return _destination; }
    bool pathPending() const { return _pathPending; }
    PathStatus pathStatus() const { return _status; }
    bool HasPath() const { return _hasPath; }
    // The agent's position on the mesh, then the rest of the path's corners.
    std::vector<Vec3> PathCorners() const;
    // Distance along the remaining corners: Infinity while pending, 0 without a path.
    float RemainingDistance() const;
    Vec3 DesiredVelocity() const { return _desiredVelocity; }
    Vec3 Velocity() const { return _velocity; }
    Vec3 NextPosition() const { return _position; }  // simulated position (even with updatePosition off)
    bool isOnNavMesh() const { return _poly != 0; }

    bool IsStopped() const { return _stopped; }
    void SetStopped(bool stopped) { _stopped = stopped; }
    void ResetPath();
    // Puts the agent at pos (snapped onto the mesh) and drops its path.
    bool Warp(const Vec3& pos);

    // One step of steering (the NavSystem calls this every frame).
    void Step(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "NavMeshAgent"; }

private:
    friend class NavSystem;
    void Place(const Vec3& pos);  // find the polygon under pos, keep pos as the agent position
    void WriteTransform();
    bool Replan();
    void OnMeshChanged();

    NavMesh* _mesh = nullptr;  // mesh the polygon refs belong to
    std::uint32_t _poly = 0;
    Vec3 _position{0.0f};
    Vec3 _destination{0.0f};
    Vec3 _velocity{0.0f};
    Vec3 _desiredVelocity{0.0f};
    std::vector<Vec3> _corners;  // remaining corners, next first
    PathStatus _status = PathStatus::Invalid;
    bool _hasPath = false;
    bool _pathPending = false;
    bool _stopped = false;
    bool _registered = false;
    std::uint64_t _writtenStamp = 0;
};

}  // namespace engine
