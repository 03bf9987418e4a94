/*
 * Passes each log line to taps, then stderr, then sinks, all held in one registry behind one
 * mutex. Switching the log off silences stderr and the sinks, while taps go on receiving. Write
 * copies the receiver lists under the lock and calls them after releasing it, so callbacks are
 * free to use Log. LogCapture registers itself as a tap or a sink, gathers lines in a state shared
 * with its callback, and unregisters when destroyed.
 */
#include "engine_platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {

namespace {

using SharedSink = std::shared_ptr<const LogSinkFn>;

// sinks and taps hold shared pointers so that a snapshot taken by Write keeps a callback alive
// even if it is removed meanwhile.
struct Registry {
    std::mutex mutex;
    bool enabled = true;
    bool stderrOn = true;
    int nextId = 1;
    std::vector<std::pair<int, SharedSink>> sinks;
    std::vector<std::pair<int, SharedSink>> taps;
};

// Built on first use, so code that logs during static initialisation finds it ready.
Registry& Reg() {
    static Registry registry;
    return registry;
}

// Both lists draw from one counter, so an id is never shared by a sink and a tap. The list must be
// one of the registry's own, as only its mutex is taken.
int AddTo(std::vector<std::pair<int, SharedSink>>& list, LogSinkFn fn) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    const int id = reg.nextId++;
    list.emplace_back(id, std::make_shared<const LogSinkFn>(std::move(fn)));
    return id;
}

// An unknown id does nothing. A Write that took its snapshot earlier may still call the removed
// function after this returns.
void RemoveFrom(std::vector<std::pair<int, SharedSink>>& list, int id) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

} // namespace

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    }
    return "Unknown";
}

// Callbacks run on the calling thread, and several threads can be inside the same one at once, so
// each must do its own locking, as LogCapture does.
void Log::Write(LogLevel level, std::string_view message) {
    Registry& reg = Reg();
    // Snapshot under the lock, call outside it: a sink may log or remove itself.
    std::vector<SharedSink> taps;
    std::vector<SharedSink> sinks;
    bool toStderr = false;
    {
        std::lock_guard lock(reg.mutex);
        taps.reserve(reg.taps.size());
        // Copied before enabled is looked at, which is what keeps taps working while the log is
        // off.
        for (const auto& [id, fn] : reg.taps) taps.push_back(fn);
        if (reg.enabled) {
            toStderr = reg.stderrOn;
            sinks.reserve(reg.sinks.size());
            for (const auto& [id, fn] : reg.sinks) sinks.push_back(fn);
        }
    }
    for (const auto& tap : taps) (*tap)(level, message);
    if (toStderr) {
        // One call per line so lines from different threads don't interleave.
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(message.size()), message.data());
    }
    for (const auto& sink : sinks) (*sink)(level, message);
}

void Log::SetEnabled(bool enabled) {
    std::lock_guard lock(Reg().mutex);
    Reg().enabled = enabled;
}

bool Log::IsEnabled() {
    std::lock_guard lock(Reg().mutex);
    return Reg().enabled;
}

void Log::SetStderr(bool enabled) {
    std::lock_guard lock(Reg().mutex);
    Reg().stderrOn = enabled;
}

bool Log::IsStderr() {
    std::lock_guard lock(Reg().mutex);
    return Reg().stderrOn;
}

int Log::AddSink(LogSinkFn sink) { return AddTo(Reg().sinks, std::move(sink)); }
void Log::RemoveSink(int id) { RemoveFrom(Reg().sinks, id); }
int Log::AddTap(LogSinkFn tap) { return AddTo(Reg().taps, std::move(tap)); }
void Log::RemoveTap(int id) { RemoveFrom(Reg().taps, id); }

// The capture's lines outlive the capture if a write on another thread is
// still running its callback when the capture is destroyed.
struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
};

LogCapture::LogCapture(Mode mode) : _state(std::make_shared<State>()), _mode(mode) {
    // Captures the shared state and not this, so a late call never reaches a destroyed LogCapture.
    auto fn = [state = _state](LogLevel level, std::string_view message) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back(LogLine{level, std::string(message)});
    };
    _id = mode == Mode::Tap ? Log::AddTap(fn) : Log::AddSink(fn);
}

// The mode picks the list to search: removing a tap's id from the sinks would leave the tap
// registered.
LogCapture::~LogCapture() {
    if (_mode == Mode::Tap) {
        Log::RemoveTap(_id);
    } else {
        Log::RemoveSink(_id);
    }
}

// Returns a copy, so the caller can walk it while other threads go on logging.
std::vector<LogLine> LogCapture::Entries() const {
    std::lock_guard lock(_state->mutex);
    return _state->lines;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(_state->mutex);
    std::vector<std::string> out;
    out.reserve(_state->lines.size());
    for (const auto& line : _state->lines) out.push_back(line.message);
    return out;
}

bool LogCapture::Contains(std::string_view substring) const {
    std::lock_guard lock(_state->mutex);
    return std::any_of(_state->lines.begin(), _state->lines.end(), [&](const LogLine& line) {
        return line.message.find(substring) != std::string::npos;
    });
}

bool LogCapture::Contains(LogLevel level, std::string_view substring) const {
    std::lock_guard lock(_state->mutex);
    return std::any_of(_state->lines.begin(), _state->lines.end(), [&](const LogLine& line) {
        return line.level == level && line.message.find(substring) != std::string::npos;
    });
}

void LogCapture::Clear() {
    std::lock_guard lock(_state->mutex);
    _state->lines.clear();
}

} // namespace engine
