/*
 * Filters a module's messages by its log flags and passes the rest to the engine log with the
 * module's name in front.
 */
#include "modules_framework/ModuleLogger.hpp"

#include "engine_platform/Log.h"

namespace modules {

namespace {
void Write(const std::string& name, engine::LogLevel level, std::string_view message) {
    std::string line;
    // The 3 covers the brackets and the space: "Shop" and "ok" give "[Shop] ok", 4 + 2 + 3 = 9
    // characters.
    line.reserve(name.size() + message.size() + 3);
    line.append("[").append(name).append("] ").append(message);
    engine::Log::Write(level, line);
}
}  // namespace

void ModuleLogger::Info(std::string_view message) const {
    if (HasFlag(_flags, LogFlags::Info)) Write(_name, engine::LogLevel::Info, message);
}
void ModuleLogger::Warning(std::string_view message) const {
    if (HasFlag(_flags, LogFlags::Warning)) Write(_name, engine::LogLevel::Warning, message);
}
void ModuleLogger::Error(std::string_view message) const {
    if (HasFlag(_flags, LogFlags::Error)) Write(_name, engine::LogLevel::Error, message);
}

}  // namespace modules
