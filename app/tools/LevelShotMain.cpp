// longshot_levelshot: builds one level of the catalogue (environment, enemies,
// lighting, navigation) in a window and writes a PNG of its first frame, seen
// from behind the first shooting point. Prints the build and bake times.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "ShotScene.hpp"
#include "engine_core/World.hpp"
#include "engine_render/Renderer.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Renders the first frame of a level."};
    longshot_tools::ShotWindow window{LS_CONTENT_DIR};
    std::string out = "level.png";
    int level = 1;
    app.add_option("--content", window.content, "Content folder")->check(CLI::ExistingDirectory);
    app.add_option("--level", level, "Level number (the catalogue repeats past its end)")->check(CLI::PositiveNumber);
    app.add_option("--out", out, "PNG to write");
    app.add_option("--width", window.width);
    app.add_option("--height", window.height);
    CLI11_PARSE(app, argc, argv);

    engine::World world;
    engine::RenderSystem* render = longshot_tools::OpenShotWindow(world, window, "longshot_levelshot");
    if (!render) return 2;
    std::string error;
    auto shot = longshot_tools::BuildShotLevel(level, error);
    if (!shot) {
        std::cerr << "longshot_levelshot: " << error << "\n";
        return 1;
    }
    // Behind and above the first point, looking over it at its enemies.
    longshot_tools::PlaceCameraBehindFirstPoint(shot->built, true);
    for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);
    bool ok = render->Screenshot(out);
    std::printf("%s (level %d, %s): build %.2f ms, navigation %.2f ms, %d polygons -> %s\n", shot->name.c_str(), level,
                shot->built.root->Name().c_str(), shot->built.instantiateMilliseconds, shot->built.bake.milliseconds,
                shot->built.bake.polygonCount, ok ? out.c_str() : "no screenshot");
    return ok ? 0 : 1;
}
