/*
 * Measures the engine's core costs without a window: component updates, event calls and resumed
 * routines. Each benchmark builds its objects or handlers first and then times one operation, a
 * world frame or an event raise. The two event benchmarks differ only in whether handlers have an
 * owning component, so their gap shows the cost of ownership.
 */
#include <benchmark/benchmark.h>

#include "engine_core/Event.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"

using namespace engine;

namespace {

class Spinner : public Component {
public:
    float angle = 0;
    void Update() override { angle += 0.5f; }
};

// Overrides no Update, so it stands for components that are present but idle.
class Idle : public Component {};

// One headless frame with 10,000 components: half update every frame, half have
// nothing to do, spread over 1,000 objects with transforms.
void BM_HeadlessFrame10kComponents(benchmark::State& state) {
    World world;
    for (int i = 0; i < 1000; ++i) {
        auto* go = GameObject::Create("o");
        for (int k = 0; k < 5; ++k) go->AddComponent<Spinner>();
        for (int k = 0; k < 5; ++k) go->AddComponent<Idle>();
    }
    // An untimed frame first, so work done once for new components stays out of the measurement.
    world.Frame(1.0f / 60.0f);
    for (auto _ : state) world.Frame(1.0f / 60.0f);
    // 1,000 objects with 5 + 5 components each make the 10,000 items per frame; change this number
    // with the loops above.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_HeadlessFrame10kComponents)->Unit(benchmark::kMicrosecond);

void BM_EventRaise100Handlers(benchmark::State& state) {
    Event<int> e;
    int sum = 0;
    for (int i = 0; i < 100; ++i) e.Add([&sum](int v) { sum += v; });
    for (auto _ : state) {
        e.Raise(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EventRaise100Handlers);

class Owner : public Component {};

void BM_EventRaise100OwnedHandlers(benchmark::State& state) {
    World world;
    Event<int> e;
    int sum = 0;
    for (int i = 0; i < 100; ++i) e.Add(GameObject::Create("h")->AddComponent<Owner>(), [&sum](int v) { sum += v; });
    for (auto _ : state) {
        e.Raise(1);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EventRaise100OwnedHandlers);

// Never finishes: each resume adds one and waits for the next frame. The coroutine keeps a
// reference to n, so the caller's variable must outlive every frame that resumes it.
Routine Ticker(int& n) {
    while (true) {
        ++n;
        co_await NextFrame();
    }
}

void BM_Frame1000Routines(benchmark::State& state) {
    World world;
    auto* host = GameObject::Create("host")->AddComponent<Owner>();
    int n = 0;
    for (int i = 0; i < 1000; ++i) host->StartRoutine(Ticker(n));
    for (auto _ : state) world.Frame(1.0f / 60.0f);
    // Marks the counter as used, so the compiler can't drop the increments.
    benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_Frame1000Routines)->Unit(benchmark::kMicrosecond);

}  // namespace
