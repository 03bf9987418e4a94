/*
 * Draws surface variants and a list of pictures in a tiny view far below the level, so that their
 * first draw happens ahead of real use. Awake builds a rig with its own camera, lights, mesh and
 * sprites; each LateUpdate then sets up one variant and a few pictures for that frame's draw.
 * Finish takes the rig down when the work runs out. The fog variants borrow the global
 * RenderSettings, so both Finish and OnDestroy go through RestoreFog.
 */
#include "engine_render/WarmUp.hpp"

#include <algorithm>

#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_platform/Log.h"

namespace engine {

namespace {

// Far below anything a level builds, beyond every other camera's far plane.
const Vec3 kRigAt{0.0f, -5000.0f, 0.0f};
// On a 1920 by 1080 screen this gives a view of about 19 by 11 pixels.
constexpr float kViewport = 0.01f;  // of the screen's width and height: a few pixels
// Also the most pictures one frame can take, since each sprite shows one.
constexpr int kSprites = 8;

}  // namespace

const std::vector<WarmUpVariant>& RenderWarmUp::Variants() {
    // Built on the first call and shared afterwards. Each fog value gives 2 x 2 x 9 = 36 opaque
    // entries and 4 transparent ones, so there are 80 in all, and at one a frame they take 80
    // frames.
    static const std::vector<WarmUpVariant> variants = [] {
        // The detail kinds by how much the levels use them; lamps light night levels only.
        const SurfaceDetail details[] = {SurfaceDetail::Grain,  SurfaceDetail::Metal, SurfaceDetail::Concrete,
                                         SurfaceDetail::Plain,  SurfaceDetail::Brick, SurfaceDetail::Fabric,
                                         SurfaceDetail::Ground, SurfaceDetail::Skin,  SurfaceDetail::Wood};
        // Most levels have no fog: those first.
        std::vector<WarmUpVariant> v;
        for (bool fog : {false, true}) {
            for (bool lamps : {false, true})
                for (bool shadows : {true, false})
                    for (SurfaceDetail d : details) v.push_back({d, shadows, lamps, false, fog});
            // Transparent surfaces are covered with the Grain detail alone, which keeps the list
            // short.
            for (bool lamps : {false, true})
                for (bool shadows : {true, false}) v.push_back({SurfaceDetail::Grain, shadows, lamps, true, fog});
        }
        return v;
    }();
    return variants;
}

RenderWarmUp* RenderWarmUp::Start(std::vector<std::string> pictures) {
    auto* go = GameObject::Create("RenderWarmUp");
    auto* w = go->AddComponent<RenderWarmUp>();
    // Awake does not read the pictures, so it does not matter whether it has run by now;
    // LateUpdate is the first to use them.
    w->pictures = std::move(pictures);
    return w;
}

void RenderWarmUp::Awake() {
    auto* rig = GameObject::Create("RenderWarmUpRig");
    // Held as a Ref, like the camera, lamp and mesh below, so that LateUpdate can notice when
    // something else has destroyed it.
    _rig = Ref<GameObject>(rig);
    rig->transform()->SetPosition(kRigAt);

    auto* camera = GameObject::Create("Camera", rig->transform());
    auto* cam = camera->AddComponent<Camera>();
    cam->rect = Rect{0, 0, kViewport, kViewport};
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 50.0f;
    cam->depth = -1000;
    _camera = Ref<Camera>(cam);

    auto* sun = GameObject::Create("Sun", rig->transform());
    sun->transform()->SetRotation(Math::Euler(Vec3(50, 30, 0)));
    sun->AddComponent<Light>()->type = LightType::Directional;

    auto* lamp = GameObject::Create("Lamp", rig->transform());
    lamp->transform()->SetLocalPosition(Vec3(0, 1, 1));
    auto* l = lamp->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = 10;
    _lamp = Ref<Light>(l);

    auto* mesh = GameObject::Create("Mesh", rig->transform());
    // Within a unit of the camera: never dropped as too small to see, however few pixels the view has.
    mesh->transform()->SetLocalPosition(Vec3(0, 0, 1));
    _mesh = Ref<MeshRenderer>(mesh->AddComponent<MeshRenderer>());
    for (int i = 0; i < kSprites; ++i) {
        auto* sprite = GameObject::Create("Picture", rig->transform());
        sprite->transform()->SetLocalPosition(Vec3(0, 0, 0.8f));
        auto* s = sprite->AddComponent<SpriteRenderer>();
        // Sprites stay off until LateUpdate has a picture for them.
        s->SetEnabled(false);
    }
}

// Set up after the frame's game code, for the draw that ends the frame.
void RenderWarmUp::LateUpdate() {
    if (_done) return;
    GameObject* rig = _rig.Get();
    MeshRenderer* mesh = _mesh.Get();
    Camera* cam = _camera.Get();
    Light* lamp = _lamp.Get();
    // A scene change can take the rig away midway; the work then ends early and the fog is given
    // back.
    if (!rig || !mesh || !cam || !lamp) return Finish();
    const auto& variants = Variants();
    const bool meshesLeft = static_cast<std::size_t>(_step) < variants.size();
    if (meshesLeft) {
        const WarmUpVariant& v = variants[static_cast<std::size_t>(_step)];
        mesh->SetEnabled(true);
        mesh->material.detail = v.detail;
        mesh->material.transparent = v.transparent;
        mesh->material.color = Color(0.5f, 0.5f, 0.5f, v.transparent ? 0.5f : 1.0f);
        // The shadow choice travels through the camera's clear flags: Skybox for variants with
        // shadows, Depth for those without.
        cam->clearFlags = v.shadows ? CameraClearFlags::Skybox : CameraClearFlags::Depth;
        lamp->SetEnabled(v.lamps);
        // Saved once, before the first change. Saving again on a later frame would record the
        // values set here as if they were the level's own.
        if (!_settingsSaved) {
            _settingsSaved = true;
            _fog = RenderSettings::fog;
            _fogDensity = RenderSettings::fogDensity;
        }
        // The values set are remembered as well, so that RestoreFog can tell whether anyone has
        // changed them since.
        RenderSettings::fog = _setFog = v.fog;
        // Fog needs some density to count: a saved 0 becomes 0.01, while a saved 0.03 stays as it
        // is.
        RenderSettings::fogDensity = _setFogDensity = v.fog ? std::max(_fogDensity, 0.01f) : _fogDensity;
    } else {
        mesh->SetEnabled(false);
        // The level gets its fog back as soon as the variants are done, even if pictures are still
        // to come.
        RestoreFog();
    }
    // Pictures: a share of pixels a frame, at least one picture.
    long long pixels = 0;
    int used = 0;
    for (SpriteRenderer* s : rig->GetComponentsInChildren<SpriteRenderer>(true)) {
        s->SetEnabled(false);
        s->sprite = nullptr;
        // The budget is tested before a load, so one large picture may exceed it but none follows
        // in that frame. This continues rather than breaks because the remaining sprites must
        // still drop last frame's picture.
        if (_nextPicture >= pictures.size() || (used > 0 && pixels >= pixelsPerFrame)) continue;
        std::shared_ptr<Image> image;
        try {
            image = Assets::LoadImage(pictures[_nextPicture]);
        } catch (const std::exception& e) {
            Log::Warning(std::string("RenderWarmUp: ") + e.what());
        }
        // Moves on before the null check, so a picture that fails to load is skipped and not tried
        // again.
        ++_nextPicture;
        if (!image) continue;
        s->sprite = image;
        s->SetEnabled(true);
        // Widened before multiplying, so that the product is not computed in int.
        pixels += static_cast<long long>(image->width) * image->height;
        ++used;
    }
    // meshesLeft was read before this, so the frame that sets up the last variant does not finish
    // and the rig is still there for its draw.
    ++_step;
    if (!meshesLeft && used == 0) Finish();
}

void RenderWarmUp::RestoreFog() {
    // Makes a second call harmless: OnDestroy may follow Finish.
    if (!_settingsSaved) return;
    _settingsSaved = false;
    // Unless something else has set them since (a scene that came after it).
    if (RenderSettings::fog != _setFog || RenderSettings::fogDensity != _setFogDensity) return;
    RenderSettings::fog = _fog;
    RenderSettings::fogDensity = _fogDensity;
}

void RenderWarmUp::Finish() {
    RestoreFog();
    _done = true;
    if (GameObject* rig = _rig.Get()) Destroy(rig);
    // Cleared so that OnDestroy does not destroy the rig again. The component itself stays, idle
    // behind _done.
    _rig = {};
}

// Covers being destroyed midway. The rig was created without a parent, so it would not go away
// with this object.
void RenderWarmUp::OnDestroy() {
    RestoreFog();
    if (GameObject* rig = _rig.Get()) Destroy(rig);
}

}  // namespace engine
