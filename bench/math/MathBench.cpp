/*
 * Times single calls of the rotation, smoothing and random-number functions, one benchmark each.
 * Inputs are set up outside the timed loop, and each result goes through DoNotOptimize so the
 * compiler can't drop the call. Where a loop nudges its input between calls, that small cost is
 * part of the figure.
 */
#include "engine_math/Math.hpp"
#include "engine_math/Random.hpp"

#include <benchmark/benchmark.h>

namespace {

using engine::Math;
using engine::Quat;
using engine::Vec3;

void BM_Euler(benchmark::State& state) {
    Vec3 e(10, 20, 30);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Math::Euler(e));
        e.y += 0.5f;
    }
}
BENCHMARK(BM_Euler);

void BM_EulerAngles(benchmark::State& state) {
    const Quat q = Math::Euler(10, 20, 30);
    for (auto _ : state) benchmark::DoNotOptimize(Math::EulerAngles(q));
}
BENCHMARK(BM_EulerAngles);

void BM_LookRotation(benchmark::State& state) {
    Vec3 f(1, -0.2f, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Math::LookRotation(f));
        f.x += 1e-4f;
    }
}
BENCHMARK(BM_LookRotation);

void BM_Slerp(benchmark::State& state) {
    const Quat a = Math::Euler(0, 10, 0);
    const Quat b = Math::Euler(40, 200, 10);
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Math::Slerp(a, b, t));
        // The test comes after the call, so t climbs from 0 in steps of 0.001 to one value just
        // above 1, then restarts at 0.
        t = t > 1.0f ? 0.0f : t + 0.001f;
    }
}
BENCHMARK(BM_Slerp);

void BM_SmoothDampVec3(benchmark::State& state) {
    Vec3 p(0), v(0);
    for (auto _ : state) {
        // p and v carry over, so the passes follow one continuing motion.
        p = Math::SmoothDamp(p, Vec3(10, 2, 3), v, 0.3f, 0.016f);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_SmoothDampVec3);

void BM_RandomRangeInt(benchmark::State& state) {
    engine::Random r(1);
    for (auto _ : state) benchmark::DoNotOptimize(r.Range(0, 37));
}
BENCHMARK(BM_RandomRangeInt);

void BM_RandomOnUnitSphere(benchmark::State& state) {
    engine::Random r(1);
    for (auto _ : state) benchmark::DoNotOptimize(r.OnUnitSphere());
}
BENCHMARK(BM_RandomOnUnitSphere);

} // namespace
