/*
 * Checks the in-game panel against the events that feed it, and the small rules behind boss
 * portraits, chapter introductions and edge arrows. The fixture builds a Game panel from bare
 * widgets, wires them to its fields, then initialises and starts a level, so events raised on the
 * hub afterwards reach the panel. The scene tests raise an event, let the world run where
 * something moves, and read text, colour, scale or anchors. The rule tests call static functions
 * with tables and need no scene.
 */
#include "UiFixture.hpp"
#include "game_ui/InGameHud.hpp"

using namespace game;

namespace {
struct GameScene : UiFixture {
    GamePanel* game = nullptr;
    engine::UiImage* icon = nullptr;
    engine::UiImage* iconInGame = nullptr;
    engine::UiText* count = nullptr;
    engine::UiText* countInGame = nullptr;
    engine::UiImage* gauge = nullptr;
    engine::UiImage* boss = nullptr;
    engine::UiText* hint = nullptr;
    engine::GameObject* scope = nullptr;

    template <class T>
    T* Child(const char* name) {
        auto* go = engine::GameObject::Create(name, game->transform());
        go->AddComponent<engine::UiRect>();
        return go->AddComponent<T>();
    }

    // The widgets are wired before InitLevel and StartGame because starting the level already
    // touches them: it hides the boss banner and the hint.
    void Build(int currentLevel) {
        BuildScene(currentLevel);
        engine::Prefs::SetInt("LoadingPanel", 1);
        game = Panel<GamePanel>("Game");
        icon = Child<engine::UiImage>("Bullet");
        iconInGame = Child<engine::UiImage>("BulletInGame");
        count = Child<engine::UiText>("Count");
        countInGame = Child<engine::UiText>("CountInGame");
        gauge = Child<engine::UiImage>("Gauge");
        boss = Child<engine::UiImage>("Boss");
        hint = Child<engine::UiText>("Hint");
        game->bulletHolderImage = engine::Ref<engine::UiImage>(icon);
        game->bulletHolderImageInGame = engine::Ref<engine::UiImage>(iconInGame);
        game->bulletCountText = engine::Ref<engine::UiText>(count);
        game->bulletCountTextInGame = engine::Ref<engine::UiText>(countInGame);
        game->reloadTimerImage = engine::Ref<engine::UiImage>(gauge);
        game->bossImage = engine::Ref<engine::UiImage>(boss);
        game->tapToRunText = engine::Ref<engine::UiText>(hint);
        for (int i = 0; i < 12; ++i) game->bossSprites.push_back("Sprites/Ui/Boss" + std::to_string(i));
        // The boss banner puts its copy under this canvas, so the canvas must exist before the
        // boss event, even though it is inactive.
        scope = engine::GameObject::Create("ScopeCanvas");
        scope->AddComponent<engine::Canvas>();
        scope->SetActive(false);  // the scope overlay is hidden until aiming
        gm->InitLevel();
        gm->StartGame(true);
    }
};
}  // namespace

TEST_F(GameScene, StartOpensTheDisplayAndHidesBannerAndHint) {
    Build(2);
    EXPECT_EQ(Current(), "Game");
    EXPECT_FALSE(boss->gameObject()->ActiveSelf());
    EXPECT_FALSE(hint->gameObject()->ActiveSelf());
}

TEST_F(GameScene, BulletCountFlashesOnceWhenLow) {
    Build(2);
    hub->OnBulletCountEvent.Raise(5, 7);
    EXPECT_EQ(count->text, "5 / 7");
    EXPECT_EQ(countInGame->text, "5 / 7");
    hub->OnBulletCountEvent.Raise(3, 7);
    EXPECT_FALSE(game->IsAlert());
    // Of 7 bullets, 3 left raises no alert and 2 does. The tween count is taken just before, so it
    // shows one tween per icon and no further ones for 1 and 0; a second pair would work on the
    // same colours as the first.
    int before = engine::Tween::Count();
    hub->OnBulletCountEvent.Raise(2, 7);
    EXPECT_TRUE(game->IsAlert());
    EXPECT_EQ(engine::Tween::Count(), before + 2);  // both icons
    hub->OnBulletCountEvent.Raise(1, 7);
    hub->OnBulletCountEvent.Raise(0, 7);
    EXPECT_EQ(engine::Tween::Count(), before + 2);
    world.RunSeconds(0.25f, 1.0f / 60);  // one leg: white to red
    EXPECT_GT(icon->color.r, 0.9f);
    EXPECT_LT(icon->color.g, 0.2f);
    EXPECT_FLOAT_EQ(icon->color.a, 1.0f);
}

TEST_F(GameScene, ReloadGaugeFollowsTheWeapon) {
    Build(2);
    hub->OnReloadTimerEvent.Raise(0.25f);
    EXPECT_FLOAT_EQ(gauge->fillAmount, 0.25f);
    hub->OnReloadTimerEvent.Raise(1.0f);
    EXPECT_FLOAT_EQ(gauge->fillAmount, 1.0f);
}

TEST_F(GameScene, TapToRunHintPulsesUntilHidden) {
    Build(2);
    hub->OnShowTapToRun.Raise(true);
    EXPECT_TRUE(hint->gameObject()->ActiveSelf());
    world.RunSeconds(0.2f, 1.0f / 60);
    EXPECT_GT(hint->transform()->LocalScale().x, 1.02f);
    hub->OnShowTapToRun.Raise(false);
    EXPECT_FALSE(hint->gameObject()->ActiveSelf());
    // Hiding has to cancel the pulse too, or it would go on scaling the hidden object.
    EXPECT_FALSE(engine::Tween::IsTweening(hint->transform()));
}

TEST_F(GameScene, BossBannerSettlesTopLeftAndCopiesIntoTheScope) {
    Build(2);
    hub->OnBossLevelEvent.Raise();
    EXPECT_TRUE(boss->gameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(boss->transform()->LocalScale().x, 0.0f);
    // At 0.9 seconds the banner is still anchored in the middle; by 2.4 in total it has moved its
    // anchors and pivot to the top left, where the offset 150, -25 counts from that corner.
    world.RunSeconds(0.9f, 1.0f / 60);
    auto* rect = boss->GetComponent<engine::UiRect>();
    EXPECT_EQ(rect->anchorMin, engine::Vec2(0.5f));  // still in the middle, popping up
    world.RunSeconds(1.5f, 1.0f / 60);
    EXPECT_EQ(rect->anchorMin, engine::Vec2(0, 1));
    EXPECT_EQ(rect->anchorMax, engine::Vec2(0, 1));
    EXPECT_EQ(rect->pivot, engine::Vec2(0, 1));
    EXPECT_EQ(rect->anchoredPosition, engine::Vec2(150, -25));
    EXPECT_NEAR(boss->transform()->LocalScale().x, 1.0f, 1e-4f);
    engine::GameObject* copy = game->ScopeBossCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->Parent(), scope->transform());
    EXPECT_EQ(copy->GetComponent<engine::UiRect>()->anchorMin, engine::Vec2(0, 1));
    EXPECT_EQ(boss->sprite.name, "Sprites/Ui/Boss0");  // level 2 counts index 1: chapter 0
}

TEST_F(GameScene, AContinueRegistersAgainSoTheBannerRunsTwice) {
    Build(2);
    gm->ExtraLives();
    hub->OnBossLevelEvent.Raise();
    // A single raise counts two runs, because the handler from the level's start is still
    // subscribed when ExtraLives adds another.
    EXPECT_EQ(game->BossBannerRuns(), 2);
}

TEST(GamePanelRules, BossPortraitByLevelIndex) {
    // Five levels share a portrait and twelve portraits go round: index 59 gives 59 / 5 = 11, 60
    // gives 12 and wraps to 0, 125 gives 25 and wraps to 1.
    const std::pair<int, int> cases[] = {{0, 0}, {4, 0}, {5, 1}, {59, 11}, {60, 0}, {125, 1}};
    for (auto [index, sprite] : cases) EXPECT_EQ(GamePanel::BossSpriteIndex(index), sprite) << index;
}

TEST(GamePanelRules, ChapterKeysByLevel) {
    // A key belongs to the first level of a five-level chapter, such as 1, 6, 11 or 56. Levels
    // inside a chapter, level 0 and the starts at 61 and 66 give an empty key.
    const std::pair<int, const char*> cases[] = {{1, "Italy"},   {6, "America"}, {11, "Tropic"}, {16, "Siberia"},
                                                 {21, "Italy2"}, {31, "Tropic2"}, {56, "City4"}, {2, ""},
                                                 {5, ""},        {61, ""},        {66, ""},      {0, ""}};
    for (auto [level, key] : cases) EXPECT_EQ(GamePanel::ChapterKey(level), key) << level;
}

TEST_F(GameScene, ChapterIntroductionOpensOnceAtTheChapterStart) {
    Build(6);
    EXPECT_EQ(Current(), "Tutorial");
    EXPECT_TRUE(game->InitTutorialIsShow());
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
    Panel<TutorialPanel>("Tutorial")->ExitTutorial();
    EXPECT_EQ(Current(), "Game");
    gm->ExtraLives();  // a continue does not reopen it
    EXPECT_EQ(Current(), "Game");
}

TEST_F(GameScene, NoChapterIntroductionAboveLevel60) {
    Build(61);
    EXPECT_EQ(Current(), "Game");
    EXPECT_FALSE(game->InitTutorialIsShow());
}

// Where the edge arrow toward an unseen enemy goes, on a 1000 x 600 canvas.
TEST(InGameHudArrow, PointsFromTheEdgeOrTheLensRimTowardTheTarget) {
    using engine::Vec2;
    // The centre is 500, 300, and y grows upward. Arrows sit 60 in from the sides and 36 from the
    // top. The lens radius is half the height, 300, and its arrows go at 0.84 of that, 252 from
    // the centre. A target behind the camera is mirrored: seen left, it gets its arrow on the
    // right.
    const Vec2 size(1000, 600);
    struct Case {
        const char* name;
        Vec2 target;
        bool behind, scope;
        bool shown;
        Vec2 at;
        float angle;
    } cases[] = {
        {"in view", {700, 400}, false, false, false, {}, 0},
        {"off the left", {-300, 300}, false, false, true, {60, 300}, 180},
        {"off the top", {500, 900}, false, false, true, {500, 564}, 90},
        {"behind the camera, seen left", {200, 300}, true, false, true, {940, 300}, 0},
        {"in the lens", {600, 350}, false, true, false, {}, 0},
        {"outside the lens, right", {900, 300}, false, true, true, {500 + 300 * 0.84f, 300}, 0},
        {"outside the lens, below", {500, 0}, false, true, true, {500, 300 - 300 * 0.84f}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = InGameHud::ArrowFor(c.target, c.behind, size, c.scope);
        ASSERT_EQ(p.has_value(), c.shown);
        // Rows without an arrow leave the place and angle at zero, and there is nothing more to
        // compare.
        if (!p) continue;
        EXPECT_NEAR(p->position.x, c.at.x, 0.5f);
        EXPECT_NEAR(p->position.y, c.at.y, 0.5f);
        EXPECT_NEAR(p->angleDegrees, c.angle, 0.5f);
    }
}
