/*
 * Chooses the point to tap on the screen that is showing now, in viewport coordinates, or none
 * when there is nothing to press. ScreenTapTarget checks from the front backwards: the consent
 * screen, then an open popup, then the current panel. It only returns a position, and Centre makes
 * sure that a tap there would land on the wanted control.
 */
#include "ScreenBot.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Layout.hpp"
#include "engine_ui/Ui.hpp"
#include "game_missions/DailyGiftPanel.hpp"
#include "game_ui/MenuPanels.hpp"
#include "game_ui/UIController.hpp"

namespace longshot {

namespace {

// The centre of a control, when a tap there reaches it (nothing drawn over it).
std::optional<engine::Vec2> Centre(engine::Component* c) {
    if (!c || !c->gameObject()->ActiveInHierarchy()) return std::nullopt;
    auto* rect = c->GetComponent<engine::UiRect>();
    if (!rect) return std::nullopt;
    engine::Rect r = rect->ScreenRect();
    engine::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    engine::UiHit hit = engine::Ui::Raycast(centre);
    // The raycast may hit a child of the control, such as its label, so the walk goes up the
    // parents until it meets the control. If it never does, something else covers the centre.
    for (engine::Transform* t = hit.object ? hit.object->transform() : nullptr; t; t = t->Parent())
        if (t == c->transform()) return engine::Input::PixelsToViewport(centre);
    return std::nullopt;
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
        // Any other open popup gives no target, so the panel behind it isn't tapped.
        if (open) return std::nullopt;
    }
    game::BaseUIController* ui = game::BaseUIController::Instance();
    game::BasePanel* current = ui ? ui->CurrentPanel() : nullptr;
    if (auto* menu = dynamic_cast<game::MenuPanel*>(current)) return Centre(menu->playButton.Get());
    if (auto* daily = dynamic_cast<game::DailyGiftPanel*>(current)) {
        // Claim what is due, close the reward card, then close the calendar.
        auto usable = [](engine::UiButton* b) { return b && b->gameObject()->ActiveInHierarchy() && b->IsInteractable(); };
        // The order matters: an open reward card is closed before another claim or the calendar's
        // own close buttons are tried.
        if (usable(daily->buttonCloseReward.Get())) return Centre(daily->buttonCloseReward.Get());
        // A claim button that is covered gives no point, and the choice moves on to the close
        // buttons.
        if (daily->readyToClaim && usable(daily->buttonClaim.Get()))
            if (auto c = Centre(daily->buttonClaim.Get())) return c;
        if (usable(daily->buttonClose.Get())) return Centre(daily->buttonClose.Get());
        if (usable(daily->buttonCloseWindow.Get())) return Centre(daily->buttonCloseWindow.Get());
    }
    return std::nullopt;
}

}  // namespace longshot
