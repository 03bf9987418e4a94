/*
 * Puts a channel's prefix before the message and hands the line to the engine log. The six public
 * calls differ only in prefix and level: warnings and errors use their own levels, the other four
 * go out as Info.
 */
#include "game_flow/GameLogger.hpp"

#include <string>

#include "engine_platform/Log.h"

namespace game {

namespace {
void Write(engine::LogLevel level, const char* prefix, std::string_view message) {
    // Checked before the string is built, so a switched-off logger costs no allocation here.
    // GameManager sets this flag from its own field in Awake.
    if (!GameLogger::isLogging) return;
    std::string line(prefix);
    line += message;
    engine::Log::Write(level, line);
}
}  // namespace

void GameLogger::LogMessage(std::string_view m) {
    Write(engine::LogLevel::Info, "<color=#68baf1><size=12><b>[LOG]</b></size></color> : ", m);
}
void GameLogger::LogUnlockItem(std::string_view m) {
    Write(engine::LogLevel::Info, "<color=#5d42f5><size=12><b>[Unlock Progress]</b></size></color> : ", m);
}
void GameLogger::LogHalfUnlockItem(std::string_view m) {
    Write(engine::LogLevel::Info, "<color=#046934><size=12><b>[Half Unlock Progress]</b></size></color> : ", m);
}
void GameLogger::LogWarning(std::string_view m) {
    Write(engine::LogLevel::Warning, "<color=#ff6700><size=12><b>[WARNING]</b></size></color> : ", m);
}
void GameLogger::LogError(std::string_view m) {
    Write(engine::LogLevel::Error, "<color=#CA0B00><size=12><b>[ERROR]</b></size></color> : ", m);
}
void GameLogger::LogEvent(std::string_view m) {
    Write(engine::LogLevel::Info, "<color=#7FFFD4><size=12><b>[EVENT]</b></size></color> : ", m);
}

}  // namespace game
