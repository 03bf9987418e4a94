#pragma once
#include <gtest/gtest.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_nav/Nav.hpp"

// A 20x20 floor (top at y = 0) split by a wall along x = 0 from z = -10 to
// z = 6, leaving a gap near +z; a separate 4x4 island far to the east.
inline engine::NavMeshBuilder WallLevel() {
    engine::NavMeshBuilder b;
    b.AddBoxes({
        {{0, -0.5f, 0}, {10, 0.5f, 10}},
        {{0, 1, -2}, {0.25f, 1, 8}},     // wall: z from -10 to 6
        {{30, -0.5f, 0}, {2, 0.5f, 2}},  // island
    });
    return b;
}
