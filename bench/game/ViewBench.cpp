// One rendered frame of a shipped level at 1280x720 on llvmpipe, from its first
// shooting point: the run view (wide) and the scope view (narrow), with the draw
// calls each submits; the busiest level and a night level with lamps. Mesa's
// thread count comes from LP_NUM_THREADS (the phone budget is measured with 2).
// LS_VIEW_SHOT=DIR also writes each view as DIR/<level>-<run|scope>-<w>x<h>.png;
// LS_VIEW_SIZE=WxH draws another window size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "Game.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Components.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/DrawList.hpp"
#include "game_combat/Combat.hpp"
#include "game_levels/LevelAssets.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_player/PointController.hpp"

using namespace engine;

namespace {

// Level 49, the barricaded street (the busiest), and level 29, the night avenue (the most lamps).
constexpr const char* kLevels[] = {"City2_Barricade", "NewYork2_Night"};

void BM_LevelView(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const bool scope = state.range(0) != 0;
    const char* levelName = kLevels[state.range(1)];
    int width = 1280, height = 720;
    if (const char* size = std::getenv("LS_VIEW_SIZE")) std::sscanf(size, "%dx%d", &width, &height);
    Log::SetStderr(false);
    Prefs::Use(SettingsStore::InMemory());
    Paths::SetContentRoots({LS_CONTENT_DIR});
    longshot::RegisterAllTypes();
    World world;
    WindowOptions o;
    o.width = width;
    o.height = height;
    o.offscreen = true;
    o.vsync = false;
    RenderSystem* render = Render::Install(world, o);
    if (!render) {
        state.SkipWithError("no GLES 3.0 context");
        return;
    }
    Tweens::Install(world);
    Physics::Install(world);
    Nav::Install(world);
    Audio::Install(world, true);
    auto* sun = GameObject::Create("Sun");
    sun->tag = "DirectionalLight";
    sun->AddComponent<Light>();
    auto asset = game::LevelAssets::Load(levelName);
    if (!asset) {
        state.SkipWithError("no such level");
        return;
    }
    game::BuiltLevel level = game::BuildLevelContent(*asset);
    // From the first point towards its first enemy, as the scope sees it.
    Vec3 eye(0, 1.6f, 0), target(0, 1.6f, 30);
    if (!level.property->points.empty())
        if (auto* point = level.property->points[0].Get()) {
            eye = point->transform()->Position() + Vec3(0, 1.6f, 0);
            if (!point->enemyControllers.empty())
                if (auto* e = point->enemyControllers[0].Get()) target = e->transform()->Position() + Vec3(0, 1.3f, 0);
        }
    auto* camObj = GameObject::Create("Main Camera");
    camObj->transform()->SetPosition(eye);
    camObj->transform()->SetRotation(Math::LookRotation(target - eye));
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = scope ? 12.0f : 60.0f;
    Renderer& r = render->GetRenderer();
    // The scope's solid rims around its lens square (the short side less a banner above and below),
    // as the game draws them over the view; LS_VIEW_RIMS=0 leaves them out.
    UiDrawList rims;
    rims.screenWidth = width;
    rims.screenHeight = height;
    if (scope && !(std::getenv("LS_VIEW_RIMS") && std::string(std::getenv("LS_VIEW_RIMS")) == "0")) {
        const float lens = static_cast<float>(std::min(width, height) - 200), x0 = (width - lens) * 0.5f, y0 = (height - lens) * 0.5f;
        auto band = [&](float x, float y, float w, float h) {
            UiQuad q;
            q.corners[0] = {x, y};
            q.corners[1] = {x + w, y};
            q.corners[2] = {x + w, y + h};
            q.corners[3] = {x, y + h};
            q.color = Color(0.03f, 0.03f, 0.03f, 1);
            rims.quads.push_back(q);
        };
        band(0, 0, x0, static_cast<float>(height));
        band(x0 + lens, 0, x0, static_cast<float>(height));
        band(x0, 0, lens, y0);
        band(x0, y0 + lens, lens, y0);
        r.SetUiSource([&rims] { return &rims; });
    }
    world.RunFrames(3, 1.0f / 60.0f);
    if (const char* dir = std::getenv("LS_VIEW_SHOT"))
        render->Screenshot(std::string(dir) + "/" + levelName + (scope ? "-scope-" : "-run-") + std::to_string(width) + "x" +
                           std::to_string(height) + ".png");
    // The work of a frame on every thread (Mesa's rasteriser threads included): steadier than the
    // wall time on a shared machine.
    auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double cpuStart = cpuSeconds();
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);
        // Wait for the GPU so the time covers the whole frame, not just command submission.
        Image px = r.ReadPixels(1, 1);
        benchmark::DoNotOptimize(px.pixels.data());
    }
    state.counters["work_ms"] = (cpuSeconds() - cpuStart) * 1000.0 / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["drawCalls"] = r.Stats().drawCalls;
    state.counters["triangles"] = r.Stats().triangles;
}
BENCHMARK(BM_LevelView)->ArgNames({"scope", "level"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
