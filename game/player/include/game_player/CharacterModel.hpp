#pragma once
// The character model: a jointed rig of primitives, the outfits it can wear
// and the hand that holds the weapon.
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Math.hpp"

namespace engine {
struct RigBone;
}

namespace game {

class PrimitiveRig;

// An accessory worn on a bone: shown, made a child of the bone and placed.
struct CustomizationAccessoryData {
    std::string connectBone;  // the rig bone's name ("head", "chest", ...)
    engine::Vec3 localPosition{0.0f};
    engine::Ref<engine::GameObject> accessoryObject;
};

// One outfit's look: its body parts, its accessories, whether it covers the
// hair, and the rig's suit and boot colours while it is worn (alpha 0 keeps
// the rig's own).
class CustomizationData : public engine::Component {
public:
    int id = 0;  // the outfit's id in the item catalogue
    std::vector<engine::Ref<engine::GameObject>> skinParts;
    bool disableHair = false;
    std::vector<CustomizationAccessoryData> accessoryData;
    bool randomAccessory = false;  // wear one accessory picked at random
    engine::Color suitColor{0, 0, 0, 0};
    engine::Color bootColor{0, 0, 0, 0};
    const char* TypeName() const override { return "CustomizationData"; }
};

// Dresses the model in one outfit by its id; serves the level's character and
// the store's preview alike.
class CharacterCustomization : public engine::Component {
public:
    // The outfits this model can wear; empty: every CustomizationData under the model.
    std::vector<engine::Ref<CustomizationData>> customizationData;
    engine::Ref<engine::GameObject> hairObject;
    std::string hairBone = "head";  // the hair rides on this bone
    engine::Vec3 hairPosition{0.0f};
    engine::Ref<engine::Transform> weaponHolder;
    int debugIndex = 1;  // the outfit DebugOpenSkin puts on

    // Shows outfit `id`'s parts and accessories and hides every other outfit's;
    // an unknown id logs "Outfit not defined! : " and keeps the current look.
    void OpenSkin(int id);
    // Development action: OpenSkin(debugIndex).
    void DebugOpenSkin();
    int OpenedSkin() const { return _opened; }
    // The rig bone of that name under the model, or none.
    engine::Transform* FindBone(const std::string& name) const;
    const std::vector<engine::Ref<CustomizationData>>& Outfits();
    const char* TypeName() const override { return "CharacterCustomization"; }

private:
    void Attach(const CustomizationAccessoryData& accessory);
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
    // Recolours the suit and the boots (alpha 0 puts the rig's own colour back).
    void SetOutfitColors(engine::Color suit, engine::Color boot);
    engine::Color SuitColorShown() const { return _suitShown; }
    const char* TypeName() const override { return "PrimitiveRig"; }

private:
    enum class Paint { Skin, Suit, Boot };
    struct Shape {
        engine::Ref<engine::Component> renderer;
        Paint paint;
    };
    int _bones = 0;
    std::vector<Shape> _shapes;
    engine::Color _suitShown{0, 0, 0, 0};
    void AddFace(const engine::RigBone& bone);
    void AddBelt(const engine::RigBone& bone);
    void AddCollar(const engine::RigBone& bone);
};

}  // namespace game
