#include "ScreenBot.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Layout.hpp"
#include "game_ui/MenuPanels.hpp"
#include "game_ui/UIController.hpp"

namespace longshot {

namespace {

std::optional<engine::Vec2> Centre(engine::Component* c) {
    if (!c || !c->gameObject()->ActiveInHierarchy()) return std::nullopt;
    auto* rect = c->GetComponent<engine::UiRect>();
    if (!rect) return std::nullopt;
    engine::Rect r = rect->ScreenRect();
    return engine::Input::PixelsToViewport({r.x + r.width / 2, r.y + r.height / 2});
}

}  // namespace

std::optional<engine::Vec2> ScreenTapTarget() {
    engine::World& world = engine::World::Current();
    if (auto* consent = world.FindObjectOfType<game::ConsentScreen>(); consent && consent->gameObject()->ActiveInHierarchy())
        return Centre(consent->yesButton.Get());
    if (auto* popups = game::PopupsController::Instance()) {
        game::BasePopup* open = popups->Find(popups->OpenPopupName());
        if (auto* rate = dynamic_cast<game::RateUsPopup*>(open)) {
            if (rate->Answered()) return std::nullopt;  // the thank-you is on screen
            return Centre(rate->lastStar.Get());
        }
        if (auto* settings = dynamic_cast<game::SettingsPopup*>(open)) return Centre(settings->resumeButton.Get());
        if (open) return std::nullopt;
    }
    game::BaseUIController* ui = game::BaseUIController::Instance();
    if (auto* menu = dynamic_cast<game::MenuPanel*>(ui ? ui->CurrentPanel() : nullptr))
        return Centre(menu->playButton.Get());
    return std::nullopt;
}

}  // namespace longshot
