#pragma once
// The light a frame is drawn with: the sun's shadow map, lamps near the view and the
// procedural detail texture the surfaces share.
#include <vector>

#include "Gl.hpp"
#include "engine_math/Math.hpp"

namespace engine {

class Light;
class MeshRenderer;

// Lamps handed to the mesh shader (the nearest to the view first).
constexpr int kMaxLamps = 8;
struct Lamp {
    Vec3 position;
    float range = 8;
    Vec3 color;  // colour times intensity
};

// Picks up to kMaxLamps point lights, nearest to `eye` first.
std::vector<Lamp> GatherLamps(const std::vector<Light*>& lights, Vec3 eye);

// An orthographic depth map seen from the sun, covering a box in front of a camera.
class ShadowMap {
public:
    ~ShadowMap();
    bool Init(int size);
    int Size() const { return _size; }
    GLuint Texture() const { return _depth; }
    // World to light clip space for a view from `eye` looking along `forward`.
    static Mat4 LightMatrix(Vec3 sunDirection, Vec3 eye, Vec3 forward, float halfExtent);
    // Binds the map's framebuffer and the depth program, clears; the caller draws casters with DrawCaster.
    void Begin(const Mat4& lightViewProj);
    void DrawCaster(const Mat4& model, GLuint vao, GLsizei count);
    void End();

private:
    int _size = 0;
    GLuint _fbo = 0, _depth = 0, _program = 0;
    GLint _uModel = -1, _uViewProj = -1;
};

// A tiling 256 x 256 RGBA noise: r fine grain, g coarse blotches, b and a random per cell.
GLuint MakeDetailTexture();

}  // namespace engine
