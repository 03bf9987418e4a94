#pragma once
// The boot screen pays the renderer's first-use costs (mesh programs, the
// pictures of the menu and the in-game display) so the frame that builds a
// level does not. Windowed runs only.
namespace engine {
class World;
}

namespace longshot {

void InstallLoadingWarmUp(engine::World& world);

}  // namespace longshot
