#pragma once
// View-frustum culling: a mesh whose bounds lie wholly outside a camera's view
// is not drawn (the narrow scope view skips most of a level). Pure math, no GL.
#include <memory>

#include "engine_math/Glm.hpp"

namespace engine {

struct Mesh;
class MeshRenderer;

// The six planes of a view-projection matrix (world space, normals inward).
struct Frustum {
    Vec4 planes[6];
    static Frustum FromViewProj(const Mat4& viewProj);
    // False only when the box lies wholly outside one plane (conservative).
    bool Intersects(const Vec3& lo, const Vec3& hi) const;
};

// Local bounds of a mesh, cached by mesh and version.
void MeshBounds(const Mesh& mesh, Vec3& lo, Vec3& hi);

// The world box around the mesh placed by `model`.
void WorldBounds(const Mesh& mesh, const Mat4& model, Vec3& lo, Vec3& hi);
// The mesh placed by `model` may show in the frustum (bounds moved to world space).
bool InFrustum(const Frustum& frustum, const Mesh& mesh, const Mat4& model);
// A renderer's mesh where its transform puts it; true when it has no mesh yet.
bool InView(const Frustum& frustum, const MeshRenderer& renderer);

}  // namespace engine
