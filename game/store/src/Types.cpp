#include "engine_data/Register.hpp"
#include "game_store/StorePanel.hpp"

namespace game {

void RegisterStoreTypes() {
    auto& r = engine::TypeRegistry::Get();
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
    r.Component<WeaponStatsController>("WeaponStatsController")
        .Field("weaponImage", &WeaponStatsController::weaponImage)
        .Field("weaponName", &WeaponStatsController::weaponName)
        .Field("weaponUpgradeController", &WeaponStatsController::weaponUpgradeController)
        .Field("upgradePriceTextMesh", &WeaponStatsController::upgradePriceTextMesh)
        .Field("buyButton", &WeaponStatsController::buyButton)
        .Field("selectButton", &WeaponStatsController::selectButton)
        .Field("selectedButton", &WeaponStatsController::selectedButton)
        .Field("progressButton", &WeaponStatsController::progressButton)
        .Field("dailyButton", &WeaponStatsController::dailyButton)
        .Field("rewardedButton", &WeaponStatsController::rewardedButton)
        .Field("upgradeButton", &WeaponStatsController::upgradeButton);
    r.Component<SkinStatsController>("SkinStatsController")
        .Field("skinImage", &SkinStatsController::skinImage)
        .Field("skinNameText", &SkinStatsController::skinNameText)
        .Field("buyButton", &SkinStatsController::buyButton)
        .Field("selectButton", &SkinStatsController::selectButton)
        .Field("selectedButton", &SkinStatsController::selectedButton)
        .Field("progressButton", &SkinStatsController::progressButton)
        .Field("dailyButton", &SkinStatsController::dailyButton)
        .Field("rewardedButton", &SkinStatsController::rewardedButton);
    r.Component<OutfitStatsController>("OutfitStatsController")
        .Field("skinImage", &OutfitStatsController::skinImage)
        .Field("skinNameText", &OutfitStatsController::skinNameText)
        .Field("buyButton", &OutfitStatsController::buyButton)
        .Field("selectButton", &OutfitStatsController::selectButton)
        .Field("selectedButton", &OutfitStatsController::selectedButton)
        .Field("progressButton", &OutfitStatsController::progressButton)
        .Field("dailyButton", &OutfitStatsController::dailyButton)
        .Field("rewardedButton", &OutfitStatsController::rewardedButton);
    r.Component<StoreImageList>("StoreImageList")
        .Field("itemTemplate", &StoreImageList::itemTemplate)
        .Field("scrollSnap", &StoreImageList::scrollSnap)
        .Field("panelWidth", &StoreImageList::panelWidth)
        .Field("panelHeight", &StoreImageList::panelHeight);
    r.Component<StoreListArrow>("StoreListArrow")
        .Field("scrollSnap", &StoreListArrow::scrollSnap)
        .Field("step", &StoreListArrow::step);
    r.Component<WeaponImageController>("WeaponImageController").Base<StoreImageList>();
    r.Component<SkinImageController>("SkinImageController").Base<StoreImageList>();
    r.Component<OutfitImageController>("OutfitImageController").Base<StoreImageList>();
    r.Component<WeaponStoreContent>("WeaponStoreContent")
        .Field("weaponStatsController", &WeaponStoreContent::weaponStatsController)
        .Field("weaponImageController", &WeaponStoreContent::weaponImageController);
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
