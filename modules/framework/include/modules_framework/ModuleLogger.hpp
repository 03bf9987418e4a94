#pragma once
#include <string>
#include <string_view>

namespace modules {

// Which kinds of lines a module writes. Stored as an integer of bits.
enum class LogFlags : int { None = 0, Info = 1, Warning = 2, Error = 4, All = 7 };

constexpr LogFlags operator|(LogFlags a, LogFlags b) { return static_cast<LogFlags>(static_cast<int>(a) | static_cast<int>(b)); }
constexpr bool HasFlag(LogFlags set, LogFlags flag) { return (static_cast<int>(set) & static_cast<int>(flag)) != 0; }

// A module's log: lines go to the engine log as "[<module>] message", filtered
// by the module's flags.
class ModuleLogger {
public:
    explicit ModuleLogger(std::string moduleName, LogFlags flags = LogFlags::Warning | LogFlags::Error)
        : _name(std::move(moduleName)), _flags(flags) {}

    void SetFlags(LogFlags flags) { _flags = flags; }
    LogFlags Flags() const { return _flags; }
    const std::string& ModuleName() const { return _name; }

    void Info(std::string_view message) const;
    void Warning(std::string_view message) const;
    void Error(std::string_view message) const;

private:
    std::string _name;
    LogFlags _flags;
};

}  // namespace modules
