#pragma once
// The screens of a scene: one visible panel at a time, one step of back
// history, the first screen at scene start, the panel of each lifecycle step,
// and short alerts that fade in and out (one at a time; others are dropped).
#include <optional>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Glm.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"
#include "game_flow/BaseController.hpp"
#include "game_ui/BasePanel.hpp"

namespace game {

struct TutorialData;

class BaseUIController : public BaseController {
public:
    static BaseUIController* Instance() { return _instance.Get(); }

    // Stored keys that live for one run of the app.
    static constexpr const char* LoadingPanelKey = "LoadingPanel";
    static constexpr const char* AutoStartKey = "AutoStart";
    static constexpr const char* DailyRewardKey = "IsShowDailyReward";

    // Start of an app run: deletes the per-run keys, as the quit does. A phone
    // often kills the app without a quit, so the start clears them too. Runs
    // by itself on the first controller of the process unless the app called it.
    static void BeginAppRun();
    // Quit of the app: deletes the per-run keys.
    static void EndAppRun();
    static bool AppRunBegun() { return _appRunBegun; }
    static void ResetAppRun() { _appRunBegun = false; }  // a fresh process, for tests

    std::vector<engine::Ref<BasePanel>> panels;  // every panel, in scene order

    BasePanel* CurrentPanel() const { return _currentPanel.Get(); }
    BasePanel* PreviousPanel() const { return _previousPanel.Get(); }
    // The panel of that name, built now when it was left for its first opening.
    BasePanel* GetPanel(const std::string& panelName);
    // The panel of that name if it is built; never builds one.
    BasePanel* BuiltPanel(const std::string& panelName) const;

    void OpenPanel(const std::string& panelName, bool openAnimation = false, bool closeAnimation = false);
    void OpenUIPanel(const std::string& panelName);
    void BackPanel();
    void OpenFirstLoading();
    void OpenLoading();
    void OpenTutorial(const TutorialData& tutorialData);
    void OpenTutorial(const TutorialData& tutorialData, engine::Vec3 focusPosition);
    virtual void SendAlert(const std::string& text, float time) = 0;

    void Awake() override;
    void OnDestroy() override;
    void Init() override;
    void StartGame() override;
    void OnExtraLives() override;
    void FinishGame(int score) override;
    void GameOver(bool isSuccess, int multiple, int score, GameOverFailType gameOverFailType) override;

    // Analytics tokens of the two recorded panel openings.
    std::string contractsMenuToken = "m3cq8v";
    std::string shopOpenToken = "s7kx2d";

    const char* TypeName() const override { return "BaseUIController"; }

protected:
    engine::Ref<BasePanel> _currentPanel;
    engine::Ref<BasePanel> _previousPanel;

private:
    void OpenGameStep();
    BasePanel* Built(std::size_t index);
    static inline engine::Ref<BaseUIController> _instance;
    static inline bool _appRunBegun = false;
};

// One alert on screen.
class AlertController : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Ref<engine::UiText> _textMesh;

    // Fades in, stays `time` seconds of game time, fades out; then runs onDone and removes itself.
    engine::Routine Show(std::string text, float time, std::function<void()> onDone);
    void Awake() override;
    const char* TypeName() const override { return "AlertController"; }
};

class UIController : public BaseUIController {
public:
    engine::Ref<engine::UiRect> alertPanel;
    engine::TemplateRef alertTemplate;
    // Or a hidden object of the scene copied for each alert (used when no template path is set).
    engine::Ref<engine::GameObject> alertPrototype;

    void SendAlert(const std::string& text, float time) override;
    bool AlertAvailable() const { return _availableAlert; }

    const char* TypeName() const override { return "UIController"; }

private:
    bool _availableAlert = true;
};

}  // namespace game
