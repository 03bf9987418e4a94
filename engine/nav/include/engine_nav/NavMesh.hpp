#pragma once
// Navigation meshes baked with Recast and queried with Detour.
//
// The level gives its static geometry as world-space triangles (or boxes, so a
// level loader can feed box colliders without knowing physics); Bake turns it
// into a walkable mesh for one agent size. Units are world units (metres).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_math/Math.hpp"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

// How the walkable cells are split into regions before polygons are made.
// Watershed gives the most even polygons; monotone is several times faster
// (no distance field) and gives longer, thinner ones that path just as well.
enum class NavPartition { Watershed, Monotone };

// One agent size, plus the voxel resolution of the bake.
struct NavBakeSettings {
    float agentRadius = 0.5f;     // units, > 0; walls are kept this far away
    float agentHeight = 2.0f;     // units, > 0; lower ceilings block
    float agentMaxClimb = 0.4f;   // units; steps up to this height are walkable
    float agentMaxSlope = 45.0f;  // degrees, 0..90
    float cellSize = 0.2f;        // units; horizontal voxel size (smaller = finer, slower)
    float cellHeight = 0.1f;      // units; vertical voxel size
    float regionMinSize = 4.0f;   // cells (side of a square); smaller islands are dropped
    float regionMergeSize = 20.0f;
    float edgeMaxLength = 12.0f;  // units
    float edgeMaxError = 1.3f;    // cells
    float detailSampleDistance = 6.0f;  // cells
    float detailSampleMaxError = 1.0f;  // cell heights
    NavPartition partition = NavPartition::Watershed;
    // When set, only geometry inside this box (world units) is baked; the
    // vertical range still comes from the geometry.
    bool useBounds = false;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    bool operator==(const NavBakeSettings&) const = default;
};

// Result of a bake. On failure `ok` is false and `error` says why.
struct NavBakeReport {
    bool ok = false;
    std::string error;
    double milliseconds = 0;
    int triangleCount = 0;  // input triangles
    int polygonCount = 0;   // navigation polygons produced
    bool cached = false;    // the mesh came from the bake cache (Nav::Bake)
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
};

// A solid box as a level's box collider describes it.
struct NavBox {
    Vec3 center{0.0f};
    Vec3 halfExtents{0.5f};
    Quat rotation{1, 0, 0, 0};
};

// Collects the static geometry of a level.
class NavMeshBuilder {
public:
    // Front face up: cross(b - a, c - a) must point out of the walkable side
    // (for a floor, upwards). Back-facing triangles are obstacles only.
    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
    // Many triangles: vertices plus three indices per triangle, placed by `transform`.
    void AddMesh(const std::vector<Vec3>& vertices, const std::vector<int>& indices, const Mat4& transform = Mat4(1.0f));
    // A solid box (the shape of a box collider), outward faces.
    void AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0));
    void AddBoxes(const std::vector<NavBox>& boxes) {
        for (const NavBox& b : boxes) AddBox(b.center, b.halfExtents, b.rotation);
    }
    void Clear();

    int TriangleCount() const { return static_cast<int>(_indices.size() / 3); }
    bool operator==(const NavMeshBuilder&) const = default;
    const std::vector<float>& Vertices() const { return _vertices; }
    const std::vector<int>& Indices() const { return _indices; }

private:
    std::vector<float> _vertices;  // x, y, z
    std::vector<int> _indices;
};

struct NavMeshHit {
    bool hit = false;
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = Math::Infinity;
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;  // start first, end last
    float Length() const;
    void Clear() {
        status = NavPathStatus::Invalid;
        corners.clear();
    }
};

// A baked mesh with its query object. Not copyable; share it by pointer.
class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Bakes the builder's triangles. Returns null (and the reason in the
    // report) when the geometry gives no walkable surface or Recast fails.
    static std::shared_ptr<NavMesh> Bake(const NavMeshBuilder& geometry, const NavBakeSettings& settings,
                                         NavBakeReport* report = nullptr);

    // A mesh from Detour tile data as Data gives it (a bake kept in a file).
    // Null when the data is not whole, self-consistent tile data; `error` says why.
    static std::shared_ptr<NavMesh> FromData(const std::vector<unsigned char>& data, const NavBakeSettings& settings,
                                             std::string* error = nullptr);

    const NavBakeSettings& Settings() const { return _settings; }
    int PolygonCount() const { return _polygons; }
    // The Detour tile data the mesh was made from (before Detour linked it up).
    const std::vector<unsigned char>& Data() const { return _data; }

    // Nearest point of the mesh within maxDistance of point. The mesh has one
    // walkable area, so areaMask only needs to include it (-1 = all areas).
    bool SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit, int areaMask = -1) const;
    // Path between two points near the mesh (within about an agent height). A
    // target on an unconnected part gives a Partial path to the closest reachable
    // point; ends off the mesh give Invalid. Returns true for Complete or Partial.
    bool CalculatePath(const Vec3& from, const Vec3& to, NavPath& path) const;
    // Closest wall distance is not needed by the game; raycast along the mesh is.
    // True when the straight line from -> to leaves the mesh (hit = where).
    bool Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) const;

    // ---- for agents
    // Nearest polygon within `extents` (half sizes); 0 when none.
    std::uint32_t FindNearestPoly(const Vec3& point, const Vec3& extents, Vec3* nearest) const;
    // Moves along the surface from pos (on poly) towards target; returns the
    // end point (on the mesh, with its height) and updates poly.
    Vec3 MoveAlongSurface(std::uint32_t& poly, const Vec3& pos, const Vec3& target) const;
    Vec3 QueryExtents() const;
    bool IsValidPoly(std::uint32_t poly) const;

private:
    NavMesh() = default;
    // Takes tile data Detour made (or that passed the checks of FromData).
    static std::shared_ptr<NavMesh> Open(std::vector<unsigned char> bytes, const NavBakeSettings& settings, std::string& why);
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    NavBakeSettings _settings;
    int _polygons = 0;
    std::vector<unsigned char> _data;
};

}  // namespace engine
