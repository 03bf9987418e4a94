#pragma once
// Registers the game-flow component and asset types with the engine's field tables.
namespace game {
void RegisterFlowTypes();
}
