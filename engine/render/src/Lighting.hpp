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

// The sun's box over a view: world to light clip space, and the size of a map texel on the ground.
struct ShadowFit {
    Mat4 matrix{1.0f};
    float texel = 0.1f;  // world units, the larger of the two axes
};

// An orthographic depth map seen from the sun, covering a box in front of a camera.
class ShadowMap {
public:
    ~ShadowMap();
    bool Init(int size);
    int Size() const { return _size; }
    GLuint Texture() const { return _depth; }
    // The box over the part of a view that gets shadows: `slice` holds the view's frustum corners
    // at the nearest and farthest distance that matter (four near, four far). The box turns with
    // the view in 10-degree steps so its length follows the view, takes sizes in 2-unit steps no
    // wider than `maxWidth` across the view, and moves in whole texels, so it holds still while
    // the view sways and its edges do not crawl.
    static ShadowFit Fit(Vec3 sunDirection, Vec3 forward, const Vec3 (&slice)[8], int mapSize, float maxWidth);
    // Binds the map's framebuffer and the depth program, clears; the caller draws casters with DrawCasters.
    void Begin(const Mat4& lightViewProj);
    // Instances of the bound mesh, their model matrices at attributes 3 to 6 (as the mesh program's).
    void DrawCasters(GLsizei count, GLsizei instances);
    void End();

private:
    int _size = 0;
    GLuint _fbo = 0, _depth = 0, _program = 0;
    GLint _uViewProj = -1;
};

// A tiling 256 x 256 RGBA noise: r fine grain, g coarse blotches, b and a random per cell.
GLuint MakeDetailTexture();

}  // namespace engine
