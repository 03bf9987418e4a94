// longshot_demo: the render demo scene in a window or offscreen.
//   longshot_demo [--offscreen] [--width W] [--height H] [--frames N] [--screenshot out.png] [--scope]
#include <CLI/CLI.hpp>


#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "DemoScene.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_render/Renderer.hpp"
#include "engine_ui/DrawList.hpp"

#ifdef LS_DEMO_HAS_UI
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#endif
#ifdef LS_DEMO_HAS_INPUT
#include "engine_input/Input.hpp"
#endif

using namespace engine;

namespace {

#ifdef LS_DEMO_HAS_UI
// A panel: an image, a fill bar, a label and a button, on a 1280 x 720 canvas.
void BuildPanel(float* fill) {
    auto* canvasObj = GameObject::Create("Canvas");
    auto* canvas = canvasObj->AddComponent<Canvas>();
    canvas->referenceResolution = {1280, 720};
    // Both anchors sit on one point, so sizeDelta is the full size, and the pivot pins the
    // rectangle's top-left corner to pos. With anchor (0, 1), pos (24, -24) and size (360, 200) on
    // the 720 high canvas, the top lies at 696 and the bottom at 496.
    auto rect = [&](Component* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
        auto* go = GameObject::Create(name, parent->transform());
        auto* r = go->AddComponent<UiRect>();
        r->anchorMin = r->anchorMax = anchor;
        r->pivot = {0, 1};
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    };
    UiRect* panel = rect(canvas, "Panel", {0, 1}, {24, -24}, {360, 200});
    panel->gameObject()->AddComponent<UiImage>()->color = {0.08f, 0.1f, 0.14f, 0.8f};

    // The image: a small generated checker.
    auto checker = std::make_shared<Image>();
    checker->width = checker->height = 8;
    checker->id = Image::NextId();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Integer halving makes cells of two pixels: x = 0 and 1 share a cell, x = 2 flips the
            // colour, giving 4 x 4 cells.
            bool on = (x / 2 + y / 2) % 2 == 0;
            // Four bytes per pixel are appended row by row, so the loops must keep y outside and x
            // inside to match width and height.
            checker->pixels.insert(checker->pixels.end(), {static_cast<unsigned char>(on ? 250 : 40),
                                                           static_cast<unsigned char>(on ? 200 : 40), 40, 255});
        }
    UiRect* icon = rect(panel, "Icon", {0, 1}, {16, -16}, {64, 64});
    icon->gameObject()->AddComponent<UiImage>()->sprite = Sprite{checker, {0, 0, 0, 0}, "checker"};

    UiRect* label = rect(panel, "Label", {0, 1}, {96, -20}, {250, 56});
    auto* text = label->gameObject()->AddComponent<UiText>();
    text->text = "<b>LONGSHOT</b> demo";
    text->fontSize = 28;

    UiRect* barBack = rect(panel, "BarBack", {0, 1}, {16, -100}, {328, 22});
    barBack->gameObject()->AddComponent<UiImage>()->color = {0.2f, 0.2f, 0.2f, 1};
    // Takes the same rectangle as BarBack, so the part that is not filled shows the dark bar
    // behind.
    UiRect* bar = rect(panel, "Bar", {0, 1}, {16, -100}, {328, 22});
    auto* barImage = bar->gameObject()->AddComponent<UiImage>();
    barImage->color = {0.3f, 0.85f, 0.3f, 1};
    barImage->imageType = UiImageType::Filled;
    barImage->fillMethod = UiFillMethod::Horizontal;
    barImage->fillAmount = *fill;

    UiRect* button = rect(panel, "Button", {0, 1}, {16, -136}, {160, 48});
    button->gameObject()->AddComponent<UiImage>()->color = {0.9f, 0.55f, 0.1f, 1};
    auto* b = button->gameObject()->AddComponent<UiButton>();
    // The callback keeps the fill pointer, so the float must live as long as the button can be
    // clicked. The test comes before the step: 0.65 climbs to about 1.05 in four clicks, and the
    // fifth starts again at 0.1.
    b->onClick.Add([barImage, fill] {
        *fill = *fill >= 1.0f ? 0.1f : *fill + 0.1f;
        barImage->fillAmount = *fill;
        Log::Info("Demo: button clicked");
    });
    UiRect* caption = rect(button, "Caption", {0, 1}, {0, 0}, {160, 48});
    auto* ct = caption->gameObject()->AddComponent<UiText>();
    ct->text = "FIRE";
    ct->fontSize = 26;
    ct->bold = true;
    ct->alignment = TextAnchor::MiddleCenter;
}
#else
// Without the UI toolkit: the same panel's rectangles as a hand-made draw list.
UiDrawList gPanel;
// Corner i and uv i describe the same point, going round the rectangle from (x, y), so the two
// lists must be reordered together.
void AddQuad(Rect r, Color c) {
    UiQuad q;
    q.corners[0] = {r.x, r.y};
    q.corners[1] = {r.XMax(), r.y};
    q.corners[2] = {r.XMax(), r.YMax()};
    q.corners[3] = {r.x, r.YMax()};
    q.uvs[0] = {0, 0};
    q.uvs[1] = {1, 0};
    q.uvs[2] = {1, 1};
    q.uvs[3] = {0, 1};
    q.color = c;
    gPanel.quads.push_back(q);
}
// Positions are worked out by hand from the toolkit layout, with y counted from the bottom. The
// panel's top is 720 - 24 = 696, so the icon, 16 below it and 64 high, starts at 696 - 16 - 64 =
// 616.
void BuildPanel(float* fill) {
    gPanel.screenWidth = 1280;
    gPanel.screenHeight = 720;
    AddQuad({24, 496, 360, 200}, {0.08f, 0.1f, 0.14f, 0.8f});
    AddQuad({40, 616, 64, 64}, {0.98f, 0.78f, 0.16f, 1});
    AddQuad({40, 574, 328, 22}, {0.2f, 0.2f, 0.2f, 1});
    // The fill is read once, while the list is built: 0.65 gives a width of 213.2. A later change
    // to the float does not reach this quad.
    AddQuad({40, 574, 328 * *fill, 22}, {0.3f, 0.85f, 0.3f, 1});
    AddQuad({40, 512, 160, 48}, {0.9f, 0.55f, 0.1f, 1});
}
#endif

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Longshot render demo"};
    bool offscreen = false, scope = false;
    int width = 1280, height = 720, frames = 0;
    std::string screenshot, contentDir = LS_CONTENT_DIR;
    app.add_flag("--offscreen", offscreen, "render without a display (SDL offscreen driver)");
    app.add_option("--width", width, "window width in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--height", height, "window height in pixels")->check(CLI::Range(16, 8192));
    app.add_option("--frames", frames, "frames to run, 0 = until closed")->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", screenshot, "write the last frame to this PNG");
    app.add_option("--content", contentDir, "content folder");
    app.add_flag("--scope", scope, "also draw a scope view in the top-right corner");
    // The macro returns from main by itself on a bad argument or on --help, so nothing below runs
    // in those cases.
    CLI11_PARSE(app, argc, argv);
    // Offscreen there is no window for a user to close, so the endless default becomes a single
    // frame. This also gives --screenshot a last frame to catch.
    if (offscreen && frames == 0) frames = 1;

    Paths::SetContentRoots({contentDir});
    // GameObject::Create is given no world, so one has to exist before any object is built. As a
    // local of main it outlives the loop and the audio shutdown.
    World world;
#ifdef LS_DEMO_HAS_INPUT
    Input::Install(world);
#endif
    WindowOptions options;
    options.title = "Longshot demo";
    options.width = width;
    options.height = height;
    options.offscreen = offscreen;
    // Null means there is nothing to draw with. Audio is installed only after this check, so the
    // early return has no audio to shut down.
    RenderSystem* render = Render::Install(world, options);
    if (!render) {
        std::fprintf(stderr, "no GLES 3.0 context could be made\n");
        return 1;
    }
    Audio::Install(world, offscreen);

    demo::BuildScene();
    // Lives in main's frame because the panel's button keeps a pointer to it for the whole loop.
    float fill = 0.65f;
#ifdef LS_DEMO_HAS_UI
    Tweens::Install(world);
    Ui::Install(world);
    BuildPanel(&fill);
    // The renderer gets a function, not a list, so the current list is looked up at each call.
    render->GetRenderer().SetUiSource([] { return &Ui::DrawList(); });
#else
    BuildPanel(&fill);
    render->GetRenderer().SetUiSource([] { return &gPanel; });
#endif

    // The camera pans slowly over the scene; the scope looks at the figure.
    auto* mainObj = GameObject::Create("Main Camera");
    mainObj->tag = "MainCamera";
    mainObj->transform()->SetPosition({0, 2.2f, -4});
    mainObj->AddComponent<Camera>()->fieldOfView = 60;
    if (scope) {
        auto* scopeObj = GameObject::Create("Scope Camera");
        scopeObj->transform()->SetPosition({0, 2.2f, -4});
        // Over the 18 units to the figure a pitch of 2 degrees drops the view from 2.2 to about
        // 1.57, between the body's and the head's centres. The yaw of 5.5 points at x = 1.73, and
        // the figure at 1.2 still falls inside the 12 degree view.
        scopeObj->transform()->SetEulerAngles({2, 5.5f, 0});
        auto* sc = scopeObj->AddComponent<Camera>();
        sc->fieldOfView = 12;
        // Fractions of the window: 0.62 + 0.34 and 0.52 + 0.44 both end at 0.96, leaving an equal
        // share free at the right and the top.
        sc->rect = {0.62f, 0.52f, 0.34f, 0.44f};
        sc->depth = 1;
    }
    float t = 0;
    render->GetWindow().OnDebugKey.Add([] { Log::Info("Demo: debug key"); });
    render->GetWindow().OnFocusChanged.Add([](bool focused) { Log::Info(focused ? "Demo: focus back" : "Demo: focus lost"); });

    auto last = std::chrono::steady_clock::now();
    for (int frame = 0; frames == 0 || frame < frames; ++frame) {
        // The request must come before world.Frame so that it is pending when the last frame is
        // drawn. With --frames 0 no last frame is known, so none is requested.
        if (frames > 0 && frame == frames - 1 && !screenshot.empty()) render->RequestScreenshot(screenshot);
        auto now = std::chrono::steady_clock::now();
        // The fixed step offscreen makes the camera pose depend on the frame number alone, not on
        // the machine's speed.
        float dt = offscreen ? 1.0f / 60.0f : std::chrono::duration<float>(now - last).count();
        last = now;
        t += dt;
        // The yaw swings 8 degrees to either side, and a full swing takes 2 pi / 0.3, about 21
        // seconds.
        mainObj->transform()->SetEulerAngles({6, std::sin(t * 0.3f) * 8.0f, 0});
        world.Frame(dt);
        // Checked after the frame, so at least one frame runs even when quitting is requested at
        // once.
        if (render->GetWindow().QuitRequested()) break;
    }
    // A reference into the renderer, so it is read while the world and its systems still exist.
    const RendererStats& s = render->GetRenderer().Stats();
    std::printf("frames drawn: %d, draw calls: %d, triangles: %d, ui quads: %d\n", Time::frameCount, s.drawCalls,
                s.triangles, s.uiQuads);
    Audio::Shutdown();
    return 0;
}
