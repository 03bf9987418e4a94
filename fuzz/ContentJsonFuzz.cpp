// Scene, template and level files through the loader and every field codec of
// the game's registered types: bad content is a ContentError, never a crash,
// a hang or an exhausted stack. First byte: 0 scene, 1 template, 2 level.
#include <exception>

#include "FuzzSupport.hpp"
#include "ToolTypes.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "game_levels/LevelAssets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        engine::Log::SetEnabled(false);
        longshot_tools::RegisterContentTypes();
        // The shipped content underneath, so inputs can use its templates.
        engine::Paths::SetContentRoots({fuzz::Scratch() / "content", LS_CONTENT_DIR});
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const int mode = data[0] % 3;
    const auto text = fuzz::Text(data + 1, size - 1);
    const auto root = fuzz::Scratch() / "content";
    engine::World world;
    engine::Physics::Install(world);
    engine::Nav::Install(world);
    try {
        if (mode == 0) {
            fuzz::WriteFile(root / "Fuzz/Scene.json", text);
            engine::Assets::Evict("Fuzz/Scene");
            engine::SceneLoader::LoadSceneFile("Fuzz/Scene");
        } else if (mode == 1) {
            fuzz::WriteFile(root / "Fuzz/Template.json", text);
            engine::Assets::Evict("Fuzz/Template");
            engine::SceneLoader::Instantiate("Fuzz/Template");
        } else {
            fuzz::WriteFile(root / "Levels/Fuzz_Level.json", text);
            engine::Assets::Evict("Levels/Fuzz_Level");
            game::LevelAssets::ClearCache();
            if (auto asset = game::LevelAssets::Load("Fuzz_Level")) game::BuildLevelContent(*asset);
        }
    } catch (const std::exception& e) {
        fuzz::Refused(e);
    }
    return 0;
}
