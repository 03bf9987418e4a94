#pragma once
// The screens around the levels: the loading screen with the consent
// question, the menu with its map of level markers, the settings popup (also
// the pause screen of a level), the rating popup, and the pause button with
// the back key.
#include <functional>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Glm.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"
#include "game_ui/BasePanel.hpp"

namespace game {

// The data-usage question, on the game's own screen; shown by the loading
// screen while the consent module has no answer.
class ConsentScreen : public engine::Component {
public:
    engine::Ref<engine::UiButton> yesButton;
    engine::Ref<engine::UiButton> noButton;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void Answer(bool allowPersonalisedAds);
    const char* TypeName() const override { return "ConsentScreen"; }

private:
    bool _wired = false;
    bool _bannerWasShowing = false;
};

// First screen of a run: waits for the consent answer, then a moving bar for
// waitTime seconds, then the menu (the daily reward from level 4 on).
class LoadingPanel : public BasePanel {
public:
    engine::Ref<engine::CanvasGroup> loadingCanvasGroup;  // kept for the scene; no operation uses it
    engine::Ref<engine::UiImage> loadingFillBar;
    engine::Ref<engine::GameObject> consentScreen;  // the question, over the bar
    float waitTime = 3;
    // Where the boot screen's bar stopped: this screen's bar rests there and fills
    // the rest, so the two read as one load.
    float startFill = 0;

    void OnOpen() override;
    void OpenFirstLoading();
    // A timed redirect to the menu. Nothing calls it on play: the level starts
    // behind the loading screen and the game panel replaces it.
    void OpenLoading();
    void OnDestroy() override;

    bool ConsentRoutineStarted() const { return _consentStarted; }
    bool WaitingForConsent() const { return _waitingForConsent; }
    int TweenId() const { return _tweenId; }
    const char* TypeName() const override { return "LoadingPanel"; }

private:
    void StartConsentRoutine();
    engine::Routine ConsentRoutine();
    engine::Routine RedirectRoutine();
    void MoveOn();
    void ShowConsent(bool show);

    int _tweenId = -1;
    bool _consentStarted = false;
    bool _waitingForConsent = false;
};

// One level marker of the menu map.
class MissionCompleteImageController : public engine::Component {
public:
    engine::Ref<engine::UiText> levelNumberTextMesh;
    engine::Ref<engine::UiImage> circleFillImage;
    engine::Ref<engine::CanvasGroup> circleCanvasGroup;  // the pulsing circle's opacity
    engine::Ref<engine::UiImage> timesImage;             // the done mark
    engine::Color defaultColor{0.85f, 0.85f, 0.85f, 1};
    engine::Color successColor{0.30f, 0.80f, 0.45f, 1};

    void PrepareImage(int levelNumber);
    void UpdateImage(bool isCurrent, bool isSuccess);
    void OnDestroy() override;

    int TweenId() const { return _tweenId; }
    const char* TypeName() const override { return "MissionCompleteImageController"; }

private:
    int _tweenId = -1;
};

class MenuPanel : public BasePanel {
public:
    static constexpr const char* RateUsKey = "IsRateUsShow";
    static constexpr float BottomWithBanner = 200;
    static constexpr float BottomWithoutBanner = 150;

    engine::Ref<engine::UiButton> playButton;
    engine::Ref<engine::UiText> levelText;
    std::vector<engine::Ref<MissionCompleteImageController>> missionCompleteImageControllers;
    int currentZone = 0;
    int currentLevelIndex = 0;
    std::vector<std::string> mapSprites;  // picture paths, one per map index
    engine::Ref<engine::UiImage> mapHolderImage;
    engine::Ref<engine::UiRect> mapHolder;
    std::vector<engine::Vec2> mapOffsets;  // mapHolder's anchored position per zone
    engine::Ref<engine::GameObject> dailyGiftButton;
    engine::Ref<engine::UiRect> bottomHolder;

    void Init() override;
    void OnOpen() override;
    void Play();
    void OnBannerShown();
    void OnBannerHidden();
    void OnDestroy() override;
    // The zone's map offset, moved as little as needed to keep every marker inside the map's window.
    void KeepMarkersInWindow();
    void LateUpdate() override { KeepMarkersInWindow(); }

    // The level the menu shows: the debug level when set, else the current one.
    static int MenuLevelNumber();
    // First level number shown by the markers (marker i shows base + i + 1).
    static int MarkerBase(int levelNumber, int zone);
    // Level whose description picks the map picture: the last of n's group of five.
    static int MapLevelNumber(int levelNumber);
    int MapSpriteIndex() const { return _mapSpriteIndex; }
    const char* TypeName() const override { return "MenuPanel"; }

private:
    void PrepareMap(int n);
    void ArrangeBottomRow();
    bool _wired = false;
    int _mapSpriteIndex = -1;
    engine::HandlerId _bannerHandler = 0;
};

// A horizontal value slider: press or drag along the track.
class ValueSlider : public engine::Component, public engine::UiPressHandler, public engine::UiDragReceiver {
public:
    float minValue = 0;
    float maxValue = 1;
    float value = 0.5f;
    engine::Ref<engine::UiImage> fill;  // filled image, horizontal
    engine::Ref<engine::UiRect> knob;   // moved along the track (anchored x)
    engine::Event<float> onValueChanged;

    void SetValue(float v, bool notify = true);
    void Start() override;
    void OnPointerDown(const engine::UiPointerEvent& e) override;
    void OnDrag(const engine::UiPointerEvent& e) override;
    const char* TypeName() const override { return "ValueSlider"; }

private:
    void SetFromScreen(engine::Vec2 screen);
    void ApplyVisual();
};

// Sound and music switches, aim sensitivity, the data-usage answer, restart
// and menu. Opened in a level it is the pause screen: the game stands still
// until it closes.
class SettingsPopup : public BasePopup {
public:
    static constexpr const char* SfxKey = "SFXValue";
    static constexpr const char* MusicKey = "MusicValue";
    static constexpr const char* SensitivityKey = "AimSensitivity";
    static constexpr float MinSensitivity = 0.25f;
    static constexpr float MaxSensitivity = 2.5f;

    engine::Ref<engine::UiToggle> sfxToggle;
    engine::Ref<engine::UiToggle> musicToggle;
    engine::Ref<engine::UiToggle> consentToggle;  // personalised ads
    engine::Ref<ValueSlider> sensitivitySlider;
    engine::Ref<engine::UiText> sensitivityText;
    engine::Ref<engine::UiButton> restartLevelButton;
    engine::Ref<engine::UiButton> menuButton;
    engine::Ref<engine::UiButton> resumeButton;
    engine::Ref<engine::UiText> titleText;
    engine::Ref<engine::UiText> resumeText;
    // The switches before the player ever changed them.
    bool isOnSfx = true;
    bool isOnMusic = true;

    bool IsOnSfx() const { return _isOnSfx; }
    bool IsOnMusic() const { return _isOnMusic; }
    bool IsPausing() const { return _pausing; }

    void Awake() override;
    void OnOpen() override;
    void OnDisable() override;
    void OnChangeSfx(bool value);
    void OnChangeMusic(bool value);
    void OnChangeSensitivity(float value);
    void OnChangeConsent(bool allowPersonalisedAds);
    void RestartLevel(bool autoStart);
    void Resume();

    // The stored sensitivity, clamped to its range (1 when none is stored).
    static float StoredSensitivity();
    const char* TypeName() const override { return "SettingsPopup"; }

private:
    void FirstActivation();
    void Unpause();
    bool _activated = false;
    bool _isOnSfx = true;
    bool _isOnMusic = true;
    bool _pausing = false;
    float _timeScaleBefore = 1;
};

// The game's view of the rating prompt: five stars, the last one means "rate",
// any other "not now"; a thank-you, then the answer goes to the module.
class RateUsPopup : public BasePopup {
public:
    static constexpr float AnswerDelay = 1.5f;

    engine::Ref<engine::UiButton> lastStar;
    std::vector<engine::Ref<engine::UiButton>> otherStar;
    engine::Ref<engine::GameObject> continueObject;
    engine::Ref<engine::UiText> thanksTextMesh;
    engine::Color litColor{1.0f, 0.78f, 0.2f, 1};

    void Awake() override;
    void OnOpen() override;
    void WantToRate();
    void DontWantToRate();
    bool Answered() const { return _answered; }
    const char* TypeName() const override { return "RateUsPopup"; }

private:
    void Wire();
    void LightStars(int count);
    engine::Routine Answer(bool wantToRate);
    bool _wired = false;
    bool _answered = false;
};

// Lets the rating-prompt module open the rating popup of this scene.
class RatingPromptHost : public engine::Component {
public:
    std::string popupName = "RateUs";
    void Awake() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "RatingPromptHost"; }

private:
    int _viewId = 0;
};

// The pause button of a level and the back key (Escape): in a level it opens
// the settings as the pause screen; over a popup it closes it; on the other
// screens it goes back one step.
class PauseControls : public engine::Component {
public:
    engine::Ref<engine::GameObject> pauseButton;
    std::string settingsPopup = "Settings";

    void Awake() override;
    void Update() override;
    void Back();
    const char* TypeName() const override { return "PauseControls"; }

private:
    bool InLevel() const;
    bool _wired = false;
};

// Lifts a popup's card while a banner shows, so its bottom buttons stay clear of it.
class BannerClearance : public engine::Component {
public:
    float withBanner = 75;    // anchored y while a banner shows (half its height)
    float withoutBanner = 0;

    void OnEnable() override;  // placed as the screen opens: its first touch may come before its first update
    void Update() override;
    const char* TypeName() const override { return "BannerClearance"; }
};

void RegisterMenuTypes();

}  // namespace game
