#include <stdexcept>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Ui.hpp"
#include "game_ui/BasePanel.hpp"
#include "game_flow/GameManager.hpp"
#include "game_ui/Panels.hpp"
#include "game_ui/UIController.hpp"

namespace game {

void TutorialPanel::OpenTutorial(const TutorialData& tutorialData) {
    engine::Time::timeScale = 0;  // the level freezes
    if (GameManager* gm = GameManager::Instance()) gm->isTutorial = true;
    _isOpen = true;
    _isInputControl = false;
    _isTap = false;
    _isHold = false;
    // A hold that closed the last step leaves its time behind; a new step starts from none.
    _inputTimer = 0;
    _inputType = tutorialData.inputType;
    if (engine::UiText* t = tutorialTitleTextMeshPro.Get()) t->SetText(tutorialData.title);
    if (engine::UiText* t = tutorialDescriptionTextMeshPro.Get()) t->SetText(tutorialData.description);
    if (engine::UiText* t = tutorialHintText.Get())
        t->SetText(_inputType == TutorialInputType::Hold ? "HOLD TO CONTINUE" : "TAP TO CONTINUE");
}

void TutorialPanel::OpenTutorial(const TutorialData& tutorialData, engine::Vec3 /*focusPosition*/) {
    OpenTutorial(tutorialData);
}

// A press on something drawn over the step (the pause button, a popup, a banner) is not for the step.
bool TutorialPanel::PressIsMine() const {
    const engine::UiHit hit = engine::Ui::Raycast(engine::Input::PointerPosition());
    if (!hit.object) return true;
    for (engine::Transform* t = hit.object->transform(); t; t = t->Parent())
        if (t == transform()) return true;
    return false;
}

void TutorialPanel::Update() {
    if (!_isOpen) return;
    if (PopupsController* popups = PopupsController::Instance(); popups && !popups->OpenPopupName().empty()) {
        _isInputControl = false;  // paused over the step: the popup's taps are not the step's
        _inputTimer = 0;
        return;
    }
    if (engine::Input::GetPointerDown()) {
        if (!PressIsMine()) return;
        _isInputControl = true;
    } else if (!_isInputControl) {
        return;  // a press that began before the step opened, or one that was not the step's
    }
    if (engine::Input::GetPointer()) {
        _inputTimer += engine::Time::unscaledDeltaTime;
        if (_inputTimer > _inputDelay) {
            _isTap = false;
            _isHold = true;
        }
    }
    if (engine::Input::GetPointerUp()) {
        _isHold = _inputTimer > _inputDelay;
        _isTap = !_isHold;
        _inputTimer = 0;
    }
    switch (_inputType) {
        case TutorialInputType::Tap:
            if (_isTap) ExitTutorial();
            break;
        case TutorialInputType::Hold:
            if (_isHold) ExitTutorial();
            break;
        default: throw std::out_of_range("TutorialInputType " + std::to_string(static_cast<int>(_inputType)));
    }
}

void TutorialPanel::ExitTutorial() {
    _isInputControl = false;
    if (GameManager* gm = GameManager::Instance()) gm->isTutorial = false;
    engine::Time::timeScale = 1;
    if (BaseUIController* ui = BaseUIController::Instance()) ui->BackPanel();
}

}  // namespace game
