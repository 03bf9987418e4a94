#pragma once
// Pointer scripts: the JSON files --script replays and --record writes.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace longshot {

// One pointer event of a script, in viewport units (0..1, origin bottom-left)
// at `t` seconds of unscaled time since the run began.
struct ScriptEvent {
    float t = 0;
    enum class Type { Down, Move, Up } type = Type::Move;
    float x = 0, y = 0;
};

// Scripts larger than this are refused.
inline constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
// A run whose script has played out ends as a timeout this many seconds of
// run time after the last event, when its level is still unfinished.
inline constexpr float kScriptGraceSeconds = 30.0f;

// Parses a script file; on failure returns nothing and fills `error` with the
// file and the entry at fault (or the line and column of a JSON error).
std::optional<std::vector<ScriptEvent>> LoadScript(const std::string& path, std::string& error);
bool SaveScript(const std::string& path, const std::vector<ScriptEvent>& events, std::string& error);

}  // namespace longshot
