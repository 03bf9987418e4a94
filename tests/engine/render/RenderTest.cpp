#include <gtest/gtest.h>

#include <SDL.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_render/Components.hpp"
#include "engine_render/Mesh.hpp"
#include "engine_render/ParticleSystem.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_render/Window.hpp"
#include "engine_ui/DrawList.hpp"

using namespace engine;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;

struct Rgb {
    int r, g, b;
};

// An interface quad from corner `lo` to corner `hi`, the whole picture across it.
UiQuad QuadOver(Vec2 lo, Vec2 hi, Color c) {
    UiQuad q;
    q.corners[0] = lo;
    q.corners[1] = {hi.x, lo.y};
    q.corners[2] = hi;
    q.corners[3] = {lo.x, hi.y};
    q.uvs[0] = {0, 0}; q.uvs[1] = {1, 0}; q.uvs[2] = {1, 1}; q.uvs[3] = {0, 1};
    q.color = c;
    return q;
}
UiQuad QuadOver(Rect r, Color c) { return QuadOver({r.x, r.y}, {r.XMax(), r.YMax()}, c); }

// A 64x64 picture painted by its distance from the centre (1 at the middle of an edge),
// starting from clear black: a lens-like picture.
template <class Paint>
std::shared_ptr<Image> RoundPicture(Paint paint) {
    auto img = std::make_shared<Image>();
    img->width = img->height = 64;
    img->pixels.assign(64 * 64 * 4, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) paint(std::hypot((x + 0.5f) / 32 - 1, (y + 0.5f) / 32 - 1), &img->pixels[(y * 64 + x) * 4]);
    return img;
}

// One offscreen GL context for the whole program: opening one per test is slow.
class Gl : public ::testing::Environment {
public:
    static inline std::unique_ptr<Window> window;
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.offscreen = true;
        window = Window::Open(o);
    }
    void TearDown() override { window.reset(); }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new Gl);

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Gl::window) GTEST_SKIP() << "no GLES 3.0 context can be made here";
        ASSERT_EQ(Gl::window->Width(), kW);
        ASSERT_TRUE(renderer.Init());
        RenderSettings::Reset();
        RenderSettings::skyGradient = false;
        RenderSettings::skyColor = {0, 0, 0, 1};
        RenderSettings::ambientMode = AmbientMode::Flat;
        main = CameraView::Perspective({0, 1, -5}, {0, 0, 0}, 60);
        renderer.SetCameraSource([this] { return views; });
        views = {main};
    }
    void TearDown() override { RenderSettings::Reset(); }

    MeshRenderer* Box(Vec3 pos, Color color, bool unlit = true) {
        auto* go = GameObject::Create("box");
        go->transform()->SetPosition(pos);
        auto* r = go->AddComponent<MeshRenderer>();
        r->primitive = PrimitiveType::Box;
        r->material.color = color;
        r->material.unlit = unlit;
        return r;
    }
    // A box filling the whole view, behind whatever the interface draws.
    MeshRenderer* WallAcrossTheView(Color color = Color::Red) {
        MeshRenderer* wall = Box({0, 1, 0}, color);
        wall->transform()->SetLocalScale({40, 40, 1});
        return wall;
    }
    // An interface draw list the size of the view.
    static UiDrawList ViewSizedList() {
        UiDrawList list;
        list.screenWidth = kW;
        list.screenHeight = kH;
        return list;
    }
    // Pixel of a world point through a view (full-frame viewport unless given).
    static IVec2 Project(const CameraView& v, Vec3 p) {
        int vx = static_cast<int>(v.viewport.x * kW), vy = static_cast<int>(v.viewport.y * kH);
        int vw = static_cast<int>(v.viewport.width * kW), vh = static_cast<int>(v.viewport.height * kH);
        Vec4 clip = v.projection(static_cast<float>(vw) / vh) * v.view * Vec4(p, 1);
        Vec3 ndc = Vec3(clip) / clip.w;
        return {vx + static_cast<int>((ndc.x * 0.5f + 0.5f) * vw), vy + static_cast<int>((ndc.y * 0.5f + 0.5f) * vh)};
    }
    Image Draw() {
        renderer.DrawFrame(kW, kH);
        return renderer.ReadPixels(kW, kH);
    }
    static Rgb At(const Image& img, IVec2 p) {
        const unsigned char* px = &img.pixels[(static_cast<std::size_t>(p.y) * img.width + p.x) * 4];
        return {px[0], px[1], px[2]};
    }

    World world;
    Renderer renderer;
    CameraView main;
    std::vector<CameraView> views;
};

void ExpectNear(Rgb got, Rgb want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

}  // namespace

TEST_F(RenderTest, RedBoxAppearsWhereItsProjectionSays) {
    Vec3 at(1.5f, 1.5f, 0);
    Box(at, Color::Red);
    Image img = Draw();
    IVec2 p = Project(main, at);
    ASSERT_GT(p.x, kW / 2);  // right of centre
    ASSERT_GT(p.y, kH / 2);  // above centre (bottom-left origin)
    ExpectNear(At(img, p), {255, 0, 0}, 2, "box centre");
    // Mirror position on the other side of the screen is empty sky.
    ExpectNear(At(img, {kW - 1 - p.x, kH - 1 - p.y}), {0, 0, 0}, 2, "mirror");
    // The box edge: a pixel just past a half unit away is sky.
    ExpectNear(At(img, Project(main, at + Vec3(0.75f, 0, -0.5f))), {0, 0, 0}, 2, "outside");
    EXPECT_EQ(renderer.Stats().drawCalls, 1);
    EXPECT_EQ(renderer.Stats().triangles, 12);
}

TEST_F(RenderTest, SunAndAmbientModesLightTheBox) {
    MeshRenderer* box = Box({0, 1, 0}, Color::White, false);
    (void)box;
    auto* sunObj = GameObject::Create("sun");
    auto* sun = sunObj->AddComponent<Light>();
    sunObj->transform()->SetEulerAngles({0, 0, 0});  // shines along +Z, onto the face we see
    IVec2 centre = Project(main, {0, 1, -0.5f});

    struct Case {
        const char* name;
        AmbientMode mode;
        Color ambient;
        float sunIntensity;
        Rgb expect;
    } cases[] = {
        {"dark", AmbientMode::Flat, Color::Black, 0, {0, 0, 0}},
        {"flat ambient", AmbientMode::Flat, {0.5f, 0.25f, 0, 1}, 0, {128, 64, 0}},
        {"sun only", AmbientMode::Flat, Color::Black, 0.5f, {128, 128, 128}},
        // Trilight: a vertical face gets the equator colour.
        {"trilight", AmbientMode::Trilight, Color::Red, 0, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        RenderSettings::ambientMode = c.mode;
        RenderSettings::ambientLight = c.ambient;
        RenderSettings::ambientEquatorColor = Color::Blue;
        sun->intensity = c.sunIntensity;
        ExpectNear(At(Draw(), centre), c.expect, 3, c.name);
    }
}

TEST_F(RenderTest, FogBlendsDistantObjectsTowardsFogColour) {
    Box({0, 1, 20}, Color::Red);
    Box({-1, 1, -3}, Color::Red);  // 2 units from the camera
    IVec2 far = Project(main, {0, 1, 19.5f});
    IVec2 near = Project(main, {-1, 1, -3.5f});
    ExpectNear(At(Draw(), far), {255, 0, 0}, 2, "fog off");
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color::Green;
    RenderSettings::fogDensity = 0.05f;  // visibility exp(-(0.05 * 24.5)^2) = 0.22 far, 0.98 near
    Image img = Draw();
    Rgb f = At(img, far), n = At(img, near);
    EXPECT_NEAR(f.r, 0.22 * 255, 10);
    EXPECT_NEAR(f.g, 0.78 * 255, 10);
    EXPECT_GT(n.r, 240);
    EXPECT_LT(n.g, 15);
}

TEST_F(RenderTest, SkyGradientRunsFromHorizonToTop) {
    RenderSettings::skyGradient = true;
    RenderSettings::skyColor = Color::Blue;
    RenderSettings::skyHorizonColor = Color::White;
    views = {CameraView::Perspective({0, 0, 0}, {-60, 0, 0}, 60)};  // looking up
    Image up = Draw();
    views = {CameraView::Perspective({0, 0, 0}, {0, 0, 0}, 60)};
    Image level = Draw();
    Rgb top = At(up, {kW / 2, kH / 2}), horizon = At(level, {kW / 2, kH / 2});
    EXPECT_LT(top.r, 80);
    EXPECT_GT(top.b, 240);
    ExpectNear(horizon, {255, 255, 255}, 6, "horizon");
}

TEST_F(RenderTest, SecondCameraDrawsItsViewInItsViewportOverTheMain) {
    Box({-1.5f, 0, 0}, Color::Red);
    Box({100, 1, 0}, Color::Blue);
    RenderSettings::skyColor = Color::Green;
    // The scope: looking at the blue box, narrow field of view, top-right quarter.
    CameraView scope = CameraView::Perspective({100, 1, -5}, {0, 0, 0}, 20, {0.5f, 0.5f, 0.5f, 0.5f}, 1);
    views = {scope, main};  // out of order on purpose: depth decides
    Image img = Draw();
    EXPECT_EQ(renderer.Stats().cameras, 2);
    ExpectNear(At(img, {kW * 3 / 4, kH * 3 / 4}), {0, 0, 255}, 2, "scope centre shows the blue box");
    ExpectNear(At(img, {kW / 2 + 2, kH - 2}), {0, 255, 0}, 2, "scope corner shows its sky");
    ExpectNear(At(img, Project(main, {-1.5f, 0, -0.5f})), {255, 0, 0}, 2, "main view still shows the red box");
    // Narrow field of view: the blue box fills far more of the scope than 1 unit would at 60 degrees.
    ExpectNear(At(img, Project(scope, {100.4f, 1.4f, -0.5f})), {0, 0, 255}, 2, "inside the box near its corner");
}

TEST_F(RenderTest, TransparentMaterialBlendsAndEmissionAdds) {
    Box({0, 1, 2}, Color::Red);
    MeshRenderer* glass = Box({0, 1, 0}, Color::Blue.WithAlpha(0.5f));
    glass->material.transparent = true;
    MeshRenderer* glow = Box({-2, 1, 0}, Color::Black, false);
    glow->material.emission = {0, 1, 0, 1};
    Image img = Draw();
    ExpectNear(At(img, Project(main, {0, 1, -0.5f})), {128, 0, 128}, 3, "half blue over red");
    ExpectNear(At(img, Project(main, {-2, 1, -0.5f})), {0, 255, 0}, 2, "emission");
}

TEST_F(RenderTest, SpritesFaceTheCameraAndParticlesDraw) {
    auto* go = GameObject::Create("badge");
    go->transform()->SetPosition({-1, 1, 0});
    go->transform()->SetEulerAngles({0, 90, 0});  // edge-on, if it did not face the camera
    auto* s = go->AddComponent<SpriteRenderer>();
    s->color = Color::Yellow;
    auto img = std::make_shared<Image>();
    img->width = img->height = 2;
    img->pixels.assign(16, 255);
    s->sprite = img;

    auto* fxObj = GameObject::Create("fx");
    fxObj->SetActive(false);
    fxObj->transform()->SetPosition({1.5f, 1, 0});
    auto* fx = fxObj->AddComponent<ParticleSystem>();
    fx->playOnAwake = false;
    fxObj->SetActive(true);
    fx->startSpeed = 0;
    fx->startSize = 1;
    fx->endSize = 1;
    fx->startColor = fx->endColor = Color::White;
    fx->Emit(5);

    Image frame = Draw();
    ExpectNear(At(frame, Project(main, {-1, 1, 0})), {255, 235, 4}, 3, "sprite");
    Rgb p = At(frame, Project(main, {1.5f, 1, 0}));
    EXPECT_GT(p.r, 200) << "soft particle centre";
    EXPECT_EQ(renderer.Stats().particles, 5);
}

TEST_F(RenderTest, UiQuadsAppearWhereTheirRectanglesSayWithClipAndCircleMask) {
    UiDrawList list = ViewSizedList();
    list.quads.push_back(QuadOver({10, 20, 40, 30}, Color::Green));  // x 10..50, y 20..50
    UiQuad clipped = QuadOver({100, 10, 50, 50}, Color::Red);
    clipped.clip = {100, 10, 20, 50};  // only x 100..120 shows
    list.quads.push_back(clipped);
    UiQuad round = QuadOver({60, 60, 40, 40}, Color::Blue);
    round.circleCenter = {80, 80};
    round.circleRadius = 20;
    list.quads.push_back(round);
    // A textured quad: left half black, right half white, half transparent.
    auto tex = std::make_shared<Image>();
    tex->width = 2;
    tex->height = 1;
    tex->pixels = {0, 0, 0, 255, 255, 255, 255, 255};
    UiQuad textured = QuadOver({10, 80, 40, 20}, Color::White.WithAlpha(0.5f));
    textured.image = tex;
    list.quads.push_back(textured);
    renderer.SetUiSource([&] { return &list; });

    Image img = Draw();
    ExpectNear(At(img, {30, 35}), {0, 255, 0}, 1, "inside the rectangle");
    ExpectNear(At(img, {11, 21}), {0, 255, 0}, 1, "just inside the corner");
    ExpectNear(At(img, {8, 35}), {0, 0, 0}, 1, "left of it");
    ExpectNear(At(img, {30, 52}), {0, 0, 0}, 1, "above it");
    ExpectNear(At(img, {110, 30}), {255, 0, 0}, 1, "inside the clip");
    ExpectNear(At(img, {130, 30}), {0, 0, 0}, 1, "clipped away");
    ExpectNear(At(img, {80, 80}), {0, 0, 255}, 1, "circle centre");
    ExpectNear(At(img, {62, 62}), {0, 0, 0}, 1, "square corner outside the circle");
    ExpectNear(At(img, {12, 90}), {0, 0, 0}, 2, "texture left texel");
    ExpectNear(At(img, {48, 90}), {128, 128, 128}, 3, "texture right texel at half alpha");
    EXPECT_EQ(renderer.Stats().uiQuads, 4);
}

TEST_F(RenderTest, OpaqueInterfaceHidesTheViewUnderItAndLeavesTheRestAlone) {
    // Authored for a screen twice the window's size, as lists are for another phone: stretched.
    UiDrawList list;
    list.screenWidth = kW * 2;
    list.screenHeight = kH * 2;
    // A scope-like overlay: a solid rim over the lower three quarters of the left third, a
    // see-through tint over the middle, a picture whose left half is opaque over the right third.
    list.quads.push_back(QuadOver({0, 0, 2 * kW / 3.0f, 1.5f * kH}, Color::Green));
    list.quads.push_back(QuadOver({2 * kW / 3.0f, 0, 2 * kW / 3.0f, 2.0f * kH}, Color::White.WithAlpha(0.25f)));
    auto half = std::make_shared<Image>();
    half->width = 4;
    half->height = 1;
    half->pixels = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 0, 255, 0, 255, 0};
    UiQuad picture = QuadOver({4 * kW / 3.0f, 0, 2 * kW / 3.0f, 2.0f * kH}, Color::White);
    picture.image = half;
    list.quads.push_back(picture);
    UiQuad round = QuadOver({0, 0, 40, 40}, Color::Blue);  // masked to a circle: covers only part of its square
    round.circleCenter = {20, 20};
    round.circleRadius = 20;
    list.quads.push_back(round);
    renderer.SetUiSource([&] { return &list; });
    WallAcrossTheView();
    Image img = Draw();
    EXPECT_EQ(renderer.Stats().uiOccluders, 2) << "the solid rim and the half-opaque picture";
    ExpectNear(At(img, {kW / 6, kH / 2}), {0, 255, 0}, 1, "under the solid rim: the rim");
    ExpectNear(At(img, {kW / 2, kH / 2}), {255, 64, 64}, 3, "under the tint: the wall shows through");
    ExpectNear(At(img, {kW * 2 / 3 + 4, kH / 2}), {255, 0, 255}, 2, "opaque half of the picture");
    ExpectNear(At(img, {kW - 3, kH / 2}), {255, 0, 0}, 2, "transparent half: the wall");
    ExpectNear(At(img, {kW / 6, kH * 3 / 4 - 3}), {0, 255, 0}, 1, "rim to its top edge");
    ExpectNear(At(img, {kW / 6, kH - 3}), {255, 0, 0}, 2, "above the rim: the wall");
    // Nothing is left of the interface: the whole wall again, so no mask stays behind.
    list.quads.clear();
    img = Draw();
    EXPECT_EQ(renderer.Stats().uiOccluders, 0);
    for (IVec2 p : {IVec2{kW / 6, kH / 2}, IVec2{kW - 3, kH / 2}, IVec2{3, 3}}) ExpectNear(At(img, p), {255, 0, 0}, 2, "wall");
}

TEST_F(RenderTest, MeshesWhollyUnderSolidBandsOfTheInterfaceAreNotDrawnAndTheRestAre) {
    // Scope-like: solid bands over the left and right thirds, full height; the middle is open.
    UiDrawList list = ViewSizedList();
    auto band = [](float x0, float x1) {
        UiQuad q;
        q.corners[0] = {x0, -10};
        q.corners[1] = {x1, -10};
        q.corners[2] = {x1, kH + 10.0f};
        q.corners[3] = {x0, kH + 10.0f};
        q.color = Color::Green;
        return q;
    };
    list.quads.push_back(band(-10, kW / 3.0f));
    list.quads.push_back(band(2 * kW / 3.0f, kW + 10.0f));
    renderer.SetUiSource([&] { return &list; });
    // Half a unit wide each: one under the left band, one across the left band's edge, one in the middle.
    auto xAt = [this](float px) {  // world x at z 0 of a pixel column, through the main view
        float lo = -10, hi = 10;
        for (int k = 0; k < 40; ++k) {
            const float mid = (lo + hi) / 2;
            (Project(main, {mid, 1, 0}).x < px ? lo : hi) = mid;
        }
        return lo;
    };
    const float left = xAt(kW / 3.0f);
    MeshRenderer* under = Box({left - 1.0f, 1, 0}, Color::Red);
    MeshRenderer* across = Box({left, 1, 0}, Color::Red);
    MeshRenderer* open = Box({0, 1, 0}, Color::Blue);
    for (MeshRenderer* r : {under, across, open}) r->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    Image img = Draw();
    EXPECT_EQ(renderer.Stats().meshes, 2) << "the box under the band is left out";
    ExpectNear(At(img, Project(main, {left + 0.15f, 1, -0.25f})), {255, 0, 0}, 2, "the one across the edge shows its open part");
    ExpectNear(At(img, Project(main, {0, 1, -0.25f})), {0, 0, 255}, 2, "the open middle");
    ExpectNear(At(img, Project(main, {left - 1.0f, 1, -0.25f})), {0, 255, 0}, 1, "the band over the other");
    // Without the bands all three draw.
    list.quads.clear();
    Draw();
    EXPECT_EQ(renderer.Stats().meshes, 3);
}

TEST_F(RenderTest, SolidBandsLeftToTheWindowClearGiveTheSamePixelsAsDrawnOnes) {
    // A scope over a sky-gradient view: dark bands over the outer thirds, a half-clear picture
    // drawn before them across the left band's edge, a tint after them over the right band, a
    // second view in the top-left corner, and a box across the left band's edge. Plain-colour
    // bands may come from the window's clear; the same bands as opaque pictures are drawn in full.
    RenderSettings::skyGradient = true;
    RenderSettings::skyColor = Color::Blue;
    RenderSettings::skyHorizonColor = Color::White;
    const Color rim(0.03f, 0.03f, 0.03f, 1);
    auto white = std::make_shared<Image>();
    white->width = white->height = 1;
    white->pixels = {255, 255, 255, 255};
    auto frame = [&](bool pictureBands) {
        UiDrawList list = ViewSizedList();
        list.quads.push_back(QuadOver({kW / 3.0f - 12, 10}, {kW / 3.0f + 12, 50}, Color(1, 0, 0, 0.5f)));
        std::vector<UiQuad> bands = {QuadOver({-10, -10}, {kW / 3.0f, kH + 10.0f}, rim),
                                     QuadOver({2 * kW / 3.0f, -10}, {kW + 10.0f, kH + 10.0f}, rim)};
        for (UiQuad& b : bands) {
            if (pictureBands) b.image = white;
            list.quads.push_back(b);
        }
        list.quads.push_back(QuadOver({2 * kW / 3.0f - 8, 60}, {kW - 20.0f, 90}, Color(1, 1, 1, 0.5f)));
        renderer.SetUiSource([list] { return &list; });
        return Draw();
    };
    Box({0, 1, 0}, Color::Red)->transform()->SetLocalScale({2.2f, 0.5f, 0.5f});
    views = {main, CameraView::Perspective({0, 1, -5}, {0, 0, 0}, 30, {0, 0.75f, 0.25f, 0.25f}, 1)};
    const Image cleared = frame(false), drawn = frame(true);
    ASSERT_EQ(cleared.pixels.size(), drawn.pixels.size());
    int differ = 0;
    for (std::size_t k = 0; k < cleared.pixels.size(); k += 4)
        differ += cleared.pixels[k] != drawn.pixels[k] || cleared.pixels[k + 1] != drawn.pixels[k + 1] ||
                  cleared.pixels[k + 2] != drawn.pixels[k + 2];
    EXPECT_EQ(differ, 0) << "pixels that differ between the cleared and the drawn bands";
    ExpectNear(At(cleared, {10, 20}), {8, 8, 8}, 0, "band");
    ExpectNear(At(cleared, {kW / 3 - 6, 30}), {8, 8, 8}, 0, "band over the picture before it");
    ExpectNear(At(cleared, {10, kH - 10}), {8, 8, 8}, 0, "band over the second view");
    ExpectNear(At(cleared, {kW - 30, 75}), {131, 131, 131}, 2, "the tint after it blends over the band");
}

TEST_F(RenderTest, ALargePictureLeavesOutOnlyItsClearPartsAndHidesTheViewUnderItsOpaqueOnes) {
    // A lens-like picture: clear in the middle, a half-dark ring, black beyond.
    auto lens = RoundPicture([](float r, unsigned char* p) { p[3] = r < 0.5f ? 0 : r < 0.8f ? 128 : 255; });
    UiDrawList list = ViewSizedList();
    UiQuad q;
    // Turned a quarter: its picture's bottom edge runs up the screen's right side.
    q.corners[0] = {kW, 0};
    q.corners[1] = {kW, kH};
    q.corners[2] = {0, kH};
    q.corners[3] = {0, 0};
    q.uvs[0] = {0, 0}; q.uvs[1] = {1, 0}; q.uvs[2] = {1, 1}; q.uvs[3] = {0, 1};
    q.color = Color::White;
    q.image = lens;
    list.quads.push_back(q);
    renderer.SetUiSource([&] { return &list; });
    WallAcrossTheView();
    Image img = Draw();
    EXPECT_EQ(renderer.Stats().uiOccluders, 1) << "its opaque corners hide the view";
    ExpectNear(At(img, {kW / 2, kH / 2}), {255, 0, 0}, 2, "clear middle: the wall");
    // Screen point -> picture point: x runs along v, y along u.
    auto onPicture = [](float u, float v) { return IVec2{static_cast<int>((1 - v) * kW), static_cast<int>(u * kH)}; };
    ExpectNear(At(img, onPicture(0.5f, 0.5f + 0.65f / 2)), {127, 0, 0}, 3, "the ring blends half");
    ExpectNear(At(img, onPicture(0.5f + 0.65f / 2, 0.5f)), {127, 0, 0}, 3, "all round");
    ExpectNear(At(img, onPicture(0.03f, 0.03f)), {0, 0, 0}, 1, "black corner");
    ExpectNear(At(img, onPicture(0.5f, 0.5f + 0.45f / 2)), {255, 0, 0}, 2, "just inside the ring: the wall");
}

TEST_F(RenderTest, ALargePictureUnderARoundMaskDrawsAllOfTheCircleAndNothingOutside) {
    // A half-clear blue picture over the whole window, masked to a circle (the scope's lens): its
    // parts wholly outside the circle are left out, the rest blends as before, to the rim.
    auto tint = std::make_shared<Image>();
    tint->width = tint->height = 16;
    tint->pixels.clear();
    for (int k = 0; k < 16 * 16; ++k) tint->pixels.insert(tint->pixels.end(), {0, 0, 255, 128});
    UiDrawList list = ViewSizedList();
    UiQuad q;
    q.corners[0] = {0, 0};
    q.corners[1] = {kW, 0};
    q.corners[2] = {kW, kH};
    q.corners[3] = {0, kH};
    q.uvs[0] = {0, 0}; q.uvs[1] = {1, 0}; q.uvs[2] = {1, 1}; q.uvs[3] = {0, 1};
    q.image = tint;
    const Vec2 centre(kW / 2.0f, kH / 2.0f);
    q.circleCenter = centre;
    q.circleRadius = 50;
    list.quads.push_back(q);
    renderer.SetUiSource([&] { return &list; });
    WallAcrossTheView();
    const Image img = Draw();
    auto at = [&](float radius, float degrees) {
        const float a = glm::radians(degrees);
        return At(img, {static_cast<int>(centre.x + radius * std::cos(a)), static_cast<int>(centre.y + radius * std::sin(a))});
    };
    const Rgb blended{127, 0, 128}, wallOnly{255, 0, 0};
    ExpectNear(at(0, 0), blended, 2, "the middle");
    for (float deg : {0.0f, 30.0f, 45.0f, 135.0f, 225.0f, 300.0f}) {
        ExpectNear(at(47, deg), blended, 2, "just inside the rim");
        ExpectNear(at(53, deg), wallOnly, 2, "just outside the rim");
    }
    ExpectNear(At(img, {2, 2}), wallOnly, 2, "a corner");
}

TEST_F(RenderTest, APicturesPartsOfOneColourDrawnPlainGiveTheVeryPixelsThePictureGives) {
    // Black opaque corners, a ring of one half-clear colour, a soft blend between, clear inside:
    // drawn alone, its parts of one colour go as plain colour; drawn in a run of two quads of the
    // same picture (the second one tiny and apart), every part samples the picture.
    auto lens = RoundPicture([](float r, unsigned char* p) {
        const unsigned char ring[4] = {200, 120, 40, 160}, black[4] = {0, 0, 0, 255};
        const unsigned char soft[4] = {90, 140, 230, static_cast<unsigned char>(std::clamp((r - 0.3f) * 400.0f, 0.0f, 255.0f))};
        std::copy_n(r < 0.3f ? p : r < 0.55f ? soft : r < 0.9f ? ring : black, 4, p);
    });
    WallAcrossTheView(Color(0.2f, 0.6f, 0.9f));
    struct Case {
        Color tint;
        float circle;
    };
    for (const Case& c : {Case{Color::White, 0}, Case{Color(0.7f, 0.35f, 1, 1), 0}, Case{Color::White, 55}, Case{Color(0, 0, 0, 1), 0}}) {
        UiDrawList list = ViewSizedList();
        UiQuad q = QuadOver({0, 0}, {kW, kH}, c.tint);  // large enough to go by its cells
        q.image = lens;
        q.circleCenter = {80, 60};
        q.circleRadius = c.circle;
        list.quads.push_back(q);
        renderer.SetUiSource([&] { return &list; });
        const Image alone = Draw();
        UiQuad tiny = QuadOver({2, 2}, {4, 4}, c.tint);
        tiny.image = lens;
        tiny.circleCenter = q.circleCenter;
        tiny.circleRadius = c.circle > 0 ? 200 : 0;
        list.quads.push_back(tiny);
        const Image sampled = Draw();
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 8; x < kW; ++x)
                for (int k = 0; k < 3; ++k) differ += alone.pixels[(y * kW + x) * 4 + k] != sampled.pixels[(y * kW + x) * 4 + k];
        EXPECT_EQ(differ, 0) << "tint " << c.tint.r << " " << c.tint.g << ", circle " << c.circle;
        if (c.circle == 0 && c.tint == Color::White) {
            ExpectNear(At(alone, {2, 2}), {0, 0, 0}, 1, "black corner");
            ExpectNear(At(alone, {80, 60 + 43}), {144, 132, 111}, 3, "the ring over the wall");
        }
    }
}

TEST_F(RenderTest, ALargePictureMovedTintedOrRepaintedBetweenFramesIsDrawnAsItNowIs) {
    // Its parts are worked out once and kept while it is drawn the same way: a change of place,
    // colour or pixels must not draw the parts kept from before.
    auto picture = std::make_shared<Image>();
    picture->width = picture->height = 256;
    picture->pixels.assign(256 * 256 * 4, 0);
    auto paint = [&](int x0, unsigned char r) {  // a solid bar across, the rest clear
        std::fill(picture->pixels.begin(), picture->pixels.end(), 0);
        for (int y = 0; y < 256; ++y)
            for (int x = x0; x < x0 + 48; ++x) std::copy_n(std::array<unsigned char, 4>{r, 40, 40, 255}.data(), 4, &picture->pixels[(y * 256 + x) * 4]);
        ++picture->version;
    };
    paint(16, 250);
    UiDrawList list = ViewSizedList();
    list.quads.push_back(QuadOver({0, 0}, {150, 120}, Color::White));
    list.quads[0].image = picture;
    renderer.SetUiSource([&] { return &list; });
    auto bar = [](const Image& img, int x) { return At(img, {x, 60}); };
    Image img = Draw();
    ExpectNear(bar(img, 20), {250, 40, 40}, 2, "the bar");
    ExpectNear(bar(img, 100), {0, 0, 0}, 2, "clear");
    for (Vec2& c : list.quads[0].corners) c.x += 10;  // moved
    img = Draw();
    ExpectNear(bar(img, 12), {0, 0, 0}, 2, "moved: not where it was");
    ExpectNear(bar(img, 30), {250, 40, 40}, 2, "moved: where it is");
    list.quads[0].color = Color(0.5f, 1, 1, 1);  // tinted
    img = Draw();
    ExpectNear(bar(img, 30), {125, 40, 40}, 2, "tinted");
    list.quads[0].color = Color::White;
    paint(160, 120);  // repainted
    img = Draw();
    ExpectNear(bar(img, 30), {0, 0, 0}, 2, "repainted: the old bar is gone");
    ExpectNear(bar(img, 110), {120, 40, 40}, 2, "repainted: the new bar");
}

TEST_F(RenderTest, ALargePictureUnderARoundMaskHidesTheViewUnderItsOpaqueRingAndNotInsideIt) {
    // A lens picture of 256 texels, opaque from 0.8 of its radius out, clear inside, under a
    // round mask as large as the picture: the ring joins the depth mask in small cells.
    auto lens = std::make_shared<Image>();
    lens->width = lens->height = 256;
    lens->pixels.assign(256 * 256 * 4, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const float r = std::hypot((x + 0.5f) / 128 - 1, (y + 0.5f) / 128 - 1);
            if (r >= 0.8f) std::copy_n(std::array<unsigned char, 4>{90, 60, 30, 255}.data(), 4, &lens->pixels[(y * 256 + x) * 4]);
        }
    UiDrawList list = ViewSizedList();
    UiQuad q = QuadOver({30, 10}, {130, 110}, Color::White);
    q.image = lens;
    q.circleCenter = {80, 60};
    q.circleRadius = 50;
    list.quads.push_back(q);
    renderer.SetUiSource([&] { return &list; });
    WallAcrossTheView();
    const Image img = Draw();
    EXPECT_EQ(renderer.Stats().uiOccluders, 1) << "its ring hides the view";
    auto at = [&](float radius, float degrees) {
        const float a = glm::radians(degrees);
        return At(img, {static_cast<int>(80 + radius * std::cos(a)), static_cast<int>(60 + radius * std::sin(a))});
    };
    for (float deg : {0.0f, 20.0f, 45.0f, 100.0f, 200.0f, 290.0f}) {
        ExpectNear(at(37, deg), {255, 0, 0}, 2, "just inside the ring: the wall");
        ExpectNear(at(45, deg), {90, 60, 30}, 2, "the ring");
        ExpectNear(at(51.5f, deg), {255, 0, 0}, 2, "just outside the circle: the wall");
    }
}

TEST_F(RenderTest, ParticlesBlendOrAddAndFadeIntoFogLikeEverythingElse) {
    // Soft particles, blended and additive, near and far, with and without fog.
    struct Case {
        bool additive, fog;
        Rgb nearCentre, farCentre;
    };
    const Case cases[] = {
        {false, false, {255, 255, 255}, {255, 255, 255}},
        {true, false, {255, 255, 255}, {255, 255, 255}},
        {false, true, {248, 255, 248}, {0, 255, 0}},  // near: a touch of fog; far: the fog's colour
        {true, true, {255, 255, 255}, {0, 0, 0}},     // far: adds nothing
    };
    for (const Case& c : cases) {
        ParticleSystem* systems[2] = {};
        for (int k = 0; k < 2; ++k) {
            auto* go = GameObject::Create("fx");
            go->SetActive(false);
            go->transform()->SetPosition(k ? Vec3(0, 1, 60) : Vec3(-1.5f, 1, -2));
            auto* fx = go->AddComponent<ParticleSystem>();
            fx->playOnAwake = false;
            go->SetActive(true);
            fx->startSpeed = 0;
            fx->startSize = fx->endSize = k ? 12.0f : 0.6f;
            fx->startColor = fx->endColor = Color::White;
            fx->additive = c.additive;
            fx->Emit(40);
            systems[k] = fx;
        }
        RenderSettings::fog = c.fog;
        RenderSettings::fogColor = Color::Green;
        RenderSettings::fogDensity = 0.05f;  // visibility 0.97 near, nothing far
        const Image img = Draw();
        ExpectNear(At(img, Project(main, {-1.5f, 1, -2})), c.nearCentre, 3, c.additive ? "near, additive" : "near, blended");
        ExpectNear(At(img, Project(main, {0, 1, 60})), c.farCentre, 3, c.additive ? "far, additive" : "far, blended");
        EXPECT_NEAR(At(img, {2, 2}).r, 0, 1) << "nothing beside them";
        for (ParticleSystem* fx : systems) DestroyImmediate(fx->gameObject());
    }
}

TEST_F(RenderTest, RoundMeshesFarAwayDrawFromCoarseCopiesAndStillCoverTheirPixels) {
    auto* go = GameObject::Create("ball");
    auto* ball = go->AddComponent<MeshRenderer>();
    ball->primitive = PrimitiveType::Sphere;
    ball->material.color = Color::Red;
    ball->material.unlit = true;
    auto full = Mesh::Primitive(PrimitiveType::Sphere);
    struct Case {
        float distance;
        const Mesh* expect;
    } cases[] = {{2, full.get()}, {4, full->coarser.get()}, {12, full->coarser->coarser.get()}};  // 26, 13, 4 pixels radius
    for (const Case& c : cases) {
        const Vec3 at(0, 1, -5 + c.distance);
        go->transform()->SetPosition(at);
        Image img = Draw();
        EXPECT_EQ(renderer.Stats().triangles, static_cast<int>(c.expect->indices.size() / 3)) << c.distance << " units";
        ExpectNear(At(img, Project(main, at)), {255, 0, 0}, 2, "centre");
        // Just inside and well outside its outline, left and right.
        const float r = 0.5f;
        for (float side : {-1.0f, 1.0f}) {
            ExpectNear(At(img, Project(main, at + Vec3(side * r * 0.6f, 0, -r))), {255, 0, 0}, 2, "inside the outline");
            ExpectNear(At(img, Project(main, at + Vec3(side * r * 1.6f, 0, 0))), {0, 0, 0}, 2, "outside the outline");
        }
    }
}

TEST_F(RenderTest, TransparentMeshesBlendFarToNearWhateverTheirOrderInTheScene) {
    Box({0, 1, 6}, Color::White);
    MeshRenderer* nearGlass = Box({0, 1, 0}, Color::Red.WithAlpha(0.5f));
    MeshRenderer* farGlass = Box({0, 1, 3}, Color::Blue.WithAlpha(0.5f));
    nearGlass->material.transparent = farGlass->material.transparent = true;
    // Red over (blue over white): red 0.5 + 0.25 white; blue 0.25 + 0.25 white.
    ExpectNear(At(Draw(), Project(main, {0, 1, -0.5f})), {191, 64, 128}, 4, "near glass last");
    nearGlass->transform()->SetPosition({0, 1, 4.5f});
    farGlass->transform()->SetPosition({0, 1, -1});
    // Now blue is nearer: blue over (red over white).
    ExpectNear(At(Draw(), Project(main, {0, 1, -1.5f})), {128, 64, 191}, 4, "order follows distance");
}

TEST_F(RenderTest, SunShadowsFallWhereTheSunSaysInTheRunAndTheScopeView) {
    RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};
    auto* sunObj = GameObject::Create("sun");
    auto* sun = sunObj->AddComponent<Light>();
    sunObj->transform()->SetEulerAngles({45, 90, 0});
    const Vec3 along = sunObj->transform()->Forward();
    ASSERT_NEAR(along.x, 0.7071f, 1e-3f) << "the light travels towards +x and down at 45 degrees";
    ASSERT_NEAR(along.y, -0.7071f, 1e-3f);
    sun->intensity = 1;
    auto lit = [this](Vec3 pos, Vec3 scale) {
        MeshRenderer* r = Box(pos, Color::White, false);
        r->transform()->SetLocalScale(scale);
        r->material.detail = SurfaceDetail::Plain;
        return r;
    };
    lit({0, -0.1f, 60}, {80, 0.2f, 200});  // the ground, its top at 0
    // Blocks 2 high and 6 long: their shadows run 2 units towards +x. One near for the run view,
    // one 60 units out for the scope.
    lit({0, 1, 4}, {1, 2, 6});
    lit({0, 1, 60}, {1, 2, 6});
    // A tall wall out of the run view to the left throws its shadow into it.
    lit({-20, 9, 14}, {1, 18, 4});
    auto brightness = [](Rgb c) { return c.r + c.g + c.b; };
    struct Case {
        const char* what;
        CameraView view;
        Vec3 post;
    } cases[] = {
        {"run view", CameraView::Perspective({0, 8, -8}, {33.7f, 0, 0}, 60), {0, 0, 4}},
        {"scope view", CameraView::Perspective({0, 8, -8}, {6.71f, 0, 0}, 8), {0, 0, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        views = {c.view};
        Image img = Draw();
        EXPECT_GT(renderer.Stats().shadowCasters, 0);
        const int shade = brightness(At(img, Project(c.view, c.post + Vec3(1.5f, 0, 0))));
        const int sunSide = brightness(At(img, Project(c.view, c.post + Vec3(-1.5f, 0, 0))));
        const int past = brightness(At(img, Project(c.view, c.post + Vec3(1.5f, 0, 4.5f))));
        EXPECT_LT(shade * 2, sunSide) << "the post's shadow lies on its far side from the sun";
        EXPECT_LT(shade * 2, past) << "and only behind it";
        EXPECT_GT(sunSide, 3 * 200) << "the lit ground is bright";
    }
    views = {cases[0].view};
    Image img = Draw();
    const int wallShade = brightness(At(img, Project(cases[0].view, {-4, 0, 14})));
    const int beside = brightness(At(img, Project(cases[0].view, {-4, 0, 10})));
    EXPECT_LT(wallShade * 2, beside) << "a caster outside the view still casts into it";
}

TEST_F(RenderTest, LampsLightWhatTheyReachAndALongStreetUnderARowOfThemStaysWhole) {
    RenderSettings::ambientLight = Color::Black;
    auto lamp = [](Vec3 at) {
        auto* go = GameObject::Create("lamp");
        go->transform()->SetPosition(at);
        auto* l = go->AddComponent<Light>();
        l->type = LightType::Point;
        l->range = 5;
        l->intensity = 2;
        return l;
    };
    for (float x : {-15.0f, 0.0f, 15.0f}) lamp({x, 2, 0});
    // A street 45 long under all three (drawn in pieces, one seam right under the middle lamp).
    MeshRenderer* street = Box({0, -0.5f, 0}, Color::White, false);
    street->transform()->SetLocalScale({45, 1, 6});
    street->material.detail = SurfaceDetail::Plain;
    MeshRenderer* far = Box({0, 0.5f, 20}, Color::White, false);  // out of every lamp's reach
    far->material.detail = SurfaceDetail::Plain;
    const CameraView top = CameraView::Perspective({0, 30, 5}, {90, 0, 0}, 90);
    views = {top};
    Image img = Draw();
    auto brightness = [&](Vec3 p) {
        Rgb c = At(img, Project(top, p));
        return c.r + c.g + c.b;
    };
    for (float x : {-15.0f, 0.0f, 15.0f}) EXPECT_GT(brightness({x, 0, 0}), 3 * 150) << "under the lamp at " << x;
    EXPECT_LT(brightness({7.5f, 0, 0}), 9) << "between lamps: dark";
    EXPECT_LT(brightness({0, 1, 20}), 9) << "a box no lamp reaches";
    // The same distance from the middle lamp on both sides of the seam under it: the same light.
    EXPECT_NEAR(brightness({-0.6f, 0, 1.0f}), brightness({0.6f, 0, 1.0f}), 6) << "no step at a piece's edge";
    EXPECT_NEAR(brightness({-14.4f, 0, 1.0f}), brightness({-15.6f, 0, 1.0f}), 6) << "the end lamps light whole pools too";
}

TEST_F(RenderTest, MeshesAlikeInARowGoInOneDrawAndEachKeepsItsOwnPlaceAndColour) {
    // Four unlit meshes in a row across the view, near to far: two boxes, a sphere, a box. The two
    // boxes are one draw; the sphere between breaks the run, so the far box is a draw of its own.
    // A lit box and a see-through one get programs of their own.
    const Color colours[] = {Color::Red, Color::Green, Color::Blue, Color::White};
    const float xs[] = {-0.8f, 0.8f, 2.0f, -2.4f};
    for (int k = 0; k < 4; ++k) {
        MeshRenderer* r = Box({xs[k], 1, 0}, colours[k]);
        r->transform()->SetLocalScale({0.8f, 0.8f, 0.8f});
        if (k == 2) r->primitive = PrimitiveType::Sphere;
    }
    Image img = Draw();
    EXPECT_EQ(renderer.Stats().meshes, 4);
    EXPECT_EQ(renderer.Stats().drawCalls, 3) << "the near boxes | the sphere | the far box";
    const Rgb want[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int k = 0; k < 4; ++k) ExpectNear(At(img, Project(main, {xs[k], 1, -0.4f})), want[k], 1, "each box its own colour");
    // Nothing between them: the per-instance places put each where it belongs.
    ExpectNear(At(img, Project(main, {-1.6f, 1, -0.4f})), {0, 0, 0}, 1, "the gap between the two on the left");
    MeshRenderer* lit = Box({0, -0.2f, 0}, Color::Red, false);
    lit->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    MeshRenderer* glass = Box({0, 2.2f, 0}, Color::Green);
    glass->material.transparent = true;
    glass->material.color = Color(0, 1, 0, 0.5f);
    glass->transform()->SetLocalScale({0.5f, 0.5f, 0.5f});
    img = Draw();
    EXPECT_EQ(renderer.Stats().meshes, 6);
    EXPECT_EQ(renderer.Stats().drawCalls, 5) << "the lit and the see-through box draw apart";
    ExpectNear(At(img, Project(main, {0, 2.2f, -0.3f})), {0, 128, 0}, 2, "half the green over the black sky");
}

TEST_F(RenderTest, AMeshReachingIntoTheViewFromOutsideItIsDrawn) {
    // Its centre is far off to the right; only its left end shows.
    MeshRenderer* beam = Box({45, 1, 0}, Color::Red);
    beam->transform()->SetLocalScale({90, 0.5f, 0.5f});
    Image img = Draw();
    EXPECT_EQ(renderer.Stats().drawCalls, 1);
    ExpectNear(At(img, Project(main, {1.5f, 1, -0.25f})), {255, 0, 0}, 2, "its end in view");
    beam->transform()->SetPosition({-45, 1, 0});
    ExpectNear(At(Draw(), Project(main, {-1.5f, 1, -0.25f})), {255, 0, 0}, 2, "and from the left");
}

TEST_F(RenderTest, ScreenshotWritesAValidPngOfTheFrame) {
    Box({0, 1, 0}, Color::Red);
    auto path = std::filesystem::temp_directory_path() / "ls_render_test_shot.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(renderer.Screenshot(path.string(), kW, kH));
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << "not a readable PNG";
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    // PNG rows go top first: the box centre in bottom-left pixels maps to row h-1-y.
    IVec2 p = Project(main, {0, 1, -0.5f});
    const unsigned char* px = data + (static_cast<std::size_t>(h - 1 - p.y) * w + p.x) * 4;
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(px[3], 255);
    stbi_image_free(data);
    EXPECT_FALSE(renderer.Screenshot("/nonexistent-dir/shot.png", kW, kH));
}

TEST_F(RenderTest, DisabledRenderersAndHiddenObjectsAreNotDrawn) {
    MeshRenderer* a = Box({0, 1, 0}, Color::Red);
    MeshRenderer* b = Box({1, 1, 0}, Color::Red);
    Box({-1, 1, 0}, Color::Red);
    a->SetEnabled(false);
    b->gameObject()->SetActive(false);
    Draw();
    EXPECT_EQ(renderer.Stats().drawCalls, 1);
}

// ---- the window: events become engine input and window events

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Gl::window) GTEST_SKIP() << "no GLES 3.0 context can be made here";
        Gl::window->PollEvents();  // drain what the driver queued by itself
        Input::Reset();
        id = SDL_GetWindowID(Gl::window->Handle());
    }
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = id;
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = id;
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Push(e);
    }
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void Key(SDL_Keycode key, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.keysym.sym = key;
        Push(e);
    }
    void WindowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = what;
        Push(e);
    }
    void Frame() {
        Gl::window->PollEvents();
        Input::LatchFrame();
    }
    Uint32 id = 0;
};

}  // namespace

TEST_F(WindowTest, MouseBecomesThePointerInPixelsFromTheBottomLeft) {
    Mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    Frame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::PointerPosition(), Vec2(10, kH - 20));
    Mouse(SDL_MOUSEMOTION, 30, 20);
    Frame();
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_EQ(Input::PointerDelta(), Vec2(20, 0));
    Mouse(SDL_MOUSEBUTTONUP, 30, 20);
    Frame();
    EXPECT_TRUE(Input::GetPointerUp());
    // Mouse events SDL makes up from touches are not a second pointer.
    Mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_FALSE(Input::GetPointerDown());
}

TEST_F(WindowTest, FirstFingerIsThePointerUntilItLifts) {
    Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is ignored
    Frame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(Input::PointerPosition(), Vec2(kW * 0.5f, kH * 0.75f));
    Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
    Finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    Frame();
    EXPECT_TRUE(Input::GetPointer()) << "the other finger lifting does not release the pointer";
    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(Input::PointerPosition(), Vec2(kW * 0.5f, kH * 0.5f));
}

TEST_F(WindowTest, DebugAndScreenshotKeysAndLetterKeys) {
    int debug = 0, shots = 0;
    World world;
    Object* owner = GameObject::Create("owner");
    Gl::window->OnDebugKey.Add(owner, [&] { ++debug; });
    Gl::window->OnScreenshotKey.Add(owner, [&] { ++shots; });
    Key(SDLK_F1);
    Key(SDLK_F12);
    Key(SDLK_a);
    Frame();
    EXPECT_EQ(debug, 1);
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(Input::GetDebugKeyDown());
    // Input keeps event order: the letter pressed after the debug key's
    // press-and-release shows once the release has been latched.
    bool sawA = Input::GetKeyDown(Key::A);
    Frame();
    sawA = sawA || Input::GetKeyDown(Key::A);
    EXPECT_TRUE(sawA);
    Key(SDLK_a, false);
    Key(SDLK_BACKQUOTE);
    Frame();
    EXPECT_EQ(debug, 2);
    DestroyImmediate(static_cast<GameObject*>(owner));
}

TEST_F(WindowTest, FocusLossAndMinimiseRaiseFocusChangedOncePerChange) {
    std::vector<bool> seen;
    World world;
    Object* owner = GameObject::Create("owner");
    Gl::window->OnFocusChanged.Add(owner, [&](bool f) { seen.push_back(f); });
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    DestroyImmediate(static_cast<GameObject*>(owner));
}

TEST_F(WindowTest, ResizeUpdatesTheSizeAndTheInputScreen) {
    std::vector<IVec2> sizes;
    World world;
    Object* owner = GameObject::Create("owner");
    Gl::window->OnResized.Add(owner, [&](int w, int h) { sizes.push_back({w, h}); });
    Gl::window->Resize(200, 100);
    Frame();
    EXPECT_EQ(Gl::window->Width(), 200);
    EXPECT_EQ(Gl::window->Height(), 100);
    EXPECT_EQ(Input::ScreenWidth(), 200);
    EXPECT_EQ(Input::ScreenHeight(), 100);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), IVec2(200, 100));
    Gl::window->Resize(kW, kH);
    Frame();
    EXPECT_EQ(Gl::window->Width(), kW);
    DestroyImmediate(static_cast<GameObject*>(owner));
}

TEST_F(RenderTest, MaterialTextureFollowsTheImageVersion) {
    auto tex = std::make_shared<Image>();
    tex->width = 2;
    tex->height = 1;
    tex->id = 4242;
    tex->pixels = {255, 0, 0, 255, 0, 0, 255, 255};  // red texel left (u 0), blue right (u 1)
    MeshRenderer* quad = Box({0, 1, 0}, Color::White);
    quad->primitive = PrimitiveType::Quad;
    quad->gameObject()->transform()->SetLocalScale({2, 2, 1});
    quad->material.texture = tex;
    IVec2 left = Project(main, {-0.6f, 1, 0}), right = Project(main, {0.6f, 1, 0});
    Image img = Draw();
    ExpectNear(At(img, left), {255, 0, 0}, 2, "left texel");
    ExpectNear(At(img, right), {0, 0, 255}, 2, "right texel");
    // Edited pixels show once the version changes.
    tex->pixels = {0, 255, 0, 255, 0, 255, 0, 255};
    ExpectNear(At(Draw(), left), {255, 0, 0}, 2, "same version: the uploaded copy");
    ++tex->version;
    ExpectNear(At(Draw(), left), {0, 255, 0}, 2, "new version: uploaded again");
}

TEST_F(RenderTest, CameraComponentsDrawByDepthWithTheirViewportClearAndLayers) {
    renderer.SetCameraSource(nullptr);  // back to the scene's Camera components
    Box({0, 1, 0}, Color::Red);
    MeshRenderer* hidden = Box({0, 1, -2}, Color::Blue);
    hidden->gameObject()->layer = 5;
    auto* scopeObj = GameObject::Create("Scope");
    scopeObj->transform()->SetPosition({0, 1, -5});
    auto* scope = scopeObj->AddComponent<Camera>();
    scope->depth = 1;
    scope->rect = {0, 0, 0.25f, 0.25f};
    scope->clearFlags = CameraClearFlags::SolidColor;
    scope->backgroundColor = Color::Green;
    scope->fieldOfView = 5;  // sees only the red box's face
    auto* mainObj = GameObject::Create("Main");
    mainObj->transform()->SetPosition({0, 1, -5});
    auto* cam = mainObj->AddComponent<Camera>();
    cam->cullingMask = ~(1 << 5);
    cam->fieldOfView = 60;
    Image img = Draw();
    EXPECT_EQ(renderer.Stats().cameras, 2);
    ExpectNear(At(img, {kW / 2, kH / 2}), {255, 0, 0}, 2, "main: the layer-5 box in front is culled");
    ExpectNear(At(img, {kW / 8, kH / 8}), {0, 0, 255}, 2, "scope sees everything: the blue box");
    ExpectNear(At(img, {kW / 2, kH - 3}), {0, 0, 0}, 2, "main sky");
    scope->cullingMask = ~(1 << 5);
    img = Draw();
    ExpectNear(At(img, {kW / 8, kH / 8}), {255, 0, 0}, 2, "scope narrow view fills with the red face");
    scope->fieldOfView = 60;
    scope->transform()->SetPosition({50, 1, -5});
    img = Draw();
    ExpectNear(At(img, {kW / 8, kH / 8}), {0, 255, 0}, 2, "scope background colour");
    scope->SetEnabled(false);
    img = Draw();
    EXPECT_EQ(renderer.Stats().cameras, 1);
    ExpectNear(At(img, {kW / 8, kH / 8}), {0, 0, 0}, 2, "disabled camera draws nothing");
}
