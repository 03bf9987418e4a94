#pragma once
// Registers the services' component types with their content fields.
namespace game {

void RegisterServicesTypes();

}  // namespace game
