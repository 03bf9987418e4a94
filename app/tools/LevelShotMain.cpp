// longshot_levelshot: builds one level of the catalogue (environment, enemies,
// lighting, navigation) in a window and writes a PNG of its first frame, seen
// from behind the first shooting point. Prints the build and bake times.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "ToolTypes.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_levels/Levels.hpp"
#include "game_player/Player.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Renders the first frame of a level."};
    std::string content = LS_CONTENT_DIR, out = "level.png";
    int level = 1, width = 1280, height = 720;
    app.add_option("--content", content, "Content folder")->check(CLI::ExistingDirectory);
    app.add_option("--level", level, "Level number (the catalogue repeats past its end)")->check(CLI::PositiveNumber);
    app.add_option("--out", out, "PNG to write");
    app.add_option("--width", width);
    app.add_option("--height", height);
    CLI11_PARSE(app, argc, argv);

    using namespace engine;
    Paths::SetContentRoots({content});
    Prefs::Use(SettingsStore::InMemory());
    longshot_tools::RegisterContentTypes();
    World world;
    Tweens::Install(world);
    Physics::Install(world);
    Nav::Install(world);
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    RenderSystem* render = Render::Install(world, wo);
    if (!render) {
        std::cerr << "longshot_levelshot: no OpenGL ES context (run under xvfb-run)\n";
        return 2;
    }
    game::LevelConfig::Inject();
    const auto& list = game::LevelConfig::LevelDataModelListValue().levelDataList;
    int index = game::levels::LevelController::EntryIndexFor(level, static_cast<int>(list.size()));
    if (index < 0) {
        std::cerr << "longshot_levelshot: the catalogue is empty\n";
        return 1;
    }
    const game::LevelDataModel& entry = list[static_cast<std::size_t>(index)];
    std::string error;
    auto asset = game::LevelAssets::Load(entry.levelName, &error);
    if (!asset) {
        std::cerr << "longshot_levelshot: " << error << "\n";
        return 1;
    }
    GameObject* sun = GameObject::Create("Directional Light");
    sun->tag = "DirectionalLight";
    sun->AddComponent<Light>();
    game::BuiltLevel built;
    try {
        built = game::BuildLevelContent(*asset);
    } catch (const std::exception& e) {
        std::cerr << "longshot_levelshot: " << e.what() << "\n";
        return 1;
    }
    // Behind and above the first point, looking over it at its enemies.
    Vec3 eye{0, 2.5f, -4}, look{0, 1.5f, 20};
    if (!built.property->points.empty()) {
        if (auto* p = built.property->points[0].Get()) {
            Vec3 at = p->transform()->Position();
            Vec3 forward = p->transform()->Forward();
            eye = at - forward * 3.5f + Vec3(0.6f, 2.3f, 0);
            Vec3 sum{0.0f};
            int n = 0;
            for (auto& e : p->enemyControllers)
                if (e) sum += e->transform()->Position() + Vec3(0, 1.2f, 0), ++n;
            look = n ? sum / float(n) : at + forward * 20.0f;
        }
    }
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    auto* cam = camera->AddComponent<Camera>();
    cam->fieldOfView = 50;
    camera->transform()->SetPosition(eye);
    camera->transform()->SetRotation(Math::LookRotation(look - eye));
    for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);
    bool ok = render->Screenshot(out);
    std::printf("%s (level %d, %s): build %.2f ms, navigation %.2f ms, %d polygons -> %s\n", entry.levelName.c_str(), level,
                built.root->Name().c_str(), built.instantiateMilliseconds, built.bake.milliseconds, built.bake.polygonCount,
                ok ? out.c_str() : "no screenshot");
    return ok ? 0 : 1;
}
