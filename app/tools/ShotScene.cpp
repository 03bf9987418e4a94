/*
 * Sets up a world with a window, builds one catalogue level in it and places a camera for a shot.
 * The three functions are meant to run in that order: the first registers the content types and
 * installs the systems the level is built on, and the last needs the built level's points.
 * Failures come back as null or nullopt, with the reason on stderr or in the error string.
 */
#include "ShotScene.hpp"

#include <exception>
#include <iostream>

#include "ToolTypes.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_player/LevelProperty.hpp"
#include "game_player/PointController.hpp"

namespace longshot_tools {

using namespace engine;

RenderSystem* OpenShotWindow(World& world, const ShotWindow& window, const char* tool) {
    Paths::SetContentRoots({window.content});
    // Settings stay in memory, so a shot neither reads nor changes any saved ones.
    Prefs::Use(SettingsStore::InMemory());
    RegisterContentTypes();
    if (window.ui) Input::Install(world);
    Tweens::Install(world);
    if (window.ui) Ui::Install(world);
    Physics::Install(world);
    Nav::Install(world);
    WindowOptions wo;
    wo.width = window.width;
    wo.height = window.height;
    RenderSystem* render = Render::Install(world, wo);
    // Checked before the interface is hooked up, since that part draws through the renderer.
    if (!render) {
        std::cerr << tool << ": no OpenGL ES context (run under xvfb-run)\n";
        return nullptr;
    }
    if (window.ui) {
        // The list is asked for through a callback, so the renderer gets the current one whenever
        // it calls.
        render->GetRenderer().SetUiSource([] { return &Ui::DrawList(); });
        Input::SetScreenSize(window.width, window.height);
        Canvas::SetScreenSize(window.width, window.height);
    }
    return render;
}

std::optional<ShotLevel> BuildShotLevel(int level, std::string& error) {
    game::LevelConfig::Inject();
    const auto& list = game::LevelConfig::LevelDataModelListValue().levelDataList;
    // Maps a level number past the end back into the list; a negative index means there are no
    // entries.
    int index = game::levels::LevelController::EntryIndexFor(level, static_cast<int>(list.size()));
    if (index < 0) {
        error = "the catalogue is empty";
        return std::nullopt;
    }
    ShotLevel shot;
    shot.name = list[static_cast<std::size_t>(index)].levelName;
    shot.asset = game::LevelAssets::Load(shot.name, &error);
    if (!shot.asset) return std::nullopt;
    // Created only after the asset has loaded, so a level that fails to load leaves no light in
    // the world.
    GameObject* sun = GameObject::Create("Directional Light");
    sun->tag = "DirectionalLight";
    sun->AddComponent<Light>();
    // The build reports failure by throwing; here that becomes an error string, like the other
    // failures.
    try {
        shot.built = game::BuildLevelContent(*shot.asset);
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    return shot;
}

void PlaceCameraBehindFirstPoint(const game::BuiltLevel& built, bool atEnemies) {
    // Used as they are when the level has no points or the first one is gone.
    Vec3 eye{0, 2.5f, -4}, look{0, 1.5f, 20};
    if (!built.property->points.empty()) {
        if (auto* p = built.property->points[0].Get()) {
            Vec3 at = p->transform()->Position();
            Vec3 forward = p->transform()->Forward();
            // The sideways and upward shift is in world axes, not the point's own. A point at (0,
            // 0, 10) facing +z puts the eye at (0.6, 2.3, 6.5).
            eye = at - forward * 3.5f + Vec3(0.6f, 2.3f, 0);
            look = at + forward * 20.0f;
            Vec3 sum{0.0f};
            int n = 0;
            // Averages the enemies' positions, raised by 1.2 to look above their origins. Two at
            // (-2, 0, 30) and (4, 0, 30) give (1, 1.2, 30). Empty references are skipped, and with
            // none left the view stays straight ahead.
            if (atEnemies)
                for (auto& e : p->enemyControllers)
                    if (e) sum += e->transform()->Position() + Vec3(0, 1.2f, 0), ++n;
            if (n) look = sum / float(n);
        }
    }
    GameObject* camera = GameObject::Create("Main Camera");
    camera->tag = "MainCamera";
    auto* cam = camera->AddComponent<Camera>();
    cam->fieldOfView = 50;
    camera->transform()->SetPosition(eye);
    camera->transform()->SetRotation(Math::LookRotation(look - eye));
}

}  // namespace longshot_tools
