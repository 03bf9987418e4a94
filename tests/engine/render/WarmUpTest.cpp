/*
 * Checks that a warm-up leaves a level's first frames with no shader program to build and no
 * listed picture to upload. Each test makes a World and a Renderer, and two of them step both
 * until the warm-up reports that it is done. All three then build the same level and add up the
 * renderer's counters over two frames. The last test does so without a warm-up and must see
 * programs built and a picture uploaded, so the zeros in the others mean something.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_platform/Paths.h"
#include "engine_render/Components.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_render/WarmUp.hpp"
#include "engine_render/Window.hpp"

using namespace engine;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
const char* const kPictures[] = {"Sprites/Ui/Bar", "Sprites/Ui/Boss0", "Sprites/Ui/Boss1"};

// The fixture owns the window, so the GL context outlives the World and Renderer that each test
// body keeps as locals.
struct WarmUpTest : ::testing::Test {
    std::unique_ptr<Window> window;
    void SetUp() override {
        // SDL reads this variable when its video system starts, so it has to be set before the
        // window opens.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.offscreen = true;
        window = Window::Open(o);
        // The skip returns from SetUp and the test body is not run, but TearDown still is.
        if (!window) GTEST_SKIP() << "no GLES 3.0 context can be made here";
        Paths::SetContentRoots({LS_CONTENT_DIR});
        // The image cache outlives a test, so it is emptied here; an image left decoded by another
        // test would hide work these tests count.
        Assets::ClearCache();
        Assets::SetPixelDecoding(Assets::PixelDecoding::OnFirstUse);
        RenderSettings::Reset();
    }
    void TearDown() override {
        // Decoding mode, cache and render settings are global, so they are put back for whatever
        // test runs next in the process.
        Assets::SetPixelDecoding(Assets::PixelDecoding::AtLoad);
        Assets::ClearCache();
        RenderSettings::Reset();
    }

    // What a level's first frame meets: lit surfaces of every detail kind, a blended one, the
    // sun, a lamp, a view with the sun's shadows and an overlay view without, and a picture.
    static void BuildLevel() {
        auto* sun = GameObject::Create("Sun");
        sun->transform()->SetRotation(Math::Euler(Vec3(40, 20, 0)));
        sun->AddComponent<Light>()->type = LightType::Directional;
        auto* lamp = GameObject::Create("Lamp");
        lamp->transform()->SetPosition({0, 2, 0});
        auto* l = lamp->AddComponent<Light>();
        l->type = LightType::Point;
        l->range = 8;
        // Runs up to and including Skin, so a detail kind numbered above Skin would get no box
        // here.
        for (int d = 0; d <= static_cast<int>(SurfaceDetail::Skin); ++d)
            for (bool transparent : {false, true}) {
                // Grain is the one kind that also gets a blended box, placed one unit further back
                // at z = 7.
                if (transparent && d != static_cast<int>(SurfaceDetail::Grain)) continue;
                auto* box = GameObject::Create("Box");
                box->transform()->SetPosition({-4.0f + d, 0, 6 + (transparent ? 1.0f : 0.0f)});
                auto* r = box->AddComponent<MeshRenderer>();
                r->material.detail = static_cast<SurfaceDetail>(d);
                r->material.transparent = transparent;
            }
        auto* picture = GameObject::Create("Picture");
        picture->transform()->SetPosition({0, 1, 4});
        picture->AddComponent<SpriteRenderer>()->sprite = Assets::LoadImage(kPictures[1]);
        auto* view = GameObject::Create("View");
        view->transform()->SetPosition({0, 1, -2});
        view->AddComponent<Camera>();
        auto* overlay = GameObject::Create("Overlay");
        overlay->transform()->SetPosition({0, 1, -2});
        auto* cam = overlay->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::Depth;
        cam->depth = 1;
        cam->rect = Rect{0.6f, 0.6f, 0.4f, 0.4f};
    }

    // Builds the level and draws its first frames with the lamp on, then off.
    static std::pair<int, int> FirstLevelFrames(World& world, Renderer& renderer) {
        BuildLevel();
        int programs = 0, uploads = 0;
        // The point light is switched off for the second frame, so programs needed with and
        // without a lamp both land in the sums. The sun stays on throughout.
        for (bool lamp : {true, false}) {
            for (Light* l : world.FindObjectsOfType<Light>())
                if (l->type == LightType::Point) l->SetEnabled(lamp);
            world.Frame(1.0f / 60);
            renderer.DrawFrame(kW, kH);
            // The counters are read after every draw and summed, because they describe one frame
            // at a time.
            programs += renderer.Stats().programsBuilt;
            uploads += renderer.Stats().texturesUploaded;
        }
        return {programs, uploads};
    }
};

TEST_F(WarmUpTest, ALevelsFirstFrameAfterTheWarmUpBuildsNoProgramAndUploadsNoWarmedPicture) {
    World world;
    Renderer renderer;
    ASSERT_TRUE(renderer.Init());
    RenderWarmUp* warmUp = RenderWarmUp::Start({kPictures[0], kPictures[1], kPictures[2]});
    warmUp->pixelsPerFrame = 1;  // one picture a frame
    // A bound that stops a stuck warm-up from hanging the test. One frame per variant and one per
    // picture would fit with two frames to spare.
    const int limit = static_cast<int>(RenderWarmUp::Variants().size()) + 5;
    int frames = 0, built = 0, uploaded = 0;
    Ref<RenderWarmUp> handle(warmUp);
    while (handle && !handle->Done() && frames < limit) {
        world.Frame(1.0f / 60);
        renderer.DrawFrame(kW, kH);
        built += renderer.Stats().programsBuilt;
        uploaded += renderer.Stats().texturesUploaded;
        EXPECT_LE(renderer.Stats().programsBuilt, 1) << "one program a frame, frame " << frames;
        ++frames;
    }
    // The loop also ends when the handle goes empty or the limit is hit, so success has to be
    // checked separately.
    ASSERT_TRUE(handle && handle->Done()) << frames << " frames";
    EXPECT_GE(built, 9) << "every detail kind at least";
    EXPECT_EQ(uploaded, 3);
    world.Frame(1.0f / 60);  // its objects go at the end of the frame
    EXPECT_FALSE(world.FindObjectOfType<Camera>()) << "the warm-up leaves no camera behind";
    // Pixels are decoded on first use in this fixture, so filled pixels show that the warm-up has
    // already touched the picture.
    for (const char* p : kPictures) EXPECT_FALSE(Assets::LoadImage(p)->pixels.empty()) << p << " decoded";

    auto [programs, uploads] = FirstLevelFrames(world, renderer);
    EXPECT_EQ(programs, 0);
    EXPECT_EQ(uploads, 0);
}

TEST_F(WarmUpTest, AFoggyLevelsFirstFrameAfterTheWarmUpBuildsNoProgramAndTheFogSettingsAreLeftAsFound) {
    World world;
    Renderer renderer;
    ASSERT_TRUE(renderer.Init());
    // An unusual density set before the start, so that a warm-up which changes fog and restores
    // some default instead would be caught.
    RenderSettings::fogDensity = 0.004f;
    Ref<RenderWarmUp> handle(RenderWarmUp::Start());
    const int limit = static_cast<int>(RenderWarmUp::Variants().size()) + 5;
    for (int frames = 0; handle && !handle->Done() && frames < limit; ++frames) {
        world.Frame(1.0f / 60);
        renderer.DrawFrame(kW, kH);
    }
    ASSERT_TRUE(handle && handle->Done());
    EXPECT_FALSE(RenderSettings::fog);
    EXPECT_EQ(RenderSettings::fogDensity, 0.004f);
    world.Frame(1.0f / 60);
    // Fog was off until now, so a count of zero below means that the fog programs were built
    // without the level asking for them. The density differs too, so a program must not depend on
    // its value.
    RenderSettings::fog = true;  // the level's own
    RenderSettings::fogDensity = 0.02f;
    EXPECT_EQ(FirstLevelFrames(world, renderer).first, 0);
}

TEST_F(WarmUpTest, WithoutTheWarmUpTheFirstFrameBuildsItsPrograms) {
    World world;
    Renderer renderer;
    ASSERT_TRUE(renderer.Init());
    auto [programs, uploads] = FirstLevelFrames(world, renderer);
    EXPECT_GE(programs, 9);
    // The level shows one picture, kPictures[1]; it is uploaded on the first frame and must not be
    // sent again on the second.
    EXPECT_EQ(uploads, 1);
}

}  // namespace
