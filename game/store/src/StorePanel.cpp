/*
 * Drives a shop panel of three pages, with picture lists, details, a 3D preview and a layout that
 * follows the screen. Store events reach the panel, which hands the records to the pages, and each
 * page fills its list and details. When a list centres another picture, it reports that item's id
 * to its page, which redraws the details and, for skins and outfits, the preview. Init has to come
 * first, as it builds the preview stage and subscribes to the events; OpenPage then sets which
 * page and which model are shown.
 */
#include "game_store/StorePanel.hpp"

#include <algorithm>
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_render/Components.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Layout.hpp"
#include "game_economy/StoreController.hpp"
#include "game_flow/Boot.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_flow/Utils.hpp"
#include "game_player/CharacterModel.hpp"
#include "game_services/AdsController.hpp"
#include "game_ui/UIController.hpp"

namespace game {

namespace {

StoreController* Store() { return StoreController::Instance(); }

// Covers the subtree as it stands now, so it has to run again for things added later, as
// UpdateVisualWeaponSkin does for each new pivot. Null is allowed, which Init relies on when the
// stage didn't load.
void SetLayerRecursively(engine::GameObject* go, int layer) {
    if (!go) return;
    go->layer = layer;
    for (engine::Transform* t : go->GetComponentsInChildren<engine::Transform>(true)) t->gameObject()->layer = layer;
}

// Returns the first match, the root included, so the names looked up must be unique under it. A
// null root or an unknown name gives null.
engine::GameObject* FindIn(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (engine::Transform* t : root->GetComponentsInChildren<engine::Transform>(true))
        if (t->gameObject()->Name() == name) return t->gameObject();
    return nullptr;
}

// The "Store" panel of the scene; the page's own panel when no UI controller knows it.
StorePanel* StorePanelOf(const engine::Component* page) {
    // The cast gives null when the panel named "Store" is of another type, and the search then
    // goes up from the page instead.
    if (BaseUIController* ui = BaseUIController::Instance())
        if (auto* panel = dynamic_cast<StorePanel*>(ui->GetPanel("Store"))) return panel;
    return page ? page->GetComponentInParent<StorePanel>() : nullptr;
}

// Offsets from the parent's edges, in canvas units.
void Place(engine::UiRect* rect, float left, float bottom, float right, float top) {
    if (!rect) return;
    // With the anchors on the parent's corners and the pivot in the middle, the insets become a
    // size change and a shift of the centre. Left 40 and right 20 give a width of the parent's
    // less 60 and a centre moved by (40 - 20) / 2 = 10 to the right.
    rect->anchorMin = engine::Vec2(0, 0);
    rect->anchorMax = engine::Vec2(1, 1);
    rect->pivot = engine::Vec2(0.5f, 0.5f);
    rect->sizeDelta = engine::Vec2(-(left + right), -(bottom + top));
    rect->anchoredPosition = engine::Vec2((left - right) * 0.5f, (bottom - top) * 0.5f);
}

engine::UiRect* RectOf(engine::GameObject* go) { return go ? go->GetComponent<engine::UiRect>() : nullptr; }

// A list's report of its centred item, passed on to the page only while the
// page lives (the list may outlive it).
template <class Page>
std::function<void(int)> ToPage(Page* page, void (Page::*show)(int)) {
    return [ref = engine::Ref<Page>(page), show](int id) {
        if (Page* p = ref.Get()) (p->*show)(id);
    };
}

}  // namespace

// ---------------------------------------------------------------- picture lists

void StoreImageList::Start() {
    if (!scrollSnap) scrollSnap = engine::Ref<engine::ScrollSnap>(GetComponentInChildren<engine::ScrollSnap>(true));
    if (engine::ScrollSnap* snap = scrollSnap.Get()) {
        // Rebuild calls Start itself when scrollSnap is still empty, so Start can run more than
        // once. Removing first keeps it at one handler; otherwise each centred picture would be
        // reported twice.
        snap->onPanelCentered.RemoveAll(this);
        snap->onPanelCentered.Add(this, [this](int index, int) {
            // The index is kept even when it matches no id. The range test catches reports that
            // arrive while Rebuild has emptied ids.
            centerIndex = index;
            if (index >= 0 && index < static_cast<int>(ids.size()) && onCentered) onCentered(ids[static_cast<std::size_t>(index)]);
        });
    }
}

// The handler holds this, so it must go before the list does, in case the scroll outlives it.
void StoreImageList::OnDestroy() {
    if (engine::ScrollSnap* snap = scrollSnap.Get()) snap->onPanelCentered.RemoveAll(this);
}

// Replaces all the pictures and centres one of them. Each entry's id is stored at the entry's
// position, and that is how a centred panel's index is turned back into an id.
void StoreImageList::Rebuild(const std::vector<Entry>& entries, int center, bool centreNow) {
    if (!scrollSnap) Start();
    engine::ScrollSnap* snap = scrollSnap.Get();
    // Emptied before the panels are removed, so a report made during the removal finds no id and
    // doesn't reach the page.
    ids.clear();
    if (!snap) return;
    snap->RemoveAllPanels();
    snap->panelSpacing = panelWidth;
    if (engine::UiRect* holder = snap->content.Get())
        holder->sizeDelta = engine::Vec2(panelWidth * static_cast<float>(entries.size()), panelHeight);
    auto tmpl = itemTemplate.Get();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        engine::GameObject* panel = tmpl ? snap->AddPanel(*tmpl, static_cast<int>(i)) : nullptr;
        if (panel) {
            if (auto* rect = panel->GetComponent<engine::UiRect>()) rect->sizeDelta = engine::Vec2(panelWidth, panelHeight);
            if (engine::GameObject* pic = FindIn(panel, "Picture"))
                if (auto* image = pic->GetComponent<engine::UiImage>()) image->SetSprite(StoreSprite(entries[i].sprite));
            if (engine::GameObject* name = FindIn(panel, "Name"))
                if (auto* text = name->GetComponent<engine::UiText>()) text->SetText(entries[i].name);
        }
        // Stored even when no panel was made, so ids[i] stays the id of entries[i].
        ids.push_back(entries[i].id);
    }
    // A centre beyond the end falls on the last entry: 7 with five entries becomes 4. An empty
    // list gives 0, since the upper limit is kept from going to -1.
    const int target = std::clamp(center, 0, std::max(0, static_cast<int>(entries.size()) - 1));
    if (centreNow && !entries.empty()) snap->GoTo(target, false);
    centerIndex = target;
    // Layout settles after the panels wake: centre again a moment later.
    const int serial = ++_serial;
    // Each rebuild raises the serial, so after several quick rebuilds just the routine of the last
    // one still moves the list.
    StartRoutine(RecentreLater(serial));
}

engine::Routine StoreImageList::RecentreLater(int serial) {
    co_await engine::RealSeconds(0.05f);
    if (serial != _serial) co_return;
    // Goes by centerIndex as it is now, not by the target of the rebuild, so a panel reported as
    // centred during the wait is kept. The panel count is read afresh because the panels may be
    // gone.
    if (engine::ScrollSnap* snap = scrollSnap.Get(); snap && snap->PanelCount() > 0)
        snap->GoTo(std::clamp(centerIndex, 0, snap->PanelCount() - 1), false);
}

void StoreListArrow::Start() {
    auto* button = GetComponent<engine::UiButton>();
    if (!button) return;
    button->onClick.RemoveAll(this);
    button->onClick.Add(this, [this] {
        engine::ScrollSnap* snap = scrollSnap.Get();
        if (!snap || snap->PanelCount() == 0) return;
        // Counts from the centred panel and stops at the ends: with five panels, a step of 1 from
        // index 4 gives 5 and is held at 4.
        snap->GoTo(std::clamp(snap->CenteredIndex() + step, 0, snap->PanelCount() - 1), true);
    });
}

void WeaponImageController::UpdateContent(const std::vector<DatabaseWeaponItem>& weapons) {
    std::vector<Entry> entries;
    for (const auto& w : weapons) {
        // A weapon without a base skin still gets an entry, with an empty picture name. Leaving it
        // out would shift the positions that the current weapon's index refers to.
        const DatabaseSkinItem* base = FindSkin(w.databaseSkinItems, 0);
        entries.push_back({w.id, base ? base->skinName : std::string(), w.name});
    }
    StoreController* store = Store();
    // A negative index, or no store, centres the first weapon.
    Rebuild(entries, store ? std::max(0, store->GetCurrentWeaponIndex()) : 0, true);
}

void SkinImageController::UpdateContent(const std::vector<DatabaseSkinItem>& skins) {
    std::vector<Entry> entries;
    // For skins the index serves as the id, so the page's SelectSkinItem receives an index where
    // the other two pages receive an item id.
    for (const auto& s : skins) entries.push_back({s.index, s.skinName, s.visualName});
    StoreController* store = Store();
    // The skin's index is its position in the list.
    Rebuild(entries, store ? store->GetCurrentWeaponSkinIndex() : 0, true);
}

void OutfitImageController::UpdateContent(const std::vector<DatabaseOutfitItem>& outfits) {
    std::vector<Entry> entries;
    for (const auto& o : outfits) entries.push_back({o.id, o.outfitSpriteName, o.visualName});
    StoreController* store = Store();
    Rebuild(entries, store ? std::max(0, store->GetCurrentOutfitIndex()) : 0, true);
}

// ---------------------------------------------------------------- weapon page

void WeaponStoreContent::Start() {
    if (weaponStatsController) weaponStatsController->weaponStoreContent = engine::Ref<WeaponStoreContent>(this);
    if (WeaponImageController* list = weaponImageController.Get()) {
        list->weaponStoreContent = engine::Ref<WeaponStoreContent>(this);
        // The list tests onCentered at each report, so it doesn't matter whether the page or the
        // list starts first.
        list->onCentered = ToPage(this, &WeaponStoreContent::SelectWeaponItem);
    }
}

void WeaponStoreContent::UpdateContent(const std::vector<DatabaseWeaponItem>& databaseItems,
                                       const std::vector<DatabaseWeaponItem>& serializeItems) {
    StoreController* store = Store();
    if (!store) return;
    // A _shownId of 0 means nothing has been shown yet, and the page begins with the weapon in
    // use. Later updates, such as the one after a purchase, keep the details on the weapon the
    // player is looking at.
    if (_shownId == 0)
        if (const DatabaseWeaponItem* current = store->GetCurrentWeapon()) _shownId = current->id;
    (void)databaseItems;
    (void)serializeItems;
    Show();
    // The list is filled from the store's own catalogue; neither parameter is read.
    if (weaponImageController) weaponImageController->UpdateContent(store->Database().databaseWeaponItems);
}

void WeaponStoreContent::SelectWeaponItem(int id) {
    _shownId = id;
    Show();
}

void WeaponStoreContent::Show() {
    StoreController* store = Store();
    if (!store || !weaponStatsController) return;
    // The owned record once acquired, else the catalogue's.
    const DatabaseWeaponItem* shown = store->GetOwnedWeapon(_shownId);
    if (!shown) shown = FindById(store->Database().databaseWeaponItems, _shownId);
    // The last resort, for an id that is in neither the owned records nor the catalogue.
    if (!shown) shown = store->GetCurrentWeapon();
    if (shown) weaponStatsController->UpdateContent(*shown);
}

// ---------------------------------------------------------------- skin page

void WeaponSkinsStoreContent::Start() {
    if (skinStatsController) skinStatsController->weaponSkinsStoreContent = engine::Ref<WeaponSkinsStoreContent>(this);
    if (SkinImageController* list = skinImageController.Get()) {
        list->weaponSkinsStoreContent = engine::Ref<WeaponSkinsStoreContent>(this);
        list->onCentered = ToPage(this, &WeaponSkinsStoreContent::SelectSkinItem);
    }
}

void WeaponSkinsStoreContent::UpdateContent(const std::vector<DatabaseWeaponItem>&, const std::vector<DatabaseWeaponItem>&) {
    StoreController* store = Store();
    if (!store) return;
    const DatabaseWeaponItem* weapon = store->GetCurrentWeapon();
    if (!weapon) return;
    const DatabaseWeaponItem* catalogue = FindById(store->Database().databaseWeaponItems, weapon->id);
    // The catalogue's skins are listed, so those not owned yet appear too. The weapon's own list
    // stands in when the catalogue doesn't have the weapon.
    const auto& skins = catalogue ? catalogue->databaseSkinItems : weapon->databaseSkinItems;
    const DatabaseSkinItem* selected = FindSelected(weapon->databaseSkinItems);
    // Filled before the test for a selected skin, so the skins can be browsed even when none is
    // selected; just the details are left as they were.
    if (skinImageController) skinImageController->UpdateContent(skins);
    if (!selected) return;
    _shownIndex = selected->index;
    const DatabaseSkinItem* catalogueSkin = FindSkin(skins, selected->index);
    if (skinStatsController) skinStatsController->UpdateContent(*selected, catalogueSkin ? *catalogueSkin : *selected);
}

// Shows the skin the list has centred, for the weapon in use. The owned record and the catalogue
// record are looked up apart, because the details take the state from the first and the looks from
// the second; either one stands in for the other when it is missing.
void WeaponSkinsStoreContent::SelectSkinItem(int itemIndex) {
    StoreController* store = Store();
    if (!store) return;
    const DatabaseWeaponItem* weapon = store->GetCurrentWeapon();
    if (!weapon) return;
    const DatabaseWeaponItem* catalogue = FindById(store->Database().databaseWeaponItems, weapon->id);
    const DatabaseSkinItem* owned = FindSkin(weapon->databaseSkinItems, itemIndex);
    const DatabaseSkinItem* skin = catalogue ? FindSkin(catalogue->databaseSkinItems, itemIndex) : owned;
    if (!skin) skin = owned;
    if (!skin) return;
    _shownIndex = itemIndex;
    if (skinStatsController) skinStatsController->UpdateContent(owned ? *owned : *skin, *skin);
    // This only changes the model in the preview. The skin is taken into use by the select button,
    // not by scrolling to it.
    if (StorePanel* panel = StorePanelOf(this)) panel->UpdateVisualWeaponSkin(skin);
}

// ---------------------------------------------------------------- outfit page

void OutfitStoreContent::Start() {
    if (outfitStatsController) outfitStatsController->outfitStoreContent = engine::Ref<OutfitStoreContent>(this);
    if (OutfitImageController* list = outfitImageController.Get()) {
        list->outfitStoreContent = engine::Ref<OutfitStoreContent>(this);
        list->onCentered = ToPage(this, &OutfitStoreContent::SelectOutfit);
    }
}

void OutfitStoreContent::UpdateContent(const std::vector<DatabaseOutfitItem>& databaseItems, const std::vector<DatabaseOutfitItem>&) {
    StoreController* store = Store();
    if (!store) return;
    if (_shownId == 0)
        if (const DatabaseOutfitItem* current = store->GetCurrentOutfit()) _shownId = current->id;
    // A data update leaves the model alone; UpdateVisual dresses it in the outfit in use. Just a
    // picture centred in the list calls for a preview.
    Show(false);
    if (outfitImageController) outfitImageController->UpdateContent(databaseItems);
}

void OutfitStoreContent::SelectOutfit(int id) {
    _shownId = id;
    Show(true);
}

void OutfitStoreContent::Show(bool preview) {
    StoreController* store = Store();
    if (!store) return;
    const DatabaseOutfitItem* catalogue = FindById(store->Database().databaseOutfitItems, _shownId);
    const DatabaseOutfitItem* owned = store->GetOwnedOutfit(_shownId);
    // An outfit that is owned but no longer in the catalogue is shown from its owned record.
    if (!catalogue) catalogue = owned;
    if (!catalogue) return;
    if (outfitStatsController) outfitStatsController->UpdateContent(*catalogue, owned);
    if (preview)
        if (StorePanel* panel = StorePanelOf(this)) panel->UpdateVisualOutfit(catalogue);
}

// ---------------------------------------------------------------- weapon preview

engine::Transform* WeaponRotationControl::Rotated() const {
    // The first child is the pivot that UpdateVisualWeaponSkin replaces with every skin, so it is
    // looked up at each use instead of being stored.
    engine::Transform* holder = target.Get();
    return holder && holder->ChildCount() > 0 ? holder->GetChild(0) : nullptr;
}

void WeaponRotationControl::OnEnable() {
    // A turn back that is still running would fight with the reset angles, so it is cancelled
    // first. Below 0 means that no tween is held.
    if (_tween >= 0) engine::Tween::Cancel(_tween);
    _tween = -1;
    if (engine::Transform* t = Rotated()) t->SetLocalEulerAngles(initRotation);
}

void WeaponRotationControl::OnBeginDrag(const engine::UiPointerEvent&) {
    if (_tween >= 0) engine::Tween::Cancel(_tween);
    _tween = -1;
    _dragging = true;
}

void WeaponRotationControl::OnDrag(const engine::UiPointerEvent& e) {
    engine::Transform* t = Rotated();
    if (!t) return;
    engine::Vec3 right(1, 0, 0);
    // The drag is measured along the camera's right axis, so a tilted camera still turns the
    // weapon with the finger. With the axis at (1, 0, 0), 10 pixels to the right and a
    // degreesPerPixel of 0.5, the turn is -5 degrees.
    if (engine::Camera* cam = mainCamera.Get()) right = cam->transform()->Right();
    const float degrees = -(e.delta.x * right.x + e.delta.y * right.y) * degreesPerPixel;
    // Turned about the world's vertical axis, so the weapon spins upright whatever its own tilt
    // is.
    t->Rotate(engine::Vec3(0, degrees, 0), engine::Space::World);
}

void WeaponRotationControl::OnEndDrag(const engine::UiPointerEvent&) {
    _dragging = false;
    engine::Transform* t = Rotated();
    if (!t) return;
    // Returns the weapon to its starting angles, going slightly past them before it settles. The
    // time scale is ignored so that it also moves while the game is paused.
    _tween = engine::Tween::RotateLocal(t, initRotation, easeBackSeconds)
                 .SetEase(engine::Ease::OutBack)
                 .SetIgnoreTimeScale(true)
                 .SetTarget(t)
                 .OnComplete([self = engine::Ref<WeaponRotationControl>(this)] {
                     // Forgets the finished tween, so a later drag doesn't cancel by an old id.
                     // The Ref covers a control destroyed before the tween ends.
                     if (WeaponRotationControl* control = self.Get()) control->_tween = -1;
                 })
                 .Id();
}

// ---------------------------------------------------------------- the panel

void StorePanel::Init() {
    BasePanel::Init();
    // A second call stops here; otherwise the panel would subscribe to the events twice and build
    // a second stage.
    if (_initialised) return;
    _initialised = true;
    if (EventController* hub = EventController::Instance()) {
        hub->OnStoreChangedEvent.Add(this, [this](Database* d, DatabaseSerialize* s) { UpdatePanel(d, s); });
        hub->OnVisualChangeEvent.Add(this, [this] { UpdateVisual(); });
        hub->OnMoneyChangeEvent.Add(this, [this](int money) { ChangeMoney(money); });
    }
    // The studio the previews are lit and drawn in, far below the level. A broken
    // studio or model leaves the pages working without a preview.
    try {
        if (auto tmpl = engine::Assets::LoadTemplate(stagePath)) {
            engine::GameObject* stage = engine::SceneLoader::Instantiate(*tmpl);
            _stage = engine::Ref<engine::GameObject>(stage);
            if (engine::GameObject* node = FindIn(stage, "CharacterModel")) characterModel = engine::Ref<engine::Transform>(node->transform());
            if (engine::GameObject* node = FindIn(stage, "WeaponHolder")) weaponHolder = engine::Ref<engine::Transform>(node->transform());
            if (engine::GameObject* node = FindIn(stage, "PreviewCamera"))
                previewCamera = engine::Ref<engine::Camera>(node->GetComponent<engine::Camera>());
            if (engine::GameObject* node = FindIn(stage, "BackdropCamera"))
                backdropCamera = engine::Ref<engine::Camera>(node->GetComponent<engine::Camera>());
        } else {
            GameLogger::LogError("Resource not found : " + stagePath);
        }
        if (characterModel) {
            if (auto tmpl = engine::Assets::LoadTemplate(characterModelPath)) {
                engine::GameObject* model = engine::SceneLoader::Instantiate(*tmpl, characterModel.Get());
                // The scale and the half turn sit on the model, not on the node it hangs under, so
                // OpenPage is free to tween the node. At the node's 2.2 the model's full scale is
                // 0.85 * 2.2 = 1.87.
                model->transform()->SetLocalScale(engine::Vec3(0.85f));
                model->transform()->SetLocalPosition(engine::Vec3(0));
                model->transform()->SetLocalEulerAngles(engine::Vec3(0, 180, 0));
                characterCustomization = engine::Ref<CharacterCustomization>(model->GetComponentInChildren<CharacterCustomization>(true));
            } else {
                GameLogger::LogError("Resource not found : " + characterModelPath);
            }
        }
    } catch (const std::exception& e) {
        // What was found before the exception stays in use and the other references stay empty,
        // which is why later code tests each one.
        GameLogger::LogError(std::string("Store preview : ") + e.what());
    }
    // Comes after the character is in place, so that it gets the layer as well.
    SetLayerRecursively(_stage.Get(), kPreviewLayer);
    if (weaponHolder) weaponHolder->gameObject()->SetActive(false);
    if (WeaponRotationControl* rotation = weaponRotationControl.Get()) {
        // Filled in only where the scene left them empty, so a target or camera set there wins.
        // The control then stays off until OpenPage(1) turns it on.
        if (!rotation->target) rotation->target = weaponHolder;
        if (!rotation->mainCamera) rotation->mainCamera = previewCamera;
        rotation->SetEnabled(false);
        rotation->gameObject()->SetActive(false);
    }
    for (std::size_t k = 0; k < buttons.size(); ++k)
        if (buttons[k])
            if (auto* button = buttons[k]->GetComponent<engine::UiButton>()) {
                // The position of a button in the list is the number of the page it opens, so
                // buttons, pages and titleNames must keep the same order.
                button->onClick.RemoveAll(this);
                button->onClick.Add(this, [this, k] { OpenPage(static_cast<int>(k)); });
            }
    ShowStage(false);
    OpenPage(0);
    // Built after the store loaded (at its first opening): what the store's events gave at start.
    if (StoreController* store = Store(); store && store->Loaded()) {
        UpdatePanel(&store->Database(), &store->databaseSerialize);
        UpdateVisual();
        ChangeMoney(store->Money());
    }
}

void StorePanel::OnOpen() {
    BasePanel::OnOpen();
    EventController* hub = EventController::Instance();
    // Raises the events instead of calling the handlers, so other listeners are refreshed along
    // with the panel.
    if (hub) hub->OnVisualChangeEvent.Raise();
    StoreController* store = Store();
    // The amount is the store's, or the game manager's total when there is no store, or 0 when
    // there is neither.
    if (hub) hub->OnMoneyChangeEvent.Raise(store ? store->Money() : (GameManager::Instance() ? GameManager::Instance()->TotalMoney() : 0));
    if (store) store->TriggerUpdateStoreUI();
}

void StorePanel::OpenPage(int selectedIndex) {
    // Both tweens move the same node, so those from the last page are cancelled first; left
    // running, they would pull the model towards the old pose.
    if (_scaleTweenId >= 0) engine::Tween::Cancel(_scaleTweenId);
    if (_moveTweenId >= 0) engine::Tween::Cancel(_moveTweenId);
    _scaleTweenId = _moveTweenId = -1;
    // Kept for ShowStage, which needs it to decide on the preview camera.
    _page = selectedIndex;
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        if (!buttons[k]) continue;
        const std::string& path = static_cast<int>(k) == selectedIndex ? selectedImageName : unselectedImageName;
        // A picture that can't be loaded leaves the button with the one it has.
        if (auto image = engine::Assets::LoadImage(path)) {
            engine::Sprite s;
            s.image = image;
            s.name = path;
            buttons[k]->SetSprite(s);
        }
    }
    for (std::size_t k = 0; k < pages.size(); ++k)
        if (pages[k]) pages[k]->SetActive(static_cast<int>(k) == selectedIndex);
    if (titleTextMesh && selectedIndex >= 0 && selectedIndex < static_cast<int>(titleNames.size()))
        titleTextMesh->SetText(titleNames[static_cast<std::size_t>(selectedIndex)]);
    if (characterModelPanel) characterModelPanel->gameObject()->SetActive(selectedIndex != 0);
    // Page 0 has no model preview, so its camera stays off. It also stays off while the panel is
    // hidden, because OpenPage runs from Init too; ShowStage turns it on later by the same page
    // rule.
    if (previewCamera) previewCamera->SetEnabled(selectedIndex != 0 && gameObject()->ActiveInHierarchy());
    engine::Transform* model = characterModel.Get();
    WeaponRotationControl* rotation = weaponRotationControl.Get();
    // Page 2 shows the character, page 1 the weapon. Page 0 changes neither, since its preview
    // area and camera are already off.
    if (selectedIndex == 2) {
        if (model) model->gameObject()->SetActive(true);
        if (weaponHolder) weaponHolder->gameObject()->SetActive(false);
        if (rotation) {
            rotation->SetEnabled(false);
            rotation->gameObject()->SetActive(false);
        }
        if (model) {
            // Brings the node back to full size at its origin, from the enlarged and lowered pose
            // that page 1 aims for.
            _scaleTweenId = engine::Tween::Scale(model, engine::Vec3(1.0f), 0.25f).SetIgnoreTimeScale(true).Id();
            _moveTweenId = engine::Tween::MoveLocal(model, engine::Vec3(0, 0, 0), 0.25f).SetIgnoreTimeScale(true).Id();
        }
        GameLogger::LogMessage("Outfit");
    } else if (selectedIndex == 1) {
        if (weaponHolder) weaponHolder->gameObject()->SetActive(true);
        if (model) model->gameObject()->SetActive(false);
        if (rotation) {
            // The object is made active before the control is enabled; the outfit page undoes the
            // two in the reverse order.
            rotation->gameObject()->SetActive(true);
            rotation->SetEnabled(true);
        }
        if (model) {
            // The character is hidden on this page but still gets its new pose, so that opening
            // the outfit page starts from there.
            _scaleTweenId = engine::Tween::Scale(model, engine::Vec3(2.2f), 0.25f).SetIgnoreTimeScale(true).Id();
            _moveTweenId = engine::Tween::MoveLocal(model, engine::Vec3(0, -3.0f, 0), 0.25f).SetIgnoreTimeScale(true).Id();
        }
        GameLogger::LogMessage("Weapon Skin");
    }
}

void StorePanel::ChangeMoney(int value) {
    if (currencyTextMesh) currencyTextMesh->SetText(Utils::NumberToNumeric(static_cast<float>(value)));
}

void StorePanel::UpdatePanel(const Database* database, const DatabaseSerialize* owned) {
    // Both records are needed, so the pages keep what they show when either is missing.
    if (!database || !owned) return;
    if (weaponStoreContent) weaponStoreContent->UpdateContent(database->databaseWeaponItems, owned->databaseWeaponItems);
    if (weaponSkinStoreContent) weaponSkinStoreContent->UpdateContent(database->databaseWeaponItems, owned->databaseWeaponItems);
    if (outfitStoreContent) outfitStoreContent->UpdateContent(database->databaseOutfitItems, owned->databaseOutfitItems);
}

void StorePanel::UpdateVisual() {
    StoreController* store = Store();
    // Before the store has loaded there is nothing in use to show. Once it has, a missing skin or
    // outfit is ignored by the two calls below.
    if (!store || !store->Loaded()) return;
    UpdateVisualWeaponSkin(store->GetCurrentWeaponSkin());
    UpdateVisualOutfit(store->GetCurrentOutfit());
}

void StorePanel::UpdateVisualWeaponSkin(const DatabaseSkinItem* skin) {
    engine::Transform* holder = weaponHolder.Get();
    // A null skin returns before the holder is emptied, so the last weapon stays. The loop below
    // needs DestroyImmediate, as it ends when the child count reaches 0 and a delayed destroy
    // would keep it running.
    if (!holder || !skin) return;
    while (holder->ChildCount() > 0) engine::DestroyImmediate(holder->GetChild(0)->gameObject());
    std::shared_ptr<const engine::Template> model;
    // The asset controller supplies the model when there is one. Otherwise the skin's name becomes
    // part of a path, so it has to pass IsSafeName first; a name that fails leaves model empty and
    // the bar is shown.
    if (AssetController* assets = AssetController::Instance())
        model = assets->GetResource(assets->weaponsPath, skin->skinName);
    else if (engine::Assets::IsSafeName(skin->skinName))
        model = engine::Assets::LoadTemplate("Weapons/" + skin->skinName);
    // The holder turns a pivot; the model hangs under it centred on its own middle.
    engine::GameObject* pivot = engine::GameObject::Create("Pivot", holder);
    engine::GameObject* weapon = nullptr;
    if (model) {
        weapon = engine::SceneLoader::Instantiate(*model, pivot->transform());
    } else {
        if (!AssetController::Instance()) GameLogger::LogError("Resource not found : Weapons/" + skin->skinName);
        // A plain bar where the model should be, so the page still shows something.
        weapon = engine::GameObject::Create("Missing_" + skin->skinName, pivot->transform());
        engine::GameObject* bar = engine::GameObject::Create("Placeholder", weapon->transform());
        bar->transform()->SetLocalScale(engine::Vec3(0.08f, 0.08f, 1.0f));
        bar->AddComponent<engine::MeshRenderer>()->material.color = engine::Color(0.5f, 0.5f, 0.55f, 1);
    }
    // The box starts inside out, so the first mesh sets both corners. If there is no mesh, lo
    // stays above hi, and the position below tests for that.
    engine::Vec3 lo(1e9f), hi(-1e9f);
    for (engine::MeshRenderer* mr : weapon->GetComponentsInChildren<engine::MeshRenderer>(true)) {
        // Each mesh counts as a box of its local scale around its local position. One at z 2 with
        // a scale of 1 spans 1.5 to 2.5, so the weapon is moved by -2 along z.
        const engine::Vec3 p = mr->transform()->LocalPosition();
        const engine::Vec3 h = glm::abs(mr->transform()->LocalScale()) * 0.5f;
        lo = glm::min(lo, p - h);
        hi = glm::max(hi, p + h);
    }
    // The middle of the box lands on the pivot, so a drag spins the weapon in place instead of
    // swinging it around a far point.
    weapon->transform()->SetLocalPosition(lo.x <= hi.x ? -(lo + hi) * 0.5f : engine::Vec3(0));
    // Run once the model hangs under the pivot; parts added afterwards would miss the layer.
    SetLayerRecursively(pivot, kPreviewLayer);
    pivot->transform()->SetLocalPosition(engine::Vec3(0));
    // The same angles the rotation control goes back to after a drag, so the weapon ends up as it
    // was first shown. Without a control a quarter turn is used.
    const engine::Vec3 angles = weaponRotationControl ? weaponRotationControl->initRotation : engine::Vec3(0, 90, 0);
    pivot->transform()->SetLocalEulerAngles(angles);
    // A scaleFactor of 0 or less counts as 1, so the weapon can't vanish or turn inside out.
    pivot->transform()->SetLocalScale(engine::Vec3(static_cast<float>(std::max(1, skin->scaleFactor))));
}

void StorePanel::UpdateVisualOutfit(const DatabaseOutfitItem* outfit) {
    if (outfit && characterCustomization) characterCustomization->OpenSkin(outfit->id);
}

void StorePanel::ShowStage(bool on) {
    if (backdropCamera) backdropCamera->SetEnabled(on);
    // The same page rule as in OpenPage; without it, enabling the panel on page 0 would start the
    // preview camera.
    if (previewCamera) previewCamera->SetEnabled(on && _page != 0);
    if (_stage) _stage->SetActive(on);
}

void StorePanel::OnEnable() {
    // Before Init there is no stage to switch on.
    if (_initialised) ShowStage(true);
}

void StorePanel::OnDisable() { ShowStage(false); }

void StorePanel::OnDestroy() {
    // The stage was created without a parent, so it doesn't go away with the panel and has to be
    // destroyed here.
    if (_stage) engine::Destroy(_stage.Get());
}

void StorePanel::LateUpdate() {
    // Laid out first, so the camera's area is read from the rect as it stands in this frame.
    Layout();
    // The preview camera draws into the preview area of the screen.
    if (previewCamera && characterModelPanel && engine::Camera::ScreenWidth() > 0 && engine::Camera::ScreenHeight() > 0) {
        engine::Rect r = characterModelPanel->ScreenRect();
        const float w = static_cast<float>(engine::Camera::ScreenWidth()), h = static_cast<float>(engine::Camera::ScreenHeight());
        // The camera takes its area as fractions of the screen: a left edge at 54 pixels on a
        // screen 1080 wide becomes 0.05.
        previewCamera->rect = engine::Rect{r.x / w, r.y / h, r.width / w, r.height / h};
    }
}

// Portrait: preview on top, the list and the details below it. Landscape: the
// preview over the list on the left, the details on the right.
void StorePanel::Layout() {
    engine::UiRect* root = thisRectTransform.Get();
    if (!root) return;
    const engine::Rect local = root->LocalRect();
    const engine::Rect screen = root->ScreenRect();
    // The banner's strip at the bottom stays clear.
    const float unitsPerPixel = screen.height > 0 ? local.height / screen.height : 1.0f;
    // The banner's height comes in pixels and the layout works in canvas units. With 1920 units
    // over 960 pixels a unit factor of 2 turns a 50 pixel banner into 100 units.
    const float banner = AdsController::IsBannerShowing() ? AdsController::BannerHeightPixels() * unitsPerPixel : 0.0f;
    const engine::Vec3 key(local.width, local.height, banner);
    // Called every frame, so the work is skipped until the size or the banner changes. Anything
    // else that should move the layout has to become part of this key.
    if (key == _laidOutFor) return;
    _laidOutFor = key;
    // The height left above the banner decides the orientation and the sizes, while the offsets
    // still count from the full rect's edges; that is why bottom edges add the banner and top ones
    // don't.
    const engine::Vec2 size(local.width, local.height - banner);
    const bool landscape = size.x > size.y;
    const float top = landscape ? 250.0f : 300.0f;  // below the bar and the tabs
    const float details = landscape ? std::max(360.0f, size.y - top - 330.0f) : 560.0f;
    const float list = 300.0f;
    // The details take the right 48 percent in landscape. At 1920 units wide the column is 921.6,
    // so they begin at 998.4 and the preview ends at 978.4, which leaves a gap of 20.
    const float column = landscape ? size.x * 0.48f : 0.0f;  // the right column's width
    const float b = banner;  // every bottom edge sits above the banner
    engine::UiRect* preview = characterModelPanel.Get();
    if (landscape)
        Place(preview, 40, b + 20 + list + 10, column + 20, top);
    else
        Place(preview, 40, b + details + list + 30, 40, top);
    for (const auto& page : pages) {
        if (!page) continue;
        Place(RectOf(page.Get()), 0, 0, 0, 0);
        // The parts are found by name, and a page that lacks one just skips it, since RectOf and
        // Place both accept null.
        engine::GameObject* hero = FindIn(page.Get(), "Hero");
        engine::GameObject* listArea = FindIn(page.Get(), "List");
        engine::GameObject* detailsArea = FindIn(page.Get(), "Details");
        if (landscape) {
            // The details card takes the whole right column: its rows and button need ~450 units.
            Place(RectOf(hero), 40, b + 20 + list + 10, column + 20, top);
            // The top inset is chosen so that the list is exactly 300 high: at 1080 units without
            // a banner the bottom is 20 and the top 1080 - 20 - 300 = 760.
            Place(RectOf(listArea), 40, b + 20, column + 20, size.y - 20 - list);
            Place(RectOf(detailsArea), size.x - column, b + 20, 20, top + 40);  // clear of the tabs
        } else {
            // For 1080 by 1920 without a banner, the details run from 20 to 560, the list from 570
            // to 870, and the preview from 890 up to 1620, which is 300 below the top. The bottom
            // insets have to change together, or the areas overlap.
            Place(RectOf(hero), 40, b + details + list + 30, 40, top);
            Place(RectOf(listArea), 0, b + details + 10, 0, size.y - details - 10 - list);
            Place(RectOf(detailsArea), 30, b + 20, 30, size.y - details);
        }
    }
}

}  // namespace game
