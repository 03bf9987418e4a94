/*
 * Checks mesh data from three directions: the built-in primitives with their chains of coarser
 * copies, the OBJ text parser, and the loading of render components from JSON fields. The
 * primitive tests are parameterized by shape and walk each chain through `coarser`, first for
 * sound geometry and then for how far the simplified outline strays on screen. The parser and
 * loader tests pair accepted input with rejected input, and expect the error to say where the
 * fault lies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine_render/Mesh.hpp"

using namespace engine;

namespace {
struct Bounds {
    // The limits start inside out, so the first vertex replaces both. A mesh without vertices
    // keeps them that way and fails the size comparison.
    Vec3 min{1e9f}, max{-1e9f};
};
Bounds BoundsOf(const Mesh& m) {
    Bounds b;
    for (const auto& v : m.vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}
}  // namespace

struct PrimitiveCase {
    PrimitiveType type;
    Vec3 min, max;
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, HasMainstreamSizeValidIndicesAndUnitNormals) {
    const PrimitiveCase& c = GetParam();
    auto mesh = Mesh::Primitive(c.type);
    ASSERT_TRUE(mesh);
    // This compares pointers, not contents: a second request must hand back the same mesh object.
    EXPECT_EQ(Mesh::Primitive(c.type), mesh) << "primitives are shared";
    // The mesh and each coarser copy below it: same size, sound triangles, fewer of them each time.
    std::size_t finer = 0;
    // The raw pointer is enough for the walk because `mesh` holds the first link and each link
    // holds the next.
    for (const Mesh* m = mesh.get(); m; m = m->coarser.get()) {
        SCOPED_TRACE(m == mesh.get() ? "full mesh" : "coarser copy with " + std::to_string(m->indices.size() / 3) + " triangles");
        Bounds b = BoundsOf(*m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.min[i], c.min[i], 1e-4f) << "axis " << i;
            EXPECT_NEAR(b.max[i], c.max[i], 1e-4f) << "axis " << i;
        }
        // These two checks are ASSERTs because the winding loop below reads indices in threes and
        // uses them to look up vertices; going on after a failure would read out of range.
        ASSERT_EQ(m->indices.size() % 3, 0u);
        for (auto i : m->indices) ASSERT_LT(i, m->vertices.size());
        for (const auto& v : m->vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        // Zero marks the full mesh, which has nothing finer to be compared with.
        if (finer) {
            EXPECT_LT(m->indices.size(), finer);
        }
        finer = m->indices.size();
        // Front faces are counter-clockwise on a left-handed screen: the winding's
        // cross product points into the surface, against the vertex normals.
        for (std::size_t t = 0; t < m->indices.size(); t += 3) {
            const Vertex& a = m->vertices[m->indices[t]];
            const Vertex& b = m->vertices[m->indices[t + 1]];
            const Vertex& cc = m->vertices[m->indices[t + 2]];
            Vec3 w = glm::cross(b.position - a.position, cc.position - a.position);
            if (glm::length(w) < 1e-6f) continue;  // degenerate pole triangles
            // The three normals are summed, so on a curved surface the winding is judged against
            // the average direction of the corners and not against one of them.
            ASSERT_LT(glm::dot(w, a.normal + b.normal + cc.normal), 0.0f) << "triangle " << t / 3;
        }
    }
}

// Distance from a point to the core a round primitive is built around (its surface lies 0.5 out).
float CoreDistance(PrimitiveType type, Vec3 p) {
    switch (type) {
    case PrimitiveType::Sphere: return glm::length(p);
    // The capsule's core is the segment from y = -0.5 to 0.5. Its top point (0, 1, 0) clamps to
    // (0, 0.5, 0), a distance of 0.5; between the ends only the distance from the axis counts.
    case PrimitiveType::Capsule: return glm::length(p - Vec3(0, std::clamp(p.y, -0.5f, 0.5f), 0));
    default: return glm::length(Vec2(p.x, p.z));  // the cylinder's side
    }
}

class RoundPrimitiveTest : public ::testing::TestWithParam<PrimitiveType> {};

TEST_P(RoundPrimitiveTest, CoarserCopiesTakeOverOnlyWhereTheirOutlineStaysWithinAboutAPixel) {
    auto full = Mesh::Primitive(GetParam());
    ASSERT_TRUE(full && full->coarser && full->coarser->coarser) << "two coarser copies";
    // ForPixels takes the on-screen radius in pixels. The calls cover a large radius that keeps
    // the full mesh, one pixel under the first threshold, and a radius small enough to pass
    // through both steps to the last copy.
    EXPECT_EQ(Mesh::ForPixels(full, 200.0f), full);
    EXPECT_EQ(Mesh::ForPixels(full, full->coarserBelowPixels - 1), full->coarser);
    EXPECT_EQ(Mesh::ForPixels(full, 1.0f), full->coarser->coarser);
    EXPECT_EQ(Mesh::ForPixels(full->coarser->coarser, 0.0f), full->coarser->coarser) << "the last copy has none below";
    auto box = Mesh::Primitive(PrimitiveType::Box);
    EXPECT_EQ(Mesh::ForPixels(box, 1.0f), box) << "a box has no coarser copy";
    for (const Mesh* finer = full.get(); finer->coarser; finer = finer->coarser.get()) {
        const Mesh& m = *finer->coarser;
        // The largest use: a radius of `coarserBelowPixels` for the 0.5 of the primitive's radius.
        const float pixelsPerUnit = finer->coarserBelowPixels / 0.5f;
        float worst = 0;
        for (std::size_t t = 0; t < m.indices.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                // The modulo closes the triangle: for e = 2 the second corner is corner 0 again.
                const Vec3 a = m.vertices[m.indices[t + e]].position, b = m.vertices[m.indices[t + (e + 1) % 3]].position;
                // Edges between two points of the curved surface (not across a flat cap).
                if (std::abs(CoreDistance(GetParam(), a) - 0.5f) > 1e-4f || std::abs(CoreDistance(GetParam(), b) - 0.5f) > 1e-4f)
                    continue;
                // Both ends lie on the true surface, so the edge sinks deepest near its midpoint.
                // A 16-sided circle of radius 0.5 sinks by 0.5 * (1 - cos(11.25 degrees)), about
                // 0.0096, which is 0.96 pixels at 100 pixels per unit.
                worst = std::max(worst, (0.5f - CoreDistance(GetParam(), (a + b) * 0.5f)) * pixelsPerUnit);
            }
        // The lower bound also catches a loop that skipped each edge, since `worst` would then
        // still be 0.
        EXPECT_GT(worst, 0.2f) << "the copy is coarser than the surface";
        EXPECT_LT(worst, 1.25f) << "pixels off the true outline at " << finer->coarserBelowPixels << " pixels radius";
    }
}

INSTANTIATE_TEST_SUITE_P(All, RoundPrimitiveTest,
                         ::testing::Values(PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder));

INSTANTIATE_TEST_SUITE_P(All, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                                           PrimitiveCase{PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                                           PrimitiveCase{PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}},
                                           PrimitiveCase{PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}));

TEST(ObjTest, FansPolygonsResolvesNegativeIndicesAndComputesMissingNormals) {
    auto m = Mesh::ParseObj(
        "# a unit square in the XZ plane and a triangle\n"
        "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
        "vt 0 0\nvt 1 1\n"
        "f 1/1 4 3 2/2\n"
        "f -4 -3 -2\n");
    // The fan shares the first corner: 1-4-3 and 1-3-2.
    EXPECT_EQ(m->indices.size(), 9u);  // quad as two triangles + one triangle
    // Vertices follow the order of the face's corners, so vertex 3 is the corner `2/2` and takes
    // the second vt line.
    EXPECT_FLOAT_EQ(m->vertices[3].uv.x, 1.0f);
    // Wound 1-4-3: the computed normal points up.
    EXPECT_NEAR(m->vertices[0].normal.y, 1.0f, 1e-5f);
    // Negative indices count back from the latest position: with four read so far, -4 is the first
    // one.
    EXPECT_EQ(m->vertices[4].position, Vec3(0, 0, 0));
    // Emitted wound for this engine's screen: cross product against the normal.
    Vec3 w = glm::cross(m->vertices[m->indices[1]].position - m->vertices[m->indices[0]].position,
                        m->vertices[m->indices[2]].position - m->vertices[m->indices[0]].position);
    EXPECT_LT(glm::dot(w, m->vertices[0].normal), 0.0f);
}

TEST(ObjTest, BadInputNamesTheLine) {
    // In order: an index past the last vertex, a position with two coordinates, a face with two
    // corners, text without a face, and a corner that is not a number. The fourth has no single
    // line to blame, so only its message is matched.
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "line 3"},
        {"v 0 0\n", "line 1"},
        {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2\n", "line 4"},
        {"v 0 0 0\n", "no faces"},
        {"v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 x 3\n", "line 4"},
    };
    for (const auto& c : cases) {
        try {
            Mesh::ParseObj(c.text, "rock.obj");
            // Reached only if ParseObj returned normally; without it, accepted bad input would
            // pass unnoticed.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("rock.obj"), std::string::npos) << e.what();
        }
    }
}

// ---- field tables

#include <nlohmann/json.hpp>

#include "engine_data/Register.hpp"
#include "engine_render/Components.hpp"
#include "engine_render/ParticleSystem.hpp"
#include "engine_render/Renderer.hpp"

TEST(RenderTypesTest, ComponentsLoadFromContentFieldsAndBadValuesNameTheField) {
    RegisterRenderTypes();
    RegisterRenderTypes();  // twice is harmless
    const TypeInfo* info = TypeRegistry::Get().Find("MeshRenderer");
    ASSERT_TRUE(info);
    MeshRenderer r;
    LoadContext ctx{"Scenes/Test.json", "Crate", "", nullptr};
    // Enums arrive as numbers and the colour as a hex string, while `material` is a nested object
    // whose fields are loaded by the same call.
    LoadFields(*info, &r, Json::parse(R"({"primitive": 2, "material": {"color": "#ff0000", "unlit": true, "emission": [0, 0.5, 0]}})"), ctx);
    EXPECT_EQ(r.primitive, PrimitiveType::Sphere);
    EXPECT_EQ(r.material.color, Color::Red);
    EXPECT_TRUE(r.material.unlit);
    EXPECT_FLOAT_EQ(r.material.emission.g, 0.5f);
    // Pointer equality again: the component resolves to the shared primitive, not to a copy.
    EXPECT_EQ(r.GetMesh(), Mesh::Primitive(PrimitiveType::Sphere));

    ParticleSystem ps;
    LoadFields(*TypeRegistry::Get().Find("ParticleSystem"), &ps, Json::parse(R"({"preset": 4, "looping": true})"), ctx);
    EXPECT_EQ(ps.preset, ParticlePreset::Explosion);

    try {
        Light light;
        LoadFields(*TypeRegistry::Get().Find("Light"), &light, Json::parse(R"({"intensity": "bright"})"), ctx);
        ADD_FAILURE() << "accepted a text intensity";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.FieldName(), "intensity");
        EXPECT_EQ(e.File(), "Scenes/Test.json");
    }
    try {
        SpriteRenderer s;
        // A separate context, so whatever the failed Light load did to `ctx` has no bearing on
        // this case.
        LoadContext fresh{"Scenes/Test.json", "Badge", "", nullptr};
        LoadFields(*TypeRegistry::Get().Find("SpriteRenderer"), &s, Json::parse(R"({"sprite": "../secret"})"), fresh);
        ADD_FAILURE() << "accepted an unsafe sprite path";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.FieldName(), "sprite");
    }
}
