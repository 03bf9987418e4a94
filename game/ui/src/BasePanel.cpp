#include "game_ui/BasePanel.hpp"

#include <nlohmann/json.hpp>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_data/Assets.hpp"
#include "engine_ui/Ui.hpp"
#include "game_flow/GameLogger.hpp"

namespace game {

void BasePanel::Init() {
    // References set beforehand are kept; the own components only fill empty ones. The panel ends
    // up hidden, whatever its state was.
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
    // OnOpen runs with or without the fade, and nothing here activates the object.
    OnOpen();
}

void BasePanel::ClosePanel(bool /*animation*/) { gameObject()->SetActive(false); }

void PopupsController::Awake() {
    // The first controller awake stays the instance, and OnDestroy clears it only for that one.
    if (!_instance) _instance = engine::Ref<PopupsController>(this);
    ClosePopups();
}

void PopupsController::OnDestroy() {
    if (_instance.Get() == this) _instance = {};
}

engine::GameObject* BuildInPlaceOf(engine::Component* standIn, const std::string& templatePath, bool active) {
    engine::Transform* place = standIn->transform();
    engine::Transform* parent = place->Parent();
    // Read before building, so the new object can take the same place among its siblings and keep
    // the drawing order.
    const int index = place->GetSiblingIndex();
    engine::GameObject* built = nullptr;
    try {
        // The entry the scene would have held: the template, hidden when it was.
        engine::Json entry = engine::Json::object();
        entry["template"] = templatePath;
        if (!active) entry["active"] = false;
        engine::Template tmpl{"stand-in " + standIn->gameObject()->Name(), std::make_shared<const engine::Json>(std::move(entry))};
        built = engine::SceneLoader::Instantiate(tmpl, parent);
    } catch (const std::exception& e) {
        GameLogger::LogError("Screen " + standIn->gameObject()->Name() + " : " + e.what());
    }
    if (built) built->transform()->SetSiblingIndex(index);
    engine::Destroy(standIn->gameObject());
    return built;
}

BasePopup* PopupsController::Built(std::size_t index) { return BuildStandIn<LazyPopup>(popups[index]); }

void PopupsController::OpenPopup(const std::string& popupName) {
    if (engine::GameObject* bg = backgroundImage.Get()) bg->SetActive(true);
    for (std::size_t i = 0; i < popups.size(); ++i) {
        BasePopup* popup = popups[i].Get();
        if (!popup) continue;
        if (popup->popupName == popupName) popup = Built(i);
        if (!popup) continue;
        if (popup->popupName == popupName) {
            // OnOpen prepares the popup while it may still be hidden; activation follows.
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
    for (const auto& ref : popups)
        if (BasePopup* popup = ref.Get(); popup && popup->popupName == popupName) return popup->gameObject()->ActiveSelf();
    return false;
}

BasePopup* PopupsController::Find(const std::string& popupName) {
    for (std::size_t i = 0; i < popups.size(); ++i)
        if (BasePopup* popup = popups[i].Get(); popup && popup->popupName == popupName) return Built(i);
    return nullptr;
}

}  // namespace game
