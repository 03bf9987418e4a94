#pragma once
// Registers every interface component type (panels, popups, controller, decor).
namespace game {
void RegisterUiGameTypes();
}
