#pragma once

#include <filesystem>
#include <vector>

namespace engine {

// Where the player's data lives and where content is looked up.
class Paths {
public:
    // The --data-dir override; an empty path clears it.
    static void SetDataDirectory(const std::filesystem::path& path);

    // The override, else $XDG_DATA_HOME/longshot (when absolute), else
    // $HOME/.local/share/longshot. Created on demand; throws std::runtime_error
    // naming the folder when it can't be created, or when none can be worked out.
    static std::filesystem::path DataDirectory();

    // Content folders searched in order: an overlay first, then shipped content.
    static void SetContentRoots(std::vector<std::filesystem::path> roots);
    static std::vector<std::filesystem::path> ContentRoots();
};

} // namespace engine
