// One frame of animation for a crowd of primitive rigs blending between states.
#include <benchmark/benchmark.h>

#include "engine_anim/Animator.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Log.h"

using namespace engine;

namespace {

// Forward drives the chain: above 0.1 Idle goes to Walk, above 0.6 Walk goes to Run. Run has no
// way back to Walk and leaves for Idle only below 0.1, so a falling value of 0.3 keeps a running
// rig in Run.
const char* kController = R"({
  "parameters": [{"name": "Forward", "type": "float"}, {"name": "Cover", "type": "bool"}],
  "states": [{"name": "Idle", "clip": "idle"}, {"name": "Walk", "clip": "walk"}, {"name": "Run", "clip": "run"},
             {"name": "Cover", "clip": "cover"}],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Forward", "mode": "Greater", "threshold": 0.1}]},
    {"from": "Walk", "to": "Run", "conditions": [{"parameter": "Forward", "mode": "Greater", "threshold": 0.6}]},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Forward", "mode": "Less", "threshold": 0.1}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Forward", "mode": "Less", "threshold": 0.1}]}
  ],
  "anyStateTransitions": [{"to": "Cover", "conditions": [{"parameter": "Cover", "mode": "If"}]}]
})";

// Calls Evaluate on each animator directly instead of running world frames, so the timing holds
// parameter damping and animation but no other systems. Building the rigs stays outside the timed
// loop.
void BM_Animators60Frame(benchmark::State& state) {
    Log::SetStderr(false);
    World world;
    auto controller = AnimatorController::Parse(kController, "bench.json");
    std::vector<Animator*> animators;
    for (int i = 0; i < 60; ++i) {
        HumanoidRig rig = RigBuilder::BuildHumanoid("rig");
        auto* a = rig.root->AddComponent<Animator>();
        a->SetController(controller);
        animators.push_back(a);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // The sine swings the target between 0 and 1, crossing both thresholds, about once every
        // 126 frames (2π / 0.05). Adding i shifts the phase, so the rigs don't change state in
        // step.
        for (std::size_t i = 0; i < animators.size(); ++i) {
            // Each rig drifts between idle, walk and run so cross-fades keep happening.
            float target = 0.5f + 0.5f * std::sin(0.05f * frame + static_cast<float>(i));
            animators[i]->SetFloat("Forward", target, 0.1f, 1.0f / 60.0f);
            animators[i]->Evaluate(1.0f / 60.0f);
        }
    }
    state.counters["rigs"] = static_cast<double>(animators.size());
}
BENCHMARK(BM_Animators60Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
