#include "game_player/CharacterModel.hpp"

#include "engine_anim/Animator.hpp"
#include "engine_anim/Rig.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_math/Random.hpp"
#include "engine_render/Components.hpp"
#include "game_flow/GameLogger.hpp"

namespace game {

namespace {
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

const std::vector<engine::Ref<CustomizationData>>& CharacterCustomization::Outfits() {
    if (customizationData.empty())
        for (CustomizationData* data : gameObject()->GetComponentsInChildren<CustomizationData>(true))
            customizationData.emplace_back(data);
    return customizationData;
}

engine::Transform* CharacterCustomization::FindBone(const std::string& name) const {
    if (name.empty()) return nullptr;
    // The rig's bones live under "Rig"; accessories never take a bone's name.
    for (engine::Transform* t : gameObject()->GetComponentsInChildren<engine::Transform>(true))
        if (t->gameObject()->Name() == name && t->gameObject()->GetComponent<CustomizationData>() == nullptr) return t;
    return nullptr;
}

void CharacterCustomization::Attach(const CustomizationAccessoryData& accessory) {
    engine::GameObject* object = accessory.accessoryObject.Get();
    if (!object) return;
    if (engine::Transform* bone = FindBone(accessory.connectBone)) {
        object->transform()->SetParent(bone, false);
        object->transform()->SetLocalPosition(accessory.localPosition);
    } else {
        GameLogger::LogError("Bone not found : " + accessory.connectBone);
    }
    object->SetActive(true);
}

void CharacterCustomization::OpenSkin(int id) {
    const auto& outfits = Outfits();
    CustomizationData* chosen = nullptr;
    for (const auto& data : outfits)
        if (data && data->id == id) {
            chosen = data.Get();
            break;
        }
    if (!chosen) {
        GameLogger::LogError("Outfit not defined! : " + std::to_string(id));
        return;
    }
    for (const auto& data : outfits) {
        if (!data) continue;
        for (const auto& part : data->skinParts) Show(part, false);
        for (const auto& accessory : data->accessoryData) Show(accessory.accessoryObject, false);
    }
    for (const auto& part : chosen->skinParts) Show(part, true);
    if (chosen->randomAccessory) {
        if (!chosen->accessoryData.empty()) {
            int pick = engine::Random::RangeInt(0, static_cast<int>(chosen->accessoryData.size()));
            Attach(chosen->accessoryData[static_cast<std::size_t>(pick)]);
        }
    } else {
        for (const auto& accessory : chosen->accessoryData) Attach(accessory);
    }
    if (hairObject) {
        if (engine::Transform* bone = FindBone(hairBone); bone && hairObject->transform()->Parent() != bone) {
            hairObject->transform()->SetParent(bone, false);
            hairObject->transform()->SetLocalPosition(hairPosition);
        }
        hairObject->SetActive(!chosen->disableHair);
    }
    if (auto* rig = GetComponent<PrimitiveRig>()) rig->SetOutfitColors(chosen->suitColor, chosen->bootColor);
    _opened = id;
}

void CharacterCustomization::DebugOpenSkin() {
#ifndef NDEBUG
    OpenSkin(debugIndex);
#endif
}

void PrimitiveRig::Awake() {
    using engine::HumanBone;
    engine::HumanoidProportions prop;
    prop.height = height;
    auto paintOf = [](HumanBone b) {
        switch (b) {
            case HumanBone::Head:
            case HumanBone::Neck:
            case HumanBone::HandL:
            case HumanBone::HandR: return Paint::Skin;
            case HumanBone::FootL:
            case HumanBone::FootR:
            case HumanBone::LowerLegL:
            case HumanBone::LowerLegR: return Paint::Boot;
            default: return Paint::Suit;
        }
    };
    _bones = 0;
    _shapes.clear();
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
        const Paint paint = paintOf(bone.bone);
        mr->material.color = paint == Paint::Skin ? skinColor : paint == Paint::Boot ? bootColor : suitColor;
        _shapes.push_back({engine::Ref<engine::Component>(mr), paint});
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

void PrimitiveRig::SetOutfitColors(engine::Color suit, engine::Color boot) {
    const engine::Color s = suit.a > 0 ? suit : suitColor;
    const engine::Color b = boot.a > 0 ? boot : bootColor;
    for (const Shape& shape : _shapes) {
        auto* mr = static_cast<engine::MeshRenderer*>(shape.renderer.Get());
        if (!mr || shape.paint == Paint::Skin) continue;
        mr->material.color = shape.paint == Paint::Suit ? s : b;
    }
    _suitShown = s;
}

}  // namespace game
