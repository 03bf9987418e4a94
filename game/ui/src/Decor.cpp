/*
 * Moves and wires small interface parts: one component runs a scale tween, one spins and pulses an
 * object frame by frame, and one turns a button's click into a panel, popup or level action. The
 * tween ignores the time scale, while the spinning follows scaled time and stands still when that
 * is zero.
 */
#include "game_ui/Decor.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_math/Math.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Controls.hpp"
#include "game_flow/EventController.hpp"
#include "game_ui/BasePanel.hpp"
#include "game_ui/UIController.hpp"

namespace game {

void UIAnimation::Start() {
    engine::UiRect* rect = animationObject.Get();
    if (!rect) rect = GetComponent<engine::UiRect>();
    if (!rect) return;
    // A ping-pong loop runs with -1, without end; otherwise a loopTimes of 0 or less still gives
    // one run. The id is kept because an endless tween has to be cancelled in OnDestroy.
    _tweenId = engine::Tween::Scale(rect->transform(), engine::Vec3(scaleFactor), time)
                   .SetEase(tweenType)
                   .SetDelay(delayTime)
                   .SetLoops(isPingPongLoop ? -1 : std::max(1, loopTimes), engine::LoopType::PingPong)
                   .SetIgnoreTimeScale(true)
                   .Id();
}

void UIAnimation::OnDestroy() { engine::Tween::Cancel(_tweenId); }

void UIRotater::Start() {
    _currentScale = minScale;
    _toBig = true;
}

void UIRotater::Update() {
    float dt = engine::Time::deltaTime;
    engine::Transform* t = transform();
    t->SetRotation(engine::Math::AngleAxis(rotationSpeed * dt, engine::Vec3(0, 0, 1)) * t->Rotation());
    if (_toBig) {
        // The size is clamped to the limit before the direction turns, so a long frame cannot
        // overshoot maxScale or, on the way back, minScale.
        _currentScale = std::min(maxScale, _currentScale + scaleSpeed * dt);
        if (_currentScale >= maxScale) _toBig = false;
    } else {
        _currentScale = std::max(minScale, _currentScale - scaleSpeed * dt);
        if (_currentScale <= minScale) _toBig = true;
    }
    t->SetLocalScale(engine::Vec3(_currentScale));
}

void UiAction::Start() {
    // The flag keeps a repeated Start from adding a second handler, which would run the action
    // twice per click.
    if (_wired) return;
    if (auto* button = GetComponent<engine::UiButton>()) {
        button->onClick.Add(this, [this] { Run(); });
        _wired = true;
    }
}

void UiAction::Run() const {
    // A scene without the needed controller makes the action do nothing. Only OpenPanel and
    // OpenPopup read the argument.
    BaseUIController* ui = BaseUIController::Instance();
    switch (action) {
        case UiActionType::OpenPanel:
            if (ui) ui->OpenUIPanel(argument);
            break;
        case UiActionType::BackPanel:
            if (ui) ui->BackPanel();
            break;
        case UiActionType::OpenPopup:
            if (PopupsController* p = PopupsController::Instance()) p->OpenPopup(argument);
            break;
        case UiActionType::ClosePopups:
            if (PopupsController* p = PopupsController::Instance()) p->ClosePopups();
            break;
        case UiActionType::StartStoryLevel:
            if (EventController* hub = EventController::Instance()) hub->OnStartStoryLevel.Raise();
            break;
    }
}

}  // namespace game
