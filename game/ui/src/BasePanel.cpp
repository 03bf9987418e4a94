#include "game_ui/BasePanel.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_ui/Ui.hpp"

namespace game {

void BasePanel::Init() {
    if (!thisRectTransform) thisRectTransform = engine::Ref<engine::UiRect>(GetComponent<engine::UiRect>());
    if (!panelImage) panelImage = engine::Ref<engine::UiImage>(GetComponent<engine::UiImage>());
    gameObject()->SetActive(false);
}

void BasePanel::OpenPanel(bool animation) {
    if (animation) {
        if (engine::UiImage* image = panelImage.Get()) {
            image->color.a = 0;
            engine::UiTween::Fade(image, 1, 1);
        }
    }
    OnOpen();
}

void BasePanel::ClosePanel(bool /*animation*/) { gameObject()->SetActive(false); }

void PopupsController::Awake() {
    if (!_instance) _instance = engine::Ref<PopupsController>(this);
    ClosePopups();
}

void PopupsController::OnDestroy() {
    if (_instance.Get() == this) _instance = {};
}

void PopupsController::OpenPopup(const std::string& popupName) {
    if (engine::GameObject* bg = backgroundImage.Get()) bg->SetActive(true);
    for (auto& ref : popups) {
        BasePopup* popup = ref.Get();
        if (!popup) continue;
        if (popup->popupName == popupName) {
            popup->OnOpen();
            popup->gameObject()->SetActive(true);
        } else {
            popup->gameObject()->SetActive(false);
        }
    }
}

void PopupsController::ClosePopups() {
    for (auto& ref : popups)
        if (BasePopup* popup = ref.Get()) popup->gameObject()->SetActive(false);
    if (engine::GameObject* bg = backgroundImage.Get()) bg->SetActive(false);
}

std::string PopupsController::OpenPopupName() const {
    for (const auto& ref : popups)
        if (BasePopup* popup = ref.Get(); popup && popup->gameObject()->ActiveSelf()) return popup->popupName;
    return "";
}

bool PopupsController::IsOpen(const std::string& popupName) const {
    BasePopup* popup = Find(popupName);
    return popup && popup->gameObject()->ActiveSelf();
}

BasePopup* PopupsController::Find(const std::string& popupName) const {
    for (const auto& ref : popups)
        if (BasePopup* popup = ref.Get(); popup && popup->popupName == popupName) return popup;
    return nullptr;
}

}  // namespace game
