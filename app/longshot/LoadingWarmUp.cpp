#include "LoadingWarmUp.hpp"

#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_render/WarmUp.hpp"

namespace longshot {

void InstallLoadingWarmUp(engine::World& world) {
    world.SceneLoaded().Add([](const std::string& name) {
        if (name != "Boot") return;
        // What the menu and the start of a level draw first; the store's and the contracts' pictures wait for their screens.
        std::vector<std::string> pictures;
        for (const char* folder : {"Sprites/Ui", "Sprites/Menu", "Sprites/Maps"})
            for (std::string& path : engine::Assets::List(folder, ".png")) pictures.push_back(std::move(path));
        engine::RenderWarmUp::Start(std::move(pictures));
    });
}

}  // namespace longshot
