#pragma once
// What the screen interface hands the renderer each frame: textured, coloured
// quads in screen pixels (origin bottom-left, y up), in draw order (back to
// front). The interface logic fills it headless; the renderer only draws it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine_data/Assets.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Math.hpp"
#include "engine_math/Rect.hpp"

namespace engine {

struct UiQuad {
    // Corners in screen pixels: bottom-left, bottom-right, top-right, top-left
    // (already rotated and scaled). Draw a quad as the triangles (0,1,2) and
    // (0,2,3) with culling off: radial fills are fans whose quads are
    // (centre, a, b, c) pairs of fan triangles, and a lone fan triangle repeats
    // its last corner.
    Vec2 corners[4];
    // Texture coordinates of the same corners (0..1, v up).
    Vec2 uvs[4];
    Color color = Color::White;     // multiplied with the texture; alpha includes canvas-group alpha
    std::shared_ptr<const Image> image;  // null: plain colour
    // Scissor in screen pixels (a mask or a scroll view); width <= 0 means none.
    Rect clip{0, 0, 0, 0};
    // Circular mask (the scope): when radius > 0 pixels outside the circle are dropped.
    Vec2 circleCenter{0, 0};
    float circleRadius = 0;
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    int screenWidth = 0;
    int screenHeight = 0;
    void Clear() { quads.clear(); }
};

}  // namespace engine
