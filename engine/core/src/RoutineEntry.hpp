#pragma once
#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"

namespace engine {

// One started routine: its outermost frame, the innermost one now running
// (awaited routines nest), and what it waits for.
struct RoutineEntry {
    unsigned long long id = 0;
    Routine::Handle root;
    Routine::Handle leaf;
    Ref<Component> owner;
    Wait wait;
    bool done = false;
    bool stopped = false;
    bool running = false;
};

bool WaitSatisfied(const Wait& w);

}  // namespace engine
