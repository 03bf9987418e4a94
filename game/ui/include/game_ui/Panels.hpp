#pragma once
// The panels of the game scene.
#include <optional>
#include <string>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_math/Glm.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_flow/GameTypes.hpp"
#include "game_player/TutorialTrigger.hpp"
#include "game_progression/TutorialController.hpp"
#include "game_ui/BasePanel.hpp"
#include "game_ui/MenuPanels.hpp"
#include "game_ui/GameOverPanel.hpp"

namespace game {

// In-level display: bullets, reload gauge, tap-to-run hint, boss banner and
// the chapter introduction of a chapter's first level.
class GamePanel : public BasePanel {
public:
    engine::Ref<engine::UiImage> bulletHolderImage;
    engine::Ref<engine::UiText> bulletCountText;
    engine::Ref<engine::UiImage> reloadTimerImage;
    engine::Ref<engine::UiImage> bossImage;
    std::vector<std::string> bossSprites;  // picture paths: one per chapter of five levels, twelve in all
    engine::Ref<engine::UiImage> bulletHolderImageInGame;
    engine::Ref<engine::UiText> bulletCountTextInGame;
    engine::Ref<engine::UiText> tapToRunText;
    // The scope overlay that gets a copy of the boss portrait; found by name when not set.
    engine::Ref<engine::GameObject> scopeCanvas;
    std::string scopeCanvasName = "ScopeCanvas";

    void Init() override;
    void StartGame();
    void InitTutorial();
    void ChangeBulletCount(int left, int total);
    void ChangeReloadTimer(float value);
    void OnBossLevel();
    void OnShowTapToRun(bool show);
    void OnDestroy() override;

    // The chapter key of a level (1 "Italy", 6 "America", ..., 56 "City4"), or "".
    static std::string ChapterKey(int level);
    static bool OpensChapterIntroduction(int level);
    static int BossSpriteIndex(int levelIndex);

    bool IsAlert() const { return _isAlert; }
    bool InitTutorialIsShow() const { return _initTutorialIsShow; }
    int BossBannerRuns() const { return _bossRuns; }
    engine::GameObject* ScopeBossCopy() const { return _scopeCopy.Get(); }

    const char* TypeName() const override { return "GamePanel"; }

private:
    void PlaceBossCopy();
    int _tapToRunTextTweenId = -1;
    int _tweenId = -1;
    int _tweenIdInGame = -1;
    bool _isAlert = false;
    bool _initTutorialIsShow = false;
    int _bossRuns = 0;
    engine::Ref<engine::GameObject> _scopeCopy;
};

class TutorialPanel : public BasePanel {
public:
    engine::Ref<engine::UiText> tutorialTitleTextMeshPro;
    engine::Ref<engine::UiText> tutorialDescriptionTextMeshPro;
    engine::Ref<engine::UiText> tutorialHintText;  // "TAP TO CONTINUE" / "HOLD TO CONTINUE"
    engine::Ref<engine::UiRect> focusMarker;       // a ring over the focus point, when any

    void OpenTutorial(const TutorialData& tutorialData);
    void OpenTutorial(const TutorialData& tutorialData, engine::Vec3 focusPosition);
    void ExitTutorial();
    void Update() override;

    bool IsOpen() const { return _isOpen; }
    bool IsTap() const { return _isTap; }
    bool IsHold() const { return _isHold; }
    float InputTimer() const { return _inputTimer; }

    const char* TypeName() const override { return "TutorialPanel"; }

private:
    bool PressIsMine() const;
    TutorialInputType _inputType = TutorialInputType::Tap;
    bool _isOpen = false;
    bool _isInputControl = false;
    bool _isTap = false;
    bool _isHold = false;
    float _inputTimer = 0;
    float _inputDelay = 0.2f;
};

class FinishPanel : public BasePanel {
public:
    engine::Ref<engine::UiText> scoreText;
    void Finish(int score);
    const char* TypeName() const override { return "FinishPanel"; }
};

class VehicleGamePanel : public BasePanel {
public:
    const char* TypeName() const override { return "VehicleGamePanel"; }
};
class MapPanel : public BasePanel {
public:
    const char* TypeName() const override { return "MapPanel"; }
};
class IntroductionPanel : public BasePanel {
public:
    const char* TypeName() const override { return "IntroductionPanel"; }
};



}  // namespace game
