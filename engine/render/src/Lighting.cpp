/*
 * Prepares what the renderer needs to light a frame: a short list of lamps, a depth map seen from
 * the sun and a noise texture. GatherLamps and ShadowMap::Fit are plain arithmetic, while the rest
 * needs a current GL context. For shadows, Init runs once, then the matrix from Fit goes to Begin,
 * DrawCasters draws the bound meshes and End unbinds the map, which is then read through Texture.
 */
#include "Lighting.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_render/Components.hpp"

namespace engine {

// Lamps are ranked by the distance from the eye to the edge of their reach, not to their centre.
// One 12 units away with range 10 scores 2 and beats one 4 units away with range 1, which scores
// 3. The score is negative when the eye is inside the reach.
std::vector<Lamp> GatherLamps(const std::vector<Light*>& lights, Vec3 eye) {
    std::vector<std::pair<float, Lamp>> found;
    for (Light* l : lights) {
        if (!l || l->type != LightType::Point || !l->IsActiveAndEnabled() || l->intensity <= 0 || l->range <= 0) continue;
        Lamp lamp;
        lamp.position = l->transform()->Position();
        lamp.range = l->range;
        lamp.color = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        found.push_back({glm::length(lamp.position - eye) - lamp.range, lamp});
    }
    // A stable sort keeps equal scores in input order, so tied lamps don't swap places between
    // frames when the list comes in the same order.
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Lamp> out;
    for (std::size_t i = 0; i < found.size() && i < static_cast<std::size_t>(kMaxLamps); ++i) out.push_back(found[i].second);
    return out;
}

namespace {
const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;  // per instance, as the mesh program reads it
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0); }
)";
const char* kDepthFs = R"(#version 300 es
precision mediump float;
void main() {}
)";
}  // namespace

// Handles still at 0 are skipped, so a map that was never initialised makes no GL call here.
// Otherwise the context that made the objects must be current.
ShadowMap::~ShadowMap() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_depth) glDeleteTextures(1, &_depth);
    if (_program) glDeleteProgram(_program);
}

// The program is built first, so a failure there leaves no texture or framebuffer behind. If the
// framebuffer turns out incomplete, the objects stay in the members and the destructor frees them.
bool ShadowMap::Init(int size) {
    _program = gl::BuildProgram("shadow", kDepthVs, kDepthFs);
    if (!_program) return false;
    _uViewProj = glGetUniformLocation(_program, "uViewProj");
    _size = size;
    glGenTextures(1, &_depth);
    glBindTexture(GL_TEXTURE_2D, _depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Hardware comparison filtered over 2 x 2 texels: soft edges instead of texel steps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The comparison also makes linear filtering legal: GLES 3.0 treats a depth texture with
    // linear filters and no compare mode as incomplete. With LEQUAL a lookup gives 1 where the
    // reference depth is no farther than the stored one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _depth, 0);
    // Only depth is attached, so colour output and reads are switched off. These settings belong
    // to the framebuffer object and must be made while it is bound.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // Checked before 0 is bound again, or the answer would be about the default framebuffer.
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

ShadowFit ShadowMap::Fit(Vec3 sunDirection, Vec3 forward, const Vec3 (&slice)[8], int mapSize, float maxWidth) {
    // A sun direction of almost no length can't be normalised, so straight down stands in.
    const Vec3 dir = glm::length(sunDirection) > 1e-5f ? glm::normalize(sunDirection) : Vec3(0, -1, 0);
    // A fixed frame on the light's plane, then the view's heading in it, in 10-degree steps.
    const Vec3 a = glm::normalize(glm::cross(std::abs(dir.y) > 0.99f ? Vec3(1, 0, 0) : Vec3(0, 1, 0), dir));
    // Unit length follows from dir and a being perpendicular unit vectors. The helper axis for a
    // changes to X under a near-vertical sun because crossing with Y would give almost nothing to
    // normalise.
    const Vec3 b = glm::cross(dir, a);
    // Removes the part of the view direction along the light. Looking straight along the sun
    // leaves nothing, and the heading then falls back to 0.
    Vec3 f = forward - dir * glm::dot(forward, dir);
    float heading = glm::length(f) > 1e-3f ? std::atan2(glm::dot(f, b), glm::dot(f, a)) : 0.0f;
    const float step = glm::radians(10.0f);
    // A heading of 37 degrees gives 3.7 steps, rounds to 4 and becomes 40.
    heading = std::round(heading / step) * step;
    const Vec3 up = a * std::cos(heading) + b * std::sin(heading);
    // The eye sits at the world origin, not at the camera, so the texel grid below stays fixed in
    // the world as the camera moves.
    const Mat4 view = glm::lookAtLH(Vec3(0.0f), dir, up);
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const Vec3& p : slice) {
        const Vec3 q = Vec3(view * Vec4(p, 1.0f));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    Vec2 centre = (Vec2(lo) + Vec2(hi)) * 0.5f;
    Vec2 half = (Vec2(hi) - Vec2(lo)) * 0.5f;
    half.x = std::min(half.x, maxWidth * 0.5f);
    // A half extent of 13.3 becomes 14, a box 28 units across. The size must settle before the
    // texel is derived, as a changing texel would shift the whole grid; the floor of 2 keeps a
    // flat slice from giving a zero-sized box.
    half = glm::max(glm::ceil(half / 2.0f) * 2.0f, Vec2(2.0f));
    const Vec2 texel = half * 2.0f / static_cast<float>(mapSize);
    // With a half extent of 16 and a map of 1024 the texel is 0.03125, so a centre of 1.05 drops
    // to 33 texels, 1.03125.
    centre = glm::floor(centre / texel) * texel;
    ShadowFit fit;
    // Casters up to 100 units towards the sun from the nearest receiver still cast.
    const Mat4 proj = glm::orthoLH_NO(centre.x - half.x, centre.x + half.x, centre.y - half.y, centre.y + half.y,
                                      std::floor(lo.z) - 100.0f, std::ceil(hi.z) + 5.0f);
    fit.matrix = proj * view;
    fit.texel = std::max(texel.x, texel.y);
    return fit;
}

void ShadowMap::Begin(const Mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    glViewport(0, 0, _size, _size);
    // glClear obeys both the scissor box and the depth mask, so these lines must come before it or
    // old depths would survive.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Boxes are closed: their back faces cast, which keeps lit faces free of self-shadow acne.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(_program);
    glUniformMatrix4fv(_uViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
}

// The null pointer means offset 0 in the bound index buffer, which must hold 32-bit indices.
void ShadowMap::DrawCasters(GLsizei count, GLsizei instances) {
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr, instances);
}

// Viewport, scissor, blending and depth state stay as Begin left them, so the caller sets its own
// before drawing to another target.
void ShadowMap::End() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GLuint MakeDetailTexture() {
    constexpr int N = 256;
    std::vector<unsigned char> px(N * N * 4);
    // Unsigned arithmetic wraps by definition, so large products are harmless. The low 16 bits
    // scale to 0 to 1, both ends included.
    auto hash = [](std::uint32_t x, std::uint32_t y, std::uint32_t s) {
        std::uint32_t h = x * 374761393u + y * 668265263u + s * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    // Tiling value noise with `cells` cells across.
    auto noise = [&](int x, int y, int cells, std::uint32_t seed) {
        float fx = static_cast<float>(x) * cells / N, fy = static_cast<float>(y) * cells / N;
        int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        float tx = fx - x0, ty = fy - y0;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        // The modulo makes the texture tile: with 32 cells, the neighbour of cell 31 is cell 0.
        auto at = [&](int i, int j) { return hash(static_cast<std::uint32_t>(i % cells), static_cast<std::uint32_t>(j % cells), seed); };
        float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
        return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
    };
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // The weights add up to 1, so the sum stays within 0 to 1 and fits a byte after
            // scaling by 255.
            float fine = 0.6f * noise(x, y, 32, 1) + 0.4f * noise(x, y, 64, 2);
            float coarse = 0.6f * noise(x, y, 4, 3) + 0.4f * noise(x, y, 8, 4);
            unsigned char* p = &px[(y * N + x) * 4];
            p[0] = static_cast<unsigned char>(fine * 255);
            p[1] = static_cast<unsigned char>(coarse * 255);
            p[2] = static_cast<unsigned char>(hash(x / 8, y / 8, 6) * 255);
            p[3] = static_cast<unsigned char>(hash(x / 4, y / 4, 7) * 255);
        }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, N, N, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Unfiltered: a texel is about a centimetre and a half on a surface, and a filtered lookup
    // costs four on a software rasteriser.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The texture stays bound and unpack alignment stays at 1; the caller owns the name.
    return tex;
}

}  // namespace engine
