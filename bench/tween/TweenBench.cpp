/*
 * Measures how long the tween system takes to step 1,000 running tweens, once moving transforms
 * and once passing floats to callbacks. Setup is outside the timed loop, which calls Advance
 * directly so that the rest of a world frame is not counted. Endless loops keep the number of
 * tweens constant however many iterations run.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_tween/Tween.hpp"

using namespace engine;

namespace {

// One frame's step of 1,000 endless ping-pong tweens.
void BM_Advance1000MoveTweens(benchmark::State& state) {
    World world;
    TweenSystem& tweens = Tweens::Install(world);
    for (int i = 0; i < 1000; ++i) {
        GameObject* go = GameObject::Create("t");
        Tween::Move(go->transform(), Vec3(i, 1, 2), 1.0f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::PingPong);
    }
    for (auto _ : state) tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Advance1000MoveTweens);

void BM_Advance1000ValueTweens(benchmark::State& state) {
    World world;
    TweenSystem& tweens = Tweens::Install(world);
    std::vector<float> values(1000);
    for (int i = 0; i < 1000; ++i)
        Tween::Value(0.0f, 1.0f, 1.0f, [&values, i](float v) { values[i] = v; })
            .SetEase(Ease::OutQuad)
            .SetLoops(-1, LoopType::PingPong);
    for (auto _ : state) {
        tweens.Advance(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
    }
    // An iteration steps 1,000 tweens, so items per second reads as tweens per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Advance1000ValueTweens);

}  // namespace
