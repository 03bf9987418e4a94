/*
 * Tells the engine's type registry about the menu screens, the settings and rating popups and a
 * few small helper components. Each class gets a name, a base class where it has one, and a list
 * of field names tied to member pointers. RegisterUiGameTypes starts this pass once BasePanel and
 * BasePopup are registered, so the Base links here point at known types.
 */
#include "engine_data/Register.hpp"
#include "game_ui/MenuPanels.hpp"

namespace game {

// Uses the same registry access as the caller, so these entries join the in-game UI types in one
// place.
void RegisterMenuTypes() {
    auto& r = engine::TypeRegistry::Get();
    // Field pairs a string with a member pointer. The compiler checks the pointer but not the
    // string, so when a member is renamed the string has to be checked by hand.
    r.Component<ConsentScreen>("ConsentScreen")
        .Field("yesButton", &ConsentScreen::yesButton)
        .Field("noButton", &ConsentScreen::noButton);
    r.Component<LoadingPanel>("LoadingPanel")
        .Base<BasePanel>()
        .Field("loadingCanvasGroup", &LoadingPanel::loadingCanvasGroup)
        .Field("loadingFillBar", &LoadingPanel::loadingFillBar)
        .Field("consentScreen", &LoadingPanel::consentScreen)
        .Field("waitTime", &LoadingPanel::waitTime)
        .Field("startFill", &LoadingPanel::startFill);
    r.Component<MissionCompleteImageController>("MissionCompleteImageController")
        .Field("levelNumberTextMesh", &MissionCompleteImageController::levelNumberTextMesh)
        .Field("circleFillImage", &MissionCompleteImageController::circleFillImage)
        .Field("circleCanvasGroup", &MissionCompleteImageController::circleCanvasGroup)
        .Field("timesImage", &MissionCompleteImageController::timesImage)
        .Field("defaultColor", &MissionCompleteImageController::defaultColor)
        .Field("successColor", &MissionCompleteImageController::successColor);
    // Inherited fields such as panelName are registered once, on BasePanel. BaseUIController opens
    // this panel by the panelName value "Menu", not by the type name given here.
    r.Component<MenuPanel>("MenuPanel")
        .Base<BasePanel>()
        .Field("playButton", &MenuPanel::playButton)
        .Field("levelText", &MenuPanel::levelText)
        .Field("missionCompleteImageControllers", &MenuPanel::missionCompleteImageControllers)
        .Field("mapSprites", &MenuPanel::mapSprites)
        .Field("mapHolderImage", &MenuPanel::mapHolderImage)
        .Field("mapHolder", &MenuPanel::mapHolder)
        .Field("mapOffsets", &MenuPanel::mapOffsets)
        .Field("dailyGiftButton", &MenuPanel::dailyGiftButton)
        .Field("bottomHolder", &MenuPanel::bottomHolder);
    r.Component<ValueSlider>("ValueSlider")
        .Field("minValue", &ValueSlider::minValue)
        .Field("maxValue", &ValueSlider::maxValue)
        .Field("value", &ValueSlider::value)
        .Field("fill", &ValueSlider::fill)
        .Field("knob", &ValueSlider::knob);
    // The popups here link to BasePopup, whose popupName was registered just before this function
    // was called.
    r.Component<SettingsPopup>("SettingsPopup")
        .Base<BasePopup>()
        .Field("sfxToggle", &SettingsPopup::sfxToggle)
        .Field("musicToggle", &SettingsPopup::musicToggle)
        .Field("consentToggle", &SettingsPopup::consentToggle)
        .Field("sensitivitySlider", &SettingsPopup::sensitivitySlider)
        .Field("sensitivityText", &SettingsPopup::sensitivityText)
        .Field("restartLevelButton", &SettingsPopup::restartLevelButton)
        .Field("menuButton", &SettingsPopup::menuButton)
        .Field("resumeButton", &SettingsPopup::resumeButton)
        .Field("titleText", &SettingsPopup::titleText)
        .Field("resumeText", &SettingsPopup::resumeText)
        .Field("isOnSfx", &SettingsPopup::isOnSfx)
        .Field("isOnMusic", &SettingsPopup::isOnMusic);
    r.Component<RateUsPopup>("RateUsPopup")
        .Base<BasePopup>()
        .Field("lastStar", &RateUsPopup::lastStar)
        .Field("otherStar", &RateUsPopup::otherStar)
        .Field("continueObject", &RateUsPopup::continueObject)
        .Field("thanksTextMesh", &RateUsPopup::thanksTextMesh)
        .Field("litColor", &RateUsPopup::litColor);
    r.Component<BannerClearance>("BannerClearance")
        .Field("withBanner", &BannerClearance::withBanner)
        .Field("withoutBanner", &BannerClearance::withoutBanner);
    r.Component<RatingPromptHost>("RatingPromptHost").Field("popupName", &RatingPromptHost::popupName);
    r.Component<PauseControls>("PauseControls")
        .Field("pauseButton", &PauseControls::pauseButton)
        .Field("settingsPopup", &PauseControls::settingsPopup);
}

}  // namespace game
