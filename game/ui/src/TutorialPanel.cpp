#include <stdexcept>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_input/Input.hpp"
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

void TutorialPanel::Update() {
    if (!_isOpen) return;
    if (engine::Input::GetPointerDown())
        _isInputControl = true;
    else if (!_isInputControl)
        return;  // a press that began before the step opened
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
