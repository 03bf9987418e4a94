#pragma once
// Pays the renderer's first-use costs while a loading screen covers the view,
// a little each frame, so the frame that first draws a level does not. On a
// software rasteriser the first draw with a mesh program compiles it for the
// draw's state (tens of milliseconds each without a shader cache, a few with
// one), and a picture is decoded and copied when it is first drawn.
//
// RenderWarmUp draws through the real renderer into a viewport of a few pixels
// (the loading screen's picture covers it): one mesh program variant a frame,
// opaque lit surfaces of every detail kind with and without sun shadows and
// lamps, then the blended ones, all of it first without fog, then with (the
// renderer's fog settings are set for its draws and put back when it is done);
// and the given pictures, a share a frame. Its
// objects sit far below the world so no other camera sees them, and go when
// it is done (or with its scene). Nothing else in the scene may use a camera
// while it runs: add it to a loading scene only.
#include <memory>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_data/Assets.hpp"
#include "engine_render/Components.hpp"

namespace engine {

class Camera;
class GameObject;

// One mesh program variant the warm-up draws with.
struct WarmUpVariant {
    SurfaceDetail detail = SurfaceDetail::Grain;
    bool shadows = true;     // seen by a camera that draws the sun's shadows
    bool lamps = false;      // a lamp near the camera
    bool transparent = false;
    bool fog = false;        // drawn with the level's fog on (its programs differ)
};

class RenderWarmUp : public Component {
public:
    // Content paths of pictures to decode and upload before they are first drawn.
    std::vector<std::string> pictures;
    long long pixelsPerFrame = 512 * 1024;  // picture pixels uploaded per frame (at least one picture)

    // The variants drawn, most used first (the order of the steps).
    static const std::vector<WarmUpVariant>& Variants();
    // Adds a warm-up on a new object of the current world; its pictures as given.
    static RenderWarmUp* Start(std::vector<std::string> pictures = {});

    bool Done() const { return _done; }
    int StepsTaken() const { return _step; }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "RenderWarmUp"; }

private:
    void Finish();
    void RestoreFog();
    Ref<GameObject> _rig;
    Ref<Camera> _camera;
    Ref<MeshRenderer> _mesh;
    Ref<Light> _lamp;
    Ref<SpriteRenderer> _sprite;
    std::size_t _nextPicture = 0;
    int _step = 0;
    bool _done = false;
    bool _settingsSaved = false, _fog = false, _setFog = false;  // the fog settings found before its first draw, and its own
    float _fogDensity = 0, _setFogDensity = 0;
};

}  // namespace engine
