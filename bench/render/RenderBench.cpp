// Frame time of the demo scene offscreen (llvmpipe here), and draw calls per frame.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "DemoScene.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_render/Renderer.hpp"

using namespace engine;

static void BM_DemoFrame(benchmark::State& state) {
    // SDL picks its video driver when video starts, so this has to be set before Render::Install.
    // The 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const bool scope = state.range(2) != 0;
    World world;
    WindowOptions o;
    o.width = w;
    o.height = h;
    o.offscreen = true;
    // With vsync on, the swap could wait for the display and the result would show its refresh
    // rate instead of the frame's cost.
    o.vsync = false;
    RenderSystem* render = Render::Install(world, o);
    // Without a renderer the loop must not start, so the run is marked as failed and left here.
    if (!render) {
        state.SkipWithError("no GLES 3.0 context");
        return;
    }
    demo::BuildScene();
    auto* mainObj = GameObject::Create("Main Camera");
    mainObj->transform()->SetPosition({0, 2.2f, -4});
    mainObj->transform()->SetEulerAngles({6, 0, 0});
    mainObj->AddComponent<Camera>();
    if (scope) {
        auto* scopeObj = GameObject::Create("Scope Camera");
        scopeObj->transform()->SetPosition({0, 2.2f, -4});
        scopeObj->transform()->SetEulerAngles({2, 5.5f, 0});
        auto* sc = scopeObj->AddComponent<Camera>();
        sc->fieldOfView = 12;
        sc->rect = {0.62f, 0.52f, 0.34f, 0.44f};
        sc->depth = 1;
    }
    Renderer& r = render->GetRenderer();
    for (auto _ : state) {
        world.Frame(1.0f / 60.0f);  // simulate, draw and swap
        // Wait for the GPU so the time covers the whole frame, not just command submission.
        Image px = r.ReadPixels(1, 1);
        benchmark::DoNotOptimize(px.pixels.data());
    }
    // Read once after the loop, so the counters are the renderer's figures at the end of the run,
    // not an average over frames.
    state.counters["drawCalls"] = r.Stats().drawCalls;
    state.counters["triangles"] = r.Stats().triangles;
}
// The third argument turns the scope camera on. Wall-clock time is used because CPU time of this
// thread would leave out waiting and work done on other threads.
BENCHMARK(BM_DemoFrame)->Args({1280, 720, 0})->Args({1280, 720, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
