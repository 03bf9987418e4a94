// game_ads_shots: the local ad network's house ads over a level, offscreen.
//   game_ads_shots --ad banner|interstitial|rewarded|debug --seconds S --out ad.png
#include <CLI/CLI.hpp>
#include <cstdio>

#include "ShotScene.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_render/Renderer.hpp"
#include "game_services/LocalAdNetwork.hpp"

// Exit codes: 0 when the picture is written, 1 when the screenshot fails, 2 when the window can't
// be opened. CLI11_PARSE returns by itself on bad arguments or --help.
int main(int argc, char** argv) {
    CLI::App app{"Renders a house ad of the local ad network over a level."};
    longshot_tools::ShotWindow window{LS_CONTENT_DIR, 1280, 720, true};
    std::string out = "ad.png", ad = "interstitial";
    int level = 1;
    float seconds = 1;
    unsigned seed = 1;
    app.add_option("--content", window.content, "Content folder")->check(CLI::ExistingDirectory);
    app.add_option("--ad", ad, "banner, interstitial, rewarded or debug")->check(CLI::IsMember({"banner", "interstitial", "rewarded", "debug"}));
    app.add_option("--seconds", seconds, "Seconds of the ad on screen before the picture");
    app.add_option("--level", level, "Level behind the ad")->check(CLI::PositiveNumber);
    app.add_option("--seed", seed, "Seed (picks the house ad)");
    app.add_option("--out", out, "PNG to write");
    app.add_option("--width", window.width);
    app.add_option("--height", window.height);
    CLI11_PARSE(app, argc, argv);

    using namespace engine;
    World world;
    RenderSystem* render = longshot_tools::OpenShotWindow(world, window, "game_ads_shots");
    if (!render) return 2;
    std::string error;
    // A level that can't be built does not stop the run; only the camera placement is skipped.
    if (auto shot = longshot_tools::BuildShotLevel(level, error)) longshot_tools::PlaceCameraBehindFirstPoint(shot->built, false);

    auto config = Assets::LoadConfig<game::LocalAdNetworkConfig>(game::LocalAdNetwork::kConfigPath);
    // Every load fills for the picture.
    auto sure = std::make_shared<game::LocalAdNetworkConfig>(*config);
    // Changes the copy, so the loaded config keeps its own rates. Load times stay as configured,
    // and appOpen is left alone because no --ad choice shows it.
    for (auto* f : {&sure->banner, &sure->interstitial, &sure->rewarded}) f->fillRate = 1, f->showFailRate = 0, f->stuckRate = 0;
    game::LocalAdNetwork network(sure, seed);
    network.Initialize();
    auto run = [&](float s) {
        // Steps the world at 30 frames a second: run(0.5f) makes about 15 frames, and run(0) makes
        // none.
        for (float t = 0; t < s; t += 1.0f / 30) world.Frame(1.0f / 30);
    };
    // The ads are requested after this wait and shown about 3 s later, so the picture relies on
    // the configured start and load times fitting into these two waits.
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
    // One frame more, so that even with --seconds 0 a frame passes between the show call and the
    // screenshot.
    world.Frame(1.0f / 30);
    bool ok = render->Screenshot(out);
    std::printf("%s after %.1f s: %s, %.1f s left -> %s\n", ad.c_str(), seconds, network.FullScreenOpen() ? "card open" : "no card",
                network.SecondsLeft(), ok ? out.c_str() : "no screenshot");
    return ok ? 0 : 1;
}
