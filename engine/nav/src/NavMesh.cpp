/*
 * Collects triangles, bakes them with Recast into a single Detour tile, and answers position,
 * path, ray and movement queries on it. NavMeshBuilder holds flat vertex and index lists; Bake
 * takes them through height field, regions, contours and polygons to tile bytes, which Open hands
 * to Detour. FromData reaches the same Open from stored bytes, after checking their layout.
 * SamplePosition, CalculatePath and Raycast first snap a point to a polygon with FindNearestPoly,
 * while MoveAlongSurface starts from the polygon its caller kept from before.
 */
#include "engine_nav/NavMesh.hpp"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fmt/format.h>

#include "engine_platform/Log.h"

namespace engine {

// ---------------------------------------------------------------- builder

void NavMeshBuilder::AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    // The list holds three floats per vertex, so a third of its size is the index of the next
    // vertex. After one triangle base is 3 and the new indices are 3, 4 and 5; corners are not
    // shared between triangles.
    int base = static_cast<int>(_vertices.size() / 3);
    for (const Vec3* v : {&a, &b, &c}) {
        _vertices.push_back(v->x);
        _vertices.push_back(v->y);
        _vertices.push_back(v->z);
    }
    _indices.push_back(base);
    _indices.push_back(base + 1);
    _indices.push_back(base + 2);
}

// All vertices are appended in world space first, then the indices shifted by base. Vertices of
// skipped triangles stay in the list and still count towards the bake's bounds. One or two indices
// left over at the end are ignored.
void NavMeshBuilder::AddMesh(const std::vector<Vec3>& vertices, const std::vector<int>& indices, const Mat4& transform) {
    int base = static_cast<int>(_vertices.size() / 3);
    for (const Vec3& v : vertices) {
        Vec3 w = Math::TransformPoint(transform, v);
        _vertices.push_back(w.x);
        _vertices.push_back(w.y);
        _vertices.push_back(w.z);
    }
    const int n = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        // The test is against this mesh's own count, before base is added: an index equal to n
        // would otherwise land on a vertex of whatever mesh is added next.
        if (indices[i] < 0 || indices[i] >= n || indices[i + 1] < 0 || indices[i + 1] >= n || indices[i + 2] < 0 ||
            indices[i + 2] >= n) {
            Log::Warning(fmt::format("NavMeshBuilder: triangle {} has an index outside the {} vertices; skipped", i / 3, n));
            continue;
        }
        _indices.push_back(base + indices[i]);
        _indices.push_back(base + indices[i + 1]);
        _indices.push_back(base + indices[i + 2]);
    }
}

void NavMeshBuilder::AddBox(const Vec3& center, const Vec3& halfExtents, const Quat& rotation) {
    // A negative half extent would mirror the box, so only its size counts.
    Vec3 h = glm::abs(halfExtents);
    auto corner = [&](float sx, float sy, float sz) { return center + rotation * Vec3(sx * h.x, sy * h.y, sz * h.z); };
    // Each face: outward axis and its four corners; wind each triangle so its
    // normal points outward whatever the rotation.
    struct Face {
        Vec3 n;
        Vec3 c[4];
    };
    const Face faces[6] = {
        {{0, 1, 0}, {corner(-1, 1, -1), corner(-1, 1, 1), corner(1, 1, 1), corner(1, 1, -1)}},
        {{0, -1, 0}, {corner(-1, -1, -1), corner(1, -1, -1), corner(1, -1, 1), corner(-1, -1, 1)}},
        {{1, 0, 0}, {corner(1, -1, -1), corner(1, 1, -1), corner(1, 1, 1), corner(1, -1, 1)}},
        {{-1, 0, 0}, {corner(-1, -1, -1), corner(-1, -1, 1), corner(-1, 1, 1), corner(-1, 1, -1)}},
        {{0, 0, 1}, {corner(-1, -1, 1), corner(1, -1, 1), corner(1, 1, 1), corner(-1, 1, 1)}},
        {{0, 0, -1}, {corner(-1, -1, -1), corner(-1, 1, -1), corner(1, 1, -1), corner(1, -1, -1)}},
    };
    for (const Face& f : faces) {
        Vec3 out = rotation * f.n;
        auto tri = [&](const Vec3& a, const Vec3& b, const Vec3& c) {
            // The cross product gives the triangle's normal; if it points against the outward
            // axis, two corners are swapped. Recast judges walkability by the upward part of the
            // normal, so a top face wound the wrong way would not be walkable.
            if (glm::dot(glm::cross(b - a, c - a), out) >= 0)
                AddTriangle(a, b, c);
            else
                AddTriangle(a, c, b);
        };
        tri(f.c[0], f.c[1], f.c[2]);
        tri(f.c[0], f.c[2], f.c[3]);
    }
}

void NavMeshBuilder::Clear() {
    _vertices.clear();
    _indices.clear();
}

float NavPath::Length() const {
    float d = 0;
    // Starting at 1 means that no corners, or a single one, give a length of 0.
    for (std::size_t i = 1; i < corners.size(); ++i) d += glm::length(corners[i] - corners[i - 1]);
    return d;
}

// ---------------------------------------------------------------- bake

namespace {

// Recast's build steps own plain pointers; free whatever was made on any exit.
struct BakeScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // Bake can return between any two steps, leaving the later pointers null; Recast's free
    // functions accept null.
    ~BakeScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

constexpr unsigned short kWalkFlag = 1;
// Capacity of the polygon list in CalculatePath. A longer route is cut off there, ends on a
// polygon other than the goal's, and so comes back as Partial.
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;

}  // namespace

// The query object points into the mesh, so it goes first. Either may be null when Open gave up
// half way, which Detour's free functions accept.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

std::shared_ptr<NavMesh> NavMesh::Bake(const NavMeshBuilder& geometry, const NavBakeSettings& s, NavBakeReport* report) {
    NavBakeReport local;
    // Everything below writes through r, so a null report needs no further test. Results of an
    // earlier bake are cleared before the first possible failure.
    NavBakeReport& r = report ? *report : local;
    r = NavBakeReport{};
    auto start = std::chrono::steady_clock::now();
    // Success and failure both leave through here, so the time, the ok flag and the log line are
    // set on each path.
    auto finish = [&](std::shared_ptr<NavMesh> result) {
        r.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        r.ok = result != nullptr;
        if (r.ok)
            Log::Info(fmt::format("NavMesh baked in {:.1f} ms: {} triangles -> {} polygons", r.milliseconds,
                                  r.triangleCount, r.polygonCount));
        else
            Log::Error(fmt::format("NavMesh bake failed after {:.1f} ms: {}", r.milliseconds, r.error));
        return result;
    };
    auto fail = [&](const std::string& why) {
        r.error = why;
        return finish(nullptr);
    };

    const std::vector<float>& verts = geometry.Vertices();
    const std::vector<int>& tris = geometry.Indices();
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    r.triangleCount = ntris;
    if (ntris == 0) return fail("no geometry");
    // Written as !(x > 0) so that NaN is refused too; x <= 0 would let it through. The cell sizes
    // are divisors just below.
    if (!(s.agentRadius > 0) || !(s.agentHeight > 0) || !(s.cellSize > 0) || !(s.cellHeight > 0))
        return fail("agent radius, agent height, cell size and cell height must be positive");

    rcContext ctx(false);
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = Math::Clamp(s.agentMaxSlope, 0.0f, 90.0f);
    // Recast wants whole cells. Height and radius round up so the agent never gets less room than
    // it needs, climb rounds down so it is never asked to step higher than it can. With height 2.0
    // and cells 0.3 high, 6.67 becomes 7; a climb of 0.75 gives 2.5 and becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The region settings are side lengths in cells while Recast takes areas: a minimum size of 8
    // means 64 cells.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = 6;
    // The setting counts cells, Recast wants world units: 6 with cells of 0.3 gives 1.8. Anything
    // below 0.9 becomes 0, which turns the extra height sampling off.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    // Room above the highest surface so agents standing on roofs get spans.
    cfg.bmax[1] += s.agentHeight;
    // The bounds can only shrink the grid, never extend it past the geometry, and they leave the
    // vertical range alone.
    if (s.useBounds) {
        // Recast clips every triangle to the grid, so a smaller grid is all it takes.
        cfg.bmin[0] = std::max(cfg.bmin[0], s.boundsMin.x);
        cfg.bmin[2] = std::max(cfg.bmin[2], s.boundsMin.z);
        cfg.bmax[0] = std::min(cfg.bmax[0], s.boundsMax.x);
        cfg.bmax[2] = std::min(cfg.bmax[2], s.boundsMax.z);
        // Bounds lying beside the geometry cross over: geometry from 0 to 10 and bounds from 20 to
        // 30 give a minimum of 20 and a maximum of 10.
        if (!(cfg.bmax[0] > cfg.bmin[0]) || !(cfg.bmax[2] > cfg.bmin[2])) return fail("the bake bounds hold no geometry");
    }
    // Recast rounds the extent to the nearest cell, so anything narrower than half a cell gives 0
    // and is refused below.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    r.boundsMin = Vec3(cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]);
    r.boundsMax = Vec3(cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]);
    if (cfg.width <= 0 || cfg.height <= 0) return fail("geometry has no horizontal extent");
    // The product is formed in long long because two large int sides could overflow. The limit is
    // on the total of 16 million cells, so 8000x2000 passes as well as 4000x4000.
    if (static_cast<long long>(cfg.width) * cfg.height > 4000LL * 4000LL)
        return fail(fmt::format("grid of {}x{} cells is too large; raise cellSize", cfg.width, cfg.height));

    BakeScratch sc;
    sc.solid = rcAllocHeightfield();
    if (!sc.solid || !rcCreateHeightfield(&ctx, *sc.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("out of memory for the height field");
    // Faces lying flat on the very bottom of the geometry (the underside of the
    // ground) bound nothing anyone can stand in: not rasterising them saves a
    // pass over every cell of the ground.
    std::vector<int> kept;
    kept.reserve(tris.size());
    const float floorY = cfg.bmin[1] + 1e-4f;
    for (int t = 0; t < ntris; ++t) {
        const int* tri = &tris[static_cast<std::size_t>(t) * 3];
        // All three corners must lie at the bottom for a triangle to be dropped; a ramp that
        // starts there has a higher corner and is kept.
        if (verts[tri[0] * 3 + 1] <= floorY && verts[tri[1] * 3 + 1] <= floorY && verts[tri[2] * 3 + 1] <= floorY) continue;
        kept.insert(kept.end(), tri, tri + 3);
    }
    const int nkept = static_cast<int>(kept.size() / 3);
    std::vector<unsigned char> areas(nkept, 0);
    // Only triangles within the slope limit are written by this call, so the areas have to start
    // at 0, Recast's unwalkable value.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, kept.data(), nkept, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, kept.data(), areas.data(), nkept, *sc.solid, cfg.walkableClimb))
        return fail("rasterising failed");
    // This filter has to run before the ledge filter: it can make a span walkable again on account
    // of the one below it, and would undo ledges already ruled out.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *sc.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *sc.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *sc.solid);

    sc.chf = rcAllocCompactHeightfield();
    if (!sc.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *sc.solid, *sc.chf))
        return fail("compacting the height field failed");
    // Pulls the walkable area back from walls and drops by the agent's radius. From here on the
    // agent can be treated as a point whose centre may go right up to a polygon's edge.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *sc.chf)) return fail("eroding by the agent radius failed");
    if (s.partition == NavPartition::Monotone) {
        if (!rcBuildRegionsMonotone(&ctx, *sc.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions failed");
    } else {
        // The watershed partition grows regions from this distance field, so it must exist before
        // rcBuildRegions. The monotone branch does not use one.
        if (!rcBuildDistanceField(&ctx, *sc.chf)) return fail("distance field failed");
        if (!rcBuildRegions(&ctx, *sc.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions failed");
    }

    sc.cset = rcAllocContourSet();
    if (!sc.cset || !rcBuildContours(&ctx, *sc.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *sc.cset))
        return fail("contours failed");
    sc.pmesh = rcAllocPolyMesh();
    if (!sc.pmesh || !rcBuildPolyMesh(&ctx, *sc.cset, cfg.maxVertsPerPoly, *sc.pmesh)) return fail("polygon mesh failed");
    sc.dmesh = rcAllocPolyMeshDetail();
    if (!sc.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *sc.pmesh, *sc.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *sc.dmesh))
        return fail("detail mesh failed");
    if (sc.pmesh->npolys == 0) return fail("no walkable surface");
    // Detour indexes a tile's vertices with 16 bits, so a larger mesh cannot be stored in one
    // tile.
    if (sc.pmesh->nverts >= 0xffff) return fail("too many vertices for one tile; raise cellSize");

    // The Detour filter passes a polygon only if it shares a bit with the include flags. A polygon
    // whose flags stay 0 would be ignored by the queries.
    for (int i = 0; i < sc.pmesh->npolys; ++i)
        if (sc.pmesh->areas[i] == RC_WALKABLE_AREA) sc.pmesh->flags[i] = kWalkFlag;

    dtNavMeshCreateParams p;
    // The zeroes also say that there are no off-mesh connections, which TileDataSound later
    // insists on when such data is loaded again.
    std::memset(&p, 0, sizeof(p));
    p.verts = sc.pmesh->verts;
    p.vertCount = sc.pmesh->nverts;
    p.polys = sc.pmesh->polys;
    p.polyAreas = sc.pmesh->areas;
    p.polyFlags = sc.pmesh->flags;
    p.polyCount = sc.pmesh->npolys;
    p.nvp = sc.pmesh->nvp;
    p.detailMeshes = sc.dmesh->meshes;
    p.detailVerts = sc.dmesh->verts;
    p.detailVertsCount = sc.dmesh->nverts;
    p.detailTris = sc.dmesh->tris;
    p.detailTriCount = sc.dmesh->ntris;
    // These three are in world units, unlike the cell counts of the same names in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    rcVcopy(p.bmin, sc.pmesh->bmin);
    rcVcopy(p.bmax, sc.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) return fail("building Detour data failed");
    // Detour allocated the block, so it must go back through dtFree. Copying it into a vector
    // first lets Open take its input in the same form from Bake and FromData.
    std::vector<unsigned char> bytes(data, data + dataSize);
    dtFree(data);
    std::string why;
    std::shared_ptr<NavMesh> mesh = Open(std::move(bytes), s, why);
    if (!mesh) return fail(why);
    r.polygonCount = mesh->_polygons;
    return finish(mesh);
}

namespace {

// Besides refusing absurd counts, this keeps the section sizes computed from them far from
// overflowing.
constexpr int kMaxTileItems = 1 << 20;

// Whether tile data is laid out as Detour reads it: every count in range, the
// sections adding up to the size, every index inside its array. Detour itself
// only checks the magic and version, and would read past a damaged file.
bool TileDataSound(const std::vector<unsigned char>& data, std::string& why) {
    // In these returns the comma operator stores the message first and then yields false.
    if (data.size() < sizeof(dtMeshHeader)) return why = "shorter than a tile header", false;
    dtMeshHeader h;
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC) return why = "not Detour tile data", false;
    if (h.version != DT_NAVMESH_VERSION) return why = "Detour tile data of another version", false;
    for (int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                  h.bvNodeCount})
        if (n < 0 || n > kMaxTileItems) return why = "a count out of range", false;
    if (h.offMeshConCount != 0) return why = "off-mesh connections are not made by this bake", false;
    if (h.polyCount == 0 || h.detailMeshCount != h.polyCount) return why = "no polygons, or detail meshes not one per polygon", false;
    // Detour pads each section to a multiple of four bytes: 5 becomes 8, and 8 stays 8.
    auto a4 = [](std::size_t n) { return (n + 3) & ~static_cast<std::size_t>(3); };
    const std::size_t header = a4(sizeof(dtMeshHeader));
    const std::size_t verts = a4(sizeof(float) * 3 * static_cast<std::size_t>(h.vertCount));
    const std::size_t polys = a4(sizeof(dtPoly) * static_cast<std::size_t>(h.polyCount));
    const std::size_t links = a4(sizeof(dtLink) * static_cast<std::size_t>(h.maxLinkCount));
    const std::size_t detailMeshes = a4(sizeof(dtPolyDetail) * static_cast<std::size_t>(h.detailMeshCount));
    const std::size_t detailVerts = a4(sizeof(float) * 3 * static_cast<std::size_t>(h.detailVertCount));
    const std::size_t detailTris = a4(4 * static_cast<std::size_t>(h.detailTriCount));
    const std::size_t bvTree = a4(sizeof(dtBVNode) * static_cast<std::size_t>(h.bvNodeCount));
    if (header + verts + polys + links + detailMeshes + detailVerts + detailTris + bvTree != data.size())
        return why = "the sections do not add up to the data's size", false;
    // The sections lie in the order of the sizes above. From here at steps over links and detail
    // vertices, whose contents are not examined, to reach the arrays that hold indices.
    const unsigned char* at = data.data() + header + verts;
    std::vector<dtPoly> polyList(static_cast<std::size_t>(h.polyCount));
    std::memcpy(polyList.data(), at, sizeof(dtPoly) * polyList.size());
    at += polys + links;
    std::vector<dtPolyDetail> details(static_cast<std::size_t>(h.detailMeshCount));
    std::memcpy(details.data(), at, sizeof(dtPolyDetail) * details.size());
    at += detailMeshes + detailVerts;
    const unsigned char* tris = at;
    at += detailTris;
    for (std::size_t i = 0; i < polyList.size(); ++i) {
        const dtPoly& poly = polyList[i];
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return why = "a polygon with a bad corner count", false;
        for (int k = 0; k < poly.vertCount; ++k)
            if (poly.verts[k] >= h.vertCount) return why = "a polygon corner outside the vertices", false;
        for (int k = 0; k < poly.vertCount; ++k) {
            const unsigned short nei = poly.neis[k];
            // Neighbours are stored as polygon index plus one, with 0 for none, hence > rather
            // than >=: with 10 polygons, 10 names the last one. Values with DT_EXT_LINK set mark a
            // tile border instead.
            if (nei != 0 && (nei & DT_EXT_LINK) == 0 && nei > h.polyCount) return why = "a polygon neighbour outside the polygons", false;
        }
        const dtPolyDetail& d = details[i];
        // The bases are unsigned 32-bit values; widening them keeps a huge base from wrapping
        // round to a small sum that would pass.
        if (static_cast<long long>(d.vertBase) + d.vertCount > h.detailVertCount ||
            static_cast<long long>(d.triBase) + d.triCount > h.detailTriCount)
            return why = "a detail mesh outside the detail arrays", false;
        // Each detail triangle takes four bytes, three corners and a flag byte. Corner numbers run
        // through the polygon's own corners first, then its detail vertices: with 5 and 2 of them,
        // 0 to 6 are valid.
        for (unsigned t = 0; t < d.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (tris[(d.triBase + t) * 4 + k] >= poly.vertCount + d.vertCount)
                    return why = "a detail triangle corner outside its polygon", false;
    }
    std::vector<dtBVNode> nodes(static_cast<std::size_t>(h.bvNodeCount));
    std::memcpy(nodes.data(), at, sizeof(dtBVNode) * nodes.size());
    // A node with i of 0 or more is a leaf naming a polygon. A negative i tells the traversal how
    // many nodes to skip, so it may not exceed the number of nodes.
    for (const dtBVNode& n : nodes)
        if (n.i >= h.polyCount || n.i < -h.bvNodeCount) return why = "a bounding-volume node outside the tree", false;
    return true;
}

}  // namespace

// Needs bytes that hold at least a whole header, as it is copied without a size test. On failure
// why is set and null returned, and the NavMesh destructor releases whatever was already
// allocated.
std::shared_ptr<NavMesh> NavMesh::Open(std::vector<unsigned char> bytes, const NavBakeSettings& s, std::string& why) {
    std::shared_ptr<NavMesh> mesh(new NavMesh());
    mesh->_settings = s;
    dtMeshHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    mesh->_polygons = h.polyCount;
    // Detour links the tile up in place, so it gets a copy of its own.
    auto* copy = static_cast<unsigned char*>(dtAlloc(static_cast<int>(bytes.size()), DT_ALLOC_PERM));
    if (!copy) return why = "out of memory for the mesh", nullptr;
    std::memcpy(copy, bytes.data(), bytes.size());
    // bytes is empty after this move, so the size is taken from _data below. The bytes kept here
    // stay as they were baked, while Detour alters its own copy.
    mesh->_data = std::move(bytes);
    mesh->_mesh = dtAllocNavMesh();
    if (!mesh->_mesh) {
        dtFree(copy);
        return why = "out of memory for the mesh", nullptr;
    }
    // With DT_TILE_FREE_DATA the mesh owns the copy once init succeeds. After a failure it is
    // still ours and has to be freed here.
    if (dtStatusFailed(mesh->_mesh->init(copy, static_cast<int>(mesh->_data.size()), DT_TILE_FREE_DATA))) {
        dtFree(copy);
        return why = "Detour rejected the mesh data", nullptr;
    }
    mesh->_query = dtAllocNavMeshQuery();
    // 2048 is the number of search nodes. A search that runs out of them ends with the best route
    // found so far, which CalculatePath reports as Partial.
    if (!mesh->_query || dtStatusFailed(mesh->_query->init(mesh->_mesh, 2048))) return why = "query init failed", nullptr;
    return mesh;
}

std::shared_ptr<NavMesh> NavMesh::FromData(const std::vector<unsigned char>& data, const NavBakeSettings& settings,
                                           std::string* error) {
    std::string why;
    std::shared_ptr<NavMesh> mesh;
    // The queries depend on these settings later: radius and height size the search box, and cell
    // height sets the least reach of SamplePosition.
    if (!(settings.agentRadius > 0) || !(settings.agentHeight > 0) || !(settings.cellSize > 0) || !(settings.cellHeight > 0))
        why = "agent radius, agent height, cell size and cell height must be positive";
    else if (TileDataSound(data, why))
        mesh = Open(data, settings, why);
    if (!mesh && error) *error = why;
    return mesh;
}

// ---------------------------------------------------------------- queries

namespace {
dtQueryFilter& WalkFilter() {
    // Built once, on first use, and shared by all meshes. It accepts any flag bit, so the polygons
    // marked with kWalkFlag pass.
    static dtQueryFilter filter = [] {
        dtQueryFilter f;
        f.setIncludeFlags(0xffff);
        f.setExcludeFlags(0);
        return f;
    }();
    return filter;
}
}  // namespace

// Detour takes half sizes: a radius of 0.5 and height of 2 search 1 unit to each side and 2 units
// up and down.
Vec3 NavMesh::QueryExtents() const { return Vec3(_settings.agentRadius * 2.0f, _settings.agentHeight, _settings.agentRadius * 2.0f); }

bool NavMesh::IsValidPoly(std::uint32_t poly) const { return poly != 0 && _mesh->isValidPolyRef(poly); }

std::uint32_t NavMesh::FindNearestPoly(const Vec3& point, const Vec3& extents, Vec3* nearest) const {
    dtPolyRef ref = 0;
    float out[3] = {point.x, point.y, point.z};
    // Finding nothing is still a success for Detour, with ref left at 0. So 0 means no polygon,
    // and nearest is written only when there is one.
    if (dtStatusFailed(_query->findNearestPoly(&point.x, &extents.x, &WalkFilter(), &ref, out))) return 0;
    if (ref && nearest) *nearest = Vec3(out[0], out[1], out[2]);
    return ref;
}

bool NavMesh::SamplePosition(const Vec3& point, float maxDistance, NavMeshHit& hit, int areaMask) const {
    hit = NavMeshHit{};
    // Only bit 0 of the area mask counts here, since a bake makes a single walkable area. The
    // negated test also refuses NaN.
    if (!(maxDistance >= 0) || (areaMask & 1) == 0) return false;
    Vec3 nearest;
    // Search a box at least a voxel high so points lying on the surface are found.
    float e = std::max(maxDistance, _settings.cellHeight);
    if (!FindNearestPoly(point, Vec3(e, e, e), &nearest)) return false;
    float d = glm::length(nearest - point);
    // The box reaches further at its corners than maxDistance: for a distance of 1, a point 0.9
    // away in both x and z is about 1.27 away and is refused. The small slack absorbs rounding, so
    // a distance of 0 still accepts a point on the surface.
    if (d > maxDistance + 1e-4f) return false;
    hit.hit = true;
    hit.position = nearest;
    hit.distance = d;
    return true;
}

// Works in two stages: findPath gives the chain of polygons from start to end, then
// findStraightPath pulls a line tight through it and yields the corners. On false the path is left
// cleared.
bool NavMesh::CalculatePath(const Vec3& from, const Vec3& to, NavPath& path) const {
    path.Clear();
    Vec3 ext = QueryExtents();
    Vec3 start, end;
    dtPolyRef startRef = FindNearestPoly(from, ext, &start);
    dtPolyRef endRef = FindNearestPoly(to, ext, &end);
    if (!startRef || !endRef) return false;

    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    dtStatus st = _query->findPath(startRef, endRef, &start.x, &end.x, &WalkFilter(), polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    Vec3 target = end;
    if (partial) {
        // Head for the point of the last reachable polygon closest to the target.
        float closest[3];
        // The straight path has to end inside the polygon chain, and a goal out of reach lies
        // beyond its last polygon.
        if (dtStatusSucceed(_query->closestPointOnPoly(polys[npolys - 1], &end.x, closest, nullptr)))
            target = Vec3(closest[0], closest[1], closest[2]);
    }
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef cornerPolys[kMaxCorners];
    int ncorners = 0;
    st = _query->findStraightPath(&start.x, &target.x, polys, npolys, corners, flags, cornerPolys, &ncorners, kMaxCorners);
    if (dtStatusFailed(st) || ncorners == 0) return false;
    path.corners.reserve(ncorners);
    for (int i = 0; i < ncorners; ++i) path.corners.emplace_back(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

bool NavMesh::Raycast(const Vec3& from, const Vec3& to, NavMeshHit& hit) const {
    hit = NavMeshHit{};
    Vec3 start;
    dtPolyRef ref = FindNearestPoly(from, QueryExtents(), &start);
    // True means blocked. A start that is off the mesh, or a failed query, also counts as blocked,
    // but hit.hit then stays false, which tells these cases from a real wall.
    if (!ref) return true;
    float t = 0;
    float normal[3] = {0, 0, 0};
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    if (dtStatusFailed(_query->raycast(ref, &start.x, &to.x, &WalkFilter(), &t, normal, polys, &n, kMaxPathPolys))) return true;
    if (t > 1.0f) {  // FLT_MAX: reached the end without leaving the mesh
        hit.position = to;
        hit.distance = glm::length(to - start);
        return false;
    }
    hit.hit = true;
    // t is the fraction of the way covered: from x = 0 to x = 10, a t of 0.3 stops at 3. The
    // height comes from the same straight line, not from the mesh surface.
    hit.position = start + (to - start) * t;
    hit.normal = Vec3(normal[0], normal[1], normal[2]);
    hit.distance = glm::length(hit.position - start);
    return true;
}

// poly is both input and output: the caller passes the polygon under pos and gets back the one
// under the result, so no new nearest-polygon search is needed each step. On failure pos is
// returned and poly is left as it was.
Vec3 NavMesh::MoveAlongSurface(std::uint32_t& poly, const Vec3& pos, const Vec3& target) const {
    float result[3];
    dtPolyRef visited[16];
    int nvisited = 0;
    dtPolyRef ref = poly;
    if (dtStatusFailed(_query->moveAlongSurface(ref, &pos.x, &target.x, &WalkFilter(), result, visited, &nvisited, 16)) ||
        nvisited == 0)
        return pos;
    poly = visited[nvisited - 1];
    float h = result[1];
    // moveAlongSurface does not follow the detailed surface height, so y is looked up separately
    // on the final polygon. If that fails, the height from the move is kept.
    if (dtStatusSucceed(_query->getPolyHeight(poly, result, &h))) result[1] = h;
    return Vec3(result[0], result[1], result[2]);
}

}  // namespace engine
