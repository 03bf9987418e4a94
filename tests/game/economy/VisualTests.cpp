// The character carries and wears what the store has in use, also when the
// selection changes mid-scene.
#include <gtest/gtest.h>

#include "EconomyFixture.hpp"
#include "engine_anim/Animator.hpp"
#include "engine_render/Components.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Ui.hpp"
#include "game_player/Character.hpp"
#include "game_player/CharacterModel.hpp"
#include "game_player/Player.hpp"

using namespace economy_test;
using namespace game;

namespace {

// Adds a hand-built character to the economy scene. The tests change the store's selection and
// then read the character's holders, scope image and customization, so both sides live in one
// world.
struct CharacterScene : EconomyScene {
    Character* character = nullptr;
    engine::Transform* scopeHolder = nullptr;
    engine::UiImage* scopeImage = nullptr;

    // The holders and the scope image are assigned before Init, as a scene load would have done.
    // Neither thirdPersonWeaponHolder nor characterCustomization is set here: the character has to
    // supply both itself, which is why the first test asserts on the latter before using it.
    void SetUp() override {
        engine::RegisterAnimTypes();
        engine::RegisterRenderTypes();
        engine::RegisterUiTypes();
        RegisterPlayerTypes();
        EconomyScene::SetUp();
        engine::GameObject* player = engine::GameObject::Create("Character");
        character = player->AddComponent<Character>();
        character->thirdPersonParent = engine::Ref<engine::GameObject>(engine::GameObject::Create("ThirdPerson", player->transform()));
        scopeHolder = engine::GameObject::Create("FirstPersonHolder", player->transform())->transform();
        character->firstPersonWeaponHolder = engine::Ref<engine::Transform>(scopeHolder);
        scopeImage = engine::GameObject::Create("Scope")->AddComponent<engine::UiImage>();
        character->scopeImage = engine::Ref<engine::UiImage>(scopeImage);
        character->Init();
        world->RunFrames(1);
    }

    // Runs one frame although it is const, so each call moves the world on. Exactly one model
    // under the holder gives its name; otherwise the text carries the count, such as "<2 models>",
    // or "<-1 models>" for a null holder, and a failed comparison tells what was there.
    std::string WeaponShown(engine::Transform* holder) const {
        world->RunFrames(1);  // the old model goes at the end of the frame
        return holder && holder->ChildCount() == 1 ? holder->GetChild(0)->gameObject()->Name() : "<" + std::to_string(holder ? holder->ChildCount() : -1) + " models>";
    }
    // The names of the accessories the model shows.
    std::vector<std::string> Worn() const {
        // The names come in the order the components and their accessory lists are walked, and the
        // tests compare whole vectors, so a reordered model fails as well as a wrong one.
        std::vector<std::string> out;
        for (CustomizationData* data : character->characterCustomization->gameObject()->GetComponentsInChildren<CustomizationData>(true))
            for (const auto& a : data->accessoryData)
                if (a.accessoryObject && a.accessoryObject->ActiveSelf()) out.push_back(a.accessoryObject->Name());
        return out;
    }
};

}  // namespace

// The test talks to the store alone after Load; the character is not told of the purchases, so the
// new looks must reach it through its own link to the store.
TEST_F(CharacterScene, SelectingASkinAndAnOutfitChangesTheModelTheScopeAndTheLook) {
    ASSERT_TRUE(character->characterCustomization);
    Load();
    EXPECT_EQ(WeaponShown(character->thirdPersonWeaponHolder.Get()), "Scout_Field");
    EXPECT_EQ(WeaponShown(scopeHolder), "Scout_Field");
    EXPECT_EQ(scopeImage->sprite.name, "Scout_Field");
    // A sprite may carry the right name without a picture, so the image is checked apart from the
    // name.
    ASSERT_TRUE(scopeImage->sprite.image);
    EXPECT_EQ(character->characterCustomization->OpenedSkin(), 1);
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Outfit1_Cap", "Outfit1_CapPeak"}));

    SetMoney(5000);
    store->UnlockWeaponSkin(1, true, false, false, false);
    store->UnlockOutfit(2, true, false, false, false);
    EXPECT_EQ(WeaponShown(character->thirdPersonWeaponHolder.Get()), "Scout_Desert");
    EXPECT_EQ(WeaponShown(scopeHolder), "Scout_Desert");
    EXPECT_EQ(scopeImage->sprite.name, "Scout_Desert");
    EXPECT_EQ(character->characterCustomization->OpenedSkin(), 2);
    // Comparing the full list also proves that the cap of outfit 1 was switched off.
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Outfit2_HatBrim", "Outfit2_HatCrown", "Outfit2_Pack"}));
    // The hat rides on the head bone, so it follows the head when the rig moves.
    engine::GameObject* hat = nullptr;
    for (auto* t : character->characterCustomization->gameObject()->GetComponentsInChildren<engine::Transform>(true))
        if (t->gameObject()->Name() == "Outfit2_HatCrown") hat = t->gameObject();
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->transform()->Parent()->gameObject()->Name(), "head");

    // A new weapon bought mid-scene: the character takes it at once.
    store->UnlockWeapon(2, true, false, false, false);
    EXPECT_EQ(WeaponShown(character->thirdPersonWeaponHolder.Get()), "Falcon_Urban");
    EXPECT_EQ(scopeImage->sprite.name, "Falcon_Urban");
}

// The capture starts after Load, so messages from the opening selection cannot satisfy the check.
TEST_F(CharacterScene, UnknownOutfitKeepsTheCurrentLookAndTellsWhy) {
    Load();
    engine::LogCapture log;
    character->characterCustomization->OpenSkin(99);
    EXPECT_TRUE(log.Contains("Outfit not defined! : 99"));
    EXPECT_EQ(character->characterCustomization->OpenedSkin(), 1);
    EXPECT_EQ(Worn(), (std::vector<std::string>{"Outfit1_Cap", "Outfit1_CapPeak"}));
    // Hair comes back with an outfit that leaves it free.
    character->characterCustomization->OpenSkin(3);
    // Outfit 3 hides the hair and outfit 2 shows it again, so opening an outfit has to set the
    // hair both ways, not just hide it.
    EXPECT_FALSE(character->characterCustomization->hairObject->ActiveSelf());
    character->characterCustomization->OpenSkin(2);
    EXPECT_TRUE(character->characterCustomization->hairObject->ActiveSelf());
}
