// game_ads_shots: the local ad network's house ads over a level, offscreen.
//   game_ads_shots --ad banner|interstitial|rewarded|debug --seconds S --out ad.png
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "ToolTypes.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_levels/Levels.hpp"
#include "game_player/Player.hpp"
#include "game_services/LocalAdNetwork.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Renders a house ad of the local ad network over a level."};
    std::string content = LS_CONTENT_DIR, out = "ad.png", ad = "interstitial";
    int level = 1, width = 1280, height = 720;
    float seconds = 1;
    unsigned seed = 1;
    app.add_option("--content", content, "Content folder")->check(CLI::ExistingDirectory);
    app.add_option("--ad", ad, "banner, interstitial, rewarded or debug")->check(CLI::IsMember({"banner", "interstitial", "rewarded", "debug"}));
    app.add_option("--seconds", seconds, "Seconds of the ad on screen before the picture");
    app.add_option("--level", level, "Level behind the ad")->check(CLI::PositiveNumber);
    app.add_option("--seed", seed, "Seed (picks the house ad)");
    app.add_option("--out", out, "PNG to write");
    app.add_option("--width", width);
    app.add_option("--height", height);
    CLI11_PARSE(app, argc, argv);

    using namespace engine;
    Paths::SetContentRoots({content});
    Prefs::Use(SettingsStore::InMemory());
    longshot_tools::RegisterContentTypes();
    World world;
    Input::Install(world);
    Tweens::Install(world);
    Ui::Install(world);
    Physics::Install(world);
    Nav::Install(world);
    WindowOptions wo;
    wo.width = width;
    wo.height = height;
    RenderSystem* render = Render::Install(world, wo);
    if (!render) {
        std::cerr << "game_ads_shots: no OpenGL ES context (run under xvfb-run)\n";
        return 2;
    }
    render->GetRenderer().SetUiSource([] { return &Ui::DrawList(); });
    Input::SetScreenSize(width, height);
    Canvas::SetScreenSize(width, height);

    game::LevelConfig::Inject();
    const auto& list = game::LevelConfig::LevelDataModelListValue().levelDataList;
    int index = game::levels::LevelController::EntryIndexFor(level, static_cast<int>(list.size()));
    if (index >= 0) {
        std::string error;
        if (auto asset = game::LevelAssets::Load(list[static_cast<std::size_t>(index)].levelName, &error)) {
            GameObject* sun = GameObject::Create("Directional Light");
            sun->tag = "DirectionalLight";
            sun->AddComponent<Light>();
            game::BuiltLevel built = game::BuildLevelContent(*asset);
            Vec3 eye{0, 2.5f, -4}, look{0, 1.5f, 20};
            if (!built.property->points.empty())
                if (auto* p = built.property->points[0].Get()) {
                    eye = p->transform()->Position() - p->transform()->Forward() * 3.5f + Vec3(0.6f, 2.3f, 0);
                    look = p->transform()->Position() + p->transform()->Forward() * 20.0f;
                }
            GameObject* camera = GameObject::Create("Main Camera");
            camera->tag = "MainCamera";
            auto* cam = camera->AddComponent<Camera>();
            cam->fieldOfView = 50;
            camera->transform()->SetPosition(eye);
            camera->transform()->SetRotation(Math::LookRotation(look - eye));
        }
    }

    auto config = Assets::LoadConfig<game::LocalAdNetworkConfig>(game::LocalAdNetwork::kConfigPath);
    // Every load fills for the picture.
    auto sure = std::make_shared<game::LocalAdNetworkConfig>(*config);
    for (auto* f : {&sure->banner, &sure->interstitial, &sure->rewarded}) f->fillRate = 1, f->showFailRate = 0, f->stuckRate = 0;
    game::LocalAdNetwork network(sure, seed);
    network.Initialize();
    auto run = [&](float s) {
        for (float t = 0; t < s; t += 1.0f / 30) world.Frame(1.0f / 30);
    };
    run(0.5f);
    network.LoadBanner();
    network.LoadInterstitial();
    network.LoadRewardedVideo();
    run(3.0f);
    if (ad == "banner") network.ShowBanner("shot");
    if (ad == "interstitial") network.ShowInterstitial("shot");
    if (ad == "rewarded") network.ShowRewardedVideo("shot");
    if (ad == "debug") {
        network.ShowBanner("shot");
        network.OpenDebugMenu();
    }
    run(seconds);
    world.Frame(1.0f / 30);
    bool ok = render->Screenshot(out);
    std::printf("%s after %.1f s: %s, %.1f s left -> %s\n", ad.c_str(), seconds, network.FullScreenOpen() ? "card open" : "no card",
                network.SecondsLeft(), ok ? out.c_str() : "no screenshot");
    return ok ? 0 : 1;
}
