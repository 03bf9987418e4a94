#pragma once
// Screens and popups. A panel is a full-screen object opened by name through
// the UI controller; a popup opens over the current panel with a dim behind it.
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"

namespace game {

class BasePanel : public engine::Component {
public:
    std::string panelName;
    engine::Ref<engine::UiRect> thisRectTransform;
    engine::Ref<engine::UiImage> panelImage;

    // Caches the rectangle and background and hides the panel.
    virtual void Init();
    virtual void OnOpen() {}

    void OpenPanel(bool animation);
    void ClosePanel(bool animation);

    const char* TypeName() const override { return "BasePanel"; }
};

class BasePopup : public engine::Component {
public:
    std::string popupName;
    virtual void OnOpen() {}
    const char* TypeName() const override { return "BasePopup"; }
};

class PopupsController : public engine::Component {
public:
    static PopupsController* Instance() { return _instance.Get(); }
    std::vector<engine::Ref<BasePopup>> popups;
    engine::Ref<engine::GameObject> backgroundImage;

    void Awake() override;
    void OnDestroy() override;
    void OpenPopup(const std::string& popupName);
    void ClosePopups();
    // The first shown popup's name, or "" when none is open.
    std::string OpenPopupName() const;
    bool IsOpen(const std::string& popupName) const;
    BasePopup* Find(const std::string& popupName) const;

    const char* TypeName() const override { return "PopupsController"; }

private:
    static inline engine::Ref<PopupsController> _instance;
};

}  // namespace game
