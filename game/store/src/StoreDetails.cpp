// The details blocks of the three pages: which button an item's state shows
// and what a press does. The buttons lose the block's old handlers at every
// update, so one press is one operation on the item shown now; handlers other
// components put on the same buttons stay.
#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_data/Assets.hpp"
#include "engine_ui/Layout.hpp"
#include "game_economy/DatabaseConfig.hpp"
#include "game_economy/StoreController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_services/AdsController.hpp"
#include "game_services/Analytics.hpp"
#include "game_services/Audio.hpp"
#include "game_store/StorePanel.hpp"
#include "game_ui/UIController.hpp"

namespace game {

namespace {

std::string Str(int v) { return std::to_string(v); }

void Haptic() { HapticController::TriggerLight(); }

StoreController* Store() { return StoreController::Instance(); }

// A rewarded button: not pressable while its ad runs, pressable again when it didn't pay out.
void WireRewarded(engine::UiButton* button, const engine::Object* owner, StoreRewarded::Kind kind, int shownId,
                  std::function<void()> onPaid) {
    // The handler keeps a Ref instead of the raw pointer because the ad may end after the button
    // is destroyed. Get() then gives null and nothing is touched.
    engine::Ref<engine::UiButton> ref(button);
    button->onClick.Add(owner, [ref, kind, shownId, onPaid] {
        // Turned off before the request, since Request can call onFailed within the same call, as
        // it does when there is no AdsController. In the other order the button would stay off
        // after such a failure.
        if (engine::UiButton* b = ref.Get()) b->interactable = false;
        StoreRewarded::Request(
            kind, onPaid,
            [ref] {
                if (engine::UiButton* b = ref.Get()) b->interactable = true;
            });
        GameLogger::LogMessage("Show Rewarded Ads : " + Str(shownId));
        Haptic();
    });
    // A paid ad leaves the button off, because just the failure callback turns it on again. Wiring
    // therefore has to reset it, or the button would stay dead for the next item that shows it.
    button->interactable = true;
}

// A press of the button runs the action (with a tap of haptics).
void Wire(engine::UiButton* button, const engine::Object* owner, std::function<void()> action) {
    // A missing button is skipped, so callers can pass Get() unchecked. The handler is added under
    // owner, the key RemoveHandlers clears by; under another key it would survive the next update
    // and a press would run the old action as well as the new one.
    if (button) button->onClick.Add(owner, [action = std::move(action)] {
        action();
        Haptic();
    });
}

// The three details blocks name their buttons alike; these show the one an
// item's state calls for and wire it.

// An owned item: in use, or a button that takes it into use.
template <class Details>
void ShowOwned(const Details& d, const StoreButtons& buttons, bool inUse, std::function<void()> select) {
    // An item in use returns before any wiring, so selectedButton only marks the state and select
    // is dropped uncalled.
    if (inUse) {
        buttons.ShowOnly(d.selectedButton.Get());
        return;
    }
    buttons.ShowOnly(d.selectButton.Get());
    Wire(d.selectButton.Get(), &d, std::move(select));
}

// A half-unlocked item: the rewarded ad completes it.
template <class Details>
void ShowRewarded(const Details& d, const StoreButtons& buttons, StoreRewarded::Kind kind, int shownId,
                  std::function<void()> onPaid) {
    buttons.ShowOnly(d.rewardedButton.Get());
    // The test is needed here because WireRewarded uses the button at once, while Wire tests it
    // itself.
    if (d.rewardedButton) WireRewarded(d.rewardedButton.Get(), &d, kind, shownId, std::move(onPaid));
}

// An item not owned: its price with a buy button, or the level or day it unlocks at.
template <class Details>
void ShowLocked(const Details& d, const StoreButtons& buttons, DatabaseItemPriceType priceType, int price,
                int unlockLevel, int unlockDay, std::function<void()> buy) {
    // Cash is the one case that wires buy. The progress and daily buttons only carry a label, such
    // as "unlock at level 7" for an unlockLevel of 7, and get no handler from here.
    switch (priceType) {
        case DatabaseItemPriceType::Cash:
            buttons.ShowOnly(d.buyButton.Get());
            StoreButtons::SetLabel(d.buyButton.Get(), Str(price));
            Wire(d.buyButton.Get(), &d, std::move(buy));
            break;
        case DatabaseItemPriceType::Quantity: break;  // no button of its own
        case DatabaseItemPriceType::Progress:
            buttons.ShowOnly(d.progressButton.Get());
            StoreButtons::SetLabel(d.progressButton.Get(), "unlock at level " + Str(unlockLevel));
            break;
        case DatabaseItemPriceType::Daily:
            buttons.ShowOnly(d.dailyButton.Get());
            StoreButtons::SetLabel(d.dailyButton.Get(), "unlock at day " + Str(unlockDay));
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------- shared pieces

void StoreRewarded::Request(Kind kind, std::function<void()> onSuccess, std::function<void()> onFailed) {
    // When Override is set it takes the whole request: neither the ads nor the alert below is
    // reached, so calling one of the two callbacks is then its job.
    if (Override) {
        Override(kind, std::move(onSuccess), std::move(onFailed));
        return;
    }
    // The skin details ask with Kind::Progress, the weapon and outfit details with
    // Kind::HalfProgress. The callbacks are moved into the call, so they must not be used after
    // it; the return keeps the failure path below away from them.
    if (AdsController* ads = AdsController::Instance()) {
        if (kind == Kind::Progress)
            ads->OnOpenRewardedAdsForProgress(std::move(onSuccess), std::move(onFailed));
        else
            ads->OnOpenRewardedAdsForHalfProgress(std::move(onSuccess), std::move(onFailed));
        return;
    }
    // Without an ads service the request fails at once. The alert needs a UI controller, but
    // onFailed runs with or without one, and that is what makes the button from WireRewarded
    // pressable again.
    if (BaseUIController* ui = BaseUIController::Instance()) ui->SendAlert(AdsController::kNoAdsAlert, 2);
    if (onFailed) onFailed();
}

// Looks a picture up by name in the store atlas. A miss is logged and answered with a placeholder
// sprite, so callers can hand the result straight to SetSprite.
engine::Sprite StoreSprite(const std::string& name) {
    if (auto sprite = engine::SpriteAtlas::Find(kStoreAtlasPath, name)) return *sprite;
    GameLogger::LogError("Resource not found : Sprites/Store/" + name);
    engine::Sprite placeholder;
    placeholder.image = engine::Assets::LoadImage("Sprites/Store/Missing");
    placeholder.name = "Missing";
    return placeholder;
}

// Each details block passes itself as owner and calls this before it wires anything. It reaches
// just the buttons listed in the set, so a wired button that is left out would gather one more
// handler at every update.
void StoreButtons::RemoveHandlers(const engine::Object* owner) const {
    for (const auto& b : all)
        if (b) b->onClick.RemoveAll(owner);
}

// Null hides the whole set, which is what happens when a page has no button for the item's state.
// Empty entries are skipped.
void StoreButtons::ShowOnly(engine::UiButton* button) const {
    for (const auto& b : all)
        if (b && b.Get() != button) b->gameObject()->SetActive(false);
    if (button) button->gameObject()->SetActive(true);
}

// Writes to the first UiText found under the button; with no button or no text nothing happens.
void StoreButtons::SetLabel(engine::UiButton* button, const std::string& text) {
    if (!button) return;
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::UiText>(true)) label->SetText(text);
}

// Reads back what SetLabel writes, by the same search. The const_cast only serves that search,
// nothing is changed through it, and a missing button or text gives an empty string.
std::string StoreButtons::Label(const engine::UiButton* button) {
    if (!button) return {};
    auto* label = const_cast<engine::UiButton*>(button)->gameObject()->GetComponentInChildren<engine::UiText>(true);
    return label ? label->text : std::string();
}

// ---------------------------------------------------------------- bars

namespace {
// The clamp matters because the bar formulas can pass 1: an extraAmmo of 9 gives (9 + 1) * 0.125 =
// 1.25, which is drawn as a full bar.
void Fill(const engine::Ref<engine::UiImage>& image, float amount) {
    if (image) image->fillAmount = std::clamp(amount, 0.0f, 1.0f);
}
void ShowImage(const engine::Ref<engine::UiImage>& image, bool on) {
    if (image) image->gameObject()->SetActive(on);
}
void Dashed(const engine::Ref<engine::UiImage>& dashed, float width) {
    if (!dashed) return;
    if (auto* rect = dashed->GetComponent<engine::UiRect>()) rect->sizeDelta.x = width;
}
}  // namespace

// Draws the selected stats against the current ones. Orange holds the current fill; green and red
// both get the selected fill, but green is active just for a higher value and red just for a lower
// one, so equal values show neither. For zoom 10 against 5, orange is 0.25 and green 0.5.
// isUpgrade switches nothing but the dashed marks.
void WeaponUpgradeController::UpdateContent(const DatabaseWeaponUpgradeItem& select, const DatabaseWeaponUpgradeItem& current,
                                            bool isUpgrade) {
    // A row of the table below, filled by position, so the order of fields and initialisers must
    // match. It refers to the controller's own Refs and lives no longer than this call.
    struct Bar {
        const engine::Ref<engine::UiImage>&green, &orange, &red, &dashed;
        float selectFill, currentFill;
        int selectValue, currentValue;
    };
    // The fills are scaled per stat: extraAmmo 3 gives 0.5, zoom 5 gives 0.25, and a stability of
    // 0, 1 or 2 gives a third, two thirds or a full bar. The raw values are kept beside them for
    // the comparison, so two values that both clamp to full still count as better or worse.
    const Bar bars[] = {
        {ammoGreenImage, ammoOrangeImage, ammoRedImage, ammoDashedImage, (select.extraAmmo + 1) * 0.125f,
         (current.extraAmmo + 1) * 0.125f, select.extraAmmo, current.extraAmmo},
        {zoomGreenImage, zoomOrangeImage, zoomRedImage, zoomDashedImage, select.zoomValue / 20.0f, current.zoomValue / 20.0f,
         select.zoomValue, current.zoomValue},
        {stabilityGreenImage, stabilityOrangeImage, stabilityRedImage, stabilityDashedImage,
         (static_cast<int>(select.stability) + 1) / 3.0f, (static_cast<int>(current.stability) + 1) / 3.0f,
         static_cast<int>(select.stability), static_cast<int>(current.stability)},
    };
    for (const Bar& bar : bars) {
        Fill(bar.orange, bar.currentFill);
        Fill(bar.green, bar.selectFill);
        Fill(bar.red, bar.selectFill);
        // Reads the green fill back after Fill has clamped it, so this has to follow that call.
        // With a fill of 0.5 the mark is half of maxWidthForDashed; without a green image the same
        // clamp is applied here.
        Dashed(bar.dashed, maxWidthForDashed * (bar.green ? bar.green->fillAmount : std::clamp(bar.selectFill, 0.0f, 1.0f)));
        ShowImage(bar.dashed, isUpgrade);
        ShowImage(bar.green, bar.selectValue > bar.currentValue);
        ShowImage(bar.red, bar.selectValue < bar.currentValue);
    }
    // Damage is not compared: its bar stands at half and shows neither gain nor loss, whatever the
    // two items are.
    Fill(damageOrangeImage, 0.5f);
    Fill(damageGreenImage, 0.5f);
    Fill(damageRedImage, 0.5f);
    ShowImage(damageGreenImage, false);
    ShowImage(damageRedImage, false);
}

// ---------------------------------------------------------------- weapon details

void WeaponStatsController::Awake() {
    // Keys already set on the component win; the shipped list only fills an empty one.
    if (unlockWeaponEventKeys.empty())
        if (auto tokens = StoreTokens::Shipped()) unlockWeaponEventKeys = tokens->weaponPurchase;
}

// RemoveHandlers and ShowOnly both work on this set, so a button added to the block has to be
// listed here to be hidden and cleared with the others.
StoreButtons WeaponStatsController::Buttons() const {
    return {{buyButton, selectButton, selectedButton, progressButton, dailyButton, rewardedButton, upgradeButton}};
}

void WeaponStatsController::UpdateContent(const DatabaseWeaponItem& shown) {
    const StoreButtons buttons = Buttons();
    // Done before the store check, so even without a store no press can act on the item shown
    // earlier.
    buttons.RemoveHandlers(this);
    StoreController* store = Store();
    if (!store) return;
    const DatabaseWeaponItem* current = store->GetCurrentWeapon();
    const int id = shown.id;

    // The picture of the weapon's base skin, from the catalogue (the owned copy when no longer listed).
    const DatabaseWeaponItem* catalogue = store->GetWeaponItem(id);
    const auto& skins = catalogue ? catalogue->databaseSkinItems : shown.databaseSkinItems;
    const DatabaseSkinItem* base = FindSkin(skins, 0);
    if (weaponImage && base) weaponImage->SetSprite(StoreSprite(base->skinName));
    if (weaponName) weaponName->SetText(shown.name);

    if (!shown.databaseUpgradeItems.empty() && current && !current->databaseUpgradeItems.empty()) {
        const auto& mine = current->databaseUpgradeItems;
        const int last = static_cast<int>(mine.size()) - 1;
        // The level is used as an index, so it is forced into the list: a level of 5 with four
        // entries becomes 3.
        const int level = std::clamp(current->currentUpgradeLevel, 0, last);
        if (weaponUpgradeController) {
            // The weapon in use is compared with its own next level to preview the upgrade: at
            // level 1 of four entries, mine[2] against mine[1]. At level 3 or the last entry it is
            // compared with itself, so neither green nor red shows.
            if (id == current->id) {
                if (level < 3 && level < last)
                    weaponUpgradeController->UpdateContent(mine[static_cast<std::size_t>(level + 1)], mine[static_cast<std::size_t>(level)], true);
                else
                    weaponUpgradeController->UpdateContent(mine[static_cast<std::size_t>(level)], mine[static_cast<std::size_t>(level)], false);
            } else {
                // Another weapon is shown at its own level against the level of the one in use. No
                // upgrade is on offer there, so the dashed marks stay off.
                const int own = std::clamp(shown.currentUpgradeLevel, 0, static_cast<int>(shown.databaseUpgradeItems.size()) - 1);
                weaponUpgradeController->UpdateContent(shown.databaseUpgradeItems[static_cast<std::size_t>(own)],
                                                       mine[static_cast<std::size_t>(level)], false);
            }
        }
        // An entry's price is the cost of reaching it, so the text takes the next level's: at
        // level 2 it reads mine[3].price. At the top level the text is left as it is.
        if (level + 1 <= 3 && level + 1 <= last && upgradePriceTextMesh)
            upgradePriceTextMesh->SetText(Str(mine[static_cast<std::size_t>(level + 1)].price));
    }

    // The event takes its own copy of the keys and the id, because it may run long after this
    // call, once an ad has ended, and should not reach back into the component.
    const std::vector<std::string> tokens = unlockWeaponEventKeys;
    auto purchaseEvent = [id, tokens] {
        // Ids start at 1 and the list at 0, so id 3 sends tokens[2] as "weapon3_buy". An id
        // outside the list sends nothing.
        if (id >= 1 && id <= static_cast<int>(tokens.size()))
            AnalyticEventController::SendEvent(tokens[static_cast<std::size_t>(id - 1)], "weapon" + Str(id) + "_buy");
    };
    const bool inUse = current && current->id == id;
    // Ownership is tested before the rewarded flag, so a purchased weapon that still carries the
    // flag isn't offered an ad.
    if (shown.isPurchased) {
        // The same limit as for the bars. With three entries level 2 is already the top, since 2 +
        // 1 >= 3; a weapon in use at its top level then falls through to ShowOwned and is marked
        // as selected.
        const bool topLevel = shown.currentUpgradeLevel >= 3 ||
                              shown.currentUpgradeLevel + 1 >= static_cast<int>(shown.databaseUpgradeItems.size());
        if (inUse && !topLevel) {
            buttons.ShowOnly(upgradeButton.Get());
            Wire(upgradeButton.Get(), this, [id] {
                if (StoreController* s = Store()) s->UpgradeItem(id);
            });
            return;
        }
        ShowOwned(*this, buttons, inUse, [id] {
            if (StoreController* s = Store()) s->SelectWeapon(id, true);
        });
        return;
    }
    if (shown.isUnlockedForRewarded) {
        ShowRewarded(*this, buttons, StoreRewarded::Kind::HalfProgress, id, [id, purchaseEvent] {
            if (StoreController* s = Store()) s->UnlockWeapon(id, true, true, true, true, purchaseEvent);
        });
        return;
    }
    // A weapon on the progress track unlocks with its base skin.
    const int unlockLevel = shown.databaseSkinItems.empty() ? 0 : shown.databaseSkinItems.front().unlockLevelNumber;
    ShowLocked(*this, buttons, shown.priceType, shown.price, unlockLevel, shown.unlockDayNumber, [id, purchaseEvent] {
        if (StoreController* s = Store()) s->UnlockWeapon(id, true, false, false, false, purchaseEvent);
    });
}

// ---------------------------------------------------------------- skin details

void SkinStatsController::Awake() {
    if (unlockWeaponSkin.empty())
        if (auto tokens = StoreTokens::Shipped()) unlockWeaponSkin = tokens->skinPurchase;
}

StoreButtons SkinStatsController::Buttons() const {
    return {{buyButton, selectButton, selectedButton, progressButton, dailyButton, rewardedButton}};
}

// The picture and name come from the catalogue record, the state and prices from the owned one.
// For a skin without an owned record, SelectSkinItem passes the catalogue record as both.
void SkinStatsController::UpdateContent(const DatabaseSkinItem& owned, const DatabaseSkinItem& catalogue) {
    const StoreButtons buttons = Buttons();
    buttons.RemoveHandlers(this);
    if (skinImage) skinImage->SetSprite(StoreSprite(catalogue.skinName));
    if (skinNameText) skinNameText->SetText(catalogue.visualName);
    StoreController* store = Store();
    const DatabaseWeaponItem* weapon = store ? store->GetCurrentWeapon() : nullptr;
    const int weaponId = weapon ? weapon->id : 0;
    const int index = owned.index;
    const std::map<std::string, std::string> tokens = unlockWeaponSkin;
    auto purchaseEvent = [weaponId, index, tokens] {
        // The base skin sends nothing. Others are looked up by a built name, such as
        // "wp2_skin3_buy" for weapon 2 and index 3, and a name without a key is skipped.
        if (index == 0) return;
        const std::string name = "wp" + Str(weaponId) + "_skin" + Str(index) + "_buy";
        if (auto it = tokens.find(name); it != tokens.end()) AnalyticEventController::SendEvent(it->second, name);
    };
    if (owned.isPurchased) {
        ShowOwned(*this, buttons, owned.isSelected, [index] {
            if (StoreController* s = Store()) s->SelectWeaponSkin(index);
        });
        return;
    }
    if (owned.isUnlockedForRewarded) {
        ShowRewarded(*this, buttons, StoreRewarded::Kind::Progress, index, [index, purchaseEvent] {
            if (StoreController* s = Store()) s->UnlockWeaponSkin(index, true, true, true, true, purchaseEvent);
        });
        return;
    }
    ShowLocked(*this, buttons, owned.priceType, owned.price, owned.unlockLevelNumber, owned.unlockDayNumber,
               [index, purchaseEvent] {
                   if (StoreController* s = Store()) s->UnlockWeaponSkin(index, true, false, false, false, purchaseEvent);
               });
}

// ---------------------------------------------------------------- outfit details

void OutfitStatsController::Awake() {
    if (unlockOutfitEventKeys.empty())
        if (auto tokens = StoreTokens::Shipped()) unlockOutfitEventKeys = tokens->outfitPurchase;
}

StoreButtons OutfitStatsController::Buttons() const {
    return {{buyButton, selectButton, selectedButton, progressButton, dailyButton, rewardedButton}};
}

// owned may be null; the catalogue record then supplies the state and the price too. The id,
// picture and name are the catalogue's in both cases.
void OutfitStatsController::UpdateContent(const DatabaseOutfitItem& catalogue, const DatabaseOutfitItem* owned) {
    const StoreButtons buttons = Buttons();
    buttons.RemoveHandlers(this);
    if (skinImage) skinImage->SetSprite(StoreSprite(catalogue.outfitSpriteName));
    if (skinNameText) skinNameText->SetText(catalogue.name);
    const DatabaseOutfitItem& item = owned ? *owned : catalogue;
    const int id = catalogue.id;
    const std::vector<std::string> tokens = unlockOutfitEventKeys;
    auto purchaseEvent = [id, tokens] {
        // Two limits hold here: id 19 sends nothing even when the list is longer, and id 18 sends
        // nothing when the list is shorter.
        if (id >= 1 && id <= 18 && id <= static_cast<int>(tokens.size()))
            AnalyticEventController::SendEvent(tokens[static_cast<std::size_t>(id - 1)], "outfit" + Str(id) + "_buy");
    };
    if (item.isPurchased) {
        ShowOwned(*this, buttons, item.isSelected, [id] {
            if (StoreController* s = Store()) s->SelectOutfit(id);
        });
        return;
    }
    if (item.isUnlockedForRewarded) {
        ShowRewarded(*this, buttons, StoreRewarded::Kind::HalfProgress, id, [id, purchaseEvent] {
            if (StoreController* s = Store()) s->UnlockOutfit(id, true, true, true, true, purchaseEvent);
        });
        return;
    }
    ShowLocked(*this, buttons, item.priceType, item.price, item.unlockLevelNumber, item.unlockDayNumber, [id, purchaseEvent] {
        if (StoreController* s = Store()) s->UnlockOutfit(id, true, false, false, false, purchaseEvent);
    });
}

}  // namespace game
