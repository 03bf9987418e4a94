#include <gtest/gtest.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_flow/Boot.hpp"

namespace {

// The boot bar fills by elapsed time: a little over a second whatever the frame rate,
// and the game scene replaces the boot scene once it is full.
struct BootCase {
    float dt;
    int maxFrames;  // frames until the scene load, at most
};

class BootBar : public ::testing::TestWithParam<BootCase> {};

TEST_P(BootBar, FillsInItsSecondThenLoadsTheGameScene) {
    const BootCase c = GetParam();
    engine::World world;
    bool loaded = false;
    world.RegisterScene({"GameScene", 1, [&] { loaded = true; }});
    auto* barObject = engine::GameObject::Create("bar");
    auto* bar = barObject->AddComponent<engine::UiImage>();
    world.BeginBatch();  // fields set before Awake, as a scene load does
    auto* loader = engine::GameObject::Create("MainLoader")->AddComponent<game::MainLoader>();
    loader->loaderFillBar = engine::Ref<engine::UiImage>(bar);
    world.EndBatch();
    EXPECT_EQ(bar->fillAmount, 0.0f);

    int frames = 0;
    float lastFill = 0;
    while (!loaded && frames < 1000) {
        world.Frame(c.dt);
        ++frames;
        if (!loaded) {
            EXPECT_GE(bar->fillAmount, lastFill) << "frame " << frames;
            lastFill = bar->fillAmount;
        }
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(lastFill, 1.0f);
    // 1.01 s of simulated time, rounded up to whole frames, plus the activation frame.
    EXPECT_GE(frames * c.dt, 1.01f - 1e-3f);
    EXPECT_LE(frames, c.maxFrames);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, BootBar,
                         ::testing::Values(BootCase{1.0f / 60, 63}, BootCase{1.0f / 30, 33}, BootCase{0.005f, 205}));

}  // namespace
