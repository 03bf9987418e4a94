#pragma once
// The store screen: three pages (weapons, weapon skins, outfits) chosen by
// tabs, each with a snapping list of pictures and a details block for the
// centred item, the balance, and a lit 3D preview of the weapon (turned by
// dragging) or of the character wearing the centred outfit.
//
// The pages only show: every purchase, upgrade and selection goes through the
// store's operations (StoreController), which decide, store and announce the
// change; the pages rebuild on OnStoreChangedEvent.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_camera/Camera.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_data/Assets.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_economy/Database.hpp"
#include "game_ui/BasePanel.hpp"

namespace game {

class CharacterCustomization;
class StorePanel;
class WeaponStoreContent;
class WeaponSkinsStoreContent;
class OutfitStoreContent;

// Rewarded videos for the store's buttons: the ads facade when there is one,
// else "No ads available." and the failure path. Tests replace it.
struct StoreRewarded {
    enum class Kind { Progress, HalfProgress };
    using Fn = std::function<void(Kind, std::function<void()> onSuccess, std::function<void()> onFailed)>;
    static void Request(Kind kind, std::function<void()> onSuccess, std::function<void()> onFailed);
    static inline Fn Override;  // set by tests; empty: the ads facade
};

// The picture of a catalogue name from the store's atlas, or a placeholder and
// "Resource not found : " with the path.
engine::Sprite StoreSprite(const std::string& name);

// One action button with its label (the label is the first UiText below it).
struct StoreButtons {
    std::vector<engine::Ref<engine::UiButton>> all;
    // The press handlers this owner added; other components' stay.
    void RemoveHandlers(const engine::Object* owner) const;
    void ShowOnly(engine::UiButton* button) const;
    static void SetLabel(engine::UiButton* button, const std::string& text);
    static std::string Label(const engine::UiButton* button);
};

// ---------------------------------------------------------------- weapon details

// The statistics bars: orange the weapon in use, green where the compared values
// are higher, red where lower, the dashed outline the next upgrade.
class WeaponUpgradeController : public engine::Component {
public:
    engine::Ref<engine::UiImage> zoomGreenImage, zoomOrangeImage, zoomRedImage, zoomDashedImage;
    engine::Ref<engine::UiImage> ammoGreenImage, ammoOrangeImage, ammoRedImage, ammoDashedImage;
    engine::Ref<engine::UiImage> stabilityGreenImage, stabilityOrangeImage, stabilityRedImage, stabilityDashedImage;
    engine::Ref<engine::UiImage> damageGreenImage, damageOrangeImage, damageRedImage;
    float maxWidthForDashed = 272.2f;

    void UpdateContent(const DatabaseWeaponUpgradeItem& selectWeaponItem, const DatabaseWeaponUpgradeItem& currentWeaponItem,
                       bool isUpgrade);
    const char* TypeName() const override { return "WeaponUpgradeController"; }
};

class WeaponStatsController : public engine::Component {
public:
    engine::Ref<engine::UiImage> weaponImage;
    engine::Ref<engine::UiText> weaponName;
    engine::Ref<WeaponUpgradeController> weaponUpgradeController;
    engine::Ref<WeaponStoreContent> weaponStoreContent;
    engine::Ref<engine::UiText> upgradePriceTextMesh;
    engine::Ref<engine::UiButton> buyButton, selectButton, selectedButton, progressButton, dailyButton, rewardedButton,
        upgradeButton;
    std::vector<std::string> unlockWeaponEventKeys;  // entry k: weapon k + 1; from "Configs/StoreTokens" when empty

    void UpdateContent(const DatabaseWeaponItem& selectedWeaponItem);
    void Awake() override;
    const char* TypeName() const override { return "WeaponStatsController"; }

private:
    StoreButtons Buttons() const;
};

// ---------------------------------------------------------------- skin and outfit details

class SkinStatsController : public engine::Component {
public:
    engine::Ref<engine::UiImage> skinImage;
    engine::Ref<engine::UiText> skinNameText;
    engine::Ref<engine::UiButton> buyButton, selectButton, selectedButton, progressButton, dailyButton, rewardedButton;
    engine::Ref<WeaponSkinsStoreContent> weaponSkinsStoreContent;
    std::map<std::string, std::string> unlockWeaponSkin;  // event name -> token; from "Configs/StoreTokens" when empty

    void UpdateContent(const DatabaseSkinItem& serializeSkinItem, const DatabaseSkinItem& databaseSkinItem);
    void Awake() override;
    const char* TypeName() const override { return "SkinStatsController"; }

private:
    StoreButtons Buttons() const;
};

class OutfitStatsController : public engine::Component {
public:
    engine::Ref<engine::UiImage> skinImage;
    engine::Ref<engine::UiText> skinNameText;
    engine::Ref<engine::UiButton> buyButton, selectButton, selectedButton, progressButton, dailyButton, rewardedButton;
    engine::Ref<OutfitStoreContent> outfitStoreContent;
    std::vector<std::string> unlockOutfitEventKeys;  // entry k: outfit k + 1

    // The catalogue record and the owned one (none when not owned).
    void UpdateContent(const DatabaseOutfitItem& databaseOutfitItem, const DatabaseOutfitItem* serializeOutfitItem);
    void Awake() override;
    const char* TypeName() const override { return "OutfitStatsController"; }

private:
    StoreButtons Buttons() const;
};

// ---------------------------------------------------------------- picture lists

// A snapping list of item pictures; reports the centred item to its page.
class StoreImageList : public engine::Component {
public:
    engine::TemplateRef itemTemplate;          // one list panel: a picture ("Picture") and a name ("Name")
    engine::Ref<engine::ScrollSnap> scrollSnap;
    float panelWidth = 408.63f;
    float panelHeight = 319.24f;
    std::vector<int> ids;  // the id or index of each panel's item, in panel order
    int centerIndex = -1;

    struct Entry {
        int id;
        std::string sprite;
        std::string name;
    };
    // Rebuilds the panels and centres `center` (now, and again 50 ms later).
    void Rebuild(const std::vector<Entry>& entries, int center, bool centreNow);
    void Start() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "StoreImageList"; }

    std::function<void(int id)> onCentered;

private:
    engine::Routine RecentreLater(int serial);
    int _serial = 0;
    int _handler = -1;
};

// A button beside a list that moves it one item (step -1 or 1), for a mouse,
// a keyboard-less desktop and scripted runs.
class StoreListArrow : public engine::Component {
public:
    engine::Ref<engine::ScrollSnap> scrollSnap;
    int step = 1;
    void Start() override;
    const char* TypeName() const override { return "StoreListArrow"; }
};

class WeaponImageController : public StoreImageList {
public:
    engine::Ref<WeaponStoreContent> weaponStoreContent;
    void UpdateContent(const std::vector<DatabaseWeaponItem>& weapons);
    const char* TypeName() const override { return "WeaponImageController"; }
};

class SkinImageController : public StoreImageList {
public:
    engine::Ref<WeaponSkinsStoreContent> weaponSkinsStoreContent;
    void UpdateContent(const std::vector<DatabaseSkinItem>& skins);
    const char* TypeName() const override { return "SkinImageController"; }
};

class OutfitImageController : public StoreImageList {
public:
    engine::Ref<OutfitStoreContent> outfitStoreContent;
    OutfitImageController() {
        panelWidth = 230;
        panelHeight = 230;
    }
    void UpdateContent(const std::vector<DatabaseOutfitItem>& outfits);
    const char* TypeName() const override { return "OutfitImageController"; }
};

// ---------------------------------------------------------------- pages

template <class T>
class BaseStoreContent : public engine::Component {
public:
    virtual void UpdateContent(const std::vector<T>& databaseItems, const std::vector<T>& serializeItems) = 0;
};

class WeaponStoreContent : public BaseStoreContent<DatabaseWeaponItem> {
public:
    engine::Ref<WeaponStatsController> weaponStatsController;
    engine::Ref<WeaponImageController> weaponImageController;

    void UpdateContent(const std::vector<DatabaseWeaponItem>& databaseItems,
                       const std::vector<DatabaseWeaponItem>& serializeItems) override;
    void SelectWeaponItem(int id);
    int ShownWeaponId() const { return _shownId; }
    void Start() override;
    const char* TypeName() const override { return "WeaponStoreContent"; }

private:
    void Show();
    int _shownId = 0;
};

class WeaponSkinsStoreContent : public BaseStoreContent<DatabaseWeaponItem> {
public:
    engine::Ref<SkinStatsController> skinStatsController;
    engine::Ref<SkinImageController> skinImageController;

    void UpdateContent(const std::vector<DatabaseWeaponItem>& databaseItems,
                       const std::vector<DatabaseWeaponItem>& serializeItems) override;
    void SelectSkinItem(int itemIndex);
    int ShownSkinIndex() const { return _shownIndex; }
    void Start() override;
    const char* TypeName() const override { return "WeaponSkinsStoreContent"; }

private:
    int _shownIndex = -1;
};

class OutfitStoreContent : public BaseStoreContent<DatabaseOutfitItem> {
public:
    engine::Ref<OutfitStatsController> outfitStatsController;
    engine::Ref<OutfitImageController> outfitImageController;

    void UpdateContent(const std::vector<DatabaseOutfitItem>& databaseItems,
                       const std::vector<DatabaseOutfitItem>& serializeItems) override;
    void SelectOutfit(int id);
    int ShownOutfitId() const { return _shownId; }
    void Start() override;
    const char* TypeName() const override { return "OutfitStoreContent"; }

private:
    void Show(bool preview);
    int _shownId = 0;
};

// ---------------------------------------------------------------- preview

// Drag to turn the weapon preview about the up axis; it eases back to its
// starting angles when released.
class WeaponRotationControl : public engine::Component, public engine::UiDragReceiver {
public:
    engine::Vec3 initRotation{-90, 0, 0};
    engine::Ref<engine::Camera> mainCamera;  // the preview camera; its right axis turns the drag into degrees
    engine::Ref<engine::Transform> target;   // the holder; its first child turns
    float degreesPerPixel = 0.45f;
    float easeBackSeconds = 0.6f;

    void OnEnable() override;
    void OnBeginDrag(const engine::UiPointerEvent& e) override;
    void OnDrag(const engine::UiPointerEvent& e) override;
    void OnEndDrag(const engine::UiPointerEvent& e) override;
    engine::Transform* Rotated() const;
    bool Dragging() const { return _dragging; }
    const char* TypeName() const override { return "WeaponRotationControl"; }

private:
    int _tween = -1;
    bool _dragging = false;
};

// ---------------------------------------------------------------- the panel

class StorePanel : public BasePanel {
public:
    std::vector<engine::Ref<engine::UiImage>> buttons;  // tab images, indexed like the pages
    std::vector<engine::Ref<engine::GameObject>> pages;
    engine::Ref<engine::UiText> titleTextMesh;
    std::vector<std::string> titleNames;
    std::string selectedImageName;    // sprite path of the chosen tab
    std::string unselectedImageName;  // and of the others
    engine::Ref<engine::UiText> currencyTextMesh;
    engine::Ref<engine::UiRect> characterModelPanel;  // the preview area on the screen
    std::string stagePath = "Scenes/Parts/StoreStage";  // the preview's lit studio, built at Init
    std::string characterModelPath = "Characters/MAIN_CHAR_FULL";
    engine::Ref<WeaponRotationControl> weaponRotationControl;
    engine::Ref<WeaponStoreContent> weaponStoreContent;
    engine::Ref<WeaponSkinsStoreContent> weaponSkinStoreContent;
    engine::Ref<OutfitStoreContent> outfitStoreContent;
    // Set at Init.
    engine::Ref<CharacterCustomization> characterCustomization;
    engine::Ref<engine::Transform> characterModel;  // the stage node the model sits under
    engine::Ref<engine::Transform> weaponHolder;
    engine::Ref<engine::Camera> previewCamera;
    engine::Ref<engine::Camera> backdropCamera;

    void Init() override;
    void OnOpen() override;
    void OpenPage(int selectedIndex);
    int Page() const { return _page; }
    void UpdatePanel(const Database* database, const DatabaseSerialize* databaseSerialize);
    void UpdateVisual();
    void ChangeMoney(int value);
    void UpdateVisualWeaponSkin(const DatabaseSkinItem* weaponSkin);
    void UpdateVisualOutfit(const DatabaseOutfitItem* outfitItem);

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "StorePanel"; }

    static constexpr int kPreviewLayer = 18;

private:
    void Layout();
    void ShowStage(bool on);
    int _scaleTweenId = -1;
    int _moveTweenId = -1;
    int _page = 0;
    bool _initialised = false;
    engine::Ref<engine::GameObject> _stage;
    engine::Vec3 _laidOutFor{0, 0, -1};
};

void RegisterStoreTypes();

}  // namespace game
