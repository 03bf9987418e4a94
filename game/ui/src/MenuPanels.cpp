/*
 * Holds the behaviour of the menu-side screens: consent question, loading, main menu with its map,
 * settings, rating prompt, and the pause and back controls. Each is wired to its buttons once and
 * talks to the rest of the game through controller singletons, modules that may be absent, stored
 * preferences and events on the shared event hub. Loading waits for the consent answer and then
 * leads to the daily reward or the menu, from where play goes back through loading. Settings
 * opened over a level stops time, and whichever way it closes must give the earlier time scale
 * back.
 */
#include "game_ui/MenuPanels.hpp"

#include <limits>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/DevHooks.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_services/AdsController.hpp"
#include "game_services/Audio.hpp"
#include "game_services/Modules.hpp"
#include "game_ui/UIController.hpp"
#include "modules_consent/Agreva.hpp"
#include "modules_ratavo/Ratavo.hpp"

namespace game {

namespace {

int CurrentLevelNumber() {
    BaseLevelController* lc = BaseLevelController::Instance();
    return lc ? lc->CurrentLevel() : 1;
}

std::string CurrentPanelName() {
    BaseUIController* ui = BaseUIController::Instance();
    BasePanel* p = ui ? ui->CurrentPanel() : nullptr;
    return p ? p->panelName : "";
}

// The screens a level is played under: the pause button stays there, over a tutorial step too.
bool IsLevelScreen(const std::string& name) { return name == "Game" || name == "VehicleGame" || name == "Tutorial"; }

void SetShown(engine::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// Lays a row's shown children out side by side about its centre.
void CentreShownChildren(engine::Transform* row, float spacing) {
    if (!row) return;
    std::vector<engine::UiRect*> shown;
    for (engine::Transform* child : row->Children())
        if (child->gameObject()->ActiveSelf())
            if (auto* r = child->gameObject()->GetComponent<engine::UiRect>()) shown.push_back(r);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->anchoredPosition.x = (static_cast<float>(i) - (static_cast<float>(shown.size()) - 1) / 2) * spacing;
}

std::string FormatSensitivity(float v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2fx", static_cast<double>(v));
    return buf;
}

template <class C>
void SetShown(const engine::Ref<C>& ref, bool shown) {
    if (C* c = ref.Get()) c->gameObject()->SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- consent

void ConsentScreen::Awake() {
    if (_wired) return;
    _wired = true;
    if (engine::UiButton* b = yesButton.Get()) b->onClick.Add(this, [this] { Answer(true); });
    if (engine::UiButton* b = noButton.Get()) b->onClick.Add(this, [this] { Answer(false); });
}

void ConsentScreen::Update() {
    // No ad over the question: a banner that comes up steps aside until it is answered.
    if (!AdsController::IsBannerShowing()) return;
    // Remembers that this screen took the banner down, so OnDisable brings one back only if there
    // was one.
    _bannerWasShowing = true;
    if (AdsController* ads = AdsController::Instance()) ads->HideBanner();
}

void ConsentScreen::OnDisable() {
    if (!_bannerWasShowing) return;
    _bannerWasShowing = false;
    if (AdsController* ads = AdsController::Instance()) ads->ShowBanner();
}

void ConsentScreen::Answer(bool allowPersonalisedAds) {
    HapticController::TriggerLight();
    if (modules::Agreva* consent = Modules::Consent())
        consent->SetUserConsent(allowPersonalisedAds ? modules::UserConsent::Yes : modules::UserConsent::No);
    // Switching the object off runs OnDisable, which restores the banner. The answer is stored
    // before that, and ConsentRoutine picks it up from the module.
    gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- loading

void LoadingPanel::OnOpen() {
    // Opened on play the screen only covers the level's build: no question.
    ShowConsent(false);
}

void LoadingPanel::ShowConsent(bool show) {
    if (engine::GameObject* go = consentScreen.Get(); go && go->ActiveSelf() != show) go->SetActive(show);
}

// Start of the run: the bar is reset, and the consent routine begins once the module has either
// initialized or failed to. Without a module it begins at once, so a missing service never holds
// up the loading screen.
void LoadingPanel::OpenFirstLoading() {
    if (engine::UiImage* bar = loadingFillBar.Get()) bar->fillAmount = startFill;
    _consentStarted = false;
    modules::Agreva* consent = Modules::Consent();
    if (!consent) {
        StartConsentRoutine();
        return;
    }
    // The module lives for the whole run, this panel only for its scene: the
    // callbacks hold a weak handle, and the module drops both one-shots at its
    // first completion, so a late completion never reaches a later scene.
    engine::Ref<LoadingPanel> self(this);
    consent->WhenInitialized([self] {
        if (LoadingPanel* p = self.Get()) p->StartConsentRoutine();
    });
    consent->WhenFailedToInitialize([self] {
        if (LoadingPanel* p = self.Get()) p->StartConsentRoutine();
    });
}

void LoadingPanel::StartConsentRoutine() {
    if (_consentStarted) return;  // whichever completion comes first
    _consentStarted = true;
    StartRoutine(ConsentRoutine());
}

engine::Routine LoadingPanel::ConsentRoutine() {
    _waitingForConsent = true;
    // Looks again each frame until the module holds an answer, whether it came from ConsentScreen
    // or elsewhere. If the module is gone there is nothing to ask, and the loop ends too.
    while (true) {
        modules::Agreva* consent = Modules::Consent();
        if (!consent || consent->UserConsent() != modules::UserConsent::Unknown) break;
        ShowConsent(true);
        co_await engine::NextFrame();
    }
    _waitingForConsent = false;
    ShowConsent(false);
    if (engine::UiImage* bar = loadingFillBar.Get()) {
        // The tween may outlive the image, so its callback goes through a weak reference and does
        // not touch the panel.
        engine::Ref<engine::UiImage> ref(bar);
        const float from = startFill;
        engine::Tween::Cancel(_tweenId);
        _tweenId = engine::Tween::Value(0.0f, 1.0f, waitTime,
                                        [ref, from](float v) {
                                            // Maps 0 to 1 onto the part of the bar above its
                                            // start: from 0.2, a v of 0.5 fills it to 0.2 + 0.8 *
                                            // 0.5 = 0.6.
                                            if (engine::UiImage* b = ref.Get()) b->fillAmount = from + (1 - from) * v;
                                        })
                       .SetEase(engine::Ease::InOutCirc)
                       .SetLoops(-1, engine::LoopType::PingPong)
                       .SetTarget(bar)
                       .Id();
    }
    co_await engine::Seconds(waitTime);
    MoveOn();
}

// Later loadings skip the consent question and the bar animation: they only wait and then move on.
void LoadingPanel::OpenLoading() {
    GameLogger::LogMessage("OpenLoading");
    StartRoutine(RedirectRoutine());
}

engine::Routine LoadingPanel::RedirectRoutine() {
    co_await engine::Seconds(waitTime);
    MoveOn();
}

void LoadingPanel::MoveOn() {
    BaseUIController* ui = BaseUIController::Instance();
    // A level that started meanwhile owns the screen.
    if (!ui || ui->CurrentPanel() != this) return;
    // From level 4 on the daily reward comes before the menu, and the stored flag records that it
    // was opened.
    if (CurrentLevelNumber() > 3) {
        ui->OpenUIPanel("DailyReward");
        engine::Prefs::SetInt(BaseUIController::DailyRewardKey, 1);
    } else {
        ui->OpenUIPanel("Menu");
    }
}

void LoadingPanel::OnDestroy() { engine::Tween::Cancel(_tweenId); }

// ---------------------------------------------------------------- markers

void MissionCompleteImageController::PrepareImage(int levelNumber) {
    if (engine::UiText* t = levelNumberTextMesh.Get()) t->SetText(std::to_string(levelNumber));
}

// Three outcomes: a passed level gets the success colour and its mark, the current one loses the
// mark and pulses, and a level that is neither just loses the mark. Being current wins over
// success.
void MissionCompleteImageController::UpdateImage(bool isCurrent, bool isSuccess) {
    if (!isCurrent && isSuccess) {
        if (engine::UiImage* circle = circleFillImage.Get()) circle->color = successColor;
        SetShown(timesImage, true);
        return;
    }
    SetShown(timesImage, false);
    if (!isCurrent) return;
    SetShown(circleFillImage, true);
    // A repeated call would otherwise leave two endless tweens writing the same alpha.
    engine::Tween::Cancel(_tweenId);
    engine::Ref<engine::CanvasGroup> group = circleCanvasGroup;
    _tweenId = engine::Tween::Value(0.0f, 1.0f, 0.5f,
                                    [group](float v) {
                                        if (engine::CanvasGroup* g = group.Get()) g->alpha = v;
                                    })
                   .SetEase(engine::Ease::OutQuart)
                   .SetDelay(0.25f)
                   .SetLoops(-1, engine::LoopType::PingPong)
                   .SetTarget(this)
                   .Id();
}

void MissionCompleteImageController::OnDestroy() { engine::Tween::Cancel(_tweenId); }

// ---------------------------------------------------------------- menu

int MenuPanel::MenuLevelNumber() {
    BaseLevelController* lc = BaseLevelController::Instance();
    if (!lc) return 1;
    // The debug level counts only with the developer hooks enabled and a value of at least 1.
    return lc->debugLevel >= 1 && DevHooks::Enabled() ? lc->debugLevel : lc->CurrentLevel();
}

// Gives the number just before the first marker's, so marker i shows base + i + 1. For level 27 in
// zone 1, r is 2 and the base is 27 - 2 - 5 = 20: the markers start at 21 and level 27 falls on
// slot 6. A multiple of five counts as the fifth of its group, not as the start of the next.
int MenuPanel::MarkerBase(int levelNumber, int zone) {
    int r = levelNumber % 5;
    if (r == 0) r = 5;
    return levelNumber - r - 5 * zone;
}

// Rounds up to the last level of the group of five: 1 and 5 give 5, 6 gives 10. Zero and negative
// numbers are treated as level 1.
int MenuPanel::MapLevelNumber(int levelNumber) { return ((std::max(levelNumber, 1) + 4) / 5) * 5; }

void MenuPanel::Init() {
    BasePanel::Init();
    // Listeners are added once, while everything below the block is refreshed on each Init.
    if (!_wired) {
        _wired = true;
        if (engine::UiButton* b = playButton.Get()) b->onClick.Add(this, [this] { Play(); });
        // The banner comes and goes through the ads facade, which hears the ads module's events.
        _bannerHandler = AdsController::BannerVisibilityChanged().Add(this, [this](bool shown) {
            if (shown)
                OnBannerShown();
            else
                OnBannerHidden();
        });
    }
    // The event reports changes only, so the row's height for a banner that is already up has to
    // be set here.
    if (AdsController::IsBannerShowing())
        OnBannerShown();
    else
        OnBannerHidden();
    const int n = MenuLevelNumber();
    // The gift must be switched before the row is arranged, because ArrangeBottomRow counts active
    // children.
    SetShown(dailyGiftButton.Get(), n > 3);
    ArrangeBottomRow();
    if (engine::UiText* t = levelText.Get()) t->SetText("Level " + std::to_string(n));
    PrepareMap(n);
}

void MenuPanel::PrepareMap(int n) {
    BaseLevelController* lc = BaseLevelController::Instance();
    if (!lc) return;
    if (LevelProperty* mapLevel = lc->GetLevelPropertyByLevelNumber(MapLevelNumber(n))) {
        // The picture is taken from the last level of the current group of five, so the map stays
        // the same through the group. An index outside the list keeps the old picture and logs a
        // warning.
        const int index = mapLevel->mapIndex;
        if (index >= 0 && index < static_cast<int>(mapSprites.size())) {
            _mapSpriteIndex = index;
            if (engine::UiImage* image = mapHolderImage.Get())
                if (auto picture = engine::Assets::LoadImage(mapSprites[static_cast<std::size_t>(index)])) {
                    image->sprite = engine::Sprite{};
                    image->sprite.image = picture;
                    image->sprite.name = mapSprites[static_cast<std::size_t>(index)];
                }
        } else {
            GameLogger::LogWarning("MenuPanel : no map picture for map index " + std::to_string(index));
        }
    }
    LevelProperty* current = lc->GetCurrentLevelProperty();
    if (!current) return;
    // Folds the index into 0 to 19 even when it is negative, as the C++ remainder keeps the sign:
    // -1 becomes 19, and 26 becomes 6.
    currentLevelIndex = ((current->levelIndex % 20) + 20) % 20;
    currentZone = current->zoneIndex;
    if (currentZone >= 0 && currentZone < static_cast<int>(mapOffsets.size())) {
        KeepMarkersInWindow();
    } else {
        GameLogger::LogWarning("MenuPanel : no map offset for zone " + std::to_string(currentZone));
    }
    const int base = MarkerBase(n, currentZone);
    for (std::size_t i = 0; i < missionCompleteImageControllers.size(); ++i) {
        MissionCompleteImageController* marker = missionCompleteImageControllers[i].Get();
        if (!marker) continue;
        const int slot = static_cast<int>(i);
        marker->PrepareImage(base + slot + 1);
        // Slots before the current one are marked as passed, the current one pulses, and later
        // ones only get their number.
        if (slot < currentLevelIndex)
            marker->UpdateImage(false, true);
        else if (slot == currentLevelIndex)
            marker->UpdateImage(true, false);
    }
}

// Places the map at its zone's offset, then moves it up or down by the least amount that brings
// the zone's markers inside the window. Markers are measured in screen pixels, so the result holds
// for any canvas scale.
void MenuPanel::KeepMarkersInWindow() {
    engine::UiRect* holder = mapHolder.Get();
    if (!holder || currentZone < 0 || currentZone >= static_cast<int>(mapOffsets.size())) return;
    // Starting from the fixed offset before measuring keeps repeated calls from adding their
    // shifts together.
    holder->anchoredPosition = mapOffsets[static_cast<std::size_t>(currentZone)];
    engine::Transform* parent = holder->transform()->Parent();
    auto* window = parent ? parent->gameObject()->GetComponent<engine::UiRect>() : nullptr;
    if (!window) return;
    const engine::Rect view = window->ScreenRect();
    const float localHeight = window->LocalRect().height;
    if (view.height <= 0 || localHeight <= 0) return;
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    // The window shows the zone's ten markers: its five and the next five.
    const std::size_t first = static_cast<std::size_t>(currentZone) * 5;
    for (std::size_t i = first; i < std::min(first + 10, missionCompleteImageControllers.size()); ++i)
        if (MissionCompleteImageController* m = missionCompleteImageControllers[i].Get(); m && m->gameObject()->ActiveInHierarchy())
            if (auto* r = m->GetComponent<engine::UiRect>()) {
                const engine::Rect box = r->ScreenRect();
                lo = std::min(lo, box.y);
                hi = std::max(hi, box.y + box.height);
            }
    // Still at the starting extremes: no active marker was measured, so there is nothing to fit.
    if (lo > hi) return;
    // A little room, so a marker's ring is not cut by the frame either.
    const float margin = view.height * 0.03f;
    const float low = view.y + margin, high = view.y + view.height - margin;
    float shift = 0;  // pixels
    // Markers taller than the window cannot fit, so they are centred and overhang equally at both
    // ends.
    if (hi - lo > high - low)
        shift = (low + high) * 0.5f - (lo + hi) * 0.5f;
    else if (lo < low)
        shift = low - lo;
    else if (hi > high)
        shift = high - hi;
    // Turns pixels into the window's local units: with a view 600 pixels high and a local height
    // of 1200, a shift of 30 pixels moves the map by 60.
    holder->anchoredPosition.y += shift * localHeight / view.height;
}

void MenuPanel::OnOpen() {
    // The level to be played stands behind the menu's frame.
    if (BaseLevelController* lc = BaseLevelController::Instance()) lc->PreviewLevel();
    // The rating is requested once, at the first menu opening from level 4 on. The key is written
    // even when the rating module is absent, so the request is not repeated later.
    if (CurrentLevelNumber() > 3 && !engine::Prefs::HasKey(RateUsKey)) {
        if (modules::Ratavo* rating = Modules::Rating()) rating->RequestJudgement([] {});
        engine::Prefs::SetInt(RateUsKey, 1);
    }
}

void MenuPanel::Play() {
    if (BaseUIController* ui = BaseUIController::Instance()) ui->OpenUIPanel("Loading");
    HapticController::TriggerLight();
    if (EventController* hub = EventController::Instance()) hub->OnStartStoryLevel.Raise();
}

void MenuPanel::ArrangeBottomRow() {
    // The row's buttons stay centred whether the gift is there or not.
    if (engine::UiRect* row = bottomHolder.Get()) CentreShownChildren(row->transform(), 340);
}

void MenuPanel::OnBannerShown() {
    if (engine::UiRect* r = bottomHolder.Get()) r->anchoredPosition.y = BottomWithBanner;
}

void MenuPanel::OnBannerHidden() {
    if (engine::UiRect* r = bottomHolder.Get()) r->anchoredPosition.y = BottomWithoutBanner;
}

void MenuPanel::OnDestroy() {
    // The event belongs to the ads facade and outlives this panel, while the handler holds a bare
    // pointer to it.
    AdsController::BannerVisibilityChanged().Remove(_bannerHandler);
    _bannerHandler = 0;
}

// ---------------------------------------------------------------- slider

void ValueSlider::Start() { ApplyVisual(); }

void ValueSlider::SetValue(float v, bool notify) {
    // The limits are sorted first because std::clamp requires them in order, and a slider may run
    // from high to low.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    const bool changed = std::fabs(v - value) > 1e-6f;
    value = v;
    ApplyVisual();
    // Listeners hear real changes only, and none when the caller passes notify as false, as the
    // settings do while filling in stored values.
    if (changed && notify) onValueChanged.Raise(value);
}

void ValueSlider::ApplyVisual() {
    const float span = maxValue - minValue;
    // Equal limits would divide by zero, so such a slider stands at its start.
    const float t = span != 0 ? std::clamp((value - minValue) / span, 0.0f, 1.0f) : 0;
    if (engine::UiImage* f = fill.Get()) f->fillAmount = t;
    if (engine::UiRect* k = knob.Get()) {
        // Moving the anchors instead of the position keeps the knob in place along the track when
        // the track's width changes.
        k->anchorMin.x = k->anchorMax.x = t;
        k->anchoredPosition.x = 0;
    }
}

void ValueSlider::SetFromScreen(engine::Vec2 screen) {
    auto* rect = GetComponent<engine::UiRect>();
    if (!rect) return;
    auto local = rect->ScreenToLocal(screen);
    if (!local) return;
    engine::Rect r = rect->LocalRect();
    if (r.width <= 0) return;
    // Subtracting the rectangle's left edge makes this independent of the pivot: with x at -200
    // and a width of 400, a touch at local 100 gives 0.75. Dragging past either end stays at that
    // end.
    const float t = std::clamp((local->x - r.x) / r.width, 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

void ValueSlider::OnPointerDown(const engine::UiPointerEvent& e) { SetFromScreen(e.position); }
void ValueSlider::OnDrag(const engine::UiPointerEvent& e) { SetFromScreen(e.position); }

// ---------------------------------------------------------------- settings

float SettingsPopup::StoredSensitivity() {
    float v = engine::Prefs::GetFloat(SensitivityKey, 1.0f);
    // Clamping lets a NaN through, because its comparisons are false, so this check has to come
    // first.
    if (!std::isfinite(v)) v = 1.0f;
    return std::clamp(v, MinSensitivity, MaxSensitivity);
}

void SettingsPopup::Awake() { FirstActivation(); }

// Reached from both Awake and OnOpen, whichever comes first, and runs once so no listener is added
// twice.
void SettingsPopup::FirstActivation() {
    if (_activated) return;
    _activated = true;
    if (engine::UiButton* b = restartLevelButton.Get())
        b->onClick.Add(this, [this] {
            RestartLevel(true);
            HapticController::TriggerLight();
        });
    if (engine::UiButton* b = menuButton.Get())
        b->onClick.Add(this, [this] {
            RestartLevel(false);
            HapticController::TriggerLight();
        });
    if (engine::UiButton* b = resumeButton.Get()) b->onClick.Add(this, [this] { Resume(); });

    _isOnSfx = isOnSfx;
    _isOnMusic = isOnMusic;
    // The fields set on the popup are defaults for a first run. A stored choice overrides them.
    if (engine::Prefs::HasKey(SfxKey)) _isOnSfx = engine::Prefs::GetInt(SfxKey) == 1;
    if (engine::Prefs::HasKey(MusicKey)) _isOnMusic = engine::Prefs::GetInt(MusicKey) == 1;
    if (engine::UiToggle* t = sfxToggle.Get()) {
        t->SetIsOn(_isOnSfx, false);
        t->onValueChanged.Add(this, [this](bool v) { OnChangeSfx(v); });
    }
    if (engine::UiToggle* t = musicToggle.Get()) {
        t->SetIsOn(_isOnMusic, false);
        t->onValueChanged.Add(this, [this](bool v) { OnChangeMusic(v); });
    }
    if (ValueSlider* s = sensitivitySlider.Get()) {
        // The limits go in before the value, since SetValue clamps to them. The listener is added
        // last, so filling in the stored value does not save it again.
        s->minValue = MinSensitivity;
        s->maxValue = MaxSensitivity;
        s->SetValue(StoredSensitivity(), false);
        s->onValueChanged.Add(this, [this](float v) { OnChangeSensitivity(v); });
    }
    if (engine::UiText* t = sensitivityText.Get()) t->SetText(FormatSensitivity(StoredSensitivity()));
    if (engine::UiToggle* t = consentToggle.Get())
        t->onValueChanged.Add(this, [this](bool v) { OnChangeConsent(v); });
    // Announce the switches where they differ from what the audio controller applies: an
    // announcement of an unchanged music switch would restart every piece from its start.
    AudioController* audio = AudioController::Instance();
    if (EventController* hub = EventController::Instance()) {
        if (!audio || audio->IsOnSfx() != _isOnSfx) hub->OnChangeSfxEvent.Raise(_isOnSfx);
        if (!audio || audio->IsOnMusic() != _isOnMusic) hub->OnChangeMusicEvent.Raise(_isOnMusic);
    }
}

void SettingsPopup::OnOpen() {
    FirstActivation();
    const std::string current = CurrentPanelName();
    // The row is centred after this, because the centring skips hidden buttons.
    SetShown(restartLevelButton, current != "Menu");
    if (engine::UiButton* b = restartLevelButton.Get()) CentreShownChildren(b->transform()->Parent(), 370);
    if (engine::UiToggle* t = consentToggle.Get()) {
        modules::Agreva* consent = Modules::Consent();
        // An unanswered question shows as off, and the toggle is set silently so that merely
        // opening the popup does not record an answer.
        t->SetIsOn(consent && consent->UserConsent() == modules::UserConsent::Yes, false);
    }
    const bool inLevel = IsLevelScreen(current);
    if (engine::UiText* t = titleText.Get()) t->SetText(inLevel ? "PAUSED" : "SETTINGS");
    if (engine::UiText* t = resumeText.Get()) t->SetText(inLevel ? "RESUME" : "CLOSE");
    // Opening again while already paused must not store the 0 as the scale to return to.
    if (inLevel && !_pausing) {
        _pausing = true;
        _timeScaleBefore = engine::Time::timeScale;
        engine::Time::timeScale = 0;
    }
}

void SettingsPopup::Unpause() {
    if (!_pausing) return;
    _pausing = false;
    // Puts back the scale found at opening and not a fixed 1, so a tutorial step that had frozen
    // time stays frozen.
    engine::Time::timeScale = _timeScaleBefore;
}

void SettingsPopup::OnDisable() { Unpause(); }

void SettingsPopup::Resume() {
    if (PopupsController* popups = PopupsController::Instance())
        popups->ClosePopups();
    else
        gameObject()->SetActive(false);
    // Closing may already have unpaused through OnDisable. The flag in Unpause makes the second
    // call do nothing.
    Unpause();
}

void SettingsPopup::OnChangeSfx(bool value) {
    _isOnSfx = value;
    // The toggle is brought into line silently, as a notification would call this method again.
    if (engine::UiToggle* t = sfxToggle.Get(); t && t->isOn != value) t->SetIsOn(value, false);
    engine::Prefs::SetInt(SfxKey, value ? 1 : 0);
    if (EventController* hub = EventController::Instance()) hub->OnChangeSfxEvent.Raise(value);
}

void SettingsPopup::OnChangeMusic(bool value) {
    _isOnMusic = value;
    if (engine::UiToggle* t = musicToggle.Get(); t && t->isOn != value) t->SetIsOn(value, false);
    engine::Prefs::SetInt(MusicKey, value ? 1 : 0);
    if (EventController* hub = EventController::Instance()) hub->OnChangeMusicEvent.Raise(value);
}

void SettingsPopup::OnChangeSensitivity(float value) {
    // A value that is not finite is dropped before it can be stored or sent on. The others are
    // clamped, saved, shown and then announced, in that order.
    if (!std::isfinite(value)) return;
    value = std::clamp(value, MinSensitivity, MaxSensitivity);
    engine::Prefs::SetFloat(SensitivityKey, value);
    if (engine::UiText* t = sensitivityText.Get()) t->SetText(FormatSensitivity(value));
    if (EventController* hub = EventController::Instance()) hub->OnChangeAimSensitivityEvent.Raise(value);
}

void SettingsPopup::OnChangeConsent(bool allowPersonalisedAds) {
    if (modules::Agreva* consent = Modules::Consent())
        consent->SetUserConsent(allowPersonalisedAds ? modules::UserConsent::Yes : modules::UserConsent::No);
}

void SettingsPopup::RestartLevel(bool autoStart) {
    // Time scale survives a scene load: the next scene must not start paused, nor frozen
    // by the tutorial step the pause was opened over.
    Unpause();
    engine::Time::timeScale = 1;
    if (autoStart) engine::Prefs::SetInt(BaseUIController::AutoStartKey, 0);
    if (GameManager* gm = GameManager::Instance()) gm->LoadLevel(autoStart);
}

// ---------------------------------------------------------------- rating

void RateUsPopup::Awake() { Wire(); }

void RateUsPopup::Wire() {
    if (_wired) return;
    _wired = true;
    SetShown(thanksTextMesh, false);
    if (engine::UiButton* b = lastStar.Get()) b->onClick.Add(this, [this] { WantToRate(); });
    for (std::size_t i = 0; i < otherStar.size(); ++i)
        if (engine::UiButton* b = otherStar[i].Get())
            b->onClick.Add(this, [this, i] {
                // The index counts from zero, so the star at index 2 lights three.
                LightStars(static_cast<int>(i) + 1);
                DontWantToRate();
            });
}

void RateUsPopup::OnOpen() {
    Wire();
    // Each request shows a fresh prompt.
    _answered = false;
    SetShown(thanksTextMesh, false);
    SetShown(continueObject.Get(), true);
    LightStars(0);
    if (engine::UiButton* b = lastStar.Get()) b->interactable = true;
    for (auto& ref : otherStar)
        if (engine::UiButton* b = ref.Get()) b->interactable = true;
}

// Lights the first count stars, with the last star placed after the others. A missing star still
// keeps its slot, so the count matches the positions.
void RateUsPopup::LightStars(int count) {
    std::vector<engine::UiButton*> stars;
    for (auto& ref : otherStar) stars.push_back(ref.Get());
    stars.push_back(lastStar.Get());
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (engine::UiButton* b = stars[i])
            if (auto* image = b->GetComponent<engine::UiImage>())
                image->color = static_cast<int>(i) < count ? litColor : engine::Color{1, 1, 1, 0.35f};
}

void RateUsPopup::WantToRate() {
    // The first answer wins: further taps during the thank-you delay are ignored, though the other
    // stars may still take them.
    if (_answered) return;
    _answered = true;
    LightStars(static_cast<int>(otherStar.size()) + 1);
    if (engine::UiButton* b = lastStar.Get()) {
        b->onClick.RemoveAll(this);
        b->interactable = false;
    }
    _wired = false;  // wired again at the next opening
    StartRoutine(Answer(true));
}

void RateUsPopup::DontWantToRate() {
    if (_answered) return;
    _answered = true;
    for (auto& ref : otherStar)
        if (engine::UiButton* b = ref.Get()) {
            b->interactable = false;
            b->onClick.RemoveAll(this);
        }
    _wired = false;
    StartRoutine(Answer(false));
}

// Thanks the player, waits, reports the choice to the rating module and closes the popup. The star
// listeners are cleared before closing so that the next opening can wire them from scratch.
engine::Routine RateUsPopup::Answer(bool wantToRate) {
    SetShown(continueObject.Get(), false);
    if (engine::UiText* t = thanksTextMesh.Get()) {
        t->SetText(wantToRate ? "Thank you! Your five stars keep us going." : "Thank you! We'll keep making it better.");
        t->gameObject()->SetActive(true);
    }
    // Real time: the prompt may stand over a paused game.
    co_await engine::RealSeconds(AnswerDelay);
    if (modules::Ratavo* rating = Modules::Rating()) {
        if (wantToRate)
            rating->OnWantToRate();
        else
            rating->OnDontWantToRate();
    }
    // Both stars' listeners went with the answer: wire them again for the next prompt.
    if (engine::UiButton* b = lastStar.Get()) b->onClick.RemoveAll(this);
    for (auto& ref : otherStar)
        if (engine::UiButton* b = ref.Get()) b->onClick.RemoveAll(this);
    if (PopupsController* popups = PopupsController::Instance()) popups->ClosePopups();
}

void RatingPromptHost::Awake() {
    modules::Ratavo* rating = Modules::Rating();
    if (!rating) return;
    engine::Ref<RatingPromptHost> self(this);
    // The view reports whether the prompt really came up: false when this host is gone, when there
    // is no popup controller, or when the popup did not open.
    _viewId = rating->SetView([self]() {
        RatingPromptHost* host = self.Get();
        PopupsController* popups = PopupsController::Instance();
        if (!host || !popups) return false;
        popups->OpenPopup(host->popupName);
        return popups->IsOpen(host->popupName);
    });
}

void RatingPromptHost::OnDestroy() {
    if (modules::Ratavo* rating = Modules::Rating()) rating->ClearView(_viewId);
}

// Applies the height at once, so the widget does not wait for its first Update to leave the
// banner's place.
void BannerClearance::OnEnable() { Update(); }

void BannerClearance::Update() {
    if (auto* rect = GetComponent<engine::UiRect>())
        rect->anchoredPosition.y = AdsController::IsBannerShowing() ? withBanner : withoutBanner;
}

// ---------------------------------------------------------------- pause and back

void PauseControls::Awake() {
    if (_wired) return;
    _wired = true;
    if (engine::GameObject* go = pauseButton.Get())
        if (auto* b = go->GetComponent<engine::UiButton>())
            b->onClick.Add(this, [this] {
                HapticController::TriggerLight();
                if (PopupsController* popups = PopupsController::Instance()) popups->OpenPopup(settingsPopup);
            });
}

bool PauseControls::InLevel() const { return IsLevelScreen(CurrentPanelName()); }

void PauseControls::Update() {
    PopupsController* popups = PopupsController::Instance();
    const bool popupOpen = popups && !popups->OpenPopupName().empty();
    if (engine::GameObject* go = pauseButton.Get()) {
        // The button hides under an open popup and outside level screens. The state is checked
        // each frame but switched only when it differs.
        const bool show = InLevel() && !popupOpen;
        if (go->ActiveSelf() != show) go->SetActive(show);
    }
    if (engine::Input::GetKeyDown(engine::Key::Escape)) Back();
}

// Handles one step back, the topmost thing first: an open popup, then the pause popup within a
// level, then the panel before this one.
void PauseControls::Back() {
    PopupsController* popups = PopupsController::Instance();
    BaseUIController* ui = BaseUIController::Instance();
    const std::string open = popups ? popups->OpenPopupName() : "";
    if (!open.empty()) {
        BasePopup* popup = popups->Find(open);
        // Popups with work to do on leaving are closed their own way: settings must restore the
        // time scale, and backing out of the rating prompt counts as declining.
        if (auto* settings = dynamic_cast<SettingsPopup*>(popup)) {
            settings->Resume();
        } else if (auto* rate = dynamic_cast<RateUsPopup*>(popup)) {
            rate->DontWantToRate();
        } else {
            popups->ClosePopups();
        }
        return;
    }
    if (!ui) return;
    if (InLevel()) {
        if (popups) popups->OpenPopup(settingsPopup);
        return;
    }
    const std::string current = CurrentPanelName();
    // These screens have their own way on: back does nothing there.
    if (current.empty() || current == "Menu" || current == "Loading" || current == "Finish" || current == "GameOver" ||
        current == "Tutorial")
        return;
    // Going back to the loading screen or to the same panel would lead nowhere, so those cases,
    // and having no previous panel, end at the menu.
    BasePanel* previous = ui->PreviousPanel();
    if (previous && previous != ui->CurrentPanel() && previous->panelName != "Loading")
        ui->BackPanel();
    else
        ui->OpenUIPanel("Menu");
}

}  // namespace game
