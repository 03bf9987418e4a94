/*
 * Holds the data directory and the content roots for the process behind one mutex. DataDirectory
 * takes the override if one is set, else a default from the environment, and creates it on each
 * call; the content roots are stored and returned unchecked.
 */
#include "engine_platform/Paths.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace engine {

namespace {

struct State {
    std::mutex mutex;
    std::filesystem::path dataOverride;
    std::vector<std::filesystem::path> contentRoots;
};

State& St() {
    static State state;
    return state;
}

// XDG_DATA_HOME=/data gives /data/longshot; otherwise HOME=/home/me gives
// /home/me/.local/share/longshot.
std::filesystem::path DefaultDataDirectory() {
    // Relative values are invalid for XDG variables and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "longshot";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "longshot";
    }
    throw std::runtime_error("no data directory: pass --data-dir or set XDG_DATA_HOME or HOME");
}

} // namespace

// An empty path removes the override. Nothing is created or checked until DataDirectory is called.
void Paths::SetDataDirectory(const std::filesystem::path& path) {
    std::lock_guard lock(St().mutex);
    St().dataOverride = path;
}

std::filesystem::path Paths::DataDirectory() {
    std::filesystem::path dir;
    {
        // The lock covers only the copy, so the disk work below doesn't hold up other threads.
        std::lock_guard lock(St().mutex);
        dir = St().dataOverride;
    }
    if (dir.empty()) dir = DefaultDataDirectory();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // create_directories returns false without an error when the directory already exists, so its
    // result isn't used; ec and is_directory decide.
    if (ec || !std::filesystem::is_directory(dir)) {
        throw std::runtime_error("can't create data directory '" + dir.string() + "'" +
                                 (ec ? ": " + ec.message() : std::string(": not a directory")));
    }
    return dir;
}

void Paths::SetContentRoots(std::vector<std::filesystem::path> roots) {
    std::lock_guard lock(St().mutex);
    St().contentRoots = std::move(roots);
}

std::vector<std::filesystem::path> Paths::ContentRoots() {
    std::lock_guard lock(St().mutex);
    return St().contentRoots;
}

} // namespace engine
