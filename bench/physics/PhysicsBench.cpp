// A level-sized scene: a 200 x 200 floor, 40 buildings and 60 enemy rigs of ten
// kinematic limbs each (capsules and boxes), as a sniper level holds them.
#include <benchmark/benchmark.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_math/Random.hpp"
#include "engine_physics/Physics.hpp"

using namespace engine;

namespace {

void BuildLevel(World& world) {
    Physics::Install(world);
    auto* floor = GameObject::Create("floor");
    floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<BoxCollider>()->size = Vec3(200, 1, 200);
    for (int i = 0; i < 40; ++i) {
        auto* b = GameObject::Create("building");
        b->transform()->SetPosition(Vec3(-90 + (i % 8) * 25, 10, 20 + (i / 8) * 30));
        b->AddComponent<BoxCollider>()->size = Vec3(8, 20, 8);
    }
    for (int e = 0; e < 60; ++e) {
        auto* root = GameObject::Create("enemy");
        root->transform()->SetPosition(Vec3(-60 + (e % 12) * 10, 0, 10 + (e / 12) * 12));
        for (int limb = 0; limb < 10; ++limb) {
            auto* bone = GameObject::Create("bone", root->transform());
            bone->transform()->SetLocalPosition(Vec3((limb % 3 - 1) * 0.3f, 0.2f + limb * 0.17f, 0));
            auto* rb = bone->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            if (limb % 2 == 0) {
                auto* c = bone->AddComponent<CapsuleCollider>();
                c->radius = 0.12f;
                c->height = 0.5f;
            } else {
                bone->AddComponent<BoxCollider>()->size = Vec3(0.3f, 0.3f, 0.2f);
            }
        }
    }
    Physics::SyncTransforms();
}

void BM_RaycastAllThroughLevel(benchmark::State& state) {
    World world;
    BuildLevel(world);
    Random rng(7);
    std::size_t hits = 0;
    for (auto _ : state) {
        // From the sniper's spot across the field, through the rigs.
        Vec3 target(rng.Range(-60.0f, 60.0f), rng.Range(0.2f, 2.0f), rng.Range(10.0f, 70.0f));
        Vec3 origin(0, 3, -40);
        auto v = Physics::RaycastAll(origin, target - origin, 200);
        hits += v.size();
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["hits/cast"] = benchmark::Counter(static_cast<double>(hits) / state.iterations());
}
BENCHMARK(BM_RaycastAllThroughLevel);

void BM_RaycastNonAlloc20(benchmark::State& state) {
    World world;
    BuildLevel(world);
    RaycastHit buffer[20];
    for (auto _ : state) {
        int n = Physics::RaycastNonAlloc(Vec3(0, 1, -40), Vec3(0.05f, 0, 1), std::span<RaycastHit>(buffer), 200.0f);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_RaycastNonAlloc20);

// One fixed step while every limb is animated (moved by its transform).
void BM_StepAnimatedLevel(benchmark::State& state) {
    World world;
    BuildLevel(world);
    auto bones = world.FindObjectsOfType<Rigidbody>();
    float t = 0;
    for (auto _ : state) {
        t += 0.02f;
        for (Rigidbody* rb : bones) rb->transform()->SetLocalEulerAngles(Vec3(10 * std::sin(t), 0, 0));
        world.GetSystem<PhysicsSystem>()->FixedStep(0.02f);
    }
}
BENCHMARK(BM_StepAnimatedLevel);

// One fixed step with all 60 rigs switched to ragdolls and falling.
void BM_StepRagdollLevel(benchmark::State& state) {
    World world;
    BuildLevel(world);
    for (Rigidbody* rb : world.FindObjectsOfType<Rigidbody>()) rb->isKinematic = false;
    auto* sys = world.GetSystem<PhysicsSystem>();
    for (int i = 0; i < 5; ++i) sys->FixedStep(0.02f);
    for (auto _ : state) sys->FixedStep(0.02f);
}
BENCHMARK(BM_StepRagdollLevel);

}  // namespace

namespace {
// The bring-up-to-date pass every query and step starts with, nothing moved.
void BM_SyncUnchangedLevel(benchmark::State& state) {
    World world;
    BuildLevel(world);
    for (auto _ : state) Physics::SyncTransforms();
}
BENCHMARK(BM_SyncUnchangedLevel);
}  // namespace
