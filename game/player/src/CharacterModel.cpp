/*
 * Builds a character's visible body out of primitive shapes and switches what it wears.
 * PrimitiveRig creates the bones and their shapes in Awake, remembers which paint each shape took
 * and recolours suit and boots on request. CharacterCustomization hides the parts of the known
 * outfits, shows the chosen one, hangs accessories and hair on bones, then hands the outfit's
 * colours to the rig. Bones are looked up by name in the object's hierarchy, so the rig has to be
 * built before an outfit with accessories is opened.
 */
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

// The list is filled on first use and only while it is empty. Once it holds anything it is
// returned as it is, so an outfit added under the object later is not picked up.
const std::vector<engine::Ref<CustomizationData>>& CharacterCustomization::Outfits() {
    if (customizationData.empty())
        for (CustomizationData* data : gameObject()->GetComponentsInChildren<CustomizationData>(true))
            customizationData.emplace_back(data);
    return customizationData;
}

// Returns the first transform with the wanted name. Objects that carry CustomizationData are
// passed over, so an outfit that shares a bone's name can't be taken for the bone. An empty or
// unknown name gives null, which callers have to check.
engine::Transform* CharacterCustomization::FindBone(const std::string& name) const {
    if (name.empty()) return nullptr;
    // The rig's bones live under "Rig"; accessories never take a bone's name.
    for (engine::Transform* t : gameObject()->GetComponentsInChildren<engine::Transform>(true))
        if (t->gameObject()->Name() == name && t->gameObject()->GetComponent<CustomizationData>() == nullptr) return t;
    return nullptr;
}

// An accessory whose bone is missing is logged but still shown, under the parent it already has.
void CharacterCustomization::Attach(const CustomizationAccessoryData& accessory) {
    engine::GameObject* object = accessory.accessoryObject.Get();
    if (!object) return;
    if (engine::Transform* bone = FindBone(accessory.connectBone)) {
        object->transform()->SetParent(bone, false);
        // Set after the parent, because the position is meant relative to the bone.
        object->transform()->SetLocalPosition(accessory.localPosition);
    } else {
        GameLogger::LogError("Bone not found : " + accessory.connectBone);
    }
    object->SetActive(true);
}

// The id is looked up before anything is hidden, so an unknown id leaves the present outfit on
// screen. If two outfits share an id, the first in the list wins.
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
    // Everything is hidden first, the chosen outfit included. This also removes an accessory left
    // from an earlier random pick, and a part listed by two outfits still ends up visible because
    // showing comes after hiding.
    for (const auto& data : outfits) {
        if (!data) continue;
        for (const auto& part : data->skinParts) Show(part, false);
        for (const auto& accessory : data->accessoryData) Show(accessory.accessoryObject, false);
    }
    for (const auto& part : chosen->skinParts) Show(part, true);
    if (chosen->randomAccessory) {
        // An outfit without accessories has no valid index to draw, so the pick is skipped. The
        // number drawn is used directly as the index: with three accessories it has to be 0, 1 or
        // 2.
        if (!chosen->accessoryData.empty()) {
            int pick = engine::Random::RangeInt(0, static_cast<int>(chosen->accessoryData.size()));
            Attach(chosen->accessoryData[static_cast<std::size_t>(pick)]);
        }
    } else {
        for (const auto& accessory : chosen->accessoryData) Attach(accessory);
    }
    if (hairObject) {
        // The hair is moved only when it isn't on the bone yet, so opening further outfits leaves
        // its placement alone. If the bone isn't found the hair stays where it is, but the line
        // below still shows or hides it.
        if (engine::Transform* bone = FindBone(hairBone); bone && hairObject->transform()->Parent() != bone) {
            hairObject->transform()->SetParent(bone, false);
            hairObject->transform()->SetLocalPosition(hairPosition);
        }
        hairObject->SetActive(!chosen->disableHair);
    }
    if (auto* rig = GetComponent<PrimitiveRig>()) rig->SetOutfitColors(chosen->suitColor, chosen->bootColor);
    // Reached only after a successful change, so a failed call keeps the previous id.
    _opened = id;
}

void CharacterCustomization::DebugOpenSkin() {
#ifndef NDEBUG
    // Compiled only when NDEBUG is not defined; otherwise the method does nothing.
    OpenSkin(debugIndex);
#endif
}

namespace {
// Creates one small decoration under a bone. Position and size are in the bone's own space, which
// works because the bones keep a scale of 1 and only their mesh children are stretched.
engine::MeshRenderer* Feature(engine::Transform* parent, const char* name, engine::PrimitiveType primitive, engine::Vec3 at,
                              engine::Vec3 size, engine::Color color, engine::SurfaceDetail detail = engine::SurfaceDetail::Plain) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(at);
    go->transform()->SetLocalScale(size);
    auto* mr = go->AddComponent<engine::MeshRenderer>();
    mr->primitive = primitive;
    mr->material.color = color;
    mr->material.detail = detail;
    mr->material.castShadows = false;  // too small to show in the sun's map
    return mr;
}
}  // namespace

// A face that reads at a glance: eyes with brows, a nose, ears and a mouth, on the +Z side.
void PrimitiveRig::AddFace(const engine::RigBone& bone) {
    using engine::PrimitiveType;
    using engine::Vec3;
    // Offsets and sizes below are fractions of the head's size, so the face grows with the head.
    // Half the depth, 0.5 * s.z, is its front: the pupil is centred at 0.48, ahead of the eye at
    // 0.44, so that it isn't buried in the eye.
    const Vec3 c = bone.center, s = bone.size;
    const engine::Color dark(0.08f, 0.07f, 0.07f, 1), brow(0.2f, 0.14f, 0.1f, 1);
    // Green and blue are reduced more than red, which keeps the shade warm: a skin of (1, 1, 1)
    // gives (0.8, 0.72, 0.7).
    const engine::Color skinShade(skinColor.r * 0.8f, skinColor.g * 0.72f, skinColor.b * 0.7f, 1);
    for (int side : {-1, 1}) {
        const float x = side * s.x * 0.2f;
        Feature(bone.transform, "Eye", PrimitiveType::Sphere, c + Vec3(x, s.y * 0.08f, s.z * 0.44f), Vec3(s.x * 0.14f, s.y * 0.1f, s.z * 0.08f),
                engine::Color(0.96f, 0.96f, 0.94f, 1));
        Feature(bone.transform, "Pupil", PrimitiveType::Sphere, c + Vec3(x, s.y * 0.08f, s.z * 0.48f), Vec3(s.x * 0.07f, s.y * 0.07f, s.z * 0.05f), dark);
        Feature(bone.transform, "Brow", PrimitiveType::Box, c + Vec3(x, s.y * 0.19f, s.z * 0.45f), Vec3(s.x * 0.2f, s.y * 0.035f, s.z * 0.05f), brow);
        Feature(bone.transform, "Ear", PrimitiveType::Sphere, c + Vec3(side * s.x * 0.5f, s.y * 0.02f, 0), Vec3(s.x * 0.1f, s.y * 0.22f, s.z * 0.18f),
                skinShade, engine::SurfaceDetail::Skin);
    }
    Feature(bone.transform, "Nose", PrimitiveType::Box, c + Vec3(0, -s.y * 0.04f, s.z * 0.5f), Vec3(s.x * 0.1f, s.y * 0.16f, s.z * 0.1f), skinShade,
            engine::SurfaceDetail::Skin);
    Feature(bone.transform, "Mouth", PrimitiveType::Box, c + Vec3(0, -s.y * 0.22f, s.z * 0.46f), Vec3(s.x * 0.28f, s.y * 0.03f, s.z * 0.04f),
            engine::Color(0.45f, 0.22f, 0.2f, 1));
}

// The belt is slightly larger than the hips so that it wraps around them. Its front lies at 1.08 /
// 2 = 0.54 of the depth, and the buckle reaches from 0.52 to 0.58, so it stands out from the belt.
void PrimitiveRig::AddBelt(const engine::RigBone& bone) {
    const engine::Vec3 c = bone.center, s = bone.size;
    Feature(bone.transform, "Belt", engine::PrimitiveType::Box, c + engine::Vec3(0, s.y * 0.35f, 0), engine::Vec3(s.x * 1.06f, s.y * 0.22f, s.z * 1.08f),
            engine::Color(0.12f, 0.1f, 0.08f, 1), engine::SurfaceDetail::Plain);
    Feature(bone.transform, "Buckle", engine::PrimitiveType::Box, c + engine::Vec3(0, s.y * 0.35f, s.z * 0.55f),
            engine::Vec3(s.x * 0.16f, s.y * 0.18f, s.z * 0.06f), engine::Color(0.7f, 0.62f, 0.4f, 1), engine::SurfaceDetail::Metal);
}

// A collar and two breast pockets break up the shirt.
void PrimitiveRig::AddCollar(const engine::RigBone& bone) {
    const engine::Vec3 c = bone.center, s = bone.size;
    const engine::Color shade(suitColor.r * 0.78f, suitColor.g * 0.78f, suitColor.b * 0.78f, 1);
    Feature(bone.transform, "Collar", engine::PrimitiveType::Box, c + engine::Vec3(0, s.y * 0.46f, s.z * 0.08f),
            engine::Vec3(s.x * 0.5f, s.y * 0.12f, s.z * 0.9f), shade, engine::SurfaceDetail::Fabric);
    // The pockets are centred on the front face and 0.06 of the depth thick, so they reach from
    // 0.47 to 0.53 and only their outer half shows.
    for (int side : {-1, 1})
        Feature(bone.transform, "Pocket", engine::PrimitiveType::Box, c + engine::Vec3(side * s.x * 0.24f, s.y * 0.18f, s.z * 0.5f),
                engine::Vec3(s.x * 0.22f, s.y * 0.24f, s.z * 0.06f), shade, engine::SurfaceDetail::Fabric);
}

// Builds the rig through a callback that dresses each bone as it is created. The weapon holder and
// the animator come afterwards because both need the finished bones.
void PrimitiveRig::Awake() {
    using engine::HumanBone;
    engine::HumanoidProportions prop;
    prop.height = height;
    // Bones not named here take the suit paint. The lower legs count as boots, so the boot colour
    // reaches up to the knee.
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
            // Half the length is used as the scale: a bone 0.4 long gets 0.2, and 2 * 0.2 gives
            // 0.4 again.
            case engine::BoneShape::Capsule:
                mr->primitive = engine::PrimitiveType::Capsule;
                size = engine::Vec3(size.x, size.y * 0.5f, size.z);  // the capsule primitive is 2 high
                break;
        }
        shape->transform()->SetLocalScale(size);
        const Paint paint = paintOf(bone.bone);
        mr->material.color = paint == Paint::Skin ? skinColor : paint == Paint::Boot ? bootColor : suitColor;
        // The paint is stored with the renderer so that SetOutfitColors can recolour the shape
        // later without knowing its bone.
        _shapes.push_back({engine::Ref<engine::Component>(mr), paint});
        mr->material.detail = paint == Paint::Skin ? engine::SurfaceDetail::Skin : engine::SurfaceDetail::Fabric;
        ++_bones;
        // These details hang on the bone and not on the mesh child, whose scale would distort
        // them.
        if (bone.bone == HumanBone::Head) AddFace(bone);
        if (bone.bone == HumanBone::Hips) AddBelt(bone);
        if (bone.bone == HumanBone::Chest) AddCollar(bone);
    });
    if (auto* cc = GetComponent<CharacterCustomization>()) {
        // A holder that is already assigned is kept. A new one is parented to the right hand and
        // so follows its movement.
        if (!cc->weaponHolder) {
            engine::GameObject* holder = engine::GameObject::Create("WeaponHolder", rig.Bone(HumanBone::HandR));
            cc->weaponHolder = engine::Ref<engine::Transform>(holder->transform());
        }
    }
    if (auto* anim = GetComponent<engine::Animator>()) anim->Rebind();
}

// A colour with alpha 0 counts as not set and falls back to the rig's own suitColor or bootColor,
// not to the colour of the previous outfit. Those two fields are not changed here, so the fallback
// stays the same however many outfits are opened.
void PrimitiveRig::SetOutfitColors(engine::Color suit, engine::Color boot) {
    const engine::Color s = suit.a > 0 ? suit : suitColor;
    const engine::Color b = boot.a > 0 ? boot : bootColor;
    for (const Shape& shape : _shapes) {
        auto* mr = static_cast<engine::MeshRenderer*>(shape.renderer.Get());
        // Skin keeps its colour in every outfit, and a shape whose renderer is gone is passed
        // over.
        if (!mr || shape.paint == Paint::Skin) continue;
        mr->material.color = shape.paint == Paint::Suit ? s : b;
    }
    _suitShown = s;
}

}  // namespace game
