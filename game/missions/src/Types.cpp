#include "engine_data/Register.hpp"
#include "game_missions/DailyGiftPanel.hpp"
#include "game_missions/DailyRewards.hpp"
#include "game_missions/MissionController.hpp"
#include "game_missions/MissionPanel.hpp"
#include "game_missions/Missions.hpp"
#include "game_missions/StoryPanel.hpp"

namespace game {

void RegisterMissionTypes() {
    auto& r = engine::TypeRegistry::Get();
    r.Record<Mission>("Mission")
        .Field("id", &Mission::id)
        .Field("levelId", &Mission::levelId)
        .Field("missionSprite", &Mission::missionSprite)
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

    r.Record<Reward>("Reward")
        .Field("unit", &Reward::unit)
        .Field("rewardType", &Reward::rewardType)
        .Field("reward", &Reward::reward)
        .Field("itemId", &Reward::itemId)
        .Field("weaponIndex", &Reward::weaponIndex)
        .Field("sprite", &Reward::sprite)
        .Field("spriteName", &Reward::spriteName);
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
        .Field("buttonReloadScene", &DailyGiftPanel::buttonReloadScene);

    r.Record<StoryData>("StoryData")
        .Field("storeSprite", &StoryData::storeSprite)
        .Field("storyText", &StoryData::storyText)
        .Field("portrait", &StoryData::portrait);
    r.Record<StoryPage>("StoryPage").Field("alignment", &StoryPage::alignment).Field("storyData", &StoryPage::storyData);
    r.Component<StoryItem>("StoryItem")
        .Field("storyImage", &StoryItem::storyImage)
        .Field("storyTextMesh", &StoryItem::storyTextMesh);
    r.Component<StoryPanel>("StoryPanel")
        .Base<BasePanel>()
        .Field("storyPageHolder", &StoryPanel::storyPageHolder)
        .Field("storyItemLandscape", &StoryPanel::storyItemLandscape)
        .Field("storyItemPortrait", &StoryPanel::storyItemPortrait)
        .Field("storyPageTemplate", &StoryPanel::storyPageTemplate)
        .Field("storyPages", &StoryPanel::storyPages);
    r.Component<StoryButton>("StoryButton");
}

}  // namespace game
