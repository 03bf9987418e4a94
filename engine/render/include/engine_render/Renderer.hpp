#pragma once
// Draws the scene through every enabled camera, in depth order, then the
// screen interface on top. OpenGL ES 3.0; needs a current context (Window).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Math.hpp"
#include "engine_math/Rect.hpp"
#include "engine_render/Window.hpp"

namespace engine {

struct UiDrawList;

// One camera's view, as the renderer needs it.
struct CameraView {
    Vec3 position;
    Mat4 view{1.0f};
    // Projection for a given aspect (width / height of the viewport in pixels).
    std::function<Mat4(float aspect)> projection;
    Rect viewport{0, 0, 1, 1};  // normalised, (0, 0) bottom-left
    float depth = 0;            // lower draws first
    enum class Clear { Sky, SolidColor, DepthOnly, Nothing };
    Clear clear = Clear::Sky;   // what the viewport starts from
    Color background{0, 0, 0, 1};  // for SolidColor
    int cullingMask = -1;       // layers drawn, one bit per GameObject::layer

    // A perspective view from a position and Euler angles (degrees, pitch/yaw/roll),
    // +Z forward, vertical field of view in degrees.
    static CameraView Perspective(Vec3 position, Vec3 eulerDegrees, float fieldOfView,
                                  Rect viewport = {0, 0, 1, 1}, float depth = 0, float nearClip = 0.1f,
                                  float farClip = 1000.0f);
};

struct RendererStats {
    int drawCalls = 0;     // GL draw calls in the last frame
    int meshes = 0;        // meshes drawn in the views (a run of meshes alike is one draw call)
    int triangles = 0;
    int cameras = 0;
    int uiQuads = 0;
    int particles = 0;
    int shadowCasters = 0;  // meshes drawn into the sun's shadow map
    int uiOccluders = 0;    // interface quads opaque enough that the views skip the pixels under them
    int programsBuilt = 0;     // mesh programs built in the frame (a material kind's first draw)
    int texturesUploaded = 0;  // pictures copied to the GPU in the frame (first draw or changed)
};

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles shaders; needs a current GLES 3.0 context. False (logged) on failure.
    bool Init();

    // Draws one frame of the current world into the back buffer (no swap).
    void DrawFrame(int width, int height);
    const RendererStats& Stats() const { return _stats; }

    // The interface drawn over the 3D views (set by the app, which links engine_ui).
    void SetUiSource(std::function<const UiDrawList*()> source) { _uiSource = std::move(source); }
    // Replaces the enabled Camera components as the list of views (tools, tests).
    void SetCameraSource(std::function<std::vector<CameraView>()> source) { _cameraSource = std::move(source); }
    // The views a frame would draw, sorted by depth.
    std::vector<CameraView> CollectCameras() const;

    // The back buffer as RGBA8, bottom row first.
    Image ReadPixels(int width, int height) const;
    // Draws the current frame and writes it as a PNG. False (logged) on failure.
    // Blocks until every queued GL command has run.
    void Finish();
    bool Screenshot(const std::string& path, int width, int height);

    // Drops GPU copies of meshes and images no longer alive.
    void CollectGarbage();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    RendererStats _stats;
    int _cameraStamp = 0;
    std::function<const UiDrawList*()> _uiSource;
    std::function<std::vector<CameraView>()> _cameraSource;
};

// The loop's render hook: polls the window in BeginFrame, draws and swaps in
// Render. A window without vsync is paced to Time::targetFrameRate (60 when
// unset); offscreen runs as fast as it can unless a target is set.
class RenderSystem : public System {
public:
    RenderSystem(std::unique_ptr<Window> window, std::unique_ptr<Renderer> renderer);
    ~RenderSystem() override;
    // Window events are queued before the input system latches them, so they
    // count in the same frame.
    int Order() const override { return -200000; }
    void BeginFrame() override;
    void Render() override;

    Window& GetWindow() { return *_window; }
    Renderer& GetRenderer() { return *_renderer; }
    // Writes the next drawn frame to this PNG (F12 uses a timestamped name).
    void RequestScreenshot(std::string path) { _pendingScreenshot = std::move(path); }
    bool Screenshot(const std::string& path);
    // Wall seconds the last frame spent drawing and swapping (the GPU done), and waiting for the frame pace.
    double LastDrawSeconds() const { return _lastDrawSeconds; }
    double LastPaceSeconds() const { return _lastPaceSeconds; }
    // Benchmarks: wait for the GPU before the draw time is taken (costs the overlap of CPU and GPU).
    void SetSyncTiming(bool on) { _syncTiming = on; }

private:
    std::unique_ptr<Window> _window;
    std::unique_ptr<Renderer> _renderer;
    void Pace();

    std::string _pendingScreenshot;
    int _screenshotCounter = 0;
    std::uint64_t _lastSwap = 0;  // SDL performance counter
    double _lastDrawSeconds = 0;
    double _lastPaceSeconds = 0;
    bool _syncTiming = false;
};

namespace Render {
// Opens the window (or the offscreen surface) and adds the render system to the
// world. Null (logged) when no GL context can be made; headless runs simply
// never call it.
RenderSystem* Install(World& world, const WindowOptions& options);
}  // namespace Render

// Registers MeshRenderer, Light, SpriteRenderer, ParticleSystem and the Material record.
void RegisterRenderTypes();

}  // namespace engine
