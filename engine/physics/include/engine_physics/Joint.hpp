#pragma once
// Joints between two bodies, for ragdolls. The joint sits on the object of one
// body and names the other as connectedBody (none: fixed to the world). The
// frames are taken from the poses at the moment the joint is first built, so
// build the rig in its rest pose. Limits are in degrees.
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Glm.hpp"

namespace engine {

class GameObject;
class Rigidbody;
namespace detail {
struct JointState;
class PhysicsScene;
}  // namespace detail

enum class JointKind { Character, Hinge };

class Joint : public Component {
public:
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0, 0, 0};  // in this object's local space
    Vec3 axis{1, 0, 0};    // in this object's local space
    bool enableCollision = false;  // collisions between the two bodies

    virtual JointKind Kind() const = 0;
    // True while the joint is built in the physics world.
    bool IsBuilt() const;

    void OnEnable() override;
    void OnDisable() override;
    const char* TypeName() const override { return "Joint"; }

private:
    friend class detail::PhysicsScene;
    detail::JointState* _state = nullptr;
};

// Cone and twist: twist about `axis`, swing about `swingAxis` (swing1) and the
// axis normal to both (swing2). The twist range is made symmetric (the larger of
// the two limits), as the solver needs.
class CharacterJoint : public Joint {
public:
    Vec3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;
    JointKind Kind() const override { return JointKind::Character; }
    const char* TypeName() const override { return "CharacterJoint"; }
};

struct JointLimits {
    float min = 0;
    float max = 0;
};

class HingeJoint : public Joint {
public:
    bool useLimits = false;
    JointLimits limits;
    JointKind Kind() const override { return JointKind::Hinge; }
    float Angle() const;  // degrees from the rest pose, 0 when not built
    const char* TypeName() const override { return "HingeJoint"; }
};

// A ragdoll is every Rigidbody under a root. Kinematic: the animation (or code)
// drives the bone transforms and the bodies follow. Simulated: physics drives
// the bodies and the bone transforms follow them.
struct Ragdoll {
    static std::vector<Rigidbody*> Bodies(GameObject* root);
    // Simulated: non-kinematic, interpolated, continuous collision detection.
    // Kinematic: interpolation off, discrete.
    static void SetSimulated(GameObject* root, bool simulated);
    static bool IsSimulated(GameObject* root);  // any body simulated
};

}  // namespace engine
