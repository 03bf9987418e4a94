/*
 * Builders fill plain catalogue records from a few arguments, and a test fixture runs the store on
 * them. SetUp points the settings at memory before it builds the scene, and the settings outlive
 * NewScene, so a test can save, restart and read back. The store is not loaded until a test calls
 * Load, which leaves room to seed settings or alter the catalogue first. Callbacks on the hub
 * record what the store announces, and the counters run on across a restart.
 */
#pragma once
// A small catalogue, a scene with the hub, the game manager and the store, and
// helpers to read what the store wrote.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "game_economy/DatabaseConfig.hpp"
#include "game_economy/StoreController.hpp"
#include "game_flow/Attribution.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"

namespace economy_test {

using namespace game;

inline DatabaseSkinItem Skin(int index, const std::string& name, DatabaseItemPriceType type, int price) {
    DatabaseSkinItem s;
    s.index = index;
    s.skinName = name;
    s.visualName = name + " look";
    s.priceType = type;
    s.price = price;
    return s;
}

// Upgrade levels follow from the position in the price list. With the default prices, level 3 gets
// zoom 10, 3 extra rounds and price 300.
inline DatabaseWeaponItem Weapon(int id, const std::string& name, int price, std::vector<DatabaseSkinItem> skins,
                                 std::vector<int> upgradePrices = {0, 100, 200, 300}) {
    DatabaseWeaponItem w;
    w.id = id;
    w.name = name;
    w.price = price;
    for (std::size_t k = 0; k < upgradePrices.size(); ++k) {
        DatabaseWeaponUpgradeItem u;
        u.upgradeName = "level " + std::to_string(k);
        u.zoomValue = 4 + 2 * static_cast<int>(k);
        u.extraAmmo = static_cast<int>(k);
        // Stability stops at the value 2, so levels 2 and 3 share it and a longer price list stays
        // in range.
        u.stability = static_cast<StabilityType>(std::min<std::size_t>(k, 2));
        u.price = upgradePrices[k];
        w.databaseUpgradeItems.push_back(u);
    }
    w.databaseSkinItems = std::move(skins);
    return w;
}

inline DatabaseOutfitItem Outfit(int id, const std::string& name, int price,
                                 DatabaseItemPriceType type = DatabaseItemPriceType::Cash) {
    DatabaseOutfitItem o;
    o.id = id;
    o.name = name;
    o.price = price;
    o.priceType = type;
    o.outfitSpriteName = "Outfit_" + name;
    o.visualName = name;
    return o;
}

// Skin names are real shipped models, so the character can wear them.
inline Database SmallCatalogue() {
    // Ids are 1, 2 and 6, so the Titan sits at position 2 and code that mixes up id and position
    // shows itself. The free Scout and Recruit stand beside priced items, and some items are
    // gained by progress instead of cash.
    Database d;
    d.databaseWeaponItems.push_back(Weapon(1, "Scout", 0,
                                           {Skin(0, "Scout_Field", DatabaseItemPriceType::Cash, 0),
                                            Skin(1, "Scout_Desert", DatabaseItemPriceType::Cash, 150),
                                            Skin(2, "Scout_Arctic", DatabaseItemPriceType::Progress, 0)}));
    // These upgrade prices differ from the defaults the other two weapons use, so a price read
    // from the wrong weapon is noticed.
    d.databaseWeaponItems.push_back(Weapon(2, "Falcon", 500,
                                           {Skin(0, "Falcon_Urban", DatabaseItemPriceType::Cash, 0),
                                            Skin(1, "Falcon_Jungle", DatabaseItemPriceType::Cash, 80)},
                                           {0, 120, 240, 360}));
    d.databaseWeaponItems.push_back(Weapon(6, "Titan", 900, {Skin(0, "Titan_Steel", DatabaseItemPriceType::Cash, 0)}));
    d.databaseOutfitItems.push_back(Outfit(1, "Recruit", 0));
    d.databaseOutfitItems.push_back(Outfit(2, "Ranger", 300));
    d.databaseOutfitItems.push_back(Outfit(3, "Commando", 400, DatabaseItemPriceType::Progress));
    return d;
}

// The sprite name is built from the progress id: 3 gives "Track3".
inline ProgressData Entry(int progressId, ProgressItemType type, int itemId, int skinIndex, int total,
                          const std::string& token = "tok001") {
    ProgressData p;
    p.progressId = progressId;
    p.itemId = itemId;
    p.skinIndex = skinIndex;
    p.progressItemType = type;
    p.spriteName = "Track" + std::to_string(progressId);
    p.totalLevelNumber = total;
    p.eventKey = token;
    return p;
}

struct EconomyScene : ::testing::Test {
    std::unique_ptr<engine::World> world;
    // The three pointers belong to objects of the current world. NewScene replaces them, so a copy
    // kept by a test dangles after a restart.
    EventController* hub = nullptr;
    GameManager* gm = nullptr;
    StoreController* store = nullptr;
    Database catalogue = SmallCatalogue();
    int storeChanged = 0;
    int visualChanged = 0;
    std::vector<int> moneyEvents;
    std::vector<std::string> tokens;

    void SetUp() override {
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        engine::Assets::ClearCache();
        RegisterFlowTypes();
        RegisterEconomyTypes();
        // Must be set before NewScene, which creates the game manager.
        engine::Prefs::SetInt("RemoveAllPrefs2", 1);  // no first-run wipe by the game manager
        Attribution::SetService([this](const std::string& t) { tokens.push_back(t); });
        NewScene();
    }
    void TearDown() override {
        // The callback captures this fixture, so it is removed before the fixture goes away.
        Attribution::SetService(nullptr);
        world.reset();
        engine::Log::SetEnabled(true);
    }

    // A fresh world: as a new start of the app (the store of the run goes with it).
    void NewScene() {
        // Destroys the old world first. The assignment alone would construct the new one while the
        // old was still alive.
        world.reset();
        world = std::make_unique<engine::World>();
        BuildScene();
    }
    void BuildScene() {
        auto* root = engine::GameObject::Create("Managers");
        hub = root->AddComponent<EventController>();
        gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
        engine::Log::SetEnabled(true);  // the game manager mutes the platform log
        // Asked for again in each new world, as the previous store went with its scene.
        store = StoreController::Instance();
        // The hub is new as well, so subscribing here gives one call per event, not one more after
        // each restart.
        hub->OnStoreChangedEvent.Add([this](Database*, DatabaseSerialize*) { ++storeChanged; });
        hub->OnVisualChangeEvent.Add([this] { ++visualChanged; });
        hub->OnMoneyChangeEvent.Add([this](int m) { moneyEvents.push_back(m); });
    }
    void Load() { store->FetchData(catalogue); }
    // SetTotalMoney takes a change, not a total: to reach 500 from 120 it is passed 380.
    void SetMoney(int money) { gm->SetTotalMoney(money - gm->TotalMoney()); }
    // The fallback text tells a key that was never written from one that holds an empty string.
    std::string Stored(const char* key) const { return engine::Prefs::GetString(key, "<none>"); }
    const DatabaseWeaponItem* Owned(int id) const { return store->GetOwnedWeapon(id); }
    // Null means either that the weapon is not owned or that it has no such skin. The match is on
    // the skin's own index, not its place in the list, which may hold fewer skins than the
    // catalogue.
    const DatabaseSkinItem* OwnedSkin(int weapon, int index) const {
        const DatabaseWeaponItem* w = Owned(weapon);
        if (!w) return nullptr;
        for (const auto& s : w->databaseSkinItems)
            if (s.index == index) return &s;
        return nullptr;
    }
};

}  // namespace economy_test
