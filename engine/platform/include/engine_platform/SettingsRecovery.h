#pragma once
// Opening the player's stored settings at start-up, whatever state the disk is
// in. A phone game must never be bricked by its own save: this never throws
// and never gives up.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_platform/SettingsStore.h"

namespace engine {

struct SettingsStartup {
    std::unique_ptr<SettingsStore> store;  // never null
    bool inMemory = false;                 // nothing this run does is saved
    std::filesystem::path setAside;        // where an unreadable file was moved ("" when none)
    int valuesKept = 0;                    // values read back from that file into the new store
    bool otherCopy = false;                // another running copy of the game uses the data folder
    std::string problem;                   // what was wrong, for the log ("" when all was well)
    // What the player should be told, one sentence each ("" when nothing).
    std::string notice;
    std::string warning;  // lasting: shown for as long as the run plays without saving
};

// Opens "settings.db" in the data folder that `dataDirectory` gives (it may
// throw: no folder can be made, or the path is a file):
// - a sound file opens as it is;
// - a file that can't be read or isn't a settings database (garbage, truncated,
//   damaged pages, another schema) is moved aside as
//   "settings.damaged-YYYYMMDD-HHMMSS.db"; a new store starts with every value
//   that could still be read from it;
// - when nothing can be written there (a read-only or missing folder), the run
//   plays on in memory with what could be read, and says so.
// The data folder is also locked for this process: a second copy of the game on
// it is told so (it still starts).
SettingsStartup OpenSettingsForPlay(const std::function<std::filesystem::path()>& dataDirectory,
                                    const SettingsOptions& options = {});

// Every value that can still be read from a settings file, as writes for a new
// store (nothing when none can be read). `sound`: the whole file read back and
// passed SQLite's integrity check.
SettingsBatch SalvageSettings(const std::filesystem::path& file, int* valuesRead = nullptr, bool* sound = nullptr);

}  // namespace engine
