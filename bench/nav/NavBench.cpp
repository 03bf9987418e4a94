// Navigation costs at level scale: the bake done at level load, one frame of
// 30 walking agents, and a single path query.
#include <benchmark/benchmark.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_platform/Log.h"

using namespace engine;

namespace {

// A 120 x 120 floor with 40 box buildings on a jittered grid (deterministic).
NavMeshBuilder LevelGeometry() {
    NavMeshBuilder b;
    // The second argument holds half extents, so the floor's top lies at y = 0.
    b.AddBox({0, -0.5f, 0}, {60, 0.5f, 60});
    std::uint32_t seed = 12345;
    auto rnd = [&](float lo, float hi) {
        // The unsigned product wraps at 32 bits. The top 24 bits fit a float exactly and, divided
        // by 2^24, give a fraction from 0 to just below 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 40; ++i) {
        // Eight columns 14 apart and five rows 22 apart: i = 10 gives gx 2 and gz 1, a centre near
        // x -21, z -22 before the jitter.
        int gx = i % 8, gz = i / 8;
        Vec3 c(-49 + gx * 14 + rnd(-2, 2), 0, -44 + gz * 22 + rnd(-3, 3));
        Vec3 h(rnd(2, 4.5f), rnd(3, 10), rnd(2, 6));
        // A centre as high as the half height stands the building's base on the floor.
        c.y = h.y;
        b.AddBox(c, h, Math::Euler(0, rnd(0, 90), 0));
    }
    return b;
}

void BM_NavBakeLevel(benchmark::State& state) {
    // Built once, outside the loop, so the timing covers the bake and not the making of the boxes.
    NavMeshBuilder geometry = LevelGeometry();
    Log::SetStderr(false);
    int polys = 0;
    for (auto _ : state) {
        NavBakeReport report;
        auto mesh = NavMesh::Bake(geometry, NavBakeSettings{}, &report);
        if (!mesh) state.SkipWithError(report.error.c_str());
        polys = report.polygonCount;
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polys;
    state.counters["triangles"] = geometry.TriangleCount();
}
BENCHMARK(BM_NavBakeLevel)->Unit(benchmark::kMillisecond);

void BM_NavPathAcrossLevel(benchmark::State& state) {
    Log::SetStderr(false);
    auto mesh = NavMesh::Bake(LevelGeometry(), NavBakeSettings{});
    // One path object serves all the queries; the corner count below is that of the last one.
    NavPath path;
    for (auto _ : state) {
        mesh->CalculatePath({-58, 0, -58}, {58, 0, 58}, path);
        benchmark::DoNotOptimize(path.corners.data());
    }
    state.counters["corners"] = static_cast<double>(path.corners.size());
}
BENCHMARK(BM_NavPathAcrossLevel)->Unit(benchmark::kMicrosecond);

// One 60 Hz frame of 30 agents walking; an agent that arrives is sent on
// (its replan is part of the frame, as in play).
void BM_NavAgents30Frame(benchmark::State& state) {
    Log::SetStderr(false);
    World world;
    auto mesh = Nav::Bake(LevelGeometry());
    NavSystem& nav = Nav::Install(world);
    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> spots;
    for (int i = 0; i < 60; ++i) {
        NavMeshHit hit;
        // Both coordinates stay within -55 to 54: i = 3 gives x -54 and z -6. A point with no mesh
        // found within the 6-unit search is left out, so there may be fewer than 60 spots.
        Vec3 p(-55 + (i * 37) % 110, 0, -55 + (i * 53) % 110);
        if (mesh->SamplePosition(p, 6.0f, hit)) spots.push_back(hit.position);
    }
    for (int i = 0; i < 30; ++i) {
        GameObject* go = GameObject::Create("agent");
        go->transform()->SetPosition(spots[i % spots.size()]);
        auto* a = go->AddComponent<NavMeshAgent>();
        // With all 60 spots kept, agent 1 starts at spot 1 and heads for spot 10, and no agent's
        // goal is its own start.
        a->SetDestination(spots[(i * 7 + 3) % spots.size()]);
        agents.push_back(a);
    }
    // Shared by all agents and kept across frames, so arrivals take the spots in turn.
    std::size_t next = 0;
    for (auto _ : state) {
        nav.StepAgents(1.0f / 60.0f);
        for (NavMeshAgent* a : agents)
            if (a->RemainingDistance() < 0.01f) a->SetDestination(spots[next++ % spots.size()]);
    }
    state.counters["agents"] = static_cast<double>(nav.Agents().size());
}
BENCHMARK(BM_NavAgents30Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
