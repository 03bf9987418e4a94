#pragma once
// `longshot --print-save`: the stored progress as one JSON object, for players
// and testers who want to see or back up a save.
#include <filesystem>
#include <ostream>

namespace longshot {

// Prints the save in `dataDir` (the player's data directory when empty) and
// returns the exit code. Needs the content roots set (the module stores are
// decoded with the configured key). Never creates or changes a save.
int PrintSave(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace longshot
