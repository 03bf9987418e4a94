#include "engine_render/Renderer.hpp"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "Gl.hpp"
#include "Lighting.hpp"
#include "engine_core/Transform.hpp"
#include "engine_platform/Log.h"
#include "engine_render/Components.hpp"
#include "engine_render/Culling.hpp"
#include "engine_render/ParticleSystem.hpp"
#include "engine_ui/DrawList.hpp"

#include "engine_camera/Camera.hpp"

namespace engine {


CameraView CameraView::Perspective(Vec3 position, Vec3 eulerDegrees, float fieldOfView, Rect viewport, float depth,
                                   float nearClip, float farClip) {
    CameraView v;
    v.position = position;
    Quat q = Math::Euler(eulerDegrees);
    Vec3 forward = q * Vec3(0, 0, 1);
    Vec3 up = q * Vec3(0, 1, 0);
    v.view = glm::lookAtLH(position, position + forward, up);
    v.projection = [=](float aspect) {
        return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearClip, farClip);
    };
    v.viewport = viewport;
    v.depth = depth;
    return v;
}

namespace {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    std::uint64_t version = 0;
    std::weak_ptr<const Mesh> source;
};

struct GpuTexture {
    GLuint tex = 0;
    std::uint64_t version = 0;
    std::weak_ptr<const Image> source;
    enum class Cover { None, Some, All } opaque = Cover::None;  // how much of it is fully opaque
    // Grids over the picture (16 and, for large pictures, 64 cells a side), a cell a byte: 0 clear,
    // 2 opaque, 1 anything else, plus 4 where all its texels are one colour (each cell widened by a
    // texel, as filtered lookups reach that far); that colour in `tints`.
    static constexpr int kGrid = 16, kFine = 64;
    struct Grid {
        int size = 0;
        std::vector<std::uint8_t> cells;
        std::vector<std::uint32_t> tints;
        bool Holds() const { return size > 0 && cells.size() == static_cast<std::size_t>(size * size); }
    } coarse, fine;
};

struct QuadVertex {
    Vec3 pos;
    Vec2 uv;
    Vec4 color;
};

struct UiVertex {
    Vec2 pos;
    Vec2 uv;
    Vec4 color;
};

struct Uniforms {
    GLint viewProj, tex, sunDir, sunColor, ambSky, ambEq, ambGround, camPos, fogDensity, fogColor, detailTex, shadowMap,
        shadowMat, rimColor, lampPos, lampColor, shadowBias;
};

// What differs from one drawn mesh to the next, read by the mesh and shadow programs per instance
// (attributes 3 to 13): a run of meshes with the same mesh, program, picture and lamps is one draw.
struct Instance {
    Vec4 model[4];
    Vec3 normal[3];
    Vec4 color;
    Vec3 emission;
    Vec3 objScale;
    Vec3 objOffset;  // a piece of a long box: where it sits in the whole
};
static_assert(sizeof(Instance) == 38 * sizeof(float), "the attribute layout assumes packed floats");
constexpr GLuint kFirstInstanceAttribute = 3, kInstanceAttributes = 11;

// One mesh program per material kind and light set (see the fragment shader).
struct MeshVariant {
    bool unlit = false, shadows = false, textured = false;
    int lamps = 0;  // 0, 3 or 8: the lamp loop is unrolled (a mesh with one or two has dark slots)
    int detail = 0;
    bool fog = true;
    int Key() const { return (unlit ? 1 : 0) | (shadows ? 2 : 0) | (textured ? 4 : 0) | (lamps << 3) | (detail << 8) | (fog ? 1 << 12 : 0); }
};
struct MeshProgram {
    GLuint program = 0;
    Uniforms u{};
    int cameraStamp = -1;  // the camera whose uniforms it holds
    unsigned lampMask = ~0u;  // the lamps its lamp uniforms hold
};

// The shadow box is at most this wide across the view (a street and its fronts).
constexpr float kShadowMaxWidth = 36.0f;
constexpr int kShadowMapSize = 512;
constexpr int kShadowEveryFrames = 3;
constexpr float kThinCaster = 0.07f;  // units

Vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

}  // namespace

struct Renderer::Impl {
    GLuint meshProgram = 0, skyProgram = 0;
    GLuint quadPrograms[8] = {};  // world quads: soft particle (1), additive (2), fog (4)
    // The interface's programs by what a run of quads needs: a picture (1) and a round mask (2).
    struct UiProgram {
        GLuint program = 0;
        GLint screen = -1, tex = -1, circle = -1;
    } uiPrograms[4];
    // Depth-only programs for the screen interface's opaque parts (solid, and cut out by alpha).
    GLuint maskProgram = 0, cutoutProgram = 0;
    std::vector<UiVertex> maskVerts;
    std::vector<std::pair<GLuint, std::size_t>> cutouts;  // texture, first vertex (6 each)
    Vec2 maskScreen{0, 0};  // the size the interface is authored for
    std::vector<Vec4> solidRects;  // solid interface rectangles square to the screen, lo and hi
    // The plain-colour ones among them (unclipped), by quad: where no view draws and nothing of the
    // interface lies under one, the window's clear can give its colour instead of its pixels.
    struct FillRect {
        std::size_t quad;
        Vec4 box;  // lo, hi
        Color color;
    };
    std::vector<FillRect> fillRects;
    std::unordered_map<int, MeshProgram> meshPrograms;
    GLuint skyVao = 0, skyVbo = 0;
    GLuint quadVao = 0, quadVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    GLuint white = 0;
    GLuint detailTex = 0;
    ShadowMap shadow;
    bool shadowsOk = false;
    bool shadowFresh = false;  // the map holds a drawing for shadowMat
    int shadowFrame = 0;
    Mat4 shadowMat{1.0f};
    float shadowBias = 0.06f;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Image*, GpuTexture> textures;
    std::size_t uploads = 0;  // pictures copied to the GPU so far
    std::vector<QuadVertex> quadVerts;
    std::vector<UiVertex> uiVerts, uiFlatVerts, uiFlatBlendVerts;
    // The parts a large picture was last cut into, by picture (a picture drawn the same way as the
    // frame before, the lens and the vignette, is not walked again): for the depth mask, and for
    // its draw (textured, plain opaque, plain blended).
    struct CellCut {
        UiQuad quad;
        float kx = 0, ky = 0;
        std::uint64_t version = 0;
        bool used = false, cut = true;  // cut: false when the quad is not a parallelogram (drawn whole)
        std::vector<UiVertex> parts[3];
        bool Same(const UiQuad& q, float x, float y, std::uint64_t v) const {
            for (int k = 0; k < 4; ++k)
                if (quad.corners[k] != q.corners[k] || quad.uvs[k] != q.uvs[k]) return false;
            return quad.color == q.color && quad.circleCenter == q.circleCenter && quad.circleRadius == q.circleRadius &&
                   kx == x && ky == y && version == v;
        }
    };
    std::unordered_map<std::uint64_t, CellCut> maskCuts, drawCuts;
    // The cut of `q` (keyed by its picture) for these scales, made by `make` unless the last one
    // still holds; cuts not asked for in a frame are dropped at its end.
    template <class Make>
    static CellCut& Cut(std::unordered_map<std::uint64_t, CellCut>& cuts, const UiQuad& q, float kx, float ky, Make make) {
        CellCut& c = cuts[q.image->id];
        c.used = true;
        if (!c.Same(q, kx, ky, q.image->version)) {
            c.quad = q;
            c.quad.image = nullptr;
            c.kx = kx;
            c.ky = ky;
            c.version = q.image->version;
            for (auto& v : c.parts) v.clear();
            c.cut = true;
            make(c);
        }
        return c;
    }
    static void DropUnused(std::unordered_map<std::uint64_t, CellCut>& cuts) {
        for (auto it = cuts.begin(); it != cuts.end();) {
            if (!it->second.used) it = cuts.erase(it);
            else (it++)->second.used = false;
        }
    }
    GLuint instanceVbo = 0, casterVbo = 0;  // a view's meshes, and the shadow map's casters
    std::vector<Instance> instances;

    // Points the bound vertex array's instance attributes at `buffer`, from instance `first` on.
    static void PointInstances(GLuint buffer, std::size_t first) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        const std::size_t base = first * sizeof(Instance);
        auto at = [base](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
        for (GLuint k = 0; k < 4; ++k)
            glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, model) + k * sizeof(Vec4)));
        for (GLuint k = 0; k < 3; ++k)
            glVertexAttribPointer(7 + k, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, normal) + k * sizeof(Vec3)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
        glVertexAttribPointer(11, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, emission)));
        glVertexAttribPointer(12, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, objScale)));
        glVertexAttribPointer(13, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, objOffset)));
    }
    // Copies the instances to `buffer` (left as the bound array buffer).
    static void UploadInstances(GLuint buffer, const std::vector<Instance>& list) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(list.size(), 1) * sizeof(Instance)),
                     list.empty() ? nullptr : list.data(), GL_STREAM_DRAW);
    }

    ~Impl() {
        for (auto& [k, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.tex);
        GLuint vaos[] = {skyVao, quadVao, uiVao};
        GLuint vbos[] = {skyVbo, quadVbo, uiVbo, instanceVbo, casterVbo};
        glDeleteVertexArrays(3, vaos);
        glDeleteBuffers(5, vbos);
        if (white) glDeleteTextures(1, &white);
        if (detailTex) glDeleteTextures(1, &detailTex);
        for (auto& [k, p] : meshPrograms)
            if (p.program && p.program != meshProgram) glDeleteProgram(p.program);
        for (UiProgram& p : uiPrograms)
            if (p.program) glDeleteProgram(p.program);
        for (GLuint p : {meshProgram, skyProgram, maskProgram, cutoutProgram})
            if (p) glDeleteProgram(p);
        for (GLuint p : quadPrograms)
            if (p) glDeleteProgram(p);
    }

    // The program of a variant, built on first use; null when it does not build.
    MeshProgram* Program(const MeshVariant& v) {
        auto it = meshPrograms.find(v.Key());
        if (it != meshPrograms.end()) return it->second.program ? &it->second : nullptr;
        MeshProgram& mp = meshPrograms[v.Key()];
        auto define = [](const char* name, int value) { return "#define " + std::string(name) + " " + std::to_string(value) + "\n"; };
        const std::string head = "#version 300 es\n" + define("TEXTURED", v.textured) + define("UNLIT", v.unlit) +
                                 define("SHADOWS", v.shadows) + define("LAMPS", v.lamps) +
                                 define("DETAIL", v.detail) + define("FOG", v.fog);
        std::string fs = head + gl::kMeshFs;
        const std::string vs = head + gl::kMeshVs;
        mp.program = gl::BuildProgram("mesh", vs.c_str(), fs.c_str());
        if (!mp.program) return nullptr;
        GLuint p = mp.program;
        auto loc = [p](const char* n) { return glGetUniformLocation(p, n); };
        mp.u = {loc("uViewProj"), loc("uTex"), loc("uSunDir"), loc("uSunColor"), loc("uAmbientSky"),
                loc("uAmbientEquator"), loc("uAmbientGround"), loc("uCamPos"), loc("uFogK"), loc("uFogColor"),
                loc("uDetailTex"), loc("uShadowMap"), loc("uShadowMat"), loc("uRimColor"), loc("uLampPos"),
                loc("uLampColor"), loc("uShadowBias")};
        return &mp;
    }

    const GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh) {
        if (!mesh || mesh->indices.empty()) return nullptr;
        GpuMesh& g = meshes[mesh.get()];
        if (g.vao && g.version == mesh->version && g.source.lock() == mesh) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->vertices.size() * sizeof(Vertex)),
                     mesh->vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->indices.size() * 4), mesh->indices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
        // The instance attributes point into the frame's instance buffer at each draw.
        for (GLuint a = kFirstInstanceAttribute; a < kFirstInstanceAttribute + kInstanceAttributes; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        PointInstances(instanceVbo, 0);
        glBindVertexArray(0);
        g.count = static_cast<GLsizei>(mesh->indices.size());
        g.version = mesh->version;
        g.source = mesh;
        return &g;
    }

    GLuint Texture(const std::shared_ptr<const Image>& image) {
        if (image) Assets::EnsurePixels(*image);
        if (!image || image->width <= 0 || image->height <= 0 ||
            image->pixels.size() < static_cast<std::size_t>(image->width) * image->height * 4)
            return white;
        GpuTexture& t = textures[image.get()];
        if (t.tex && t.version == image->version && t.source.lock() == image) return t.tex;
        if (!t.tex) glGenTextures(1, &t.tex);
        ++uploads;
        glBindTexture(GL_TEXTURE_2D, t.tex);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        t.version = image->version;
        t.source = image;
        std::size_t solid = 0;
        for (std::size_t k = 3; k < image->pixels.size(); k += 4) solid += image->pixels[k] == 255;
        const std::size_t all = static_cast<std::size_t>(image->width) * image->height;
        t.opaque = solid == all ? GpuTexture::Cover::All : solid > 0 ? GpuTexture::Cover::Some : GpuTexture::Cover::None;
        auto grid = [&](int G, GpuTexture::Grid& out) {
            out.size = G;
            out.cells.assign(G * G, 1);
            out.tints.assign(G * G, 0);
            const auto* px = reinterpret_cast<const unsigned char*>(image->pixels.data());
            for (int j = 0; j < G; ++j)
                for (int i = 0; i < G; ++i) {
                    const int x0 = std::max(0, i * image->width / G - 1), x1 = std::min(image->width, (i + 1) * image->width / G + 1);
                    const int y0 = std::max(0, j * image->height / G - 1), y1 = std::min(image->height, (j + 1) * image->height / G + 1);
                    bool clear = true, full = true, same = true;
                    std::uint32_t first = 0;
                    std::memcpy(&first, px + (static_cast<std::size_t>(y0) * image->width + x0) * 4, 4);
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x) {
                            const unsigned char* texel = px + (static_cast<std::size_t>(y) * image->width + x) * 4;
                            std::uint32_t v = 0;
                            std::memcpy(&v, texel, 4);
                            clear = clear && texel[3] == 0;
                            full = full && texel[3] == 255;
                            same = same && v == first;
                        }
                    out.cells[j * G + i] = static_cast<std::uint8_t>((clear ? 0 : full ? 2 : 1) | (same ? 4 : 0));
                    out.tints[j * G + i] = first;
                }
        };
        grid(GpuTexture::kGrid, t.coarse);
        if (image->width >= 256 && image->height >= 256) grid(GpuTexture::kFine, t.fine);
        else t.fine = {};
        return t.tex;
    }

    // What AddCells tells of a part of a picture quad: the least and the greatest value of the
    // picture's cells under it (clear 0, mixed 1, opaque 2), whether they all hold one colour (its
    // RGBA bytes in `tint`), and its box on the screen.
    struct CellPart {
        int least = 2, most = 0;
        bool uniform = true;
        std::uint32_t tint = 0;
        Vec2 lo, hi;
    };
    // The parts of a picture quad that `keep` takes (a part is a cell of the quad), as triangles
    // appended to `out`, runs of parts in a row as rectangles, rows alike joined; `keep` returns
    // whether to take a part and gives its vertex colour (a rectangle is one colour). False when the quad is not a
    // parallelogram (then nothing is added and the caller takes the whole quad).
    template <class Keep>
    static bool AddCells(const UiQuad& q, const GpuTexture::Grid& grid, Keep keep, std::vector<UiVertex>& out) {
        const int G = grid.size;
        const Vec2 e = q.corners[0] + q.corners[2] - q.corners[1] - q.corners[3];
        const Vec2 f = q.uvs[0] + q.uvs[2] - q.uvs[1] - q.uvs[3];
        if (!grid.Holds() || glm::dot(e, e) > 1e-4f || glm::dot(f, f) > 1e-8f) return false;
        const Vec2 p0 = q.corners[0], ps = q.corners[1] - p0, pt = q.corners[3] - p0;
        const Vec2 u0 = q.uvs[0], us = q.uvs[1] - u0, ut = q.uvs[3] - u0;
        auto at = [&](float a, float b, Vec4 color) { return UiVertex{p0 + ps * a + pt * b, u0 + us * a + ut * b, color}; };
        auto cellOf = [G](float u) { return std::clamp(static_cast<int>(std::floor(u * G)), 0, G - 1); };
        // Runs in a row, and the rectangles of runs alike in the rows before (one rectangle for a
        // run the same from row to row: the lines of a reticle, a band of one colour).
        struct Span {
            int a0, a1, b0;
            Vec4 color;
        };
        std::vector<Span> open, row;
        auto close = [&](const Span& r, int b1) {
            const float s0 = static_cast<float>(r.a0) / G, s1 = static_cast<float>(r.a1) / G;
            const float t0 = static_cast<float>(r.b0) / G, t1 = static_cast<float>(b1) / G;
            const UiVertex v0 = at(s0, t0, r.color), v1 = at(s1, t0, r.color), v2 = at(s1, t1, r.color), v3 = at(s0, t1, r.color);
            out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
        };
        for (int b = 0; b <= G; ++b) {
            row.clear();
            if (b < G) {
                const float t0 = static_cast<float>(b) / G, t1 = static_cast<float>(b + 1) / G;
                int start = -1;
                Vec4 runColor(0);
                for (int a = 0; a <= G; ++a) {
                    bool kept = false;
                    Vec4 color(0);
                    if (a < G) {
                        const float s0 = static_cast<float>(a) / G, s1 = static_cast<float>(a + 1) / G;
                        // The picture's cells under this part of the quad (its uv box).
                        Vec2 lo(1e9f), hi(-1e9f);
                        for (float ss : {s0, s1})
                            for (float tt : {t0, t1}) {
                                const Vec2 uv = u0 + us * ss + ut * tt;
                                lo = glm::min(lo, uv);
                                hi = glm::max(hi, uv);
                            }
                        CellPart part;
                        bool firstCell = true;
                        for (int j = cellOf(lo.y); j <= cellOf(hi.y - 1e-6f); ++j)
                            for (int i = cellOf(lo.x); i <= cellOf(hi.x - 1e-6f); ++i) {
                                const int c = grid.cells[j * G + i];
                                part.least = std::min(part.least, c & 3);
                                part.most = std::max(part.most, c & 3);
                                part.uniform = part.uniform && (c & 4) && (firstCell || grid.tints[j * G + i] == part.tint);
                                part.tint = grid.tints[j * G + i];
                                firstCell = false;
                            }
                        const Vec2 c00 = at(s0, t0, color).pos, c10 = at(s1, t0, color).pos, c11 = at(s1, t1, color).pos,
                                   c01 = at(s0, t1, color).pos;
                        part.lo = glm::min(glm::min(c00, c10), glm::min(c11, c01));
                        part.hi = glm::max(glm::max(c00, c10), glm::max(c11, c01));
                        kept = keep(part, color);
                    }
                    if (start >= 0 && (!kept || color != runColor)) {
                        row.push_back({start, a, b, runColor});
                        start = -1;
                    }
                    if (kept && start < 0) {
                        start = a;
                        runColor = color;
                    }
                }
            }
            // A rectangle goes on while this row has its very run; the rest are drawn.
            std::size_t k = 0;
            for (const Span& r : open) {
                while (k < row.size() && row[k].a0 < r.a0) ++k;
                if (k < row.size() && row[k].a0 == r.a0 && row[k].a1 == r.a1 && row[k].color == r.color) {
                    row[k].b0 = r.b0;
                    ++k;
                } else {
                    close(r, b);
                }
            }
            open.swap(row);
        }
        return true;
    }

    // Whether a box (interface units) lies wholly within a quad's round mask, a pixel to spare,
    // or (`touches`) reaches into it; the mask is tested in window pixels, as the shader does.
    static bool InCircle(const UiQuad& q, Vec2 lo, Vec2 hi, float kx, float ky, bool touches) {
        if (q.circleRadius <= 0) return true;
        const Vec2 centre(q.circleCenter.x * kx, q.circleCenter.y * ky);
        const Vec2 l(lo.x * kx, lo.y * ky), h(hi.x * kx, hi.y * ky);
        if (touches) {
            const Vec2 gap = glm::max(glm::max(l - centre, centre - h), Vec2(0.0f));
            const float reach = q.circleRadius * kx + 1.0f;
            return glm::dot(gap, gap) <= reach * reach;
        }
        const Vec2 far = glm::max(glm::abs(l - centre), glm::abs(h - centre));
        const float within = q.circleRadius * kx - 1.0f;
        return within > 0 && glm::dot(far, far) <= within * within;
    }

    // Collects the interface's quads that cover what is under them completely; their count.
    int BuildUiMask(const UiDrawList* ui, int width, int height) {
        maskVerts.clear();
        cutouts.clear();
        solidRects.clear();
        fillRects.clear();
        if (!ui || ui->quads.empty()) return 0;
        maskScreen = Vec2(ui->screenWidth > 0 ? static_cast<float>(ui->screenWidth) : 0.0f,
                          ui->screenHeight > 0 ? static_cast<float>(ui->screenHeight) : 0.0f);
        std::vector<UiVertex> cut;
        const float kx = maskScreen.x > 0 ? width / maskScreen.x : 1.0f, ky = maskScreen.y > 0 ? height / maskScreen.y : 1.0f;
        int count = 0;
        for (std::size_t index = 0; index < ui->quads.size(); ++index) {
            const UiQuad& q = ui->quads[index];
            if (q.color.a < 0.998f) continue;
            if (q.circleRadius > 0) {
                // A large picture under a round mask (the lens picture's ring): its opaque cells
                // wholly inside the circle.
                if (!q.image) continue;
                const GLuint tex = Texture(q.image);
                auto it = textures.find(q.image.get());
                const Vec2 d1 = q.corners[1] - q.corners[0], d3 = q.corners[3] - q.corners[0];
                if (tex == white || it == textures.end() || it->second.opaque == GpuTexture::Cover::None ||
                    std::abs(d1.x * d3.y - d1.y * d3.x) < 64.0f * 64.0f)
                    continue;
                const GpuTexture& t = it->second;
                const CellCut& cut = Cut(maskCuts, q, kx, ky, [&](CellCut& c) {
                    AddCells(q, t.fine.Holds() ? t.fine : t.coarse, [&](const Impl::CellPart& part, Vec4& color) {
                        color = Vec4(1);
                        return part.least == 2 && InCircle(q, part.lo, part.hi, kx, ky, false);
                    }, c.parts[0]);
                });
                maskVerts.insert(maskVerts.end(), cut.parts[0].begin(), cut.parts[0].end());
                count += !cut.parts[0].empty();
                continue;
            }
            if (q.clip.width > 0 && q.clip.height > 0) {
                bool inside = true;
                for (const Vec2& c : q.corners)
                    inside = inside && c.x >= q.clip.x && c.x <= q.clip.XMax() && c.y >= q.clip.y && c.y <= q.clip.YMax();
                if (!inside) continue;
            }
            const GLuint tex = Texture(q.image);
            GpuTexture::Cover cover = GpuTexture::Cover::All;
            if (tex != white) {
                auto it = textures.find(q.image.get());
                cover = it == textures.end() ? GpuTexture::Cover::None : it->second.opaque;
            }
            if (cover == GpuTexture::Cover::None) continue;
            if (cover == GpuTexture::Cover::Some) {
                // A small picture (a letter, an icon) hides too little to pay for walking its cells.
                const Vec2 d1 = q.corners[1] - q.corners[0], d3 = q.corners[3] - q.corners[0];
                if (std::abs(d1.x * d3.y - d1.y * d3.x) < 64.0f * 64.0f) continue;
                // Only its opaque cells, as solid parts of the mask.
                const GpuTexture& t = textures.find(q.image.get())->second;
                const CellCut& cut = Cut(maskCuts, q, kx, ky, [&](CellCut& c) {
                    c.cut = AddCells(q, t.coarse, [](const CellPart& part, Vec4& color) {
                        color = Vec4(1);
                        return part.least == 2;
                    }, c.parts[0]);
                });
                if (cut.cut) {
                    maskVerts.insert(maskVerts.end(), cut.parts[0].begin(), cut.parts[0].end());
                    count += !cut.parts[0].empty();
                    continue;
                }
            }
            std::vector<UiVertex>& to = cover == GpuTexture::Cover::All ? maskVerts : cut;
            if (&to == &cut) cutouts.push_back({tex, cut.size()});
            if (&to == &maskVerts) {
                // Solid rectangles square to the screen also narrow what the views cull against.
                Vec2 lo = glm::min(glm::min(q.corners[0], q.corners[1]), glm::min(q.corners[2], q.corners[3]));
                Vec2 hi = glm::max(glm::max(q.corners[0], q.corners[1]), glm::max(q.corners[2], q.corners[3]));
                bool square = true;
                for (const Vec2& c : q.corners)
                    square = square && (std::abs(c.x - lo.x) < 0.01f || std::abs(c.x - hi.x) < 0.01f) &&
                             (std::abs(c.y - lo.y) < 0.01f || std::abs(c.y - hi.y) < 0.01f);
                if (square) solidRects.push_back(Vec4(lo, hi));
                if (square && !q.image && q.clip.width <= 0) fillRects.push_back({index, Vec4(lo, hi), q.color});
            }
            UiVertex v[4];
            for (int k = 0; k < 4; ++k) v[k] = {q.corners[k], q.uvs[k], Vec4(1)};
            to.insert(to.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
            ++count;
        }
        // Cut-out quads follow the solid ones in the same buffer.
        const std::size_t solid = maskVerts.size();
        for (auto& c : cutouts) c.second += solid;
        maskVerts.insert(maskVerts.end(), cut.begin(), cut.end());
        return count;
    }

    // The part of a window of `width` x `height` the solid rectangles leave open, as x0, y0, x1, y1
    // in its pixels: bands over a whole side of what is left are cut away in turn (the scope's
    // rims leave its lens square). Empty (x0 >= x1) when they cover it all.
    Vec4 OpenArea(int width, int height) const {
        const float kx = maskScreen.x > 0 ? width / maskScreen.x : 1.0f, ky = maskScreen.y > 0 ? height / maskScreen.y : 1.0f;
        Vec4 open(0, 0, static_cast<float>(width), static_cast<float>(height));
        for (int pass = 0; pass < 4; ++pass)
            for (const Vec4& r0 : solidRects) {
                const Vec4 r(r0.x * kx, r0.y * ky, r0.z * kx, r0.w * ky);
                if (r.y <= open.y && r.w >= open.w) {  // as tall as what is open
                    if (r.x <= open.x && r.z > open.x) open.x = r.z;
                    if (r.z >= open.z && r.x < open.z) open.z = r.x;
                }
                if (r.x <= open.x && r.z >= open.z) {  // as wide
                    if (r.y <= open.y && r.w > open.y) open.y = r.w;
                    if (r.w >= open.w && r.y < open.w) open.w = r.y;
                }
            }
        return open;
    }

    // Writes the nearest depth where the interface covers the screen, inside the current scissor
    // (a camera's viewport), so the view's meshes and sky skip those pixels. Draw calls made.
    int DrawUiMask(int width, int height, int vx, int vy, int vw, int vh) {
        if (maskVerts.empty()) return 0;
        const Vec2 screen(maskScreen.x > 0 ? maskScreen.x : static_cast<float>(width),
                          maskScreen.y > 0 ? maskScreen.y : static_cast<float>(height));
        glViewport(0, 0, width, height);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(maskVerts.size() * sizeof(UiVertex)), maskVerts.data(),
                     GL_STREAM_DRAW);
        int draws = 0;
        const std::size_t solid = cutouts.empty() ? maskVerts.size() : cutouts.front().second;
        if (solid > 0) {
            glUseProgram(maskProgram);
            glUniform2f(glGetUniformLocation(maskProgram, "uScreen"), screen.x, screen.y);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(solid));
            ++draws;
        }
        if (!cutouts.empty()) {
            glUseProgram(cutoutProgram);
            glUniform2f(glGetUniformLocation(cutoutProgram, "uScreen"), screen.x, screen.y);
            glUniform1i(glGetUniformLocation(cutoutProgram, "uTex"), 0);
            glActiveTexture(GL_TEXTURE0);
            for (const auto& [tex, first] : cutouts) {
                glBindTexture(GL_TEXTURE_2D, tex);
                glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), 6);
                ++draws;
            }
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        glViewport(vx, vy, vw, vh);
        return draws;
    }

    static void SetupDynamic(GLuint& vao, GLuint& vbo, bool ui) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        if (ui) {
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, pos)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
        } else {
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(offsetof(QuadVertex, pos)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(offsetof(QuadVertex, color)));
        }
        glBindVertexArray(0);
    }
};

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init() {
    Impl& m = *_impl;
    MeshProgram* plain = m.Program(MeshVariant{});
    m.meshProgram = plain ? plain->program : 0;
    m.skyProgram = gl::BuildProgram("sky", gl::kSkyVs, gl::kSkyFs);
    for (int k = 0; k < 8; ++k) {
        if ((k & 3) == 2) continue;  // pictures are never additive
        const std::string fs = "#version 300 es\n#define SOFT " + std::to_string(k & 1) + "\n#define ADDITIVE " +
                               std::to_string((k >> 1) & 1) + "\n#define FOG " + std::to_string(k >> 2) + "\n" + gl::kQuadFs;
        m.quadPrograms[k] = gl::BuildProgram("quad", gl::kQuadVs, fs.c_str());
        if (!m.quadPrograms[k]) return false;
    }
    for (int k = 0; k < 4; ++k) {
        const std::string fs = "#version 300 es\n#define TEXTURED " + std::to_string(k & 1) + "\n#define CIRCLE " +
                               std::to_string(k >> 1) + "\n" + gl::kUiFs;
        Impl::UiProgram& p = m.uiPrograms[k];
        p.program = gl::BuildProgram("ui", gl::kUiVs, fs.c_str());
        if (!p.program) return false;
        p.screen = glGetUniformLocation(p.program, "uScreen");
        p.tex = glGetUniformLocation(p.program, "uTex");
        p.circle = glGetUniformLocation(p.program, "uCircle");
    }
    m.maskProgram = gl::BuildProgram("ui mask", gl::kUiMaskVs, gl::kUiMaskFs);
    m.cutoutProgram = gl::BuildProgram("ui cutout", gl::kUiMaskVs, gl::kUiCutoutFs);
    if (!m.meshProgram || !m.skyProgram || !m.maskProgram || !m.cutoutProgram)
        return false;
    m.detailTex = MakeDetailTexture();
    m.shadowsOk = m.shadow.Init(kShadowMapSize);
    if (!m.shadowsOk) Log::Warning("Renderer: no shadow map on this context; drawing without sun shadows");

    glGenVertexArrays(1, &m.skyVao);
    glGenBuffers(1, &m.skyVbo);
    glBindVertexArray(m.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.skyVbo);
    const float tri[] = {-1, -1, 3, -1, -1, 3};
    glBufferData(GL_ARRAY_BUFFER, sizeof(tri), tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    Impl::SetupDynamic(m.quadVao, m.quadVbo, false);
    glGenBuffers(1, &m.instanceVbo);
    glGenBuffers(1, &m.casterVbo);
    Impl::UploadInstances(m.instanceVbo, {});
    Impl::UploadInstances(m.casterVbo, {});
    Impl::SetupDynamic(m.uiVao, m.uiVbo, true);

    glGenTextures(1, &m.white);
    glBindTexture(GL_TEXTURE_2D, m.white);
    const unsigned char px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
}

std::vector<CameraView> Renderer::CollectCameras() const {
    std::vector<CameraView> views;
    if (_cameraSource) {
        views = _cameraSource();
    } else {
        for (Camera* cam : Camera::AllCameras()) {
            if (!cam->IsActiveAndEnabled()) continue;
            CameraView v;
            v.position = cam->transform()->Position();
            v.view = cam->ViewMatrix();
            v.projection = [cam](float aspect) { return cam->ProjectionMatrix(aspect); };
            v.viewport = cam->rect;
            v.depth = cam->depth;
            switch (cam->clearFlags) {
            case CameraClearFlags::Skybox: v.clear = CameraView::Clear::Sky; break;
            case CameraClearFlags::SolidColor: v.clear = CameraView::Clear::SolidColor; break;
            case CameraClearFlags::Depth: v.clear = CameraView::Clear::DepthOnly; break;
            case CameraClearFlags::Nothing: v.clear = CameraView::Clear::Nothing; break;
            }
            v.background = cam->backgroundColor;
            v.cullingMask = cam->cullingMask;
            views.push_back(std::move(v));
        }
    }
    std::stable_sort(views.begin(), views.end(), [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });
    return views;
}

void Renderer::DrawFrame(int width, int height) {
    Impl& m = *_impl;
    _stats = {};
    if (!m.meshProgram || width <= 0 || height <= 0) return;
    // What the frame met for the first time (the renderer's warm-up is there to leave nothing).
    struct FirstUses {
        Impl& m;
        RendererStats& stats;
        std::size_t programs = m.meshPrograms.size(), uploads = m.uploads;
        ~FirstUses() {
            stats.programsBuilt = static_cast<int>(m.meshPrograms.size() - programs);
            stats.texturesUploaded = static_cast<int>(m.uploads - uploads);
        }
    } firstUses{m, _stats};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    // A first view over the whole window clears it itself, unclipped, after the shadow map is
    // drawn: a clear before that pass would be carried out in full when the target changes, and
    // the view would then load what it left instead of starting from a clear.
    const std::vector<CameraView> cameras = CollectCameras();
    auto pixelRect = [&](const CameraView& cam) {
        const int x0 = static_cast<int>(std::lround(std::clamp(cam.viewport.x, 0.0f, 1.0f) * width));
        const int y0 = static_cast<int>(std::lround(std::clamp(cam.viewport.y, 0.0f, 1.0f) * height));
        const int x1 = static_cast<int>(std::lround(std::clamp(cam.viewport.XMax(), 0.0f, 1.0f) * width));
        const int y1 = static_cast<int>(std::lround(std::clamp(cam.viewport.YMax(), 0.0f, 1.0f) * height));
        return glm::ivec4(x0, y0, x1 - x0, y1 - y0);
    };
    const CameraView* clearsWindow = nullptr;
    for (const CameraView& cam : cameras) {
        const glm::ivec4 r = pixelRect(cam);
        if (r.z <= 0 || r.w <= 0 || !cam.projection) continue;  // drawn never: look at the next
        if (r == glm::ivec4(0, 0, width, height) &&
            (cam.clear == CameraView::Clear::Sky || cam.clear == CameraView::Clear::SolidColor))
            clearsWindow = &cam;
        break;
    }
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!clearsWindow) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Meshes are counter-clockwise on screen seen from outside.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);

    // The interface is drawn over everything: what its opaque parts cover is never seen, so the 3D
    // views skip those pixels (the scope's rims and black corners hide half the screen).
    const UiDrawList* ui = _uiSource ? _uiSource() : nullptr;
    _stats.uiOccluders = m.BuildUiMask(ui, width, height);
    // The colour of the interface's largest plain solid fill (the scope's rims): a view that paints
    // every pixel it draws (a sky gradient behind its meshes) clears the window to it, and the
    // fill's pixels outside the views and the interface drawn before it are left as cleared.
    std::optional<Color> fill;
    {
        float best = 0;
        for (const Impl::FillRect& a : m.fillRects) {
            float area = 0;
            for (const Impl::FillRect& b : m.fillRects)
                if (b.color == a.color) area += (b.box.z - b.box.x) * (b.box.w - b.box.y);
            if (area > best) {
                best = area;
                fill = a.color;
            }
        }
    }
    bool filled = false;                // the window was cleared to `fill`
    std::vector<glm::ivec4> painted;    // window pixels the views may have drawn (x, y, w, h)

    // Gather the scene once per frame.
    std::vector<MeshRenderer*> meshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<ParticleSystem*> particles;
    std::vector<Light*> lights;
    Light* sun = RenderSettings::sun.Get();
    if (World::Exists()) {
        World& w = World::Current();
        // One walk over the live components (a walk per type cast every component four times).
        for (Component* c : w.FindObjectsOfType<Component>()) {
            const std::type_info& type = typeid(*c);
            if (type == typeid(MeshRenderer)) {
                if (c->Enabled()) meshes.push_back(static_cast<MeshRenderer*>(c));
            } else if (type == typeid(SpriteRenderer)) {
                if (c->Enabled()) sprites.push_back(static_cast<SpriteRenderer*>(c));
            } else if (type == typeid(ParticleSystem)) {
                auto* p = static_cast<ParticleSystem*>(c);
                if (p->Enabled() && !p->Particles().empty()) particles.push_back(p);
            } else if (type == typeid(Light)) {
                lights.push_back(static_cast<Light*>(c));
            }
        }
        if (!sun || !sun->IsActiveAndEnabled() || sun->type != LightType::Directional) {
            sun = nullptr;
            for (Light* l : lights)
                if (l->Enabled() && l->type == LightType::Directional) {
                    sun = l;
                    break;
                }
        }
    }
    Vec3 sunDir(0, -1, 0), sunColor(0);
    if (sun) {
        sunDir = glm::normalize(sun->transform()->Forward());
        sunColor = Rgb(sun->color) * sun->intensity;
    }
    // Ambient terms for the mode.
    Vec3 ambSky = Rgb(RenderSettings::ambientLight), ambEq = ambSky, ambGround = ambSky;
    switch (RenderSettings::ambientMode) {
    case AmbientMode::Trilight:
        ambEq = Rgb(RenderSettings::ambientEquatorColor);
        ambGround = Rgb(RenderSettings::ambientGroundColor);
        break;
    case AmbientMode::Skybox:
        ambSky = Rgb(RenderSettings::skyColor);
        ambEq = Rgb(RenderSettings::skyGradient ? RenderSettings::skyHorizonColor : RenderSettings::skyColor);
        ambGround = ambEq * 0.4f;
        break;
    case AmbientMode::Flat:
    case AmbientMode::Custom:
        // One colour still reads as a hemisphere: brighter from the sky, darker from the ground.
        ambEq = ambSky;
        ambGround = ambSky * 0.55f;
        ambSky = ambSky * 1.2f + Rgb(RenderSettings::skyColor) * 0.12f;
        break;
    }
    const float ai = RenderSettings::ambientIntensity;
    ambSky *= ai;
    ambEq *= ai;
    ambGround *= ai;
    const float fogDensity = RenderSettings::fog ? std::max(0.0f, RenderSettings::fogDensity) : 0.0f;
    const Vec3 fogColor = Rgb(RenderSettings::fogColor);
    // Sky light grazing the silhouettes; at night mostly the moon's tint.
    const float sunLevel = std::max({sunColor.r, sunColor.g, sunColor.b, 1e-3f});
    // Never weaker than a moonlit edge, so figures stand out on night streets too.
    const Vec3 rimColor = glm::max((Rgb(RenderSettings::skyColor) * 0.55f + sunColor / sunLevel * 0.45f) *
                                       (0.16f + 0.16f * std::min(sunLevel, 1.0f)),
                                   sunColor / sunLevel * 0.2f);

    for (const CameraView& cam : cameras) {
        const glm::ivec4 rect = pixelRect(cam);
        const int vx = rect.x, vy = rect.y, vw = rect.z, vh = rect.w;
        if (vw <= 0 || vh <= 0 || !cam.projection) continue;
        ++_stats.cameras;
        const Mat4 proj = cam.projection(static_cast<float>(vw) / static_cast<float>(vh));
        const Mat4 viewProj = proj * cam.view;
        auto visible = [&cam](const Component* c) {
            int layer = c->gameObject()->layer;
            return layer < 0 || layer > 31 || (cam.cullingMask & (1 << layer)) != 0;
        };
        struct Item {
            float distance;
            MeshRenderer* renderer;
            const std::shared_ptr<const Mesh>* mesh;  // the copy fine enough for its size on screen
            unsigned lampMask;                         // the view's lamps that reach it, one bit each
            int piece = 0, pieces = 1, axis = 0;       // a long box drawn in pieces along an axis
        };
        // A piece of a unit box cut in `pieces` along a local axis, as a model matrix.
        auto pieceModel = [](const Mat4& model, int piece, int pieces, int axis) {
            Vec3 offset(0), scale(1);
            offset[axis] = -0.5f + (static_cast<float>(piece) + 0.5f) / static_cast<float>(pieces);
            scale[axis] = 1.0f / static_cast<float>(pieces);
            return model * glm::scale(glm::translate(Mat4(1.0f), offset), scale);
        };
        const Mesh* unitBox = Mesh::Primitive(PrimitiveType::Box).get();
        // Each mesh is lit by the lamps whose reach touches its box only: most get none or one.
        const std::vector<Lamp> lamps = GatherLamps(lights, cam.position);
        std::vector<Item> transparent;
        // Opaque near to far so the depth test rejects hidden pixels early.
        std::vector<Item> opaque;
        std::vector<std::shared_ptr<const Mesh>> sources;
        sources.reserve(meshes.size());  // never grows past this: items point into it
        // Culled against the part of the view the interface leaves open (in the scope, the lens).
        Mat4 narrow(1.0f);
        bool hidden = false;
        // The same part in whole pixels (every pixel it touches): what the view draws after its clear.
        glm::ivec4 drawn(vx, vy, vw, vh);
        {
            const Vec4 open = m.OpenArea(width, height);
            const float x0 = std::max(open.x, static_cast<float>(vx)), x1 = std::min(open.z, static_cast<float>(vx + vw));
            const float y0 = std::max(open.y, static_cast<float>(vy)), y1 = std::min(open.w, static_cast<float>(vy + vh));
            if (x0 >= x1 || y0 >= y1) {
                hidden = true;
                drawn = glm::ivec4(vx, vy, 0, 0);
            } else {
                // Clip space squeezed so the open part spans -1..1.
                const float nx0 = (x0 - vx) / vw * 2 - 1, nx1 = (x1 - vx) / vw * 2 - 1;
                const float ny0 = (y0 - vy) / vh * 2 - 1, ny1 = (y1 - vy) / vh * 2 - 1;
                narrow[0][0] = 2 / (nx1 - nx0);
                narrow[3][0] = -(nx1 + nx0) / (nx1 - nx0);
                narrow[1][1] = 2 / (ny1 - ny0);
                narrow[3][1] = -(ny1 + ny0) / (ny1 - ny0);
                const int px0 = static_cast<int>(std::floor(x0)), py0 = static_cast<int>(std::floor(y0));
                drawn = glm::ivec4(px0, py0, static_cast<int>(std::ceil(x1)) - px0, static_cast<int>(std::ceil(y1)) - py0);
            }
        }
        const Frustum frustum = Frustum::FromViewProj(narrow * viewProj);
        // Pixels per unit of size at unit distance: meshes smaller than about a pixel are not drawn
        // (an eye or a buckle across the street costs a draw and shows nothing).
        const float pixelsPerUnit = proj[1][1] * 0.5f * static_cast<float>(vh);
        for (MeshRenderer* r : meshes) {
            if (hidden || !visible(r)) continue;
            sources.push_back(r->GetMesh());
            if (!sources.back()) continue;
            Vec3 lo, hi;
            WorldBounds(*sources.back(), r->transform()->LocalToWorldMatrix(), lo, hi);
            if (!frustum.Intersects(lo, hi)) continue;
            float d = glm::length(r->transform()->Position() - cam.position);
            const Vec3 sc = r->transform()->LossyScale();
            const float size = std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)});
            if (d > 1.0f && size * pixelsPerUnit < 1.2f * d) continue;
            const float radiusPixels = 0.5f * size * pixelsPerUnit / std::max(d, 1e-3f);
            auto lampsOn = [&](const Vec3& blo, const Vec3& bhi) {
                unsigned mask = 0;
                if (!r->material.unlit)
                    for (std::size_t k = 0; k < lamps.size(); ++k) {
                        const Vec3 gap = glm::max(glm::max(blo - lamps[k].position, lamps[k].position - bhi), Vec3(0.0f));
                        if (glm::dot(gap, gap) < lamps[k].range * lamps[k].range) mask |= 1u << k;
                    }
                return mask;
            };
            const unsigned lampMask = lampsOn(lo, hi);
            const Mat4& model = r->transform()->LocalToWorldMatrix();
            if (std::popcount(lampMask) >= 3 && sources.back().get() == unitBox && !r->material.transparent) {
                // A street or a block front along a row of lamps: every pixel would pay for every
                // lamp. Drawn in pieces about as long as a lamp's reach, each lit by its own few.
                int axis = 0;
                for (int c = 1; c < 3; ++c)
                    if (glm::length(Vec3(model[c])) > glm::length(Vec3(model[axis]))) axis = c;
                const int pieces = std::clamp(static_cast<int>(std::ceil(glm::length(Vec3(model[axis])) / 12.0f)), 1, 12);
                if (pieces > 1) {
                    for (int k = 0; k < pieces; ++k) {
                        const Mat4 pm = pieceModel(model, k, pieces, axis);
                        Vec3 plo, phi;
                        WorldBounds(*unitBox, pm, plo, phi);
                        if (!frustum.Intersects(plo, phi)) continue;
                        opaque.push_back({glm::length(Vec3(pm[3]) - cam.position), r, &sources.back(), lampsOn(plo, phi), k, pieces, axis});
                    }
                    continue;
                }
            }
            (r->material.transparent ? transparent : opaque)
                .push_back({d, r, &Mesh::ForPixels(sources.back(), radiusPixels), lampMask});
        }

        // The sun's shadow map, for views that draw the whole scene.
        const bool shadows = m.shadowsOk && sun && cam.clear != CameraView::Clear::DepthOnly &&
                             cam.clear != CameraView::Clear::Nothing;
        Mat4 shadowMat(1.0f);
        float shadowBias = 0.06f;
        if (shadows) {
            // Shadows reach 28 units in a 55-degree view and further in narrower ones (as far as a unit
            // still covers as much of the view), and no further than the
            // figures and props that make up most of what the view shows of them (by area on
            // screen): the scope's box lies around what it aims at, not the street's far end.
            std::vector<std::pair<float, float>> small;  // distance, pixels covered
            float area = 0;
            for (const Item& it : opaque) {
                const Vec3 sc = it.renderer->transform()->LossyScale();
                const float size = std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)});
                if (size > 4.0f) continue;
                // Capped: the cover at the foot of the scope is big on screen but says little.
                const float px = std::min(0.5f * size * pixelsPerUnit / std::max(it.distance, 0.1f), 24.0f);
                small.push_back({it.distance, px * px});
                area += px * px;
            }
            float reach = std::clamp(14.0f * proj[1][1], 20.0f, 150.0f);
            if (!small.empty()) {
                std::sort(small.begin(), small.end());
                float sum = 0, farthest = 0;
                for (const auto& [d, a] : small) {
                    farthest = d;
                    if ((sum += a) >= 0.9f * area) break;
                }
                reach = std::min(reach, std::max(20.0f, std::ceil((farthest + 8.0f) / 10.0f) * 10.0f));
            }
            const float from = 0.0f;
            const Mat4 invView = glm::inverse(cam.view);
            const Vec3 forward = glm::normalize(Vec3(invView[2]));
            const Mat4 invViewProj = glm::inverse(viewProj);
            Vec3 slice[8];
            for (int k = 0; k < 4; ++k) {
                Vec4 p = invViewProj * Vec4((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f, 1.0f, 1.0f);
                const Vec3 ray = Vec3(p) / p.w - cam.position;
                const float along = std::max(glm::dot(ray, forward), 1e-4f);
                // From a little behind the eye, so the ground at its feet is not in the box's fading edge.
                slice[k] = cam.position + ray * (std::max(from, 0.05f) / along) - forward * 5.0f;
                slice[k + 4] = cam.position + ray * (reach / along);
            }
            const ShadowFit fit = ShadowMap::Fit(sunDir, forward, slice, kShadowMapSize, kShadowMaxWidth);
            shadowMat = fit.matrix;
            shadowBias = std::max(0.04f, fit.texel);
            // The map is redrawn every third frame (aiming and running shift it a little in between),
            // and at once when the view jumps (a cut, the scope opening).
            bool jumped = false;
            for (int col = 0; col < 4 && !jumped; ++col)
                jumped = glm::length(shadowMat[col] - m.shadowMat[col]) > 0.03f * std::max(glm::length(m.shadowMat[col]), 1e-3f);
            if (!jumped && m.shadowFresh && (m.shadowFrame++ % kShadowEveryFrames) != 0) {
                shadowMat = m.shadowMat;
                shadowBias = m.shadowBias;
            } else {
                m.shadowFrame = 1;
                m.shadowFresh = true;
                m.shadowMat = shadowMat;
                m.shadowBias = shadowBias;
                const Frustum lightBox = Frustum::FromViewProj(shadowMat);
                // Casters by mesh, each mesh's in one draw: depth alone, so their order changes nothing.
                std::vector<std::pair<const GpuMesh*, const Mat4*>> casters;
                for (std::size_t k = 0; k < meshes.size(); ++k) {
                    MeshRenderer* r = meshes[k];
                    const Material& mat = r->material;
                    if (mat.transparent || mat.unlit || !mat.castShadows || !visible(r)) continue;
                    // Only what falls inside the light's box, and nothing as thin as a window pane or
                    // a pole: their shadows do not show.
                    Transform* t = r->transform();
                    const Vec3 scale = t->LossyScale();
                    if (std::min({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) < kThinCaster) continue;
                    const std::shared_ptr<const Mesh> mesh = r->GetMesh();
                    if (!mesh) continue;
                    // Nor a part smaller than about a texel and a half (an eye, a button, a finger):
                    // the filtered map would show nothing of it.
                    Vec3 lo, hi;
                    MeshBounds(*mesh, lo, hi);
                    const Vec3 extent = (hi - lo) * glm::abs(scale);
                    if (std::max({extent.x, extent.y, extent.z}) < 1.5f * fit.texel) continue;
                    if (!InFrustum(lightBox, *mesh, t->LocalToWorldMatrix())) continue;
                    // Round parts a few texels wide cast as well from their coarse copies.
                    const float texels = 0.5f * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}) / fit.texel;
                    const GpuMesh* g = m.Upload(Mesh::ForPixels(mesh, texels));
                    if (!g) continue;
                    casters.push_back({g, &t->LocalToWorldMatrix()});
                }
                std::stable_sort(casters.begin(), casters.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                m.instances.clear();
                for (const auto& [g, model] : casters) {
                    Instance in{};
                    for (int c = 0; c < 4; ++c) in.model[c] = (*model)[c];
                    m.instances.push_back(in);
                }
                Impl::UploadInstances(m.casterVbo, m.instances);
                m.shadow.Begin(shadowMat);
                for (std::size_t k = 0; k < casters.size();) {
                    std::size_t e = k;
                    while (e < casters.size() && casters[e].first == casters[k].first) ++e;
                    const GpuMesh* g = casters[k].first;
                    glBindVertexArray(g->vao);
                    Impl::PointInstances(m.casterVbo, k);
                    m.shadow.DrawCasters(g->count, static_cast<GLsizei>(e - k));
                    ++_stats.drawCalls;
                    _stats.shadowCasters += static_cast<int>(e - k);
                    k = e;
                }
                m.shadow.End();
            }
        }
        glViewport(vx, vy, vw, vh);
        glScissor(vx, vy, vw, vh);
        if (&cam == clearsWindow) glDisable(GL_SCISSOR_TEST);
        else glEnable(GL_SCISSOR_TEST);
        const Color sky = RenderSettings::skyColor;
        glDepthMask(GL_TRUE);
        if (cam.clear == CameraView::Clear::Sky) {
            // The sky gradient paints every pixel the meshes leave: the clear colour shows only
            // where the view does not draw, so it can be the interface's fill.
            if (&cam == clearsWindow && fill && RenderSettings::skyGradient) {
                glClearColor(fill->r, fill->g, fill->b, fill->a);
                filled = true;
            } else {
                glClearColor(sky.r, sky.g, sky.b, 1);
            }
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear == CameraView::Clear::SolidColor) {
            glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear == CameraView::Clear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_SCISSOR_TEST);
        glScissor(drawn.x, drawn.y, drawn.z, drawn.w);
        // What this view may have written: its cleared viewport, or, for the view that clears the
        // whole window, the part it draws.
        painted.push_back(&cam == clearsWindow ? drawn : rect);
        if (cam.clear != CameraView::Clear::Nothing) _stats.drawCalls += m.DrawUiMask(width, height, vx, vy, vw, vh);

        // Meshes: opaque first, then transparent back to front.
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        ++_cameraStamp;
        MeshProgram* current = nullptr;
        // Binds the program of a material for this camera, its per-camera values set on first use.
        auto variantOf = [&](const Material& mat, unsigned lampMask) {
            MeshVariant v;
            v.unlit = mat.unlit;
            v.textured = mat.texture != nullptr;
            v.shadows = !mat.unlit && shadows;
            const int lampCount = mat.unlit ? 0 : std::popcount(lampMask);
            v.lamps = lampCount == 0 ? 0 : lampCount <= 3 ? 3 : 8;
            v.detail = mat.unlit ? 0 : static_cast<int>(mat.detail);
            v.fog = fogDensity > 0;
            return v;
        };
        auto use = [&](const MeshVariant& v, unsigned lampMask) -> MeshProgram* {
            MeshProgram* mp = m.Program(v);
            if (!mp) return nullptr;
            if (mp != current) {
                glUseProgram(mp->program);
                current = mp;
            }
            if (mp->cameraStamp != _cameraStamp) {
                mp->cameraStamp = _cameraStamp;
                const Uniforms& u = mp->u;
                glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
                glUniform3fv(u.sunDir, 1, glm::value_ptr(sunDir));
                glUniform3fv(u.sunColor, 1, glm::value_ptr(sunColor));
                glUniform3fv(u.ambSky, 1, glm::value_ptr(ambSky));
                glUniform3fv(u.ambEq, 1, glm::value_ptr(ambEq));
                glUniform3fv(u.ambGround, 1, glm::value_ptr(ambGround));
                glUniform3fv(u.camPos, 1, glm::value_ptr(cam.position));
                glUniform1f(u.fogDensity, fogDensity * fogDensity / std::log(2.0f));
                glUniform3fv(u.fogColor, 1, glm::value_ptr(fogColor));
                glUniform1i(u.tex, 0);
                glUniform1i(u.detailTex, 1);
                glUniform1i(u.shadowMap, 2);
                glUniformMatrix4fv(u.shadowMat, 1, GL_FALSE, glm::value_ptr(shadowMat));
                glUniform1f(u.shadowBias, shadowBias);
                glUniform3fv(u.rimColor, 1, glm::value_ptr(rimColor));
                mp->lampMask = ~0u;
            }
            if (v.lamps && mp->lampMask != lampMask) {
                // Positions from the eye, with one over the range.
                mp->lampMask = lampMask;
                // The unrolled slots past the object's lamps stay dark.
                Vec4 pos[kMaxLamps];
                Vec3 color[kMaxLamps];
                for (int k = 0; k < kMaxLamps; ++k) {
                    pos[k] = Vec4(0, 0, 0, 1);
                    color[k] = Vec3(0);
                }
                int n = 0;
                for (std::size_t k = 0; k < lamps.size(); ++k)
                    if (lampMask & (1u << k)) {
                        pos[n] = Vec4(lamps[k].position - cam.position, 1.0f / lamps[k].range);
                        color[n++] = lamps[k].color;
                    }
                const Uniforms& u = mp->u;
                glUniform4fv(u.lampPos, v.lamps, glm::value_ptr(pos[0]));
                glUniform3fv(u.lampColor, v.lamps, glm::value_ptr(color[0]));
            }
            return mp;
        };
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m.detailTex);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, m.shadowsOk ? m.shadow.Texture() : 0);
        glActiveTexture(GL_TEXTURE0);

        // The view's meshes as instances in drawing order, in runs that share a mesh, a program,
        // a picture and lamps: each run is one draw, and draws in the order of its instances.
        struct Run {
            std::size_t first = 0, count = 0;
            const GpuMesh* mesh = nullptr;
            MeshVariant variant;
            GLuint texture = 0;
            unsigned lampMask = 0;
        };
        m.instances.clear();
        auto addRuns = [&](const std::vector<Item>& items, std::vector<Run>& runs) {
            for (const Item& item : items) {
                MeshRenderer* r = item.renderer;
                const GpuMesh* g = m.Upload(*item.mesh);
                if (!g) continue;
                const Mat4& whole = r->transform()->LocalToWorldMatrix();
                // Normals keep their direction in a piece: the normal matrix of the whole box serves.
                const Mat3 normalMat = glm::transpose(glm::inverse(Mat3(whole)));
                const Mat4 model = item.pieces > 1 ? pieceModel(whole, item.piece, item.pieces, item.axis) : whole;
                // A piece's pattern continues the whole box's: its own scale, moved to its place.
                Vec3 objScale = r->transform()->LossyScale(), objOffset(0);
                if (item.pieces > 1) {
                    objOffset[item.axis] = (-0.5f + (static_cast<float>(item.piece) + 0.5f) / static_cast<float>(item.pieces)) * objScale[item.axis];
                    objScale[item.axis] /= static_cast<float>(item.pieces);
                }
                const Material& mat = r->material;
                Instance in;
                for (int c = 0; c < 4; ++c) in.model[c] = model[c];
                for (int c = 0; c < 3; ++c) in.normal[c] = normalMat[c];
                in.color = Vec4(mat.color.r, mat.color.g, mat.color.b, mat.transparent ? mat.color.a : 1.0f);
                in.emission = Rgb(mat.emission);
                in.objScale = objScale;
                in.objOffset = objOffset;
                const MeshVariant v = variantOf(mat, item.lampMask);
                const GLuint texture = m.Texture(mat.texture);
                const unsigned lampMask = v.lamps ? item.lampMask : 0;
                if (runs.empty() || runs.back().mesh != g || runs.back().variant.Key() != v.Key() ||
                    runs.back().texture != texture || runs.back().lampMask != lampMask)
                    runs.push_back({m.instances.size(), 0, g, v, texture, lampMask});
                ++runs.back().count;
                m.instances.push_back(in);
            }
        };
        auto drawRun = [&](const Run& run) {
            if (!use(run.variant, run.lampMask)) return;
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glBindVertexArray(run.mesh->vao);
            Impl::PointInstances(m.instanceVbo, run.first);
            glDrawElementsInstanced(GL_TRIANGLES, run.mesh->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(run.count));
            ++_stats.drawCalls;
            _stats.meshes += static_cast<int>(run.count);
            _stats.triangles += run.mesh->count / 3 * static_cast<int>(run.count);
        };
        glDisable(GL_BLEND);
        // Near to far in bands of 10 units, one material kind after another inside a band: most of
        // the early depth rejection, a fraction of the program switches.
        auto kind = [](const Item& it) {
            const Material& mt = it.renderer->material;
            const int lamps = std::popcount(it.lampMask), lampSet = lamps == 0 ? 0 : lamps <= 3 ? 1 : 2;
            return (mt.unlit ? 1 : 0) | (mt.texture ? 2 : 0) | (lampSet << 2) | (static_cast<int>(mt.detail) << 5);
        };
        std::sort(opaque.begin(), opaque.end(), [&](const Item& a, const Item& b) {
            const int ba = static_cast<int>(a.distance * 0.1f), bb = static_cast<int>(b.distance * 0.1f);
            if (ba != bb) return ba < bb;
            const int ka = kind(a), kb = kind(b);
            if (ka != kb) return ka < kb;
            return a.distance < b.distance;
        });
        std::sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
        std::vector<Run> opaqueRuns, transparentRuns;
        addRuns(opaque, opaqueRuns);
        addRuns(transparent, transparentRuns);
        Impl::UploadInstances(m.instanceVbo, m.instances);
        for (const Run& run : opaqueRuns) drawRun(run);
        // The sky gradient fills what the opaque meshes left.
        if (cam.clear == CameraView::Clear::Sky && RenderSettings::skyGradient) {
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glUseProgram(m.skyProgram);
            glUniformMatrix4fv(glGetUniformLocation(m.skyProgram, "uInvViewProj"), 1, GL_FALSE,
                               glm::value_ptr(glm::inverse(viewProj)));
            glUniform3fv(glGetUniformLocation(m.skyProgram, "uCamPos"), 1, glm::value_ptr(cam.position));
            glUniform3fv(glGetUniformLocation(m.skyProgram, "uTop"), 1, glm::value_ptr(Rgb(sky)));
            glUniform3fv(glGetUniformLocation(m.skyProgram, "uHorizon"), 1,
                         glm::value_ptr(Rgb(RenderSettings::skyHorizonColor)));
            glBindVertexArray(m.skyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++_stats.drawCalls;
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            current = nullptr;
        }
        if (!transparentRuns.empty()) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            for (const Run& run : transparentRuns) drawRun(run);
            glDepthMask(GL_TRUE);
        }

        // World quads: sprites then particles, blended, no depth writes, both sides.
        glDisable(GL_CULL_FACE);
        Mat4 invView = glm::inverse(cam.view);
        Vec3 camRight = Vec3(invView[0]), camUp = Vec3(invView[1]);
        // Pictures, soft particles and additive ones each have their program, with or without fog.
        auto useQuad = [&](bool soft, bool additive) {
            const GLuint p = m.quadPrograms[(soft ? 1 : 0) | (additive ? 2 : 0) | (fogDensity > 0 ? 4 : 0)];
            glUseProgram(p);
            glUniformMatrix4fv(glGetUniformLocation(p, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
            glUniform3fv(glGetUniformLocation(p, "uCamPos"), 1, glm::value_ptr(cam.position));
            glUniform1f(glGetUniformLocation(p, "uFogDensity"), fogDensity);
            glUniform3fv(glGetUniformLocation(p, "uFogColor"), 1, glm::value_ptr(fogColor));
            glUniform1i(glGetUniformLocation(p, "uTex"), 0);
        };
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        glBindVertexArray(m.quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.quadVbo);
        auto pushQuad = [&](Vec3 c, Vec3 right, Vec3 up, Vec4 color) {
            QuadVertex a{c - right - up, {0, 0}, color}, b{c + right - up, {1, 0}, color};
            QuadVertex cc{c + right + up, {1, 1}, color}, d{c - right + up, {0, 1}, color};
            m.quadVerts.insert(m.quadVerts.end(), {a, b, cc, a, cc, d});
        };
        auto flush = [&]() {
            if (m.quadVerts.empty()) return;
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.quadVerts.size() * sizeof(QuadVertex)),
                         m.quadVerts.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m.quadVerts.size()));
            ++_stats.drawCalls;
            _stats.triangles += static_cast<int>(m.quadVerts.size() / 3);
            m.quadVerts.clear();
        };
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (!sprites.empty()) useQuad(false, false);
        for (SpriteRenderer* s : sprites) {
            if (!visible(s)) continue;
            Transform* t = s->transform();
            Vec3 scale = t->LossyScale();
            Vec3 right = s->faceCamera ? camRight : t->Right();
            Vec3 up = s->faceCamera ? camUp : t->Up();
            right *= 0.5f * s->size.x * scale.x;
            up *= 0.5f * s->size.y * scale.y;
            if (s->depthTest) glEnable(GL_DEPTH_TEST);
            else glDisable(GL_DEPTH_TEST);
            glBindTexture(GL_TEXTURE_2D, m.Texture(s->sprite));
            pushQuad(t->Position(), right, up, s->color.ToVec4());
            flush();
        }
        glEnable(GL_DEPTH_TEST);
        glBindTexture(GL_TEXTURE_2D, m.white);
        for (ParticleSystem* ps : particles) {
            if (!visible(ps)) continue;
            useQuad(true, ps->additive);
            if (ps->additive) glBlendFunc(GL_ONE, GL_ONE);
            else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Far particles first so blended smoke layers correctly.
            std::vector<const Particle*> order;
            for (const Particle& p : ps->Particles()) order.push_back(&p);
            std::sort(order.begin(), order.end(), [&](const Particle* a, const Particle* b) {
                return glm::length(a->position - cam.position) > glm::length(b->position - cam.position);
            });
            for (const Particle* p : order) {
                float half = 0.5f * ps->SizeAt(*p);
                pushQuad(p->position, camRight * half, camUp * half, ps->ColorAt(*p).ToVec4());
            }
            _stats.particles += static_cast<int>(order.size());
            flush();
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Screen interface over everything.
    if (ui && !ui->quads.empty()) {
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);  // radial fills come as fans of either winding
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The list is authored for its own screen size; stretch it to ours.
        const float sw = ui->screenWidth > 0 ? static_cast<float>(ui->screenWidth) : static_cast<float>(width);
        const float sh = ui->screenHeight > 0 ? static_cast<float>(ui->screenHeight) : static_cast<float>(height);
        const float kx = width / sw, ky = height / sh;
        for (Impl::UiProgram& p : m.uiPrograms) {
            glUseProgram(p.program);
            glUniform2f(p.screen, sw, sh);
            glUniform1i(p.tex, 0);
        }
        glBindVertexArray(m.uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.uiVbo);
        // A plain colour samples no picture, a square draws no circle test, and what covers fully
        // needs no blending: each costs every pixel of a rim or a panel on a software rasteriser.
        auto opaque = [&m](const UiQuad& q) {
            if (q.color.a < 0.998f) return false;
            if (!q.image) return true;
            const GLuint tex = m.Texture(q.image);
            auto it = m.textures.find(q.image.get());
            return tex == m.white || (it != m.textures.end() && it->second.opaque == GpuTexture::Cover::All);
        };
        const auto& qs = ui->quads;
        // The fill's rectangles keep only the parts over pixels a view or the interface before
        // them may have drawn (each widened by a pixel); the rest already holds their colour.
        std::vector<char> isFill(filled ? qs.size() : 0, 0);
        for (const Impl::FillRect& f : m.fillRects)
            if (filled && f.color == *fill) isFill[f.quad] = 1;
        auto addFillPieces = [&](std::size_t k) {
            const UiQuad& q = qs[k];
            const Vec2 lo = glm::min(glm::min(q.corners[0], q.corners[1]), glm::min(q.corners[2], q.corners[3]));
            const Vec2 hi = glm::max(glm::max(q.corners[0], q.corners[1]), glm::max(q.corners[2], q.corners[3]));
            const Vec2 pixel(1.0f / kx, 1.0f / ky);
            auto piece = [&](Vec2 plo, Vec2 phi) {
                plo = glm::max(plo - pixel, lo);
                phi = glm::min(phi + pixel, hi);
                if (plo.x >= phi.x || plo.y >= phi.y) return;
                const Vec4 c = q.color.ToVec4();
                const UiVertex v0{plo, Vec2(0), c}, v1{Vec2(phi.x, plo.y), Vec2(0), c}, v2{phi, Vec2(0), c}, v3{Vec2(plo.x, phi.y), Vec2(0), c};
                m.uiVerts.insert(m.uiVerts.end(), {v0, v1, v2, v0, v2, v3});
            };
            for (const glm::ivec4& r : painted)
                if (r.z > 0 && r.w > 0) piece(Vec2(r.x / kx, r.y / ky), Vec2((r.x + r.z) / kx, (r.y + r.w) / ky));
            for (std::size_t e = 0; e < k; ++e) {
                if (isFill[e]) continue;
                const UiQuad& o = qs[e];
                piece(glm::min(glm::min(o.corners[0], o.corners[1]), glm::min(o.corners[2], o.corners[3])),
                      glm::max(glm::max(o.corners[0], o.corners[1]), glm::max(o.corners[2], o.corners[3])));
            }
        };
        // Runs of quads sharing image, clip, mask and opacity go in one draw.
        std::size_t i = 0;
        while (i < qs.size()) {
            std::size_t j = i;
            const UiQuad& first = qs[i];
            const bool solid = opaque(first);
            // A large blended picture leaves out its clear cells (the lens and the vignette are
            // clear in the middle): those pixels would blend to what is already there.
            const GpuTexture* cells = nullptr;
            if (!solid && first.image) {
                auto it = m.textures.find(first.image.get());
                if (it != m.textures.end() && it->second.tex != m.white) cells = &it->second;
            }
            while (j < qs.size() && qs[j].image == first.image && qs[j].clip == first.clip &&
                   qs[j].circleCenter == first.circleCenter && qs[j].circleRadius == first.circleRadius &&
                   (j == i || opaque(qs[j]) == solid))
                ++j;
            // A lone large picture draws its parts of one colour (wholly inside its round mask, if
            // any) apart, as plain colour: a picture lookup costs a software rasteriser more than
            // the blending. The opaque ones go without blending.
            m.uiFlatVerts.clear();
            m.uiFlatBlendVerts.clear();
            for (std::size_t k = i; k < j; ++k) {
                const UiQuad& q = qs[k];
                if (!isFill.empty() && isFill[k]) {
                    addFillPieces(k);
                    continue;
                }
                const Vec4 c = q.color.ToVec4();
                const Vec2 d1 = q.corners[1] - q.corners[0], d3 = q.corners[3] - q.corners[0];
                if (cells && std::abs(d1.x * d3.y - d1.y * d3.x) > 128.0f * 128.0f) {
                    const bool alone = j - i == 1;
                    // The colour the picture gives a part all of one colour (its tint times the quad's).
                    auto plain = [&](const Impl::CellPart& part, Vec4& color) {
                        if (!alone || !part.uniform || part.most == 0 || !Impl::InCircle(q, part.lo, part.hi, kx, ky, false)) return false;
                        const auto* b = reinterpret_cast<const unsigned char*>(&part.tint);
                        color = c * Vec4(b[0], b[1], b[2], b[3]) / 255.0f;
                        return true;
                    };
                    // Parts wholly outside a round mask would be dropped pixel by pixel (the lens
                    // picture's corners): left out. Tested in window pixels, as the mask is.
                    auto textured = [&](const Impl::CellPart& part, Vec4& color) {
                        Vec4 unused;
                        color = c;
                        return part.most != 0 && !plain(part, unused) && Impl::InCircle(q, part.lo, part.hi, kx, ky, true);
                    };
                    if (!alone) {
                        if (Impl::AddCells(q, cells->coarse, textured, m.uiVerts)) continue;
                    } else {
                        // Alone, by the finer grid where the picture has one: a reticle's thin lines
                        // and the edge of a round picture leave out more.
                        const GpuTexture::Grid& grid = cells->fine.Holds() ? cells->fine : cells->coarse;
                        const Impl::CellCut& parts = Impl::Cut(m.drawCuts, q, kx, ky, [&](Impl::CellCut& into) {
                            into.cut = Impl::AddCells(q, grid, textured, into.parts[0]);
                            Impl::AddCells(q, grid, [&](const Impl::CellPart& part, Vec4& color) { return plain(part, color) && color.a == 1.0f; }, into.parts[1]);
                            Impl::AddCells(q, grid, [&](const Impl::CellPart& part, Vec4& color) { return plain(part, color) && color.a != 1.0f; }, into.parts[2]);
                        });
                        if (parts.cut) {
                            m.uiVerts.insert(m.uiVerts.end(), parts.parts[0].begin(), parts.parts[0].end());
                            m.uiFlatVerts.insert(m.uiFlatVerts.end(), parts.parts[1].begin(), parts.parts[1].end());
                            m.uiFlatBlendVerts.insert(m.uiFlatBlendVerts.end(), parts.parts[2].begin(), parts.parts[2].end());
                            continue;
                        }
                    }
                }
                UiVertex v[4];
                for (int k = 0; k < 4; ++k) v[k] = {q.corners[k], q.uvs[k], c};
                m.uiVerts.insert(m.uiVerts.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
            }
            if (m.uiVerts.empty() && m.uiFlatVerts.empty() && m.uiFlatBlendVerts.empty()) {  // all of it already there
                _stats.uiQuads += static_cast<int>(j - i);
                i = j;
                continue;
            }
            if (first.clip.width > 0 && first.clip.height > 0) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(std::floor(first.clip.x * kx)), static_cast<GLint>(std::floor(first.clip.y * ky)),
                          static_cast<GLsizei>(std::ceil(first.clip.width * kx)), static_cast<GLsizei>(std::ceil(first.clip.height * ky)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            const GLuint tex = m.Texture(first.image);
            glBindTexture(GL_TEXTURE_2D, tex);
            auto draw = [&](const std::vector<UiVertex>& verts, int program, bool blend) {
                if (verts.empty()) return;
                const Impl::UiProgram& p = m.uiPrograms[program];
                glUseProgram(p.program);
                glUniform3f(p.circle, first.circleCenter.x * kx, first.circleCenter.y * ky, first.circleRadius * kx);
                if (blend) glEnable(GL_BLEND);
                else glDisable(GL_BLEND);
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(UiVertex)), verts.data(), GL_STREAM_DRAW);
                glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
                ++_stats.drawCalls;
            };
            draw(m.uiFlatVerts, 0, false);
            draw(m.uiFlatBlendVerts, 0, true);
            draw(m.uiVerts, (tex != m.white ? 1 : 0) | (first.circleRadius > 0 ? 2 : 0), !solid);
            _stats.uiQuads += static_cast<int>(j - i);
            m.uiVerts.clear();
            i = j;
        }
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
    }
    Impl::DropUnused(m.maskCuts);
    Impl::DropUnused(m.drawCuts);
    glBindVertexArray(0);
}

void Renderer::Finish() { glFinish(); }

Image Renderer::ReadPixels(int width, int height) const {
    Image img;
    img.width = width;
    img.height = height;
    img.name = "frame";
    img.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    return img;
}

bool Renderer::Screenshot(const std::string& path, int width, int height) {
    DrawFrame(width, height);
    Image img = ReadPixels(width, height);
    // PNG rows go top first; the frame is opaque.
    std::vector<unsigned char> flipped(img.pixels.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = img.pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::copy(src, src + row, flipped.data() + static_cast<std::size_t>(y) * row);
    }
    for (std::size_t k = 3; k < flipped.size(); k += 4) flipped[k] = 255;
    if (!stbi_write_png(path.c_str(), width, height, 4, flipped.data(), static_cast<int>(row))) {
        Log::Error("Renderer: cannot write screenshot " + path);
        return false;
    }
    Log::Info("Renderer: screenshot written to " + path);
    return true;
}

void Renderer::CollectGarbage() {
    Impl& m = *_impl;
    for (auto it = m.meshes.begin(); it != m.meshes.end();) {
        if (it->second.source.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = m.meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m.textures.begin(); it != m.textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.tex);
            it = m.textures.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
