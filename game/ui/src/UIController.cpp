#include "game_ui/UIController.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_platform/SettingsStore.h"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_progression/TutorialController.hpp"
#include "game_services/Analytics.hpp"
#include "game_ui/Panels.hpp"

namespace game {

namespace {
// Falls back to 1 without a level controller, which keeps Init below its daily reward threshold of
// 4.
int CurrentLevelNumber() {
    BaseLevelController* lc = BaseLevelController::Instance();
    return lc ? lc->CurrentLevel() : 1;
}
}  // namespace

void BaseUIController::BeginAppRun() {
    engine::Prefs::DeleteKey(LoadingPanelKey);
    engine::Prefs::DeleteKey(DailyRewardKey);
    _appRunBegun = true;
}

void BaseUIController::EndAppRun() {
    engine::Prefs::DeleteKey(LoadingPanelKey);
    engine::Prefs::DeleteKey(DailyRewardKey);
}

// The first live controller wins. A later one destroys its own object and returns before it can
// subscribe to the tutorial event a second time.
void BaseUIController::Awake() {
    BaseUIController* live = _instance.Get();
    if (live && live != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<BaseUIController>(this);
    if (!_appRunBegun) BeginAppRun();
    TutorialController::OnOpenTutorial.Add(this, [this](const TutorialData& data, const std::optional<engine::Vec3>& focus) {
        if (focus)
            OpenTutorial(data, *focus);
        else
            OpenTutorial(data);
    });
}

// The check keeps a rejected duplicate from clearing the reference to the live controller.
void BaseUIController::OnDestroy() {
    if (_instance.Get() == this) _instance = {};
}

BasePanel* BaseUIController::GetPanel(const std::string& panelName) {
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (BasePanel* p = panels[i].Get(); p && p->panelName == panelName) return Built(i);
    return nullptr;
}

// Builds nothing: a panel still waiting as a LazyPanel gives null, the same as an unknown name.
BasePanel* BaseUIController::BuiltPanel(const std::string& panelName) const {
    for (const auto& ref : panels)
        if (BasePanel* p = ref.Get(); p && p->panelName == panelName) return dynamic_cast<LazyPanel*>(p) ? nullptr : p;
    return nullptr;
}

BasePanel* BaseUIController::Built(std::size_t index) {
    BasePanel* before = panels[index].Get();
    BasePanel* panel = BuildStandIn<LazyPanel>(panels[index]);
    // Just built: hidden and caught up, as the scene's start would have left it.
    if (panel && panel != before) panel->Init();
    return panel;
}

// Closes the current panel, then shows the named one and deactivates the others. The loop has no
// early exit, so with duplicate names each match opens and the last becomes current.
void BaseUIController::OpenPanel(const std::string& panelName, bool openAnimation, bool closeAnimation) {
    if (BasePanel* current = _currentPanel.Get()) {
        current->ClosePanel(closeAnimation);
        _previousPanel = _currentPanel;
    }
    // An unknown name hides everything and keeps the old panel as current.
    for (std::size_t i = 0; i < panels.size(); ++i) {
        BasePanel* p = panels[i].Get();
        if (!p) continue;
        if (p->panelName == panelName && !(p = Built(i))) continue;
        if (p->panelName == panelName) {
            p->gameObject()->SetActive(true);
            p->OpenPanel(openAnimation);
            _currentPanel = panels[i];
        } else {
            p->gameObject()->SetActive(false);
        }
    }
}

void BaseUIController::OpenUIPanel(const std::string& panelName) {
    if (panelName == "Mission") AnalyticEventController::SendEvent(contractsMenuToken, "contracts_menu_open");
    if (panelName == "Store") AnalyticEventController::SendEvent(shopOpenToken, "shop_open");
    OpenPanel(panelName, false, false);
}

// Goes back a single step. With Tutorial opened over Game, this reopens Game; OpenPanel has by
// then recorded Tutorial as previous, so the record is cleared and a second call does nothing.
void BaseUIController::BackPanel() {
    BasePanel* previous = _previousPanel.Get();
    if (!previous) return;
    OpenPanel(previous->panelName, false, false);
    _previousPanel = {};
}

void BaseUIController::OpenFirstLoading() {
    OpenPanel("Loading", false, false);
    if (auto* loading = dynamic_cast<LoadingPanel*>(CurrentPanel())) loading->OpenFirstLoading();
}

void BaseUIController::OpenLoading() {
    GameLogger::LogMessage("OpenLoading");
    OpenPanel("Loading", false, false);
    if (auto* loading = dynamic_cast<LoadingPanel*>(CurrentPanel())) loading->OpenLoading();
}

void BaseUIController::OpenTutorial(const TutorialData& tutorialData) {
    OpenPanel("Tutorial", false, false);
    if (auto* tutorial = dynamic_cast<TutorialPanel*>(CurrentPanel())) tutorial->OpenTutorial(tutorialData);
}

void BaseUIController::OpenTutorial(const TutorialData& tutorialData, engine::Vec3 focusPosition) {
    OpenPanel("Tutorial", false, false);
    if (auto* tutorial = dynamic_cast<TutorialPanel*>(CurrentPanel())) tutorial->OpenTutorial(tutorialData, focusPosition);
}

// Chooses the opening screen in a fixed order: first loading, requested auto start, then the menu.
// Panels are initialised before one is opened; a panel built later gets its Init from Built.
void BaseUIController::Init() {
    for (const auto& ref : panels)
        if (BasePanel* p = ref.Get()) p->Init();

    if (!engine::Prefs::HasKey(LoadingPanelKey)) {
        // First scene of this app run.
        engine::Prefs::SetInt(LoadingPanelKey, 1);
        GameLogger::LogMessage("OpenLoading");
        OpenFirstLoading();
        return;
    }
    if (engine::Prefs::HasKey(AutoStartKey)) {
        // The previous scene asked for an immediate start.
        if (engine::Prefs::GetInt(AutoStartKey, 1) == 0)
            if (EventController* hub = EventController::Instance()) hub->OnStartStoryLevel.Raise();
        return;
    }
    OpenPanel("Menu", false, false);
    // Shown from level 4 on and once per app run, since the key stays until BeginAppRun or
    // EndAppRun deletes it. Opening it after Menu makes Menu the panel that BackPanel returns to.
    if (CurrentLevelNumber() >= 4 && !engine::Prefs::HasKey(DailyRewardKey)) {
        OpenUIPanel("DailyReward");
        engine::Prefs::SetInt(DailyRewardKey, 1);
    }
}

// Shared by a fresh start and by extra lives, so GamePanel::StartGame runs in both cases.
void BaseUIController::OpenGameStep() {
    if (!isNormalLevel) {
        OpenPanel("VehicleGame", false, false);
        return;
    }
    OpenPanel("Game", false, false);
    if (auto* game = dynamic_cast<GamePanel*>(CurrentPanel())) game->StartGame();
}

void BaseUIController::StartGame() { OpenGameStep(); }
void BaseUIController::OnExtraLives() { OpenGameStep(); }

void BaseUIController::FinishGame(int score) {
    OpenPanel("Finish", false, false);
    if (auto* finish = dynamic_cast<FinishPanel*>(CurrentPanel())) finish->Finish(score);
}

void BaseUIController::GameOver(bool isSuccess, int multiple, int score, GameOverFailType gameOverFailType) {
    OpenPanel("GameOver", false, false);
    if (auto* over = dynamic_cast<GameOverPanel*>(CurrentPanel()))
        over->GameOver(isSuccess, multiple, score, gameOverFailType, isNormalLevel);
}

// ---- alerts

void AlertController::Awake() {
    if (!_canvasGroup) {
        engine::CanvasGroup* group = GetComponent<engine::CanvasGroup>();
        if (!group) group = gameObject()->AddComponent<engine::CanvasGroup>();
        _canvasGroup = engine::Ref<engine::CanvasGroup>(group);
    }
    if (!_textMesh) _textMesh = engine::Ref<engine::UiText>(GetComponentInChildren<engine::UiText>(true));
    _canvasGroup->alpha = 0;
}

// A coroutine that outlives the SendAlert call that started it, so text and onDone are taken by
// value.
engine::Routine AlertController::Show(std::string text, float time, std::function<void()> onDone) {
    engine::CanvasGroup* group = _canvasGroup.Get();
    if (engine::UiText* t = _textMesh.Get()) t->SetText(text);
    if (group) {
        group->alpha = 0;
        // Alpha changes by 2 per second, so a fade takes about half a second: at 0.02 s a frame,
        // roughly 25 steps of 0.04.
        while (group->alpha < 1) {
            group->alpha += 2 * engine::Time::deltaTime;
            co_await engine::NextFrame();
        }
        co_await engine::Seconds(time);
        while (group->alpha > 0) {
            group->alpha -= 2 * engine::Time::deltaTime;
            co_await engine::NextFrame();
        }
    }
    if (onDone) onDone();
    engine::Destroy(gameObject());
}

void UIController::SendAlert(const std::string& text, float time) {
    if (!_availableAlert) return;  // one alert at a time; others are dropped
    engine::Transform* parent = alertPanel ? alertPanel->transform() : transform();
    engine::GameObject* alert = nullptr;
    if (alertTemplate) {
        if (auto tmpl = alertTemplate.Get()) alert = engine::SceneLoader::Instantiate(*tmpl, parent);
    } else if (engine::GameObject* proto = alertPrototype.Get()) {
        alert = engine::SceneLoader::Clone(proto, parent);
        if (alert) alert->SetActive(true);
    }
    if (!alert) {
        GameLogger::LogError("UIController : no alert template : " + alertTemplate.path);
        return;
    }
    auto* controller = alert->GetComponent<AlertController>();
    if (!controller) controller = alert->AddComponent<AlertController>();
    if (controller->_canvasGroup) controller->_canvasGroup->alpha = 0;
    // Set once an alert object exists, so a missing template doesn't block later alerts.
    _availableAlert = false;
    // The callback may run after this controller is gone, so it holds a Ref and checks it instead
    // of keeping a raw pointer.
    engine::Ref<UIController> self(this);
    controller->StartRoutine(controller->Show(text, time, [self] {
        if (UIController* ui = self.Get()) ui->_availableAlert = true;
    }));
}

}  // namespace game
