#pragma once
// A simulated body. Its colliders are those on its object and on children
// without a body of their own. Public fields are read by the physics world at
// every step (and by Physics::SyncTransforms), so plain assignment takes effect;
// queries see moved transforms and changed collider shapes at once.
#include "engine_core/Component.hpp"
#include "engine_math/Glm.hpp"

namespace engine {

namespace detail {
struct BodyState;
class PhysicsScene;
}  // namespace detail

enum class ForceMode {
    Force,           // mass x distance / time^2, over the next step
    Impulse,         // mass x distance / time, at once
    VelocityChange,  // distance / time, at once, mass ignored
    Acceleration,    // distance / time^2, over the next step, mass ignored
};
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// Frozen axes, as bit flags (combine with |).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass = 1;             // kg, > 0
    float drag = 0;             // linear damping, 1/s
    float angularDrag = 0.05f;  // angular damping, 1/s
    bool useGravity = true;
    // Kinematic: moved by its transform (animation, code), pushes but is not pushed.
    bool isKinematic = false;
    // Stored for content; poses are written back at every fixed step.
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    bool FreezeRotation() const { return HasFlag(constraints, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool freeze);

    // World units per second; angular in radians per second (world axes).
    Vec3 Velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& w);
    Vec3 Position() const;  // the object's position as the body sees it
    Quat Rotation() const;
    Vec3 WorldCenterOfMass() const;

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Pushes away from `center` with a force that falls off linearly to zero at
    // `radius` (radius 0: full force at any distance; outside radius: nothing).
    // The direction is taken from a point `upwardsModifier` below the centre, so
    // a positive value throws bodies upwards.
    void AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Kinematic bodies travel there during the next step (pushing what they meet);
    // others are placed there at the next step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "Rigidbody"; }

private:
    friend class detail::PhysicsScene;
    detail::BodyState* _state = nullptr;
    // Kept while the body is out of the world (hidden object).
    Vec3 _velocity{0, 0, 0};
    Vec3 _angularVelocity{0, 0, 0};
};

}  // namespace engine
