#pragma once

#include "engine_math/Glm.hpp"

namespace engine {

// Axis-aligned rectangle from its minimum corner (x, y) and size.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static Rect MinMax(float xMin, float yMin, float xMax, float yMax) {
        return {xMin, yMin, xMax - xMin, yMax - yMin};
    }
    static Rect FromCenter(Vec2 center, Vec2 size) {
        return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
    }

    Vec2 Position() const { return {x, y}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }

    // Min edges inside, max edges outside, so rectangles that tile a space
    // never both claim a point. A rectangle with a negative size contains nothing.
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    // True when the interiors overlap (touching edges do not count).
    bool Overlaps(const Rect& o) const {
        return o.x < x + width && o.x + o.width > x && o.y < y + height && o.y + o.height > y;
    }
    // Point for normalised coordinates (0, 0) = min corner, (1, 1) = max corner.
    Vec2 NormalizedToPoint(Vec2 n) const { return {x + width * n.x, y + height * n.y}; }
    // Normalised coordinates of p, unclamped; 0 on an axis of zero size.
    Vec2 PointToNormalized(Vec2 p) const {
        return {width != 0.0f ? (p.x - x) / width : 0.0f, height != 0.0f ? (p.y - y) / height : 0.0f};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
