/*
 * Plays the store one tap per call, in two phases held in _upgrading. The first phase walks each
 * page's list from the centred item on, buying what the balance covers, and turns to the next tab
 * at the end of a list. When there is no further tab, the second phase goes back to page 0 and
 * looks for the weapon that shows an upgrade button. The helpers find the button or arrow to tap
 * and return null when there is none to use.
 */
#include "StoreBot.hpp"

#include <string>

#include "engine_core/GameObject.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Layout.hpp"
#include "game_economy/StoreController.hpp"
#include "game_store/StorePanel.hpp"

namespace longshot {

namespace {

// Null for a button that is missing, hidden or not interactable, so callers need a single test.
engine::UiRect* Shown(const engine::Ref<engine::UiButton>& button) {
    if (!button || !button->gameObject()->ActiveInHierarchy() || !button->IsInteractable()) return nullptr;
    return button->GetComponent<engine::UiRect>();
}

// The buy button of the page in front when it shows a price the balance covers.
engine::UiRect* AffordableBuy(game::StorePanel& store) {
    // Starts out null and stays so when the page's content is missing; Shown then turns that into
    // no button.
    engine::Ref<engine::UiButton> buy;
    switch (store.Page()) {
        case 0: buy = store.weaponStoreContent ? store.weaponStoreContent->weaponStatsController->buyButton : buy; break;
        case 1: buy = store.weaponSkinStoreContent ? store.weaponSkinStoreContent->skinStatsController->buyButton : buy; break;
        default: buy = store.outfitStoreContent ? store.outfitStoreContent->outfitStatsController->buyButton : buy; break;
    }
    engine::UiRect* rect = Shown(buy);
    if (!rect) return nullptr;
    const std::string label = game::StoreButtons::Label(buy.Get());
    game::StoreController* economy = game::StoreController::Live();
    // The price is the number at the start of the button's label. A label without one makes stoi
    // throw, which counts as not affordable. A price equal to the balance can be bought: 250 with
    // 250 in hand passes.
    try {
        return economy && std::stoi(label) <= economy->Money() ? rect : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

engine::ScrollSnap* ListOf(game::StorePanel& store) {
    game::StoreImageList* list = nullptr;
    switch (store.Page()) {
        case 0: list = store.weaponStoreContent ? store.weaponStoreContent->weaponImageController.Get() : nullptr; break;
        case 1: list = store.weaponSkinStoreContent ? store.weaponSkinStoreContent->skinImageController.Get() : nullptr; break;
        default: list = store.outfitStoreContent ? store.outfitStoreContent->outfitImageController.Get() : nullptr; break;
    }
    return list ? list->scrollSnap.Get() : nullptr;
}

// The arrows are searched for under the list's parent, and the sign of step tells them apart:
// above 0 is forward, anything else back.
engine::UiRect* Arrow(engine::ScrollSnap& snap, bool forward) {
    engine::GameObject* list = snap.transform()->Parent() ? snap.transform()->Parent()->gameObject() : nullptr;
    if (!list) return nullptr;
    for (auto* arrow : list->GetComponentsInChildren<game::StoreListArrow>(false))
        if ((arrow->step > 0) == forward) return arrow->GetComponent<engine::UiRect>();
    return nullptr;
}

// The weapon page's upgrade button when it shows for the centred weapon (the
// one in use) and the balance covers the price beside it.
engine::UiRect* AffordableUpgrade(game::StorePanel& store) {
    game::WeaponStatsController* stats =
        store.weaponStoreContent ? store.weaponStoreContent->weaponStatsController.Get() : nullptr;
    engine::UiRect* rect = stats ? Shown(stats->upgradeButton) : nullptr;
    game::StoreController* economy = game::StoreController::Live();
    // A non-null rect also proves that stats is set, so stats can be used from here on.
    if (!rect || !economy || !stats->upgradePriceTextMesh) return nullptr;
    try {
        return std::stoi(stats->upgradePriceTextMesh->text) <= economy->Money() ? rect : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Null past the last tab, which Step takes as the end of the walk.
engine::UiRect* Tab(game::StorePanel& store, int page) {
    if (page < 0 || page >= static_cast<int>(store.buttons.size()) || !store.buttons[static_cast<std::size_t>(page)])
        return nullptr;
    return store.buttons[static_cast<std::size_t>(page)]->GetComponent<engine::UiRect>();
}

}  // namespace

bool StoreBot::Step(game::BasePanel* panel, const std::function<void(engine::UiRect*)>& tap) {
    auto* store = dynamic_cast<game::StorePanel*>(panel);
    if (!store) return false;
    engine::ScrollSnap* snap = ListOf(*store);
    // The centred item is still changing while the list scrolls, so this turn is used up without a
    // tap.
    if (snap && snap->IsMoving()) return true;
    // Nothing sets _upgrading back to false, so one bot walks the pages for purchases only once.
    if (_upgrading) {
        if (store->Page() != 0) {
            tap(Tab(*store, 0));
        } else if (engine::UiRect* upgrade = AffordableUpgrade(*store)) {
            tap(upgrade);
        } else if (snap && snap->CenteredIndex() > 0 && !Shown(store->weaponStoreContent->weaponStatsController->upgradeButton)) {
            // Back along the list to the weapon in use, the only one with an upgrade button.
            tap(Arrow(*snap, false));
        }
        return true;
    }
    // Buying is tried before moving on, so an item within the balance is not scrolled past. The
    // same item is looked at again on the next turn.
    if (engine::UiRect* buy = AffordableBuy(*store)) {
        tap(buy);
        return true;
    }
    // With 5 panels the forward arrow is tapped at indexes 0 to 3; at 4 the list is done and the
    // tabs are tried.
    if (snap && snap->CenteredIndex() + 1 < snap->PanelCount()) {
        tap(Arrow(*snap, true));
        return true;
    }
    if (engine::UiRect* next = Tab(*store, store->Page() + 1)) {
        tap(next);
        return true;
    }
    // No tap on this turn: the next call starts the upgrade phase.
    _upgrading = true;
    return true;
}

}  // namespace longshot
