/*
 * Builds the triangle meshes the renderer draws, either generated as primitives or read from OBJ
 * text. Both sources store triangles counter-clockwise on screen in a left-handed space, so new
 * geometry must keep that order or culling will hide its outside. Primitive and Load each keep a
 * mutex-guarded cache and hand out shared const meshes, so a mesh is built once and used by many.
 * Round primitives carry a chain of coarser copies, and ForPixels walks it by size on screen.
 */
#include "engine_render/Mesh.hpp"

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"

namespace engine {

// Ids start at 1, so 0 never comes up in practice. The atomic increment gives each caller its own
// value, even across threads.
std::uint64_t Mesh::NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

namespace {

void AddQuad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // Taken before the corners are added, so the indices refer to this quad. With four vertices
    // already present, base is 4 and the triangles are 4, 5, 6 and 4, 6, 7.
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {1, 0}});
    m.vertices.push_back({c, n, {1, 1}});
    m.vertices.push_back({d, n, {0, 1}});
    // Counter-clockwise on screen seen from the side the normal points to. In
    // this left-handed space that makes cross(b - a, c - a) point into the surface.
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A unit cube centred on the origin, with 24 vertices instead of 8 because each face needs its own
// normals and texture coordinates. For the +X face, b - a is (0, 0, 1) and c - a is (0, 1, 1);
// their cross product is (-1, 0, 0), into the box as AddQuad expects.
std::shared_ptr<Mesh> MakeBox() {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const float h = 0.5f;
    // Each face: corners ordered counter-clockwise when looking at it from outside.
    AddQuad(*m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
    AddQuad(*m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
    AddQuad(*m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
    AddQuad(*m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
    AddQuad(*m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
    AddQuad(*m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
    return m;
}

// A surface of revolution around Y from a profile of (radius, y) points.
std::shared_ptr<Mesh> Lathe(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals, int segments,
                            const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    // The profile needs at least two points, as v divides by rings - 1, and one normal for each
    // point, as both lists are read with the same index.
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        // Runs one past the last segment: the closing column repeats the first position with u at
        // 1 instead of 0. Sharing the column would squeeze the whole texture backwards into the
        // last segment.
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * Math::PI * static_cast<float>(s) / segments;
            float ca = std::cos(a), sa = std::sin(a);
            Vec3 p(profile[r].x * ca, profile[r].y, profile[r].x * sa);
            Vec3 n(normals[r].x * ca, normals[r].y, normals[r].x * sa);
            m->vertices.push_back({p, glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0),
                                   {static_cast<float>(s) / segments, static_cast<float>(r) / (rings - 1)}});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // With 24 segments the stride is 25, so ring 1, segment 0 uses 25, 26, 50 and 51 and
            // gives triangles 25, 26, 50 and 26, 51, 50.
            std::uint32_t i0 = r * stride + s, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            // Profile goes bottom to top and the angle runs +X towards +Z: this order
            // is counter-clockwise on screen seen from outside.
            m->indices.insert(m->indices.end(), {i0, i1, i2, i1, i3, i2});
        }
    return m;
}

// Radius 0.5 around the origin. The profile runs from -90 to +90 degrees, so the first and last
// rings shrink to the poles and one triangle of each quad there has practically no area. The
// defaults give 17 rings of 25 vertices, 425 in all.
std::shared_ptr<Mesh> MakeSphere(int rings = 16, int segments = 24) {
    std::vector<Vec2> p, n;
    for (int i = 0; i <= rings; ++i) {
        float t = -Math::PI / 2 + Math::PI * i / rings;
        p.push_back({0.5f * std::cos(t), 0.5f * std::sin(t)});
        n.push_back({std::cos(t), std::sin(t)});
    }
    return Lathe(p, n, segments, "Sphere");
}

// Two hemispheres centred at y -0.5 and +0.5, so the capsule spans -1 to 1. Each half has its own
// equator ring, and the strip Lathe makes between those two rings is the straight side; dropping
// either one as a duplicate would bend the wall. The v coordinate follows the ring number, not the
// height.
std::shared_ptr<Mesh> MakeCapsule(int cap = 8, int segments = 20) {
    std::vector<Vec2> p, n;
    for (int i = 0; i <= cap; ++i) {  // bottom hemisphere
        float t = -Math::PI / 2 + (Math::PI / 2) * i / cap;
        p.push_back({0.5f * std::cos(t), -0.5f + 0.5f * std::sin(t)});
        n.push_back({std::cos(t), std::sin(t)});
    }
    for (int i = 0; i <= cap; ++i) {  // top hemisphere
        float t = (Math::PI / 2) * i / cap;
        p.push_back({0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
        n.push_back({std::cos(t), std::sin(t)});
    }
    return Lathe(p, n, segments, "Capsule");
}

// The side comes from a two-ring profile, and the caps add their own vertices because their
// normals point along Y. With 20 segments the side takes 42 vertices, so the first cap's centre is
// number 42 and its rim starts at 43.
std::shared_ptr<Mesh> MakeCylinder(int seg = 20) {
    auto m = Lathe({{0.5f, -1}, {0.5f, 1}}, {{1, 0}, {1, 0}}, seg, "Cylinder");
    for (int side = 0; side < 2; ++side) {
        float y = side ? 1.0f : -1.0f;
        Vec3 n(0, y, 0);
        auto center = static_cast<std::uint32_t>(m->vertices.size());
        m->vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int s = 0; s <= seg; ++s) {
            float a = 2.0f * Math::PI * s / seg;
            m->vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n,
                                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
        }
        for (int s = 0; s < seg; ++s) {
            // Rim vertices run from +X towards +Z for both caps, so the bottom one swaps a and b
            // to face down.
            std::uint32_t a = center + 1 + s, b = a + 1;
            if (side) m->indices.insert(m->indices.end(), {center, a, b});
            else m->indices.insert(m->indices.end(), {center, b, a});
        }
    }
    return m;
}

// A square of 10 x 10 units at y 0 that faces up only. Texture coordinates cover it once, from 0
// at -5 to 1 at +5.
std::shared_ptr<Mesh> MakePlane() {
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    AddQuad(*m, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
    for (auto& v : m->vertices) v.uv = {v.position.x / 10 + 0.5f, v.position.z / 10 + 0.5f};
    return m;
}

std::shared_ptr<Mesh> MakeQuad() {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    // Faces -Z, towards a camera looking down +Z.
    AddQuad(*m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
    return m;
}

// Chains coarser copies below a round mesh. A circle of radius r pixels drawn with n sides is off
// by r * (1 - cos(pi / n)) on its outline: the copies take over where that stays within about a
// pixel (12 sides below 22 pixels, 8 below 10), where the eye cannot tell them from the full mesh.
std::shared_ptr<Mesh> WithCoarser(std::shared_ptr<Mesh> full, std::shared_ptr<Mesh> mid, std::shared_ptr<Mesh> low) {
    // Linked from the coarsest up: low must be attached before mid is moved into full, since mid
    // is null afterwards. At the two limits the outline error is about 22 * 0.034 = 0.75 and 10 *
    // 0.076 = 0.76 pixels.
    mid->coarser = std::move(low);
    mid->coarserBelowPixels = 10.0f;
    full->coarser = std::move(mid);
    full->coarserBelowPixels = 22.0f;
    return full;
}

}  // namespace

// A radius of 15 pixels moves from the full mesh to the middle one and stops there, 8 goes on to
// the coarsest, and exactly 22 keeps the full mesh. A null mesh comes back as null. The result
// refers to the argument itself or to a link inside its chain, so it must not outlive what the
// caller passed.
const std::shared_ptr<const Mesh>& Mesh::ForPixels(const std::shared_ptr<const Mesh>& mesh, float radiusPixels) {
    const std::shared_ptr<const Mesh>* m = &mesh;
    while (*m && (*m)->coarser && radiusPixels < (*m)->coarserBelowPixels) m = &(*m)->coarser;
    return *m;
}

std::shared_ptr<const Mesh> Mesh::Primitive(PrimitiveType type) {
    static std::mutex mutex;
    static std::map<PrimitiveType, std::shared_ptr<const Mesh>> cache;
    // Held while the mesh is built, so two threads asking for the same primitive get the same
    // object.
    std::lock_guard lock(mutex);
    auto it = cache.find(type);
    if (it != cache.end()) return it->second;
    std::shared_ptr<Mesh> m;
    switch (type) {
    case PrimitiveType::Box: m = MakeBox(); break;
    case PrimitiveType::Sphere: m = WithCoarser(MakeSphere(), MakeSphere(8, 12), MakeSphere(6, 8)); break;
    case PrimitiveType::Capsule: m = WithCoarser(MakeCapsule(), MakeCapsule(4, 12), MakeCapsule(3, 8)); break;
    case PrimitiveType::Cylinder: m = WithCoarser(MakeCylinder(), MakeCylinder(12), MakeCylinder(8)); break;
    case PrimitiveType::Plane: m = MakePlane(); break;
    case PrimitiveType::Quad: m = MakeQuad(); break;
    case PrimitiveType::None: return nullptr;
    }
    cache[type] = m;
    return m;
}

// Throws std::runtime_error, with the name and line, at the first statement it can't read; a
// partly built mesh is then dropped. Each face corner becomes its own vertex, with no sharing
// between faces.
std::shared_ptr<Mesh> Mesh::ParseObj(const std::string& text, const std::string& name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(name + ": line " + std::to_string(lineNo) + ": " + what);
    };
    // Turns a 1-based OBJ index into a 0-based one; negative values count back from the newest
    // entry, and an empty field gives -1 for absent. With 8 entries, "3" gives 2 and "-1" gives 7,
    // while "0" and "9" fail.
    auto index = [&](const std::string& s, std::size_t count) -> int {
        if (s.empty()) return -1;
        int i = 0;
        try {
            i = std::stoi(s);
        } catch (...) {
            fail("bad index \"" + s + "\"");
        }
        int resolved = i > 0 ? i - 1 : static_cast<int>(count) + i;
        if (i == 0 || resolved < 0 || resolved >= static_cast<int>(count)) fail("index out of range: " + s);
        return resolved;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v" || tag == "vn") {
            Vec3 v;
            if (!(ls >> v.x >> v.y >> v.z)) fail("expected three numbers");
            (tag == "v" ? positions : normals).push_back(v);
        } else if (tag == "vt") {
            Vec2 v;
            if (!(ls >> v.x >> v.y)) fail("expected two numbers");
            uvs.push_back(v);
        } else if (tag == "f") {
            // Faces with more than three corners are split as a fan from the first one, which
            // suits convex outlines. Corners 0 to 3 give triangles 0, 2, 1 and 0, 3, 2.
            std::vector<std::uint32_t> face;
            std::vector<bool> hasNormal;
            std::string corner;
            while (ls >> corner) {
                std::string parts[3];
                int p = 0;
                // Splits at the slashes and keeps empty fields: "3//2" gives position 3, no
                // texture coordinate and normal 2.
                for (char c : corner) {
                    if (c == '/') {
                        if (++p > 2) fail("bad face corner \"" + corner + "\"");
                    } else {
                        parts[p] += c;
                    }
                }
                Vertex v;
                // Checked against the positions read so far, so a face can't refer to a vertex
                // listed further down.
                int pi = index(parts[0], positions.size());
                if (pi < 0) fail("face corner without a position");
                v.position = positions[pi];
                int ti = index(parts[1], uvs.size());
                if (ti >= 0) v.uv = uvs[ti];
                int ni = index(parts[2], normals.size());
                if (ni >= 0) v.normal = normals[ni];
                hasNormal.push_back(ni >= 0);
                face.push_back(static_cast<std::uint32_t>(m->vertices.size()));
                m->vertices.push_back(v);
            }
            if (face.size() < 3) fail("a face needs three corners");
            // Flat normals where the file gives none.
            Vec3 n = glm::cross(m->vertices[face[1]].position - m->vertices[face[0]].position,
                                m->vertices[face[2]].position - m->vertices[face[0]].position);
            // Uses the first three corners in file order, before the triangles are reversed, so it
            // points outwards. Corners on one line give a zero vector, which is left as it is
            // because normalising it would divide by zero.
            if (glm::length(n) > 0) n = glm::normalize(n);
            for (std::size_t k = 0; k < face.size(); ++k)
                if (!hasNormal[k]) m->vertices[face[k]].normal = n;
            // OBJ faces are counter-clockwise by the right-hand rule; reversed they
            // are counter-clockwise on this left-handed engine's screen.
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                m->indices.insert(m->indices.end(), {face[0], face[k + 1], face[k]});
        }
        // Other statements (o, g, s, usemtl, mtllib) do not change the geometry.
    }
    // Text with vertices but no faces is refused too, so a returned mesh has at least one
    // triangle.
    if (m->indices.empty()) throw std::runtime_error(name + ": no faces");
    return m;
}

// The path comes without its extension and is the cache key exactly as given. Only successes are
// stored, so a failed path is tried and logged again at the next request. The lock covers reading
// and parsing, which keeps a file from being parsed twice at once but makes other loads wait.
std::shared_ptr<const Mesh> Mesh::Load(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const Mesh>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    if (!Assets::IsSafePath(path)) {
        Log::Error("Mesh: unsafe mesh path \"" + path + "\"");
        return nullptr;
    }
    auto file = Assets::Resolve(path + ".obj");
    if (!file) {
        Log::Error("Mesh: no mesh file " + path + ".obj");
        return nullptr;
    }
    // A file that can't be read here leaves the text empty, and ParseObj then reports it as having
    // no faces.
    std::ifstream f(*file);
    std::stringstream ss;
    ss << f.rdbuf();
    try {
        auto m = ParseObj(ss.str(), path + ".obj");
        cache[path] = m;
        return m;
    } catch (const std::exception& e) {
        // Parse errors end here as a log line and a null mesh, so callers check the pointer
        // instead of catching.
        Log::Error(std::string("Mesh: ") + e.what());
        return nullptr;
    }
}

}  // namespace engine
