#pragma once
// Registers the statistics and tutorial component and asset types.
namespace game {
void RegisterProgressionTypes();
}
