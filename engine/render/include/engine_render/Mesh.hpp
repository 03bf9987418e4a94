#pragma once
// Triangle meshes: the built-in primitives and meshes loaded from content.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_math/Math.hpp"

namespace engine {

// Sizes follow mainstream engines: unit cube, sphere of diameter 1, capsule and
// cylinder 2 high with radius 0.5, plane 10 x 10 facing up, quad 1 x 1 facing -Z.
enum class PrimitiveType { None = 0, Box = 1, Sphere = 2, Capsule = 3, Cylinder = 4, Plane = 5, Quad = 6 };

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside
    std::string name;
    std::uint64_t id = NextId();
    std::uint64_t version = 1;          // bump after editing so the GPU copy refreshes
    // A cheaper copy for small sizes on screen (null: none), drawn instead of this one when the
    // mesh's radius (half its largest scale) covers fewer than `coarserBelowPixels` pixels.
    std::shared_ptr<const Mesh> coarser;
    float coarserBelowPixels = 0;

    static std::uint64_t NextId();
    // Shared, built once. The round ones carry coarser copies for small sizes on screen.
    static std::shared_ptr<const Mesh> Primitive(PrimitiveType type);
    // The mesh or the coarsest of its copies still fine enough at `radiusPixels` on screen.
    static const std::shared_ptr<const Mesh>& ForPixels(const std::shared_ptr<const Mesh>& mesh, float radiusPixels);
    // Wavefront OBJ text (v, vt, vn, f with polygons fanned); throws std::runtime_error
    // naming the line on bad input. Missing normals are computed flat.
    static std::shared_ptr<Mesh> ParseObj(const std::string& text, const std::string& name = "mesh");
    // A content mesh by path without extension ("Meshes/Rock" -> Meshes/Rock.obj);
    // cached; null when missing or broken (the problem is logged with the file).
    static std::shared_ptr<const Mesh> Load(const std::string& path);
};

}  // namespace engine
