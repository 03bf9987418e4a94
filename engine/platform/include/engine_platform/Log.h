#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

using LogSinkFn = std::function<void(LogLevel, std::string_view)>;

// The one place every logger writes to. Thread-safe: sinks and taps are called
// outside the lock, so a sink may itself log or remove sinks.
class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    // When disabled nothing reaches the sinks (stderr included); taps still see every write.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();

    // The built-in stderr sink, on by default. Lines look like "[Warning] message".
    static void SetStderr(bool enabled);
    static bool IsStderr();

    // Sinks see what the player would see: only writes made while enabled.
    static int AddSink(LogSinkFn sink);
    static void RemoveSink(int id);

    // Taps see every write, enabled or not: for checking what the game tried to log.
    static int AddTap(LogSinkFn tap);
    static void RemoveTap(int id);
};

struct LogLine {
    LogLevel level;
    std::string message;
};

// Collects lines while alive. By default it is a sink (sees exactly what sinks
// see); with Mode::Tap it sees every write even while output is disabled.
class LogCapture {
public:
    enum class Mode { Sink, Tap };

    explicit LogCapture(Mode mode = Mode::Sink);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Entries() const;
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view substring) const;
    bool Contains(LogLevel level, std::string_view substring) const;
    void Clear();

private:
    struct State;
    std::shared_ptr<State> _state;
    Mode _mode;
    int _id;
};

} // namespace engine
