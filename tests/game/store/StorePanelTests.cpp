// The store screen built from the shipped panel over a small catalogue: what
// the pages list and show, what their buttons do, and the weapon preview.
#include <gtest/gtest.h>

#include "../economy/EconomyFixture.hpp"
#include "engine_anim/Animator.hpp"
#include "engine_core/Time.hpp"
#include "engine_input/Input.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_player/CharacterModel.hpp"
#include "game_player/Player.hpp"
#include "game_services/AdsController.hpp"
#include "game_store/StorePanel.hpp"
#include "game_ui/UIController.hpp"
#include "game_ui/GameUi.hpp"

using namespace economy_test;
using namespace game;

namespace {

// Fixture that opens the store panel on top of the economy scene, which supplies the world, the
// store and the game manager. Tests change the store or raise button clicks, then read the
// widgets. Each test starts with an opened panel and a balance of 2,000.
struct StoreScreen : EconomyScene {
    StorePanel* panel = nullptr;

    // The order matters. Component types are registered before the panel's scene part is
    // instantiated, and the base SetUp comes before the tween and UI installs because those need
    // its world. The money is set before the screen opens, so the first balance shown is already
    // 2,000.
    void SetUp() override {
        engine::RegisterAnimTypes();
        engine::RegisterRenderTypes();
        engine::RegisterCameraTypes();
        engine::RegisterUiTypes();
        RegisterPlayerTypes();
        RegisterUiGameTypes();
        RegisterStoreTypes();
        EconomyScene::SetUp();
        engine::Tweens::Install(*world);
        engine::Ui::Install(*world);
        // The screen has the same size as the canvas's reference resolution, so the tests start
        // from the layout's own proportions.
        engine::Input::SetScreenSize(1080, 1920);
        StoreRewarded::Override = nullptr;
        Load();
        SetMoney(2000);
        OpenStore();
    }
    void TearDown() override {
        // The override is static and outlives the test. The lambdas stored in it capture the
        // test's locals by reference, so it is cleared before another test could call them.
        StoreRewarded::Override = nullptr;
        EconomyScene::TearDown();
    }

    // A failed assertion here leaves only this helper. That is enough, since it is the last call
    // in SetUp and GoogleTest skips the test body after a fatal failure in SetUp.
    void OpenStore() {
        auto* canvasGo = engine::GameObject::Create("Interface");
        auto* canvas = canvasGo->AddComponent<engine::Canvas>();
        canvas->referenceResolution = engine::Vec2(1080, 1920);
        engine::GameObject* root = engine::SceneLoader::Instantiate("Scenes/Parts/StorePanel", canvasGo->transform());
        ASSERT_NE(root, nullptr);
        panel = root->GetComponent<StorePanel>();
        ASSERT_NE(panel, nullptr);
        // Init comes before the panel is activated and opened, and a few frames pass before a test
        // looks at the result.
        panel->Init();
        root->SetActive(true);
        panel->OnOpen();
        Frames(3);
    }
    void Frames(int n) { world->RunFrames(n, 1.0f / 60.0f); }

    WeaponStatsController* WeaponDetails() const {
        return panel->weaponStoreContent->weaponStatsController.Get();
    }
    // The one action button shown, by its object name.
    static std::string Shown(const std::vector<engine::UiButton*>& buttons) {
        // Names are joined with a plus sign, so two buttons shown at once give something like
        // "Buy+Upgrade" and no button gives an empty string; either fails a comparison with a
        // single name. The check reads the button's own active flag, so it also works for a page
        // that is not open.
        std::string out;
        for (auto* b : buttons)
            if (b && b->gameObject()->ActiveSelf()) out += (out.empty() ? "" : "+") + b->gameObject()->Name();
        return out;
    }
    std::string WeaponButton() const {
        auto* d = WeaponDetails();
        return Shown({d->buyButton.Get(), d->selectButton.Get(), d->selectedButton.Get(), d->progressButton.Get(),
                      d->dailyButton.Get(), d->rewardedButton.Get(), d->upgradeButton.Get()});
    }
    // Skins have the same buttons as weapons except for the upgrade one, and so do outfits.
    std::string SkinButton() const {
        auto* d = panel->weaponSkinStoreContent->skinStatsController.Get();
        return Shown({d->buyButton.Get(), d->selectButton.Get(), d->selectedButton.Get(), d->progressButton.Get(),
                      d->dailyButton.Get(), d->rewardedButton.Get()});
    }
    std::string OutfitButton() const {
        auto* d = panel->outfitStoreContent->outfitStatsController.Get();
        return Shown({d->buyButton.Get(), d->selectButton.Get(), d->selectedButton.Get(), d->progressButton.Get(),
                      d->dailyButton.Get(), d->rewardedButton.Get()});
    }
    // The skin page's weapon preview turned by a drag of 80 pixels, still held;
    // `start` gets its angles from before the drag.
    engine::Transform* TurnPreview(engine::Vec3& start) {
        // Pages are opened by index: 0 for weapons, 1 for weapon skins and 2 for outfits.
        panel->OpenPage(1);
        Frames(2);
        WeaponRotationControl* rotation = panel->weaponRotationControl.Get();
        EXPECT_TRUE(rotation->gameObject()->ActiveInHierarchy());
        engine::Transform* turned = rotation->Rotated();
        // Null tells the caller that there is nothing to turn; start is then left as it was, so
        // callers check the result first.
        if (!turned) return nullptr;
        // The angles are read before the drag begins, because they are the rest position that the
        // preview has to return to.
        start = turned->LocalEulerAngles();
        engine::UiPointerEvent e;
        // The drag is begun and moved but not ended. The caller ends it, and so decides when the
        // easing back starts.
        rotation->OnBeginDrag(e);
        e.delta = engine::Vec2(-80, 0);
        rotation->OnDrag(e);
        return turned;
    }
    // Unlike the name helpers, this needs the button active in the whole hierarchy, so its page
    // must be open. It raises the click directly without looking at the interactable flag. A
    // failed assertion leaves this helper but not the calling test.
    static void Press(engine::UiButton* button) {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->gameObject()->ActiveInHierarchy()) << button->gameObject()->Name() << " is hidden";
        button->onClick.Raise();
    }
};

}  // namespace

TEST_F(StoreScreen, PagesListTheCatalogueInOrderAndShowOwnedRecordsFromTheOwnedList) {
    // These are record ids and not positions: the third weapon has id 6. Skins are counted from 0
    // within their weapon.
    EXPECT_EQ(panel->weaponStoreContent->weaponImageController->ids, (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(panel->outfitStoreContent->outfitImageController->ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(panel->weaponSkinStoreContent->skinImageController->ids, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(panel->weaponStoreContent->ShownWeaponId(), 1) << "the weapon in use is shown first";
    EXPECT_EQ(WeaponButton(), "Upgrade");
    EXPECT_EQ(panel->currencyTextMesh->text, "2,000");
    // An owned record that differs from the catalogue (bought at an older price) is shown as owned.
    store->databaseSerialize.databaseWeaponItems[0].databaseUpgradeItems[1].price = 55;
    // The owned record was edited in place, which tells the screen nothing, so the refresh is
    // triggered by hand. The price then reads 55 where the catalogue has 100.
    store->TriggerUpdateStoreUI();
    EXPECT_EQ(WeaponDetails()->upgradePriceTextMesh->text, "55");
}

TEST_F(StoreScreen, EachStateShowsItsButton) {
    // The function edits a fresh catalogue before the store takes it in. A null label means that
    // the button's text is not checked.
    struct Case {
        const char* what;
        std::function<void(Database&)> set;
        int weapon;
        const char* button;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"cash", [](Database&) {}, 2, "Buy", "500"},
        {"progress", [](Database& d) { d.databaseWeaponItems[1].priceType = DatabaseItemPriceType::Progress;
                                       // The level is set on the weapon's first skin, while the
                                       // daily case sets its day on the weapon itself. Index 1 in
                                       // the list is the weapon with id 2.
                                       d.databaseWeaponItems[1].databaseSkinItems[0].unlockLevelNumber = 11; },
         2, "Progress", "unlock at level 11"},
        {"daily", [](Database& d) { d.databaseWeaponItems[1].priceType = DatabaseItemPriceType::Daily;
                                    d.databaseWeaponItems[1].unlockDayNumber = 5; },
         2, "Daily", "unlock at day 5"},
        {"in use", [](Database&) {}, 1, "Upgrade", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new catalogue for each case keeps one case's price type from leaking into the next.
        Database d = SmallCatalogue();
        c.set(d);
        store->FetchData(d);
        panel->weaponStoreContent->SelectWeaponItem(c.weapon);
        EXPECT_EQ(WeaponButton(), c.button);
        if (c.label) {
            auto* d2 = WeaponDetails();
            // The button is picked by its expected name. Anything other than Buy or Progress falls
            // through to the daily button, which suits the three cases that have a label.
            engine::UiButton* b = std::string(c.button) == "Buy" ? d2->buyButton.Get()
                                  : std::string(c.button) == "Progress" ? d2->progressButton.Get() : d2->dailyButton.Get();
            EXPECT_EQ(StoreButtons::Label(b), c.label);
        }
    }
    // Owned, not in use: select. Upgraded to the top: the in-use mark.
    store->FetchData(SmallCatalogue());
    // Weapon 2 becomes the weapon in use, so weapon 1 is still owned but now offers Select.
    store->UnlockWeapon(2, true, false, false, false);
    panel->weaponStoreContent->SelectWeaponItem(1);
    EXPECT_EQ(WeaponButton(), "Select");
    store->SelectWeapon(1, true);
    SetMoney(5000);
    // Three upgrades take the weapon to its top level. After that there is nothing left to buy,
    // and the upgrade button gives way to the in-use mark.
    for (int i = 0; i < 3; ++i) Press(WeaponDetails()->upgradeButton.Get());
    EXPECT_EQ(WeaponButton(), "Selected");
    // Half-unlocked: the rewarded button.
    store->progressDataList.progressData = {Entry(1, ProgressItemType::Outfit, 3, 0, 1)};
    store->IncreaseProgressValue();
    // Outfit 3 is now in the owned list, unlocked for a rewarded video but not yet purchased.
    store->HalfUnlockProgressItem();
    panel->outfitStoreContent->SelectOutfit(3);
    EXPECT_EQ(OutfitButton(), "Rewarded");
    panel->outfitStoreContent->SelectOutfit(2);
    EXPECT_EQ(OutfitButton(), "Buy");
    panel->outfitStoreContent->SelectOutfit(1);
    EXPECT_EQ(OutfitButton(), "Selected");
    panel->weaponSkinStoreContent->SelectSkinItem(2);
    EXPECT_EQ(SkinButton(), "Progress");
    panel->weaponSkinStoreContent->SelectSkinItem(0);
    EXPECT_EQ(SkinButton(), "Selected");
}

TEST_F(StoreScreen, BuyAndSelectFromThePagesUpdateTheBalanceThePagesAndThePreview) {
    panel->weaponStoreContent->SelectWeaponItem(2);
    ASSERT_EQ(WeaponButton(), "Buy");
    // Two presses in one frame buy once: the second finds the weapon owned.
    engine::UiButton* buy = WeaponDetails()->buyButton.Get();
    // Both clicks are raised directly. Press would fail on the second one if the first purchase
    // had already hidden the button.
    buy->onClick.Raise();
    buy->onClick.Raise();
    Frames(1);
    // One purchase at 500 leaves 1,500 of the 2,000; a second would have left 1,000.
    EXPECT_EQ(gm->TotalMoney(), 1500);
    EXPECT_EQ(panel->currencyTextMesh->text, "1,500");
    EXPECT_EQ(store->GetCurrentWeapon()->id, 2);
    EXPECT_EQ(WeaponButton(), "Upgrade") << "the bought weapon is shown from the owned list, in use";

    panel->OpenPage(2);
    // Centring an outfit changes the preview alone; the outfit in use changes when it is bought or
    // selected.
    panel->outfitStoreContent->SelectOutfit(2);
    EXPECT_EQ(panel->characterCustomization->OpenedSkin(), 2) << "the preview wears the centred outfit";
    Press(panel->outfitStoreContent->outfitStatsController->buyButton.Get());
    // The outfit costs 300, which takes the balance from 1,500 to 1,200. Buying it also puts it
    // on.
    EXPECT_EQ(gm->TotalMoney(), 1200);
    EXPECT_EQ(OutfitButton(), "Selected");
    EXPECT_EQ(store->GetCurrentOutfit()->id, 2);
    panel->outfitStoreContent->SelectOutfit(1);
    Press(panel->outfitStoreContent->outfitStatsController->selectButton.Get());
    EXPECT_EQ(store->GetCurrentOutfit()->id, 1);
    EXPECT_EQ(panel->characterCustomization->OpenedSkin(), 1);
    EXPECT_EQ(gm->TotalMoney(), 1200) << "selecting is free";

    // A short balance changes nothing.
    SetMoney(10);
    // The weapon page has to be open again, because Press rejects a button whose page is hidden.
    panel->OpenPage(0);
    panel->weaponStoreContent->SelectWeaponItem(6);
    Press(WeaponDetails()->buyButton.Get());
    EXPECT_EQ(store->GetOwnedWeapon(6), nullptr);
    EXPECT_EQ(gm->TotalMoney(), 10);
    EXPECT_EQ(WeaponButton(), "Buy");
}

// The details blocks rewire only their own handlers: another component's on
// the same button (a sound, a UI action) stays through every refresh, and the
// blocks' own never pile up.
TEST_F(StoreScreen, RefreshesRewireOnlyTheDetailsOwnHandlers) {
    auto* other = engine::GameObject::Create("Listener");
    int heard = 0;
    panel->weaponStoreContent->SelectWeaponItem(2);
    engine::UiButton* buy = WeaponDetails()->buyButton.Get();
    // The handler is added under a different owner, so the details block must tell its own
    // handlers from this one when it rewires the button.
    buy->onClick.Add(other, [&] { ++heard; });
    // Repeating the refresh exposes both mistakes: handlers that are added without being removed
    // would raise the count above 2, and clearing the whole button would lose the listener.
    for (int k = 0; k < 3; ++k) {
        store->TriggerUpdateStoreUI();
        panel->weaponStoreContent->SelectWeaponItem(2);
    }
    EXPECT_EQ(buy->onClick.Count(), 2u) << "the details' buy and the other component's";
    Press(buy);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(gm->TotalMoney(), 1500) << "bought once";

    store->progressDataList.progressData = {Entry(1, ProgressItemType::Outfit, 3, 0, 1)};
    store->IncreaseProgressValue();
    store->HalfUnlockProgressItem();
    panel->OpenPage(2);
    engine::UiButton* rewarded = panel->outfitStoreContent->outfitStatsController->rewardedButton.Get();
    // Three selections in a row would leave three handlers if the old one were not removed first.
    for (int k = 0; k < 3; ++k) panel->outfitStoreContent->SelectOutfit(3);
    ASSERT_EQ(OutfitButton(), "Rewarded");
    EXPECT_EQ(rewarded->onClick.Count(), 1u);
}

// A list that outlives its page (the page's component removed) no longer
// reports to it: centring an item touches nothing that is gone.
TEST_F(StoreScreen, AListOutlivingItsPageReportsToNobody) {
    // Both pointers are taken before the page is destroyed, since they are reached through it.
    WeaponImageController* list = panel->weaponStoreContent->weaponImageController.Get();
    WeaponStatsController* details = WeaponDetails();
    ASSERT_TRUE(list->onCentered);
    engine::Destroy(panel->weaponStoreContent.Get());
    // A frame passes so that the removal has taken effect before the page's reference is tested.
    Frames(1);
    ASSERT_FALSE(panel->weaponStoreContent);
    list->onCentered(2);
    // Scout is weapon 1. Had the call for weapon 2 still reached the details, the name would have
    // changed.
    EXPECT_EQ(details->weaponName->text, "Scout") << "the details still show what the page showed last";
}

TEST_F(StoreScreen, AnUpgradeFillsOneMoreSegmentOfTheBars) {
    auto* bars = WeaponDetails()->weaponUpgradeController.Get();
    // Level 0 against its next level: orange the weapon now, green and the outline the next upgrade.
    EXPECT_FLOAT_EQ(bars->zoomOrangeImage->fillAmount, 4 / 20.0f);
    // Zoom is drawn on a scale of 20. The weapon now has 4, which fills 0.2 of the bar in orange,
    // and the next level has 6, which fills 0.3 in green.
    EXPECT_FLOAT_EQ(bars->zoomGreenImage->fillAmount, 6 / 20.0f);
    EXPECT_TRUE(bars->zoomGreenImage->gameObject()->ActiveSelf());
    EXPECT_FALSE(bars->zoomRedImage->gameObject()->ActiveSelf());
    EXPECT_TRUE(bars->zoomDashedImage->gameObject()->ActiveSelf());
    // The outline is sized by width and not by fill, so it takes the same 6/20 share of its
    // greatest width.
    EXPECT_FLOAT_EQ(bars->zoomDashedImage->GetComponent<engine::UiRect>()->sizeDelta.x, bars->maxWidthForDashed * 0.3f);
    EXPECT_EQ(WeaponDetails()->upgradePriceTextMesh->text, "100");
    const float ammoBefore = bars->ammoOrangeImage->fillAmount;
    Press(WeaponDetails()->upgradeButton.Get());
    // One ammo upgrade adds an eighth of the bar.
    EXPECT_FLOAT_EQ(bars->ammoOrangeImage->fillAmount, ammoBefore + 0.125f);
    // The orange bar moves up to the 6/20 that was green before, and the price moves on from 100
    // to 200.
    EXPECT_FLOAT_EQ(bars->zoomOrangeImage->fillAmount, 6 / 20.0f);
    EXPECT_EQ(WeaponDetails()->upgradePriceTextMesh->text, "200");
    EXPECT_EQ(gm->TotalMoney(), 1900);
    // Another weapon against the one in use: no outline; red where it is lower.
    store->UpgradeItem(1);
    // With the earlier press this makes three upgrades, so weapon 1 is at its top level when
    // weapon 2 is compared with it.
    store->UpgradeItem(1);
    panel->weaponStoreContent->SelectWeaponItem(2);
    EXPECT_FALSE(bars->zoomDashedImage->gameObject()->ActiveSelf());
    // Red shows for zoom because weapon 2 is now below the upgraded weapon in use. Green stays
    // hidden for damage because weapon 2 is not above it there.
    EXPECT_TRUE(bars->zoomRedImage->gameObject()->ActiveSelf());
    EXPECT_FALSE(bars->damageGreenImage->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(bars->damageOrangeImage->fillAmount, 0.5f);
}

TEST_F(StoreScreen, DraggingTurnsTheWeaponPreviewAndItEasesBack) {
    engine::Vec3 start;
    engine::Transform* turned = TurnPreview(start);
    ASSERT_NE(turned, nullptr);
    // The drag of 80 pixels has to turn the preview by more than 20 degrees; the absolute value
    // leaves the direction open.
    EXPECT_GT(std::abs(turned->LocalEulerAngles().y - start.y), 20.0f);
    panel->weaponRotationControl->OnEndDrag(engine::UiPointerEvent{});
    // Sixty frames at 1/60 s give the easing one second to bring the preview within half a degree
    // of its start.
    Frames(60);
    EXPECT_NEAR(turned->LocalEulerAngles().y, start.y, 0.5f);
    // The preview shows the centred skin without selecting it.
    panel->weaponSkinStoreContent->SelectSkinItem(1);
    // There must be exactly one child, which shows that the new model replaced the old one on the
    // stand and was not added beside it.
    ASSERT_EQ(panel->weaponHolder->ChildCount(), 1);
    EXPECT_EQ(panel->weaponHolder->GetChild(0)->GetChild(0)->gameObject()->Name(), "Scout_Desert");
    EXPECT_EQ(store->GetCurrentWeaponSkinIndex(), 0);
    EXPECT_EQ(SkinButton(), "Buy");
}

// The preview still eases back when the control that turned it is gone
// mid-ease; nothing touches the removed control.
TEST_F(StoreScreen, ThePreviewEasesBackAfterItsControlIsRemoved) {
    engine::Vec3 start;
    engine::Transform* turned = TurnPreview(start);
    ASSERT_NE(turned, nullptr);
    WeaponRotationControl* rotation = panel->weaponRotationControl.Get();
    rotation->OnEndDrag(engine::UiPointerEvent{});
    // The control goes right after the release, before a frame has run, so the whole easing
    // happens without it. The turned transform must not belong to the control's object, as it is
    // read afterwards.
    engine::Destroy(rotation->gameObject());
    Frames(60);
    EXPECT_FALSE(panel->weaponRotationControl);
    EXPECT_NEAR(turned->LocalEulerAngles().y, start.y, 0.5f);
}

TEST_F(StoreScreen, ListsOfOneItem) {
    Database d = SmallCatalogue();
    // Shrinking the lists keeps weapon 1 with its skin 0, the pair in use.
    d.databaseWeaponItems.resize(1);
    d.databaseWeaponItems[0].databaseSkinItems.resize(1);
    store->FetchData(d);
    Frames(2);
    EXPECT_EQ(panel->weaponStoreContent->weaponImageController->ids, (std::vector<int>{1}));
    EXPECT_EQ(panel->weaponSkinStoreContent->skinImageController->ids, (std::vector<int>{0}));
    // The scroll panels must shrink with the ids, so no panel is left over from the longer list
    // shown before.
    EXPECT_EQ(panel->weaponSkinStoreContent->skinImageController->scrollSnap->PanelCount(), 1);
    EXPECT_EQ(SkinButton(), "Selected");
}

// Stands in for the interface's alerts: records what the player is told.
struct AlertRecorder : BaseUIController {
    std::vector<std::string> alerts;
    void SendAlert(const std::string& text, float) override { alerts.push_back(text); }
};

TEST_F(StoreScreen, RewardedButtonCompletesOnPayoutAndComesBackWhenTheAdFails) {
    auto* alerts = engine::GameObject::Create("Interface")->AddComponent<AlertRecorder>();
    // The panel's alerts go to the current interface instance, so the recorder has to be that
    // instance before its list means anything.
    ASSERT_EQ(BaseUIController::Instance(), alerts);
    store->progressDataList.progressData = {Entry(1, ProgressItemType::Outfit, 3, 0, 1)};
    store->IncreaseProgressValue();
    store->HalfUnlockProgressItem();
    panel->OpenPage(2);
    panel->outfitStoreContent->SelectOutfit(3);
    engine::UiButton* rewarded = panel->outfitStoreContent->outfitStatsController->rewardedButton.Get();
    std::function<void()> pay, fail;
    StoreRewarded::Override = [&](StoreRewarded::Kind, std::function<void()> s, std::function<void()> f) {
        pay = std::move(s);
        fail = std::move(f);
    };
    Press(rewarded);
    EXPECT_FALSE(rewarded->interactable) << "no second request while the ad runs";
    fail();
    EXPECT_TRUE(rewarded->interactable);
    // A failed ad leaves the outfit half unlocked, so the player can try again.
    EXPECT_TRUE(store->GetOwnedOutfit(3)->isUnlockedForRewarded);
    EXPECT_FALSE(store->GetOwnedOutfit(3)->isPurchased);
    EXPECT_EQ(OutfitButton(), "Rewarded");
    EXPECT_TRUE(alerts->alerts.empty());

    // Without an ads facade the player is told, nothing is given and the button comes back.
    StoreRewarded::Override = nullptr;
    // With no override in place the request takes the real path, and the button must be usable
    // again as soon as the click returns.
    Press(rewarded);
    EXPECT_EQ(alerts->alerts, (std::vector<std::string>{AdsController::kNoAdsAlert}));
    EXPECT_TRUE(rewarded->interactable);
    EXPECT_FALSE(store->GetOwnedOutfit(3)->isPurchased);
    EXPECT_EQ(OutfitButton(), "Rewarded");

    // A video watched to the end completes the outfit and puts it on, for free.
    StoreRewarded::Override = [&](StoreRewarded::Kind, std::function<void()> s, std::function<void()> f) {
        pay = std::move(s);
        fail = std::move(f);
    };
    Press(rewarded);
    pay();
    EXPECT_TRUE(store->GetOwnedOutfit(3)->isPurchased);
    EXPECT_EQ(store->GetCurrentOutfit()->id, 3);
    // The balance is still the starting 2,000, so the video paid for the outfit in full.
    EXPECT_EQ(gm->TotalMoney(), 2000);
    Frames(1);
    EXPECT_EQ(OutfitButton(), "Selected");
}

TEST_F(StoreScreen, AMissingPictureShowsAPlaceholderAndSaysWhich) {
    // The capture has to exist before the store takes in the catalogue, because the missing
    // picture is logged during that call.
    engine::LogCapture log;
    Database d = SmallCatalogue();
    // Index 1 is the outfit with id 2, the one selected below. The catalogue holds a bare name,
    // and the folder seen in the logged path is added on loading.
    d.databaseOutfitItems[1].outfitSpriteName = "Outfit_NoSuchPicture";
    store->FetchData(d);
    EXPECT_TRUE(log.Contains("Resource not found : Sprites/Store/Outfit_NoSuchPicture"));
    panel->outfitStoreContent->SelectOutfit(2);
    EXPECT_EQ(panel->outfitStoreContent->outfitStatsController->skinImage->sprite.name, "Missing");
    // The placeholder must carry a real image, as a name alone would draw nothing.
    EXPECT_TRUE(panel->outfitStoreContent->outfitStatsController->skinImage->sprite.image);
}

TEST_F(StoreScreen, OnALandscapeScreenTheWeaponButtonClearsTheStatRows) {
    engine::Input::SetScreenSize(2400, 1080);  // a 20:9 phone held sideways
    // The layout needs frames to follow the new screen size before its rectangles are read.
    Frames(3);
    auto* details = WeaponDetails();
    ASSERT_EQ(WeaponButton(), "Upgrade");
    const engine::Rect button = details->upgradeButton->GetComponent<engine::UiRect>()->ScreenRect();
    const engine::Rect card = details->GetComponent<engine::UiRect>()->ScreenRect();
    engine::Transform* parent = details->upgradeButton->transform()->Parent();
    ASSERT_NE(parent, nullptr);
    int rows = 0;
    for (engine::Transform* child : parent->Children()) {
        // Searching backwards from position 0 can match only at the start of the name, so children
        // whose names do not begin with "Stat" are skipped.
        if (child->gameObject()->Name().rfind("Stat", 0) != 0) continue;
        ++rows;
        const engine::Rect row = child->GetComponent<engine::UiRect>()->ScreenRect();
        SCOPED_TRACE(child->gameObject()->Name());
        // A row is clear if it lies wholly on one side of the button, with half a pixel allowed
        // for rounding. For a button from 100 to 140, a row starting at 139.5 passes and one
        // starting at 139 does not, unless it ends by 100.5.
        EXPECT_TRUE(row.y >= button.y + button.height - 0.5f || row.y + row.height <= button.y + 0.5f)
            << "the button overlaps the row";
        EXPECT_GE(row.y, card.y - 0.5f);
        EXPECT_LE(row.y + row.height, card.y + card.height + 0.5f);
    }
    // The count keeps the loop from passing without having checked a row, for example after the
    // rows are renamed.
    EXPECT_EQ(rows, 4);
    EXPECT_GE(button.y, card.y - 0.5f);
    EXPECT_LE(button.y + button.height, card.y + card.height + 0.5f);
}

// A store screen built after the store loaded (at its first opening) shows the catalogue, the
// owned list and the balance from its Init: the store's start events are long past.
TEST_F(StoreScreen, BuiltAfterTheStoreLoadedItsInitShowsWhatTheStartEventsGave) {
    auto* canvasGo = engine::GameObject::Create("Interface2");
    canvasGo->AddComponent<engine::Canvas>()->referenceResolution = engine::Vec2(1080, 1920);
    engine::GameObject* root = engine::SceneLoader::Instantiate("Scenes/Parts/StorePanel", canvasGo->transform());
    ASSERT_NE(root, nullptr);
    auto* late = root->GetComponent<StorePanel>();
    ASSERT_NE(late, nullptr);
    // Init is the only call made on this panel: it is not opened and no frame runs, so whatever it
    // shows below was put there by Init.
    late->Init();
    EXPECT_EQ(late->weaponStoreContent->weaponImageController->ids, (std::vector<int>{1, 2, 6}));
    EXPECT_EQ(late->outfitStoreContent->outfitImageController->ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(late->currencyTextMesh->text, "2,000");
    ASSERT_NE(late->weaponHolder.Get(), nullptr);
    EXPECT_EQ(late->weaponHolder->ChildCount(), 1) << "the weapon in use on the preview stand";
}
