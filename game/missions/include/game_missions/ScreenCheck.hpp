#pragma once
// Screens built at their first opening: a stand-in (LazyPanel, LazyPopup) must
// name a template that exists and holds the screen it stands for, or the screen
// would only fail when a player first opens it.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game_levels/ContentValidator.hpp"

namespace game {

// The stand-ins anywhere in one content file's JSON, checked against their templates.
std::vector<ContentProblem> CheckScreenStandIns(const std::string& file, const nlohmann::json& root);

// Registers the check above with the content validator for every file.
void AddScreenStandInCheck();

}  // namespace game
