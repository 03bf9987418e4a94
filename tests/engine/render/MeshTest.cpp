#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_render/Mesh.hpp"

using namespace engine;

namespace {
struct Bounds {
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
    Bounds b = BoundsOf(*mesh);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.min[i], c.min[i], 1e-4f) << "axis " << i;
        EXPECT_NEAR(b.max[i], c.max[i], 1e-4f) << "axis " << i;
    }
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    for (auto i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
    for (const auto& v : mesh->vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
    EXPECT_EQ(Mesh::Primitive(c.type), mesh) << "primitives are shared";
    // Front faces are counter-clockwise on a left-handed screen: the winding's
    // cross product points into the surface, against the vertex normals.
    for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
        const Vertex& a = mesh->vertices[mesh->indices[t]];
        const Vertex& b = mesh->vertices[mesh->indices[t + 1]];
        const Vertex& cc = mesh->vertices[mesh->indices[t + 2]];
        Vec3 w = glm::cross(b.position - a.position, cc.position - a.position);
        if (glm::length(w) < 1e-9f) continue;  // degenerate pole triangles
        ASSERT_LT(glm::dot(w, a.normal + b.normal + cc.normal), 0.0f) << "triangle " << t / 3;
    }
}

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
    EXPECT_EQ(m->indices.size(), 9u);  // quad as two triangles + one triangle
    EXPECT_FLOAT_EQ(m->vertices[3].uv.x, 1.0f);
    // Wound 1-4-3: the computed normal points up.
    EXPECT_NEAR(m->vertices[0].normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(m->vertices[4].position, Vec3(0, 0, 0));
    // Emitted wound for this engine's screen: cross product against the normal.
    Vec3 w = glm::cross(m->vertices[m->indices[1]].position - m->vertices[m->indices[0]].position,
                        m->vertices[m->indices[2]].position - m->vertices[m->indices[0]].position);
    EXPECT_LT(glm::dot(w, m->vertices[0].normal), 0.0f);
}

TEST(ObjTest, BadInputNamesTheLine) {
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
    LoadFields(*info, &r, Json::parse(R"({"primitive": 2, "material": {"color": "#ff0000", "unlit": true, "emission": [0, 0.5, 0]}})"), ctx);
    EXPECT_EQ(r.primitive, PrimitiveType::Sphere);
    EXPECT_EQ(r.material.color, Color::Red);
    EXPECT_TRUE(r.material.unlit);
    EXPECT_FLOAT_EQ(r.material.emission.g, 0.5f);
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
        LoadContext fresh{"Scenes/Test.json", "Badge", "", nullptr};
        LoadFields(*TypeRegistry::Get().Find("SpriteRenderer"), &s, Json::parse(R"({"sprite": "../secret"})"), fresh);
        ADD_FAILURE() << "accepted an unsafe sprite path";
    } catch (const ContentError& e) {
        EXPECT_EQ(e.FieldName(), "sprite");
    }
}
