#pragma once
// The game's debug log: six channels, each with a coloured rich-text prefix.
// Every call is a no-op while isLogging is false.
#include <string_view>

namespace game {

struct GameLogger {
    static inline bool isLogging = true;

    static void LogMessage(std::string_view message);
    static void LogUnlockItem(std::string_view message);
    static void LogHalfUnlockItem(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogEvent(std::string_view message);
};

}  // namespace game
