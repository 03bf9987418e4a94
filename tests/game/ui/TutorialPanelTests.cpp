/*
 * Opens tutorial steps in a running level and checks that play freezes, that the right kind of
 * press closes the step, and that play then resumes. Build brings the scene to the Game panel with
 * a tween under way, since a step returns to the panel it was opened over. Steps are asked for
 * through the trigger's event or straight from the controller, then Press feeds pointer events and
 * frames. The panel names, the time scale and the tweened object show the outcome.
 */
#include "UiFixture.hpp"
#include "game_player/TutorialTrigger.hpp"

using namespace game;

namespace {
struct TutorialScene : UiFixture {
    TutorialPanel* panel = nullptr;
    engine::UiText* title = nullptr;
    engine::UiText* description = nullptr;
    engine::Transform* mover = nullptr;

    void Build() {
        BuildScene(2);  // no chapter introduction
        // Stored after BuildScene on purpose: SetUp resets the app run, so the first controller
        // built begins a new run and clears per-run keys set earlier.
        engine::Prefs::SetInt("LoadingPanel", 1);
        panel = Panel<TutorialPanel>("Tutorial");
        title = engine::GameObject::Create("Title", panel->transform())->AddComponent<engine::UiText>();
        description = engine::GameObject::Create("Description", panel->transform())->AddComponent<engine::UiText>();
        panel->tutorialTitleTextMeshPro = engine::Ref<engine::UiText>(title);
        panel->tutorialDescriptionTextMeshPro = engine::Ref<engine::UiText>(description);
        // A level object moving in game time.
        mover = engine::GameObject::Create("Mover")->transform();
        // Ten seconds is longer than a test plays, so a standing x means frozen time and not
        // arrival.
        engine::Tween::Move(mover, engine::Vec3(100, 0, 0), 10);
        gm->InitLevel();
        gm->StartGame(true);
        ASSERT_EQ(Current(), "Game");
    }
    void Press(float seconds) {
        engine::Input::InjectPointerDownViewport({0.5f, 0.5f});
        world.RunSeconds(seconds, 1.0f / 50);
        engine::Input::InjectPointerUpViewport({0.5f, 0.5f});
        world.Frame(1.0f / 50);
    }
};
}  // namespace

TEST_F(TutorialScene, TriggerRequestFreezesTheLevelUntilATap) {
    Build();
    world.RunSeconds(0.5f, 1.0f / 50);
    float x = mover->Position().x;
    ASSERT_GT(x, 0.0f);

    ASSERT_TRUE(TutorialTrigger::HasTutorial);
    EXPECT_TRUE(TutorialTrigger::HasTutorial("Run"));
    EXPECT_FALSE(TutorialTrigger::HasTutorial("Nope"));
    TutorialTrigger::lastFocus.reset();
    TutorialTrigger::OnTutorialRequested.Raise("Run");
    EXPECT_EQ(Current(), "Tutorial");
    EXPECT_EQ(Previous(), "Game");
    EXPECT_EQ(title->text, "Run!");
    EXPECT_EQ(description->text, "Tap and hold to run faster.");
    EXPECT_TRUE(gm->isTutorial);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);

    world.RunSeconds(1.0f, 1.0f / 50);
    EXPECT_FLOAT_EQ(mover->Position().x, x);  // frozen

    Press(0.5f);  // a hold does not close a tap step
    EXPECT_EQ(Current(), "Tutorial");
    Press(0.1f);
    EXPECT_EQ(Current(), "Game");
    EXPECT_FALSE(gm->isTutorial);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
    world.RunSeconds(0.5f, 1.0f / 50);
    EXPECT_GT(mover->Position().x, x);  // moving again
}

TEST_F(TutorialScene, APressThatBeganBeforeTheStepIsIgnored) {
    Build();
    engine::Input::InjectPointerDownViewport({0.5f, 0.5f});
    world.Frame(1.0f / 50);
    // By its release the pointer has been down for four frames, 0.08 s. That is short enough for a
    // tap, so the step stays open only because the press began before it.
    EXPECT_TRUE(tutorials->Request("Input"));
    world.RunFrames(3, 1.0f / 50);
    engine::Input::InjectPointerUpViewport({0.5f, 0.5f});
    world.Frame(1.0f / 50);
    EXPECT_EQ(Current(), "Tutorial");
    Press(0.1f);
    EXPECT_EQ(Current(), "Game");
}

TEST_F(TutorialScene, HoldStepClosesWhileStillHeld) {
    Build();
    tutorials->TutorialDictionaryData["HoldTip"] = TutorialData{"Hold", "Keep holding.", "", TutorialInputType::Hold};
    ASSERT_TRUE(tutorials->Request("HoldTip"));
    Press(0.1f);  // a tap does not close a hold step
    EXPECT_EQ(Current(), "Tutorial");
    engine::Input::InjectPointerDownViewport({0.5f, 0.5f});
    // The needed hold is longer than the 0.1 s press above and no longer than these 0.3 s. The
    // pointer is still down at the check, so the release plays no part in closing.
    world.RunSeconds(0.3f, 1.0f / 50);
    EXPECT_EQ(Current(), "Game");
    engine::Input::InjectPointerUpViewport({0.5f, 0.5f});
    world.Frame(1.0f / 50);

    // The next step starts its press time afresh: a short tap closes it.
    ASSERT_TRUE(tutorials->Request("Run"));
    Press(0.1f);
    EXPECT_EQ(Current(), "Game");
}

TEST_F(TutorialScene, UnknownKeyOpensNothing) {
    Build();
    EXPECT_FALSE(tutorials->Request("NoSuchStep"));
    EXPECT_EQ(Current(), "Game");
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}
