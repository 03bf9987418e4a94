#pragma once
// Collision shapes. A collider belongs to the nearest Rigidbody on its object or
// a parent (the body moves it); without one it is static and follows its
// transform when code, tweens or agents move it. Hidden objects and disabled
// colliders are out of the world: never hit, no trigger calls.
#include <cstdint>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_math/Glm.hpp"

namespace engine {

class Rigidbody;
namespace detail {
struct ColliderState;
class PhysicsScene;
}  // namespace detail

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
public:
    ~Collider() override;

    // A trigger reports enter and leave calls instead of pushing bodies; queries
    // skip triggers unless asked.
    bool isTrigger = false;
    // Offset of the shape in the object's local space (scaled with it).
    Vec3 center{0, 0, 0};

    // The body this collider moves with (on this object or a parent), or null.
    Rigidbody* attachedRigidbody() const;
    virtual ColliderShape Shape() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "Collider"; }

private:
    friend class detail::PhysicsScene;
    detail::ColliderState* _state = nullptr;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};  // full extents in local units
    ColliderShape Shape() const override { return ColliderShape::Box; }
    const char* TypeName() const override { return "BoxCollider"; }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    ColliderShape Shape() const override { return ColliderShape::Sphere; }
    const char* TypeName() const override { return "SphereCollider"; }
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included; below 2 x radius it is a sphere
    int direction = 1;    // axis of the capsule: 0 = X, 1 = Y, 2 = Z
    ColliderShape Shape() const override { return ColliderShape::Capsule; }
    const char* TypeName() const override { return "CapsuleCollider"; }
};

// Triangles given from code (vertices + indices, three per triangle, in the
// object's local space) or a primitive by name: "Cube", "Sphere", "Capsule",
// "Cylinder", "Plane" (10 x 10 on XZ), "Quad" (1 x 1 on XY).
// A convex mesh collides as the hull of its vertices. A non-convex mesh is exact
// but only on static objects; on a Rigidbody it is used as its hull.
class MeshCollider : public Collider {
public:
    bool convex = false;
    std::string shape;  // primitive name; used when vertices is empty
    std::vector<Vec3> vertices;
    std::vector<int> indices;

    void SetMesh(std::vector<Vec3> verts, std::vector<int> tris);
    static bool IsPrimitiveName(const std::string& name);
    // Bumped by SetMesh; the physics world rebuilds the shape when it changes.
    std::uint64_t MeshVersion() const { return _meshVersion; }

    ColliderShape Shape() const override { return ColliderShape::Mesh; }
    const char* TypeName() const override { return "MeshCollider"; }

private:
    std::uint64_t _meshVersion = 0;
};

// A contact with another collider, given to OnCollisionEnter on the object of
// the body (or of the collider when it has none).
struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
    Vec3 point{0, 0, 0};             // world contact point
    Vec3 normal{0, 0, 0};            // from the other collider towards the receiver
    Vec3 relativeVelocity{0, 0, 0};  // receiver's velocity minus the other's, before the contact
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

}  // namespace engine
