// The scope's per-frame cost: the centre ray (20 hits, 200 units) for the zoom,
// the drag, sway and recoil, with a row of shootable bodies on the ray.
#include <benchmark/benchmark.h>

#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_player/Cameras.hpp"

using namespace engine;

static void BM_ScopeFrame(benchmark::State& state) {
    World world;
    Time::Reset();
    Input::Install(world);
    Tweens::Install(world);
    Physics::Install(world);
    const int bodies = static_cast<int>(state.range(0));
    for (int i = 0; i < bodies; ++i) {
        GameObject* go = GameObject::Create("Body");
        // Five positions across, 4 units apart in depth: body 7 gets x = 7 % 5 - 2 = 0 and z = 10
        // + 28 = 38.
        go->transform()->SetPosition(Vec3((i % 5) - 2.0f, 0, 10.0f + i * 4.0f));
        go->AddComponent<BoxCollider>();
        go->AddComponent<game::EnemyHit>();
    }
    GameObject* root = GameObject::Create("Scope");
    auto* scope = root->AddComponent<game::FirstPersonCameraController>();
    // The camera hangs under the recoil object, which hangs under the scope root, so sway on the
    // root and recoil on the middle transform both move the camera without overwriting each other.
    GameObject* recoil = GameObject::Create("Recoil", root->transform());
    GameObject* cam = GameObject::Create("Camera", recoil->transform());
    scope->firstPersonCamera = Ref<Camera>(cam->AddComponent<Camera>());
    scope->firstPersonCameraParent = Ref<Transform>(recoil->transform());
    scope->firstPersonSwayTransform = Ref<Transform>(root->transform());
    scope->isSwayOn = true;
    scope->Init(Vec3(0.0f), 30, 40);
    // The press must come before the loop so that the moves injected there belong to a held
    // pointer.
    Input::InjectPointerDownViewport(Vec2(0.5f, 0.5f));
    // These two frames take in the press and the first-frame work outside the timing.
    world.RunFrames(2);
    int frame = 0;
    for (auto _ : state) {
        // x climbs from 0.50 to 0.68 over ten frames and then jumps back, so the pointer moves on
        // every frame.
        Input::InjectPointerMoveViewport(Vec2(0.5f + 0.02f * static_cast<float>(frame % 10), 0.5f));
        world.Frame(1.0f / 60.0f);
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScopeFrame)->Arg(1)->Arg(20)->Arg(100);
