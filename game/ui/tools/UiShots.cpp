// Offscreen pictures of the in-level interface over a stand-in level:
//   game_ui_shots --mode boss|banner|tutorial|scope --width 1080 --height 1920 --out shot.png
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Components.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"
#include "game_progression/Progression.hpp"
#include "game_progression/TutorialController.hpp"
#include "game_ui/GameUi.hpp"
#include "game_ui/Panels.hpp"
#include "game_ui/UIController.hpp"
#ifdef LS_HAS_GAME_MISSIONS
#include "game_missions/Missions.hpp"
#endif
#ifdef LS_HAS_GAME_STORE
#include "game_economy/DatabaseConfig.hpp"
#include "game_store/StorePanel.hpp"
#endif

using namespace engine;

namespace {

// Builds a small world without a visible window, loads the real interface scene over a few
// coloured primitives, and brings it to the state chosen by --mode before saving one picture.
// Types are registered and systems installed first, then the level, managers and interface are
// created. After that main drives the interface through events on the shared hub and through the
// tutorial controller, and time moves only when main steps the world by fixed frames. Box is the
// helper that makes the level's primitives.
GameObject* Box(const char* name, Vec3 pos, Vec3 scale, Color color, PrimitiveType type = PrimitiveType::Box) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(scale);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->primitive = type;
    mr->material.color = color;
    return go;
}

void StandInLevel(bool scoped) {
    auto* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 3, -14});
    cam->transform()->SetEulerAngles({6, 0, 0});
    auto* c = cam->AddComponent<Camera>();
    // The narrower view enlarges the guards, as looking through the scope would.
    c->fieldOfView = scoped ? 18 : 55;
    c->clearFlags = CameraClearFlags::Skybox;
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({45, 35, 0});
    sun->AddComponent<Light>();
    Box("Ground", {0, 0, 20}, {80, 1, 80}, Color{0.42f, 0.45f, 0.38f, 1}, PrimitiveType::Plane);
    Box("Warehouse", {-9, 3, 24}, {8, 6, 6}, Color{0.62f, 0.52f, 0.42f, 1});
    Box("Tower", {8, 5, 30}, {5, 10, 5}, Color{0.55f, 0.57f, 0.62f, 1});
    Box("Crates", {1.5f, 0.75f, 14}, {1.5f, 1.5f, 1.5f}, Color{0.55f, 0.38f, 0.22f, 1});
    Box("Barrel", {-2, 0.7f, 16}, {0.9f, 1.4f, 0.9f}, Color{0.75f, 0.2f, 0.15f, 1}, PrimitiveType::Cylinder);
    for (int i = 0; i < 3; ++i)
        Box("Guard", {-1.0f + 2.6f * i, 0.9f, 18.0f + i * 2}, {0.6f, 0.9f, 0.6f}, Color{0.2f, 0.24f, 0.3f, 1},
            PrimitiveType::Capsule);
}

// A scope overlay like the character's: a round lens with a crosshair and dark rims.
void StandInScope() {
    auto* go = GameObject::Create("ScopeCanvas");
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortOrder = 0;
    auto* dark = GameObject::Create("Rim", go->transform());
    auto* r = dark->AddComponent<UiRect>();
    r->SetAnchors({0, 0}, {1, 1});
    r->sizeDelta = {0, 0};
    auto* lens = GameObject::Create("Lens", go->transform());
    auto* lr = lens->AddComponent<UiRect>();
    lr->sizeDelta = {900, 900};
    auto* ring = lens->AddComponent<UiImage>();
    // This is the white Ring picture written by the sprite generator, so the tint below decides
    // its final colour.
    ring->sprite.image = Assets::LoadImage("Sprites/Ui/Ring");
    ring->color = Color{0.05f, 0.06f, 0.08f, 1};
    for (int i = 0; i < 2; ++i) {
        auto* line = GameObject::Create("Cross", lens->transform());
        auto* rr = line->AddComponent<UiRect>();
        // The first bar is horizontal and the second vertical. With the 128 pixel ring stretched
        // over the 900 unit lens, its band runs from about 352 to 436 from the centre, so a half
        // length of 430 ends inside the band.
        rr->sizeDelta = i ? Vec2{4, 860} : Vec2{860, 4};
        line->AddComponent<UiImage>()->color = Color{0.05f, 0.06f, 0.08f, 0.9f};
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = "boss", out = "ui.png";
    int width = 1080, height = 1920, level = 0;
    // Zero or less means the default wait of the chosen mode.
    float seconds = -1;
    CLI::App app{"Interface screenshots"};
    app.add_option("--mode", mode, "boss (popping up), banner (settled), tutorial, scope");
    app.add_option("--width", width);
    app.add_option("--height", height);
    app.add_option("--out", out);
    app.add_option("--level", level);
    app.add_option("--seconds", seconds);
    // The macro returns from main by itself on a bad option or --help, so nothing below runs then.
    CLI11_PARSE(app, argc, argv);

    Paths::SetContentRoots({LS_CONTENT_DIR});
    // Comes before the first Prefs write, so the values set in this run go to the in-memory store.
    Prefs::Use(SettingsStore::InMemory());
    Prefs::SetInt("RemoveAllPrefs2", 1);

    World world;
    // All registrations come before the interface scene is instantiated, because that scene holds
    // components of these types. Optional modules are registered under the same macros that guard
    // their includes.
    RegisterRenderTypes();
    RegisterCameraTypes();
    RegisterUiTypes();
    game::RegisterFlowTypes();
    game::RegisterProgressionTypes();
    game::RegisterUiGameTypes();
#ifdef LS_HAS_GAME_MISSIONS
    game::RegisterMissionTypes();  // the interface holds the contracts, daily gift and story screens
#endif
#ifdef LS_HAS_GAME_STORE
    game::RegisterEconomyTypes();
    game::RegisterStoreTypes();  // and the store
#endif
    Input::Install(world);
    Tweens::Install(world);
    Ui::Install(world);
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    wo.offscreen = true;
    wo.vsync = false;
    RenderSystem* render = Render::Install(world, wo);
    if (!render) {
        std::fprintf(stderr, "no GLES context\n");
        return 1;
    }
    // The renderer gets a function instead of a fixed list, so it can ask for the current draw
    // list whenever it needs one.
    render->GetRenderer().SetUiSource([] { return &Ui::DrawList(); });
    // Layout and input must use the same size as the offscreen target, or the interface would be
    // arranged for another screen.
    Canvas::SetScreenSize(width, height);
    Input::SetScreenSize(width, height);

    bool scoped = mode == "scope";
    StandInLevel(scoped);
    if (scoped) StandInScope();
    auto* managers = GameObject::Create("Managers");
    auto* hub = managers->AddComponent<game::EventController>();
    auto* lc = managers->AddComponent<game::LevelController>();
    lc->priority = 1;
    auto* gm = GameObject::Create("GameManager")->AddComponent<game::GameManager>();
    // Only a positive --level is kept; otherwise the tutorial uses level 2 and the other modes
    // level 12.
    if (level <= 0) level = mode == "tutorial" ? 2 : 12;
    lc->SetCurrentLevel(level);
    Prefs::SetInt("LoadingPanel", 1);  // not the first scene of the run
    SceneLoader::Instantiate("Scenes/Parts/Interface");
    // Gives the loaded interface one frame before the level starts and the hub events below are
    // raised.
    world.Frame(1.0f / 30);
    gm->InitLevel();
    gm->StartGame(true);
    hub->OnBulletCountEvent.Raise(scoped ? 2 : 4, 5);
    hub->OnReloadTimerEvent.Raise(scoped ? 0.45f : 1.0f);

    auto run = [&](float s) {
        // Counts the frame time handed to the world, not the game's own clock, so the loop still
        // ends if the game sets its time scale to 0. A part frame rounds up: 0.45 seconds takes 14
        // frames.
        for (float t = 0; t < s; t += 1.0f / 30) world.Frame(1.0f / 30);
    };
    if (mode == "boss" || mode == "banner") {
        hub->OnBossLevelEvent.Raise();
        // Both modes raise the same event and differ only in the wait: 1.1 seconds catches the
        // popup moving, 3 seconds shows it at rest. With --seconds given, they produce the same
        // state.
        run(seconds > 0 ? seconds : (mode == "boss" ? 1.1f : 3.0f));
    } else if (mode == "tutorial") {
        hub->OnShowTapToRun.Raise(true);
        // This half second always runs before the request; --seconds changes only the wait after
        // it.
        run(0.5f);
        game::TutorialController::Instance()->Request("Input");
        run(seconds > 0 ? seconds : 1.0f);
    } else {
        // Scope mode lands here, and so does an unknown mode name, which gives the plain level
        // without the lens.
        run(seconds > 0 ? seconds : 0.4f);
    }
    bool ok = render->Screenshot(out);
    std::printf("%s %s (%dx%d) frozen=%d\n", ok ? "wrote" : "failed", out.c_str(), width, height, Time::timeScale == 0 ? 1 : 0);
    // The exit code follows the screenshot's result, so a calling script can tell when no picture
    // was written.
    return ok ? 0 : 1;
}
