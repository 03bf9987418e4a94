#include "game_player/CharacterModel.hpp"

#include "engine_anim/Animator.hpp"
#include "engine_anim/Rig.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_render/Components.hpp"

namespace game {

void CharacterCustomization::OpenSkin(int id) {
    _opened = id;
    for (std::size_t i = 0; i < outfits.size(); ++i)
        if (outfits[i]) outfits[i]->SetActive(static_cast<int>(i) + 1 == id);
}

void PrimitiveRig::Awake() {
    using engine::HumanBone;
    engine::HumanoidProportions prop;
    prop.height = height;
    auto colorOf = [this](HumanBone b) {
        switch (b) {
            case HumanBone::Head:
            case HumanBone::Neck:
            case HumanBone::HandL:
            case HumanBone::HandR: return skinColor;
            case HumanBone::FootL:
            case HumanBone::FootR:
            case HumanBone::LowerLegL:
            case HumanBone::LowerLegR: return bootColor;
            default: return suitColor;
        }
    };
    _bones = 0;
    engine::HumanoidRig rig = engine::RigBuilder::BuildHumanoid("Rig", transform(), prop, [&](const engine::RigBone& bone) {
        // The primitive sits on a child so the bone's own scale stays 1.
        engine::GameObject* shape = engine::GameObject::Create(std::string(engine::BoneName(bone.bone)) + "_mesh", bone.transform);
        shape->transform()->SetLocalPosition(bone.center);
        engine::Vec3 size = bone.size;
        auto* mr = shape->AddComponent<engine::MeshRenderer>();
        switch (bone.shape) {
            case engine::BoneShape::Box: mr->primitive = engine::PrimitiveType::Box; break;
            case engine::BoneShape::Sphere: mr->primitive = engine::PrimitiveType::Sphere; break;
            case engine::BoneShape::Capsule:
                mr->primitive = engine::PrimitiveType::Capsule;
                size = engine::Vec3(size.x, size.y * 0.5f, size.z);  // the capsule primitive is 2 high
                break;
        }
        shape->transform()->SetLocalScale(size);
        mr->material.color = colorOf(bone.bone);
        ++_bones;
    });
    if (auto* cc = GetComponent<CharacterCustomization>()) {
        if (!cc->weaponHolder) {
            engine::GameObject* holder = engine::GameObject::Create("WeaponHolder", rig.Bone(HumanBone::HandR));
            cc->weaponHolder = engine::Ref<engine::Transform>(holder->transform());
        }
    }
    if (auto* anim = GetComponent<engine::Animator>()) anim->Rebind();
}

}  // namespace game
