/*
 * Connects poses to transforms. A rig finds the transforms by bone name, remembers their rest
 * position and rotation, and applies poses relative to that rest state. The builder creates a
 * matching hierarchy, named from the same table, so a built figure can be bound directly. Bind the
 * rig while the figure is at rest, before a pose is applied.
 */
#include "engine_anim/Rig.hpp"

#include "engine_core/GameObject.hpp"

namespace engine {

namespace {
// Depth-first, with t itself tested before its children, so the first match wins when names
// repeat. Expects a non-null t.
Transform* FindByName(Transform* t, const std::string& name) {
    if (t->gameObject()->Name() == name) return t;
    for (Transform* c : t->Children())
        if (Transform* f = FindByName(c, name)) return f;
    return nullptr;
}
}  // namespace

int AnimationRig::Bind(Transform* root) {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        // Cleared before the search, so binding again drops transforms from the earlier hierarchy.
        // A null root thus unbinds the whole rig and returns 0.
        _bones[i] = nullptr;
        if (!root) continue;
        if (Transform* t = FindByName(root, BoneName(static_cast<HumanBone>(i)))) SetBone(static_cast<HumanBone>(i), t);
    }
    return BoundCount();
}

// Captures the transform's current local values as the rest state, so call it while the bone is
// unposed. The bone value is used directly as an array index and must be a real bone. Passing null
// unbinds it.
void AnimationRig::SetBone(HumanBone bone, Transform* t) {
    int i = static_cast<int>(bone);
    _bones[i] = t;
    if (t) {
        _bindRotation[i] = t->LocalRotation();
        _bindPosition[i] = t->LocalPosition();
    }
}

int AnimationRig::BoundCount() const {
    int n = 0;
    for (const auto& b : _bones) n += b ? 1 : 0;
    return n;
}

void AnimationRig::Apply(const Pose& pose) const {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        // Unbound bones are skipped, so a partial skeleton still animates.
        Transform* t = _bones[i].Get();
        if (!t) continue;
        // Starts from the stored rest values instead of the current ones, so repeated calls do not
        // add up. An identity rotation with zero offset restores the rest state. Offsets are not
        // scaled to the figure's size.
        t->SetLocalPositionAndRotation(_bindPosition[i] + pose.bones[i].offset, _bindRotation[i] * pose.bones[i].rotation);
    }
}

HumanoidRig RigBuilder::BuildHumanoid(const std::string& name, Transform* parent, const HumanoidProportions& pr,
                                      const std::function<void(const RigBone&)>& onBone) {
    const float h = pr.height / 1.8f;  // proportions below are for a 1.8 unit figure
    // Thickness and the hip and shoulder widths are used as given; only the other measures scale
    // with height.
    const float th = pr.limbThickness;
    HumanoidRig rig;
    rig.root = GameObject::Create(name, parent);
    rig.bones.resize(kHumanBoneCount);

    // The parent must exist already, as localPos is relative to it. Each bone is stored at its
    // enum index, not in order of creation. Center shifts the shape away from the joint, for
    // example half a limb length down.
    auto make = [&](HumanBone b, Transform* under, Vec3 localPos, BoneShape shape, Vec3 size, Vec3 center) {
        GameObject* go = GameObject::Create(BoneName(b), under);
        go->transform()->SetLocalPosition(localPos);
        RigBone rb{b, go->transform(), shape, size, center};
        rig.bones[static_cast<int>(b)] = rb;
        return go->transform();
    };
    using B = HumanBone;
    const float upperLeg = 0.45f * h, lowerLeg = 0.43f * h, upperArm = 0.30f * h, lowerArm = 0.27f * h;
    // At height 1.8 this is 0.99. The leg joint sits 0.04 lower, and both leg parts take it to
    // 0.07, exactly the height of the foot box.
    const float hipsY = upperLeg + lowerLeg + 0.11f * h;  // soles at the origin
    Transform* hips = make(B::Hips, rig.root->transform(), {0, hipsY, 0}, BoneShape::Box, {pr.hipWidth + th, 0.16f * h, 0.2f * h},
                           {0, 0, 0});
    Transform* spine = make(B::Spine, hips, {0, 0.1f * h, 0}, BoneShape::Box, {pr.hipWidth + 0.04f, 0.2f * h, 0.18f * h},
                            {0, 0.1f * h, 0});
    Transform* chest = make(B::Chest, spine, {0, 0.2f * h, 0}, BoneShape::Box, {pr.shoulderWidth - 0.04f, 0.26f * h, 0.22f * h},
                            {0, 0.13f * h, 0});
    Transform* neck = make(B::Neck, chest, {0, 0.28f * h, 0}, BoneShape::Capsule, {0.08f * h, 0.08f * h, 0.08f * h},
                           {0, 0.04f * h, 0});
    make(B::Head, neck, {0, 0.08f * h, 0}, BoneShape::Sphere, Vec3(0.22f * h), {0, 0.11f * h, 0});
    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? -1.0f : 1.0f;  // left is -X
        const bool left = side == 0;
        Transform* ua = make(left ? B::UpperArmL : B::UpperArmR, chest, {s * pr.shoulderWidth * 0.5f, 0.24f * h, 0},
                             BoneShape::Capsule, {th, upperArm, th}, {0, -upperArm * 0.5f, 0});
        Transform* la = make(left ? B::LowerArmL : B::LowerArmR, ua, {0, -upperArm, 0}, BoneShape::Capsule,
                             {th * 0.9f, lowerArm, th * 0.9f}, {0, -lowerArm * 0.5f, 0});
        make(left ? B::HandL : B::HandR, la, {0, -lowerArm, 0}, BoneShape::Box, {0.05f * h, 0.1f * h, 0.09f * h},
             {0, -0.05f * h, 0});
        Transform* ul = make(left ? B::UpperLegL : B::UpperLegR, hips, {s * pr.hipWidth * 0.5f, -0.04f * h, 0},
                             BoneShape::Capsule, {th * 1.3f, upperLeg, th * 1.3f}, {0, -upperLeg * 0.5f, 0});
        Transform* ll = make(left ? B::LowerLegL : B::LowerLegR, ul, {0, -upperLeg, 0}, BoneShape::Capsule,
                             {th * 1.1f, lowerLeg, th * 1.1f}, {0, -lowerLeg * 0.5f, 0});
        make(left ? B::FootL : B::FootR, ll, {0, -lowerLeg, 0}, BoneShape::Box, {0.1f * h, 0.07f * h, 0.25f * h},
             {0, -0.035f * h, 0.06f * h});
    }
    // Runs after the hierarchy is complete, so the callback can rely on the other bones being
    // there.
    if (onBone)
        for (const RigBone& b : rig.bones) onBone(b);
    return rig;
}

}  // namespace engine
