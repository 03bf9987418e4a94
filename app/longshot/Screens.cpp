/*
 * Opens one screen or contract at start, then plays whichever panel is current by injecting
 * pointer taps. ScreenOpener::Step is polled until the interface has a current panel, acts once
 * and from then on only reports true. ScreenBot::Step spreads a tap over two calls, press and then
 * release, and pauses before it looks at the panel again. The store bot gets the first look at a
 * panel, then the gift, story and mission panels are tried in turn.
 */
#include "Screens.hpp"

#include <cstdio>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Layout.hpp"
#include "game_flow/EventController.hpp"
#include "game_missions/DailyGiftPanel.hpp"
#include "game_missions/MissionController.hpp"
#include "game_missions/MissionPanel.hpp"
#include "game_missions/StoryPanel.hpp"
#include "game_ui/UIController.hpp"

namespace longshot {

using namespace engine;

bool ScreenOpener::Step() {
    if (_opened) return true;
    game::BaseUIController* ui = game::BaseUIController::Instance();
    // The interface is up once its first screen is chosen.
    if (!ui || !ui->CurrentPanel()) return false;
    // Set before the work is done, so a missing contract or an unknown panel name is reported once
    // and not again on every frame.
    _opened = true;
    if (_mission > 0) {
        ui->OpenUIPanel("Mission");
        game::MissionController* missions = game::MissionController::Instance();
        const game::Mission* mission = missions ? missions->FindConfigured(_mission) : nullptr;
        game::EventController* hub = game::EventController::Instance();
        if (!mission || !hub) {
            std::fprintf(stderr, "longshot: no contract %d\n", _mission);
            return true;
        }
        // The listeners get the address of this local copy, which is valid only until Step
        // returns.
        game::Mission chosen = *mission;
        hub->OnStartVehicleLevel.Raise(&chosen);
        return true;
    }
    if (!ui->GetPanel(_panel)) {
        // An unknown name would hide every screen: say so and keep the one on show.
        std::fprintf(stderr, "longshot: no screen named \"%s\"\n", _panel.c_str());
        return true;
    }
    if (_panel == "Story") {
        game::StoryButton button;
        button.Run();
    } else {
        ui->OpenUIPanel(_panel);
    }
    return true;
}

namespace {

bool Shown(const GameObject* go) { return go && go->ActiveInHierarchy(); }

UiRect* RectOf(Component* c) { return c ? c->GetComponent<UiRect>() : nullptr; }

}  // namespace

void ScreenBot::TapAt(UiRect* rect) {
    if (!rect) return;
    Rect r = rect->ScreenRect();
    // The centre of the rectangle: x 100 with width 40 gives 120. It is kept in _at so the release
    // lands where the press did.
    _at = {r.x + r.width / 2, r.y + r.height / 2};
    Input::InjectPointerDown(_at);
    _down = true;
    ++_taps;
}

void ScreenBot::Step() {
    if (_down) {  // up on the next frame: a whole tap
        Input::InjectPointerUp(_at);
        _down = false;
        _wait = 0.4f;
        return;
    }
    // Unscaled time, so the pause between taps still runs out while the game's own time is
    // stopped.
    _wait -= Time::unscaledDeltaTime;
    if (_wait > 0) return;
    game::BaseUIController* ui = game::BaseUIController::Instance();
    game::BasePanel* panel = ui ? ui->CurrentPanel() : nullptr;
    if (!panel) return;
    // The store bot returns true for any store panel, even on a turn without a tap, so the checks
    // below never see one.
    if (_store.Step(panel, [this](UiRect* rect) { TapAt(rect); })) return;
    if (auto* gift = dynamic_cast<game::DailyGiftPanel*>(panel)) {
        // The reward popup comes first: while it shows, the bot closes it and leaves the claim
        // button alone.
        if (Shown(gift->panelReward.Get())) {
            TapAt(RectOf(gift->buttonCloseReward.Get()));
        } else if (gift->buttonClaim && Shown(gift->buttonClaim->gameObject())) {
            TapAt(RectOf(gift->buttonClaim.Get()));
        }
        return;
    }
    if (auto* story = dynamic_cast<game::StoryPanel*>(panel)) {
        // A tap once a block's text is complete moves the story on.
        for (auto* item : story->GetComponentsInChildren<game::StoryItem>())
            if (item->storyTextMesh && item->TextComplete() && !item->IsClick()) {
                TapAt(RectOf(story));
                return;
            }
        return;
    }
    if (auto* missions = dynamic_cast<game::MissionPanel*>(panel)) {
        for (const auto& card : missions->Cards())
            if (card && card->IsActive()) {
                TapAt(RectOf(card.Get()));
                return;
            }
    }
}

}  // namespace longshot
