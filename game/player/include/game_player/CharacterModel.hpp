#pragma once
// The character model: a jointed rig of primitives with an outfit switcher and
// the hand that holds the weapon.
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Color.hpp"

namespace game {

// The model's outfit switcher.
class CharacterCustomization : public engine::Component {
public:
    engine::Ref<engine::Transform> weaponHolder;
    // Outfit variants by id - 1.
    std::vector<engine::Ref<engine::GameObject>> outfits;

    // Shows the outfit with this id (from 1) and hides the others.
    void OpenSkin(int id);
    int OpenedSkin() const { return _opened; }
    const char* TypeName() const override { return "CharacterCustomization"; }

private:
    int _opened = 0;
};

// Builds the humanoid rig from primitives under its object when it wakes:
// a bone per joint with a mesh on it, the weapon hand as the customization's
// holder, and the animator bound to the bones.
class PrimitiveRig : public engine::Component {
public:
    float height = 1.8f;
    engine::Color skinColor{0.86f, 0.67f, 0.52f, 1};
    engine::Color suitColor{0.25f, 0.32f, 0.22f, 1};
    engine::Color bootColor{0.15f, 0.13f, 0.11f, 1};

    void Awake() override;
    int BoneCount() const { return _bones; }
    const char* TypeName() const override { return "PrimitiveRig"; }

private:
    int _bones = 0;
};

}  // namespace game
