#pragma once
namespace game {
// Missions, daily rewards and the story screen.
void RegisterMissionTypes();
}
