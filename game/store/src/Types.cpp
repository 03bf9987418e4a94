/*
 * Describes the store screen's components to the engine's type registry: each class goes in under
 * a string name, and its fields are paired with pointers to members. RegisterStoreTypes does the
 * whole job in one pass over the registry that TypeRegistry::Get returns. Two templates hold the
 * runs of fields that several details blocks share, so a change to a shared button is made in one
 * place. Parts come before the types that hold them, ending with the panel itself.
 */
#include "engine_data/Register.hpp"
#include "game_store/StorePanel.hpp"

namespace game {

namespace {

// The six action buttons every details block names alike.
template <class Details>
engine::TypeRegistry::Builder<Details>& ActionButtons(engine::TypeRegistry::Builder<Details>& b) {
    // Handing the builder back lets a caller chain its own fields after these six. A Details type
    // that lacks one of the members fails to compile.
    return b.Field("buyButton", &Details::buyButton)
        .Field("selectButton", &Details::selectButton)
        .Field("selectedButton", &Details::selectedButton)
        .Field("progressButton", &Details::progressButton)
        .Field("dailyButton", &Details::dailyButton)
        .Field("rewardedButton", &Details::rewardedButton);
}

// The skin and outfit details: a picture, a name and the action buttons.
template <class Details>
void RegisterItemDetails(engine::TypeRegistry& r, const char* name) {
    // A named local is needed here, since ActionButtons takes a non-const reference and a
    // temporary would not bind to it.
    auto details = r.Component<Details>(name);
    details.Field("skinImage", &Details::skinImage).Field("skinNameText", &Details::skinNameText);
    ActionButtons(details);
}

}  // namespace

void RegisterStoreTypes() {
    // The reference matters: with plain auto, the fields below would not be added to the shared
    // registry itself.
    auto& r = engine::TypeRegistry::Get();
    // The compiler checks the member pointers but not the strings, so renaming a member means
    // changing its string by hand. Zoom, ammo and stability have four images each and damage has
    // three without a dashed one: 15 images, and with maxWidthForDashed 16 fields.
    r.Component<WeaponUpgradeController>("WeaponUpgradeController")
        .Field("zoomGreenImage", &WeaponUpgradeController::zoomGreenImage)
        .Field("zoomOrangeImage", &WeaponUpgradeController::zoomOrangeImage)
        .Field("zoomRedImage", &WeaponUpgradeController::zoomRedImage)
        .Field("zoomDashedImage", &WeaponUpgradeController::zoomDashedImage)
        .Field("ammoGreenImage", &WeaponUpgradeController::ammoGreenImage)
        .Field("ammoOrangeImage", &WeaponUpgradeController::ammoOrangeImage)
        .Field("ammoRedImage", &WeaponUpgradeController::ammoRedImage)
        .Field("ammoDashedImage", &WeaponUpgradeController::ammoDashedImage)
        .Field("stabilityGreenImage", &WeaponUpgradeController::stabilityGreenImage)
        .Field("stabilityOrangeImage", &WeaponUpgradeController::stabilityOrangeImage)
        .Field("stabilityRedImage", &WeaponUpgradeController::stabilityRedImage)
        .Field("stabilityDashedImage", &WeaponUpgradeController::stabilityDashedImage)
        .Field("damageGreenImage", &WeaponUpgradeController::damageGreenImage)
        .Field("damageOrangeImage", &WeaponUpgradeController::damageOrangeImage)
        .Field("damageRedImage", &WeaponUpgradeController::damageRedImage)
        .Field("maxWidthForDashed", &WeaponUpgradeController::maxWidthForDashed);
    // The chain is split over a variable so that the shared helper can add its buttons in the
    // middle.
    auto weaponDetails = r.Component<WeaponStatsController>("WeaponStatsController");
    weaponDetails.Field("weaponImage", &WeaponStatsController::weaponImage)
        .Field("weaponName", &WeaponStatsController::weaponName)
        .Field("weaponUpgradeController", &WeaponStatsController::weaponUpgradeController)
        .Field("upgradePriceTextMesh", &WeaponStatsController::upgradePriceTextMesh);
    // The upgrade button is the one action the skin and outfit blocks don't have. With it this
    // type has 4 + 6 + 1 = 11 fields.
    ActionButtons(weaponDetails).Field("upgradeButton", &WeaponStatsController::upgradeButton);
    // The class must be given explicitly, as no argument lets the compiler deduce it. Each of
    // these two calls registers 2 + 6 = 8 fields.
    RegisterItemDetails<SkinStatsController>(r, "SkinStatsController");
    RegisterItemDetails<OutfitStatsController>(r, "OutfitStatsController");
    r.Component<StoreImageList>("StoreImageList")
        .Field("itemTemplate", &StoreImageList::itemTemplate)
        .Field("scrollSnap", &StoreImageList::scrollSnap)
        .Field("panelWidth", &StoreImageList::panelWidth)
        .Field("panelHeight", &StoreImageList::panelHeight);
    r.Component<StoreListArrow>("StoreListArrow")
        .Field("scrollSnap", &StoreListArrow::scrollSnap)
        .Field("step", &StoreListArrow::step);
    // These three name StoreImageList as their base instead of repeating its four fields, and it
    // is registered before them.
    r.Component<WeaponImageController>("WeaponImageController").Base<StoreImageList>();
    r.Component<SkinImageController>("SkinImageController").Base<StoreImageList>();
    r.Component<OutfitImageController>("OutfitImageController").Base<StoreImageList>();
    r.Component<WeaponStoreContent>("WeaponStoreContent")
        .Field("weaponStatsController", &WeaponStoreContent::weaponStatsController)
        .Field("weaponImageController", &WeaponStoreContent::weaponImageController);
    // The type is spelled with "Skins" but the panel's field below is weaponSkinStoreContent; each
    // string follows its own C++ name.
    r.Component<WeaponSkinsStoreContent>("WeaponSkinsStoreContent")
        .Field("skinStatsController", &WeaponSkinsStoreContent::skinStatsController)
        .Field("skinImageController", &WeaponSkinsStoreContent::skinImageController);
    r.Component<OutfitStoreContent>("OutfitStoreContent")
        .Field("outfitStatsController", &OutfitStoreContent::outfitStatsController)
        .Field("outfitImageController", &OutfitStoreContent::outfitImageController);
    r.Component<WeaponRotationControl>("WeaponRotationControl")
        .Field("initRotation", &WeaponRotationControl::initRotation)
        .Field("degreesPerPixel", &WeaponRotationControl::degreesPerPixel)
        .Field("easeBackSeconds", &WeaponRotationControl::easeBackSeconds);
    // The members declared in BasePanel, such as panelName, are not repeated here; the base is
    // only named.
    r.Component<StorePanel>("StorePanel")
        .Base<BasePanel>()
        .Field("buttons", &StorePanel::buttons)
        .Field("pages", &StorePanel::pages)
        .Field("titleTextMesh", &StorePanel::titleTextMesh)
        .Field("titleNames", &StorePanel::titleNames)
        .Field("selectedImageName", &StorePanel::selectedImageName)
        .Field("unselectedImageName", &StorePanel::unselectedImageName)
        .Field("currencyTextMesh", &StorePanel::currencyTextMesh)
        .Field("characterModelPanel", &StorePanel::characterModelPanel)
        .Field("stagePath", &StorePanel::stagePath)
        .Field("characterModelPath", &StorePanel::characterModelPath)
        .Field("weaponRotationControl", &StorePanel::weaponRotationControl)
        .Field("weaponStoreContent", &StorePanel::weaponStoreContent)
        .Field("weaponSkinStoreContent", &StorePanel::weaponSkinStoreContent)
        .Field("outfitStoreContent", &StorePanel::outfitStoreContent);
}

}  // namespace game
