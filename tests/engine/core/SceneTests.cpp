/*
 * Registers small scenes by name, index and build function, then checks when a load takes effect
 * and what survives it. LoadSceneNow swaps at once, while LoadScene and LoadSceneAsync leave the
 * old objects in place until a later Frame. Global state such as the time scale is not reset by a
 * load.
 */
#include <gtest/gtest.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"

using namespace engine;

namespace {

class Marker : public Component {};

TEST(SceneTest, LoadReplacesObjectsButKeepsMarkedOnesAndStaticTime) {
    World world;
    int builds = 0;
    world.RegisterScene({"One", 0, [&] { GameObject::Create("fromOne")->AddComponent<Marker>(); ++builds; }});
    world.RegisterScene({"Two", 1, [&] { GameObject::Create("fromTwo"); ++builds; }});
    world.LoadSceneNow("One");
    auto* kept = GameObject::Create("kept");
    kept->DontDestroyOnLoad();
    // A Ref, because the object is destroyed by the load and a raw pointer could not be tested
    // afterwards.
    Ref<GameObject> one(GameObject::Find("fromOne"));
    Time::timeScale = 0.5f;
    world.LoadScene(1);
    EXPECT_TRUE(one) << "the load waits for the end of the frame";
    world.Frame(0.016f);
    EXPECT_FALSE(one);
    EXPECT_NE(GameObject::Find("fromTwo"), nullptr);
    EXPECT_EQ(GameObject::Find("kept"), kept);
    EXPECT_EQ(world.ActiveSceneName(), "Two");
    EXPECT_FLOAT_EQ(Time::timeScale, 0.5f);
    EXPECT_EQ(builds, 2);
}

TEST(SceneTest, AsyncLoadWaitsForActivation) {
    World world;
    world.RegisterScene({"Boot", 0, [] { GameObject::Create("boot"); }});
    world.RegisterScene({"Game", 1, [] { GameObject::Create("game"); }});
    world.LoadSceneNow("Boot");
    auto op = world.LoadSceneAsync("Game");
    // While activation is held back, progress stops at 0.9 and the old scene stays, however many
    // of these frames pass. Setting the flag lets the next Frame finish the load.
    op->allowSceneActivation = false;
    world.RunFrames(3);
    EXPECT_FALSE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_NE(GameObject::Find("boot"), nullptr);
    op->allowSceneActivation = true;
    world.Frame(0.016f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(GameObject::Find("boot"), nullptr);
    EXPECT_NE(GameObject::Find("game"), nullptr);
}

}  // namespace
