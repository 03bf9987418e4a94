/*
 * Describes the mission, daily reward, story and vehicle level types to the engine's type
 * registry, so that their members can be read from and written to JSON by name.
 * RegisterMissionTypes does all the registering in one call. Most members are plain fields, while
 * sprites go through a load and save pair that turns a content path into a picture and back.
 * Runtime state such as timers and flags is not listed, so it plays no part in the data.
 */
#include "engine_data/Register.hpp"
#include "game_missions/CalendarCheck.hpp"
#include "game_missions/ScreenCheck.hpp"
#include "game_missions/DailyGiftPanel.hpp"
#include "game_missions/DailyRewards.hpp"
#include "game_missions/MissionController.hpp"
#include "game_missions/MissionPanel.hpp"
#include "game_missions/Missions.hpp"
#include "game_missions/StoryPanel.hpp"
#include "game_missions/VehicleLevel.hpp"
#include "game_player/Vehicle.hpp"

namespace game {

namespace {

// A picture by content path ("Sprites/Progression/StoryPact"), or null.
void LoadPicture(engine::Sprite& s, const engine::Json& j, engine::LoadContext& ctx) {
    // Null is a valid value and means no picture; it also clears whatever sprite the object held
    // before.
    if (j.is_null()) {
        s = engine::Sprite{};
        return;
    }
    // The checks go from value type to path form to the file itself, so the message names the
    // first thing that is wrong.
    if (!j.is_string()) ctx.Fail(std::string("expected a picture path or null, got ") + j.type_name());
    const std::string path = j.get<std::string>();
    if (!engine::Assets::IsSafePath(path)) ctx.Fail("picture path is not a content path: \"" + path + "\"");
    auto image = engine::Assets::LoadImage(path);
    if (!image) ctx.Fail("picture not found: \"" + path + "\"");
    // The sprite is named after the last part of the path: "Sprites/Progression/StoryPact" gives
    // "StoryPact". Without a slash, rfind returns npos, adding 1 wraps it to 0, and the whole path
    // becomes the name.
    s = engine::Sprite{image, {0, 0, 0, 0}, path.substr(path.rfind('/') + 1)};
}

// The reverse of LoadPicture: the path is looked up from the image rather than kept in the sprite.
// A sprite without an image, or an image with no known path, is written as null, which loads again
// as an empty sprite.
void SavePicture(const engine::Sprite& s, engine::Json& j) {
    std::string path = s.image ? engine::Assets::PathOf(s.image.get()) : std::string();
    if (path.empty())
        j = nullptr;
    else
        j = path;
}

// Makes the load and save functions for one sprite member. Both lambdas capture the member pointer
// by value, so the pair can outlive this call. Custom takes the two functions as separate
// arguments, which is why the callers below build the pair twice and use one half of each.
template <class T>
auto PictureField(engine::Sprite T::*member) {
    return std::pair{[member](T& o, const engine::Json& j, engine::LoadContext& ctx) { LoadPicture(o.*member, j, ctx); },
                     [member](const T& o, engine::Json& j, engine::SaveContext&) { SavePicture(o.*member, j); }};
}

}  // namespace

// The quoted names are independent of the C++ identifiers. A member can be renamed in code as long
// as its string stays; changing the string cuts the link to data that uses the old one.
void RegisterMissionTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Record<Mission>("Mission")
        .Field("id", &Mission::id)
        .Field("levelId", &Mission::levelId)
        .Custom("missionSprite", PictureField(&Mission::missionSprite).first, PictureField(&Mission::missionSprite).second)
        .Field("missionSpriteName", &Mission::missionSpriteName)
        .Field("missionName", &Mission::missionName)
        .Field("missionPrice", &Mission::missionPrice)
        .Field("isActive", &Mission::isActive)
        .Field("missionLevelType", &Mission::missionLevelType)
        .Field("UnlockDateTime", &Mission::UnlockDateTime);
    r.Record<MissionList>("MissionList").Field("missions", &MissionList::missions);
    r.Record<MissionSerializeList>("MissionSerializeList").Field("missions", &MissionSerializeList::missions);
    r.Component<MissionController>("MissionController")
        .Base<BaseController>()
        .Field("missionList", &MissionController::missionList)
        .Field("missionMockData", &MissionController::missionMockData);
    r.Component<MissionItemContainer>("MissionItemContainer")
        .Field("missionImage", &MissionItemContainer::missionImage)
        .Field("missionNameTextMesh", &MissionItemContainer::missionNameTextMesh)
        .Field("missionPriceTextMesh", &MissionItemContainer::missionPriceTextMesh)
        .Field("unlockLens", &MissionItemContainer::unlockLens)
        .Field("timer", &MissionItemContainer::timer)
        .Field("expireTimeTextMesh", &MissionItemContainer::expireTimeTextMesh)
        .Field("button", &MissionItemContainer::button)
        .Field("missionTypeTextMesh", &MissionItemContainer::missionTypeTextMesh);
    r.Component<MissionPanel>("MissionPanel")
        .Base<BasePanel>()
        .Field("missionsHolder", &MissionPanel::missionsHolder)
        .Field("missionItemTemplate", &MissionPanel::missionItemTemplate)
        .Field("buttonBack", &MissionPanel::buttonBack)
        .Field("cardSize", &MissionPanel::cardSize)
        .Field("cardGap", &MissionPanel::cardGap);

    // The sprite is custom because the data holds a path, not a picture. spriteName is an ordinary
    // field beside it, and LoadPicture does not set it.
    r.Record<Reward>("Reward")
        .Field("unit", &Reward::unit)
        .Field("rewardType", &Reward::rewardType)
        .Field("reward", &Reward::reward)
        .Field("itemId", &Reward::itemId)
        .Field("weaponIndex", &Reward::weaponIndex)
        .Custom("sprite", PictureField(&Reward::sprite).first, PictureField(&Reward::sprite).second)
        .Field("spriteName", &Reward::spriteName);
    // This type and the next are registered without fields: the data can name the component but
    // sets nothing on it here.
    r.Component<DailyRewardsCore>("DailyRewardsCore");
    r.Component<DailyRewardController>("DailyRewardController");
    r.Component<DailyRewards>("DailyRewards")
        .Field("rewards", &DailyRewards::rewards)
        .Field("dailyRewardController", &DailyRewards::dailyRewardController);
    r.Component<DailyRewardUI>("DailyRewardUI")
        .Field("showRewardName", &DailyRewardUI::showRewardName)
        .Field("textDay", &DailyRewardUI::textDay)
        .Field("textReward", &DailyRewardUI::textReward)
        .Field("itemName", &DailyRewardUI::itemName)
        .Field("imageRewardBackground", &DailyRewardUI::imageRewardBackground)
        .Field("imageReward", &DailyRewardUI::imageReward)
        .Field("claimedObject", &DailyRewardUI::claimedObject)
        .Field("checkIconObject", &DailyRewardUI::checkIconObject);
    r.Component<DailyGiftPanel>("DailyGiftPanel")
        .Base<BasePanel>()
        .Field("dailyRewardUis", &DailyGiftPanel::dailyRewardUis)
        .Field("buttonClaim", &DailyGiftPanel::buttonClaim)
        .Field("buttonClose", &DailyGiftPanel::buttonClose)
        .Field("buttonCloseWindow", &DailyGiftPanel::buttonCloseWindow)
        .Field("textTimeDue", &DailyGiftPanel::textTimeDue)
        .Field("panelReward", &DailyGiftPanel::panelReward)
        .Field("textReward", &DailyGiftPanel::textReward)
        .Field("imageReward", &DailyGiftPanel::imageReward)
        .Field("buttonCloseReward", &DailyGiftPanel::buttonCloseReward)
        .Field("isDebug", &DailyGiftPanel::isDebug)
        .Field("panelDebug", &DailyGiftPanel::panelDebug)
        .Field("buttonAdvanceDay", &DailyGiftPanel::buttonAdvanceDay)
        .Field("buttonAdvanceHour", &DailyGiftPanel::buttonAdvanceHour)
        .Field("buttonReset", &DailyGiftPanel::buttonReset)
        .Field("buttonReloadScene", &DailyGiftPanel::buttonReloadScene)
        .Field("cardsHolder", &DailyGiftPanel::cardsHolder)
        .Field("cardSize", &DailyGiftPanel::cardSize)
        .Field("cardGap", &DailyGiftPanel::cardGap);

    // A null storeSprite is allowed; StoryItem then hides the picture's frame and shows only the
    // text. The portrait flag selects which of the panel's two block templates is cloned.
    r.Record<StoryData>("StoryData")
        .Custom("storeSprite", PictureField(&StoryData::storeSprite).first, PictureField(&StoryData::storeSprite).second)
        .Field("storyText", &StoryData::storyText)
        .Field("portrait", &StoryData::portrait);
    r.Record<StoryPage>("StoryPage").Field("alignment", &StoryPage::alignment).Field("storyData", &StoryPage::storyData);
    // Only the two references come from data. The fade, typing and click state belongs to a
    // running story and is left out.
    r.Component<StoryItem>("StoryItem")
        .Field("storyImage", &StoryItem::storyImage)
        .Field("storyTextMesh", &StoryItem::storyTextMesh);
    // The two item templates set the block sizes that ShowStories measures, and blockGap counts
    // both in the fitted size and in the placing of blocks, so changing any of them can switch a
    // page between column and row.
    r.Component<StoryPanel>("StoryPanel")
        .Base<BasePanel>()
        .Field("storyPageHolder", &StoryPanel::storyPageHolder)
        .Field("storyItemLandscape", &StoryPanel::storyItemLandscape)
        .Field("storyItemPortrait", &StoryPanel::storyItemPortrait)
        .Field("storyPageTemplate", &StoryPanel::storyPageTemplate)
        .Field("storyPages", &StoryPanel::storyPages)
        .Field("blockGap", &StoryPanel::blockGap);
    // Needs no fields, since it looks for a UiButton on its own object in Start.
    r.Component<StoryButton>("StoryButton");

    RegisterVehicleTypes();
    // StartVehicleLevel copies most of these references into the character's driving state. It
    // refuses a level whose rig or vehicleCamera is empty, so a template has to set both; a
    // playerHealth below 1 is raised to 1.
    r.Component<VehicleRig>("VehicleRig")
        .Field("rig", &VehicleRig::rig)
        .Field("vehicleWeaponHolder", &VehicleRig::vehicleWeaponHolder)
        .Field("minigunModel", &VehicleRig::minigunModel)
        .Field("muzzlePoint", &VehicleRig::muzzlePoint)
        .Field("weaponAudioSource", &VehicleRig::weaponAudioSource)
        .Field("weaponMuzzlePrefab", &VehicleRig::weaponMuzzlePrefab)
        .Field("metalImpactPrefab", &VehicleRig::metalImpactPrefab)
        .Field("concreteImpactPrefab", &VehicleRig::concreteImpactPrefab)
        .Field("vehicleCamera", &VehicleRig::vehicleCamera)
        .Field("cameraController", &VehicleRig::cameraController)
        .Field("spawner", &VehicleRig::spawner)
        .Field("moveSpeed", &VehicleRig::moveSpeed)
        .Field("playerHealth", &VehicleRig::playerHealth)
        .Field("timeLimit", &VehicleRig::timeLimit);
    // levelId is matched against the mission's levelId, and path names the template to
    // instantiate. If two entries share a levelId, the later one is used.
    r.Record<VehicleLevelEntry>("VehicleLevelEntry").Field("levelId", &VehicleLevelEntry::levelId).Field("path", &VehicleLevelEntry::path);
    r.Component<VehicleLevelController>("VehicleLevelController")
        .Base<BaseController>()
        .Field("vehicleLevels", &VehicleLevelController::vehicleLevels);
    // VehicleHud::Update tests each of these references before using it, so a screen may leave
    // some of them empty.
    r.Component<VehicleHud>("VehicleHud")
        .Field("healthFill", &VehicleHud::healthFill)
        .Field("carsText", &VehicleHud::carsText)
        .Field("timeText", &VehicleHud::timeText)
        .Field("crosshair", &VehicleHud::crosshair)
        .Field("targetGroup", &VehicleHud::targetGroup)
        .Field("targetFill", &VehicleHud::targetFill);
    AddCalendarContentCheck();
    AddScreenStandInCheck();
}

}  // namespace game
