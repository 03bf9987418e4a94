/*
 * Decides whether a placed mesh can show in a view. InView takes the renderer's mesh and matrix to
 * InFrustum, where WorldBounds turns the cached local box into a world box and Frustum::Intersects
 * tests it against the six planes. The local box is rescanned only when the mesh's version
 * changes, so edited vertices need a version bump before culling sees them.
 */
#include "engine_render/Culling.hpp"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine_core/Transform.hpp"
#include "engine_render/Components.hpp"
#include "engine_render/Mesh.hpp"

namespace engine {

Frustum Frustum::FromViewProj(const Mat4& m) {
    // Gribb and Hartmann: rows of the matrix combined (GLM is column-major).
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    // A point is inside when -w <= x, y, z <= w in clip space. Row 3 gives w and row 0 gives x, so
    // their sum is w + x, which is negative left of the view. The near plane relies on OpenGL's -1
    // to 1 depth range.
    Frustum f;
    f.planes[0] = row(3) + row(0);  // left
    f.planes[1] = row(3) - row(0);  // right
    f.planes[2] = row(3) + row(1);  // bottom
    f.planes[3] = row(3) - row(1);  // top
    f.planes[4] = row(3) + row(2);  // near
    f.planes[5] = row(3) - row(2);  // far
    for (Vec4& p : f.planes) {
        float len = glm::length(Vec3(p));
        // Dividing all four components keeps the plane where it is and makes w a distance; a zero
        // normal is left alone to avoid dividing by zero.
        if (len > 0) p /= len;
    }
    return f;
}

bool Frustum::Intersects(const Vec3& lo, const Vec3& hi) const {
    for (const Vec4& p : planes) {
        // The box corner furthest along the plane's normal.
        Vec3 v(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
        // If even this corner is behind the plane, the whole box is. With plane (1, 0, 0, 1) and
        // hi.x = -2 the sum is -1, so the box is out.
        if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
    }
    return true;
}

void MeshBounds(const Mesh& mesh, Vec3& lo, Vec3& hi) {
    struct Entry {
        std::uint64_t version;
        Vec3 lo, hi;
    };
    static std::unordered_map<std::uint64_t, Entry> cache;  // by mesh id (ids are never reused)
    auto it = cache.find(mesh.id);
    if (it == cache.end() || it->second.version != mesh.version) {
        Entry e{mesh.version, Vec3(std::numeric_limits<float>::max()), Vec3(std::numeric_limits<float>::lowest())};
        for (const Vertex& v : mesh.vertices) {
            e.lo = glm::min(e.lo, v.position);
            e.hi = glm::max(e.hi, v.position);
        }
        // Without vertices the box would stay inverted, lo above hi; it becomes a point at the
        // origin instead.
        if (mesh.vertices.empty()) e.lo = e.hi = Vec3(0);
        it = cache.insert_or_assign(mesh.id, e).first;
    }
    lo = it->second.lo;
    hi = it->second.hi;
}

void WorldBounds(const Mesh& mesh, const Mat4& model, Vec3& lo, Vec3& hi) {
    MeshBounds(mesh, lo, hi);
    // The world box around the moved local box (Arvo).
    Vec3 centre = Vec3(model * Vec4((lo + hi) * 0.5f, 1.0f));
    Vec3 half = (hi - lo) * 0.5f;
    Vec3 extent(0);
    // Absolute values stop rotated axes from cancelling out. A unit cube turned 45 degrees about Y
    // gets 0.707 * 0.5 + 0.707 * 0.5 = 0.707 as its x half size, up from 0.5.
    for (int c = 0; c < 3; ++c) extent += glm::abs(Vec3(model[c])) * half[c];
    lo = centre - extent;
    hi = centre + extent;
}

bool InFrustum(const Frustum& frustum, const Mesh& mesh, const Mat4& model) {
    Vec3 lo, hi;
    WorldBounds(mesh, model, lo, hi);
    return frustum.Intersects(lo, hi);
}

bool InView(const Frustum& frustum, const MeshRenderer& renderer) {
    std::shared_ptr<const Mesh> mesh = renderer.GetMesh();
    return !mesh || InFrustum(frustum, *mesh, renderer.transform()->LocalToWorldMatrix());
}

}  // namespace engine
