/*
 * Registers the physics components with the shared TypeRegistry, tying each field name to a member
 * pointer so values can be set by name. Checks sit in the same chains as the fields: each takes
 * the whole component and returns a message when a value is refused, or nullopt when it is fine.
 * Colliders and joints name their shared part through Base, and that base is registered earlier in
 * the function than the types built on it.
 */
#include "engine_data/Register.hpp"
#include "engine_physics/Physics.hpp"

namespace engine {

namespace {
// Run after either list loads; the range check waits until both are there.
std::optional<std::string> CheckTriangles(const MeshCollider& c) {
    // This holds even while the vertex list is still empty: 6 indices make two triangles, 7 are
    // refused, and an empty list passes because 0 % 3 is 0.
    if (c.indices.size() % 3 != 0) return "indices must come in threes (triangles)";
    if (c.vertices.empty()) return std::nullopt;
    // Valid indices run from 0 to the vertex count minus one, so with 4 vertices 3 passes and 4 is
    // refused. The size is cast to int to keep the comparison signed. The first bad index ends the
    // loop and is the one named in the message.
    for (int i : c.indices)
        if (i < 0 || i >= static_cast<int>(c.vertices.size()))
            return "index " + std::to_string(i) + " is outside the vertex list";
    return std::nullopt;
}
}  // namespace

void RegisterPhysicsTypes() {
    auto& r = TypeRegistry::Get();
    r.Component<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Validate([](const Rigidbody& b) -> std::optional<std::string> {
            // Written as a negated test so that NaN is refused along with zero and negative
            // masses; b.mass <= 0 would let NaN through.
            if (!(b.mass > 0)) return "mass must be above 0";
            return std::nullopt;
        })
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("interpolation", &Rigidbody::interpolation)
        .Field("collisionDetectionMode", &Rigidbody::collisionDetectionMode)
        .Field("constraints", &Rigidbody::constraints);

    r.Component<Collider>("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    r.Component<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size);
    r.Component<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("radius", &SphereCollider::radius)
        .Validate([](const SphereCollider& c) -> std::optional<std::string> {
            // Zero is accepted here, unlike a Rigidbody's mass.
            if (c.radius < 0) return "radius must not be negative";
            return std::nullopt;
        });
    r.Component<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Validate([](const CapsuleCollider& c) -> std::optional<std::string> {
            if (c.radius < 0) return "radius must not be negative";
            return std::nullopt;
        })
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction)
        .Validate([](const CapsuleCollider& c) -> std::optional<std::string> {
            // The direction is an axis number, so 0, 1 and 2 are the whole range.
            if (c.direction < 0 || c.direction > 2) return "direction must be 0 (X), 1 (Y) or 2 (Z)";
            return std::nullopt;
        });
    r.Component<MeshCollider>("MeshCollider")
        .Base<Collider>()
        .Field("convex", &MeshCollider::convex)
        .Field("shape", &MeshCollider::shape)
        .Validate([](const MeshCollider& c) -> std::optional<std::string> {
            // An empty shape skips the name check, so a collider can leave it out and give its own
            // vertices and indices.
            if (!c.shape.empty() && !MeshCollider::IsPrimitiveName(c.shape))
                return "unknown shape \"" + c.shape + "\" (Cube, Sphere, Capsule, Cylinder, Plane or Quad)";
            return std::nullopt;
        })
        .Field("vertices", &MeshCollider::vertices)
        .Validate(CheckTriangles)
        .Field("indices", &MeshCollider::indices)
        .Validate(CheckTriangles);

    r.Record<JointLimits>("JointLimits").Field("min", &JointLimits::min).Field("max", &JointLimits::max);
    r.Component<Joint>("Joint")
        .Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("enableCollision", &Joint::enableCollision);
    r.Component<CharacterJoint>("CharacterJoint")
        .Base<Joint>()
        .Field("swingAxis", &CharacterJoint::swingAxis)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::swing1Limit)
        .Field("swing2Limit", &CharacterJoint::swing2Limit);
    r.Component<HingeJoint>("HingeJoint")
        .Base<Joint>()
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("limits", &HingeJoint::limits);
}

}  // namespace engine
