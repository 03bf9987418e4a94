/*
 * Registers the in-game UI with the engine's type registry: base panels and popups first, then the
 * UI controllers, the concrete panels and small effect components. RegisterUiGameTypes is the
 * entry point, and it runs RegisterMenuTypes part way through so the menu types join the same
 * pass. Base classes go in before the classes that name them with Base. Panels with no fields of
 * their own to list go through the Panel helper.
 */
#include "engine_data/Register.hpp"
#include "game_ui/InGameHud.hpp"
#include "game_ui/Decor.hpp"
#include "game_ui/GameUi.hpp"
#include "game_ui/Panels.hpp"
#include "game_ui/UIController.hpp"

namespace game {

namespace {
// Shorthand for a panel class that lists no fields beyond those of BasePanel.
template <class P>
void Panel(engine::TypeRegistry& r, const char* name) {
    // The type returned by Component<P> depends on P, so the template keyword is needed for the
    // compiler to read Base<BasePanel> as a template call and not as a less-than comparison.
    r.Component<P>(name).template Base<BasePanel>();
}
}  // namespace

// When adding a type, put it after the class it names in Base. UIController, for example, follows
// BaseUIController, which follows BaseController.
void RegisterUiGameTypes() {
    auto& r = engine::TypeRegistry::Get();
    // The one guarded entry: BaseController is added when the registry doesn't hold it yet, so it
    // can be registered elsewhere first without a second entry.
    if (!r.Find<BaseController>())
        r.Component<BaseController>("BaseController")
            .Field("priority", &BaseController::priority)
            .Field("isEnabledOnGameOver", &BaseController::isEnabledOnGameOver);

    // BaseUIController compares panelName with strings in code such as "Menu", "Game" or
    // "Loading", so the values in the data must match them exactly.
    r.Component<BasePanel>("BasePanel")
        .Field("panelName", &BasePanel::panelName)
        .Field("thisRectTransform", &BasePanel::thisRectTransform)
        .Field("panelImage", &BasePanel::panelImage);
    r.Component<BasePopup>("BasePopup").Field("popupName", &BasePopup::popupName);
    // Stands in for a panel that is built on demand. It carries a panelName through BasePanel, so
    // it can be found by name before the real panel exists; BaseUIController::Built does the
    // building.
    r.Component<LazyPanel>("LazyPanel")
        .Base<BasePanel>()
        .Field("templatePath", &LazyPanel::templatePath)
        .Field("startActive", &LazyPanel::startActive);
    r.Component<LazyPopup>("LazyPopup").Base<BasePopup>().Field("templatePath", &LazyPopup::templatePath);
    r.Component<PopupsController>("PopupsController")
        .Field("popups", &PopupsController::popups)
        .Field("backgroundImage", &PopupsController::backgroundImage);

    // OpenPanel walks the whole panels list, so a panel missing from it is neither opened by name
    // nor hidden when another opens. The two tokens go out with the analytics events in
    // OpenUIPanel.
    r.Component<BaseUIController>("BaseUIController")
        .Base<BaseController>()
        .Field("panels", &BaseUIController::panels)
        .Field("contractsMenuToken", &BaseUIController::contractsMenuToken)
        .Field("shopOpenToken", &BaseUIController::shopOpenToken);
    // SendAlert uses alertTemplate when it is set and alertPrototype otherwise. New alerts are
    // parented to alertPanel, or to the controller itself when that is unset.
    r.Component<UIController>("UIController")
        .Base<BaseUIController>()
        .Field("alertPanel", &UIController::alertPanel)
        .Field("alertTemplate", &UIController::alertTemplate)
        .Field("alertPrototype", &UIController::alertPrototype);
    // Finds its opacity and text on its own object, so copies need no references.
    r.Component<AlertController>("AlertController");

    r.Component<GamePanel>("GamePanel")
        .Base<BasePanel>()
        .Field("bulletHolderImage", &GamePanel::bulletHolderImage)
        .Field("bulletCountText", &GamePanel::bulletCountText)
        .Field("reloadTimerImage", &GamePanel::reloadTimerImage)
        .Field("bossImage", &GamePanel::bossImage)
        .Field("bossSprites", &GamePanel::bossSprites)
        .Field("bulletHolderImageInGame", &GamePanel::bulletHolderImageInGame)
        .Field("bulletCountTextInGame", &GamePanel::bulletCountTextInGame)
        .Field("tapToRunText", &GamePanel::tapToRunText)
        .Field("scopeCanvas", &GamePanel::scopeCanvas)
        .Field("scopeCanvasName", &GamePanel::scopeCanvasName);
    r.Component<InGameHud>("InGameHud").Field("maxArrows", &InGameHud::maxArrows);
    // OpenTutorial fills these labels for each step and skips one that is unset. The hint's
    // wording follows the step's input type.
    r.Component<TutorialPanel>("TutorialPanel")
        .Base<BasePanel>()
        .Field("tutorialTitleTextMeshPro", &TutorialPanel::tutorialTitleTextMeshPro)
        .Field("tutorialDescriptionTextMeshPro", &TutorialPanel::tutorialDescriptionTextMeshPro)
        .Field("tutorialHintText", &TutorialPanel::tutorialHintText);
    r.Component<FinishPanel>("FinishPanel").Base<BasePanel>().Field("scoreText", &FinishPanel::scoreText);
    // Has to come after BasePanel and BasePopup, because the loading and menu panels and two
    // popups in there name them as bases.
    RegisterMenuTypes();
    r.Component<CoinBurst>("CoinBurst")
        .Field("coinSprite", &CoinBurst::coinSprite)
        .Field("target", &CoinBurst::target)
        .Field("maxCoins", &CoinBurst::maxCoins)
        .Field("flightSeconds", &CoinBurst::flightSeconds)
        .Field("spreadSeconds", &CoinBurst::spreadSeconds)
        .Field("coinSize", &CoinBurst::coinSize);
    // One panel serves both success and failure: BaseUIController::GameOver passes the outcome in,
    // so the fields for both cases are listed together.
    r.Component<GameOverPanel>("GameOverPanel")
        .Base<BasePanel>()
        .Field("successContent", &GameOverPanel::successContent)
        .Field("failedContent", &GameOverPanel::failedContent)
        .Field("progressContent", &GameOverPanel::progressContent)
        .Field("progressBonusLayout", &GameOverPanel::progressBonusLayout)
        .Field("moneyTextMesh", &GameOverPanel::moneyTextMesh)
        .Field("progressMoneyTextMesh", &GameOverPanel::progressMoneyTextMesh)
        .Field("gameOverFailImage", &GameOverPanel::gameOverFailImage)
        .Field("gameOverFailTextMesh", &GameOverPanel::gameOverFailTextMesh)
        .Field("failImageNames", &GameOverPanel::failImageNames)
        .Field("failTexts", &GameOverPanel::failTexts)
        .Field("levelCompleteMoneyTextMesh", &GameOverPanel::levelCompleteMoneyTextMesh)
        .Field("accuracyRateMoneyTextMesh", &GameOverPanel::accuracyRateMoneyTextMesh)
        .Field("accuracyRateValueTextMesh", &GameOverPanel::accuracyRateValueTextMesh)
        .Field("headshotMoneyTextMesh", &GameOverPanel::headshotMoneyTextMesh)
        .Field("headshotValueTextMesh", &GameOverPanel::headshotValueTextMesh)
        .Field("explosionMoneyTextMesh", &GameOverPanel::explosionMoneyTextMesh)
        .Field("explosionValueTextMesh", &GameOverPanel::explosionValueTextMesh)
        .Field("totalEarningTextMesh", &GameOverPanel::totalEarningTextMesh)
        .Field("totalEarningTransform", &GameOverPanel::totalEarningTransform)
        .Field("rewardedButton", &GameOverPanel::rewardedButton)
        .Field("continueButton", &GameOverPanel::continueButton)
        .Field("extraLivesContent", &GameOverPanel::extraLivesContent)
        .Field("rewardedFailButton", &GameOverPanel::rewardedFailButton)
        .Field("continueFailButton", &GameOverPanel::continueFailButton)
        .Field("restartFailButton", &GameOverPanel::restartFailButton)
        .Field("progressItemImage", &GameOverPanel::progressItemImage)
        .Field("progressBlackLens", &GameOverPanel::progressBlackLens)
        .Field("progressFillBar", &GameOverPanel::progressFillBar)
        .Field("progressTextMesh", &GameOverPanel::progressTextMesh)
        .Field("progressContentItemNameTextMesh", &GameOverPanel::progressContentItemNameTextMesh)
        .Field("progressContentWeaponImage", &GameOverPanel::progressContentWeaponImage)
        .Field("progressContentOutfitImage", &GameOverPanel::progressContentOutfitImage)
        .Field("progressContentRewardedButton", &GameOverPanel::progressContentRewardedButton)
        .Field("progressContentContinueButton", &GameOverPanel::progressContentContinueButton)
        .Field("coinsManager", &GameOverPanel::coinsManager)
        .Field("doubleRewardToken", &GameOverPanel::doubleRewardToken)
        .Field("extraAmmoToken", &GameOverPanel::extraAmmoToken)
        .Field("extraAmmoPaidToken", &GameOverPanel::extraAmmoPaidToken);
    // These three list no fields, so a name and the base link are enough.
    Panel<VehicleGamePanel>(r, "VehicleGamePanel");
    Panel<MapPanel>(r, "MapPanel");
    Panel<IntroductionPanel>(r, "IntroductionPanel");

    r.Component<UIAnimation>("UIAnimation")
        .Field("animationObject", &UIAnimation::animationObject)
        .Field("scaleFactor", &UIAnimation::scaleFactor)
        .Field("tweenType", &UIAnimation::tweenType)
        .Field("delayTime", &UIAnimation::delayTime)
        .Field("time", &UIAnimation::time)
        .Field("isPingPongLoop", &UIAnimation::isPingPongLoop)
        .Field("loopTimes", &UIAnimation::loopTimes);
    r.Component<UIRotater>("UIRotater")
        .Field("rotationSpeed", &UIRotater::rotationSpeed)
        .Field("minScale", &UIRotater::minScale)
        .Field("maxScale", &UIRotater::maxScale)
        .Field("scaleSpeed", &UIRotater::scaleSpeed);
    r.Component<UiAction>("UiAction").Field("action", &UiAction::action).Field("argument", &UiAction::argument);
}

}  // namespace game
