#pragma once
// Characters are jointed rigs of primitives: a transform per bone, found by
// the standard names under the animator's object.
#include <functional>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_core/Transform.hpp"
#include "engine_anim/Pose.hpp"

namespace engine {

class GameObject;

// Bone name -> transform, with the bind pose taken when bound.
class AnimationRig {
public:
    // Finds every standard bone below (and including) root by name. Returns the number found.
    int Bind(Transform* root);
    void SetBone(HumanBone bone, Transform* t);  // also takes its current local pose as bind pose
    Transform* Bone(HumanBone bone) const { return _bones[static_cast<int>(bone)].Get(); }
    int BoundCount() const;
    // Writes the pose to the bound bones (bones destroyed meanwhile are skipped).
    void Apply(const Pose& pose) const;

private:
    std::array<Ref<Transform>, kHumanBoneCount> _bones{};
    std::array<Quat, kHumanBoneCount> _bindRotation{};
    std::array<Vec3, kHumanBoneCount> _bindPosition{};
};

enum class BoneShape { Box, Capsule, Sphere };

// A bone made by the builder: where the renderer or physics should put a primitive.
struct RigBone {
    HumanBone bone;
    Transform* transform = nullptr;
    BoneShape shape = BoneShape::Box;
    Vec3 size{0.1f};    // full size of the primitive, units
    Vec3 center{0.0f};  // primitive centre in the bone's local space
};

struct HumanoidProportions {
    float height = 1.8f;  // units, feet to top of head
    float shoulderWidth = 0.42f;
    float hipWidth = 0.26f;
    float limbThickness = 0.11f;
};

struct HumanoidRig {
    GameObject* root = nullptr;
    std::vector<RigBone> bones;  // in HumanBone order
    Transform* Bone(HumanBone b) const { return bones[static_cast<int>(b)].transform; }
};

struct RigBuilder {
    // Builds "name" under parent (its origin at the feet) with a child per bone,
    // named by BoneName, arms hanging down, legs straight, all local rotations
    // identity. onBone is called for each bone so callers can attach meshes
    // or colliders.
    static HumanoidRig BuildHumanoid(const std::string& name, Transform* parent = nullptr,
                                     const HumanoidProportions& proportions = {},
                                     const std::function<void(const RigBone&)>& onBone = {});
};

}  // namespace engine
