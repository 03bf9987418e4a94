#include "UiFixture.hpp"
#include "engine_data/Assets.hpp"

using namespace game;

// The shipped interface: every panel name, the kinds the controller needs,
// and a complete first screen.
TEST_F(UiFixture, ShippedInterfaceHasEveryPanel) {
    engine::RegisterUiTypes();
    auto* root = engine::GameObject::Create("Managers");
    hub = root->AddComponent<EventController>();
    level = root->AddComponent<LevelController>();
    gm = engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
    engine::GameObject* iface = engine::SceneLoader::Instantiate("Scenes/Parts/Interface");
    ASSERT_NE(iface, nullptr);
    ui = iface->GetComponentInChildren<UIController>(true);
    ASSERT_NE(ui, nullptr);
    const char* names[] = {"Loading", "Menu", "DailyReward", "Game", "VehicleGame", "Finish",
                           "GameOver", "Tutorial", "Mission", "Store", "Story", "Map", "Introduction"};
    for (const char* n : names) EXPECT_NE(ui->GetPanel(n), nullptr) << n;
    EXPECT_NE(Panel<LoadingPanel>("Loading"), nullptr);
    EXPECT_NE(Panel<MenuPanel>("Menu"), nullptr);
    EXPECT_NE(Panel<GamePanel>("Game"), nullptr);
    EXPECT_NE(Panel<TutorialPanel>("Tutorial"), nullptr);
    EXPECT_NE(Panel<GameOverPanel>("GameOver"), nullptr);
    EXPECT_NE(Panel<FinishPanel>("Finish"), nullptr);
    auto* game = Panel<GamePanel>("Game");
    EXPECT_EQ(game->bossSprites.size(), 12u);
    EXPECT_TRUE(game->bulletCountText && game->reloadTimerImage && game->bossImage && game->tapToRunText);
    EXPECT_NE(iface->GetComponentInChildren<TutorialController>(true), nullptr);
    EXPECT_NE(iface->GetComponentInChildren<GameStatController>(true), nullptr);

    gm->InitLevel();
    EXPECT_EQ(Current(), "Loading");
    EXPECT_EQ(VisiblePanels(), 1);

    // The menu's play button starts the story level.
    engine::Prefs::SetInt("LoadingPanel", 1);
    ui->OpenPanel("Menu");
    Panel<MenuPanel>("Menu")->Play();
    EXPECT_EQ(Current(), "Loading");

    ui->SendAlert("No ads available.", 2);
    EXPECT_FALSE(dynamic_cast<UIController*>(ui)->AlertAvailable());
}
