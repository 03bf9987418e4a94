#pragma once
// Screens and popups. A panel is a full-screen object opened by name through
// the UI controller; a popup opens over the current panel with a dim behind it.
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/GameObject.hpp"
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

// Stand-ins for screens a level run never opens: each holds its place in the
// panel or popup list (and among its siblings) under the screen's name, and the
// screen is built from its template where the stand-in is at its first
// opening. The screen's own Init then pulls what it would have heard at start.
class LazyPanel : public BasePanel {
public:
    std::string templatePath;
    bool startActive = true;  // as the scene would have made it
    const char* TypeName() const override { return "LazyPanel"; }
};

class LazyPopup : public BasePopup {
public:
    std::string templatePath;
    static constexpr bool startActive = false;  // popups start hidden
    const char* TypeName() const override { return "LazyPopup"; }
};

// Builds the screen of a stand-in in its place (same parent, same sibling
// index) and removes the stand-in; null, and an error logged, when the
// template can't be built.
engine::GameObject* BuildInPlaceOf(engine::Component* standIn, const std::string& templatePath, bool active);

// The screen a panel or popup list holds at `slot`: built now in its stand-in's place when
// the slot still holds a stand-in (of type StandIn), and put in the slot instead.
template <class StandIn, class Screen>
Screen* BuildStandIn(engine::Ref<Screen>& slot) {
    auto* standIn = dynamic_cast<StandIn*>(slot.Get());
    if (!standIn) return slot.Get();
    slot = {};  // a lookup while it builds finds nothing rather than building it twice
    engine::GameObject* go = BuildInPlaceOf(standIn, standIn->templatePath, standIn->startActive);
    Screen* screen = go ? go->GetComponent<Screen>() : nullptr;
    slot = engine::Ref<Screen>(screen);
    return screen;
}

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
    // The popup of that name, built now when it was left for its first opening.
    BasePopup* Find(const std::string& popupName);

    const char* TypeName() const override { return "PopupsController"; }

private:
    BasePopup* Built(std::size_t index);
    static inline engine::Ref<PopupsController> _instance;
};

}  // namespace game
