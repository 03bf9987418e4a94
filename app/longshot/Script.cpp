/*
 * Reads and writes pointer scripts as a JSON list of objects with t, type, x and y. LoadScript
 * goes from cheap checks to detailed ones: size, nesting depth, JSON syntax, then each event in
 * order. The first problem ends the load with a message and no events, so a caller never gets half
 * a script. SaveScript writes the same fields and type names that LoadScript accepts.
 */
#include "Script.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"

namespace longshot {

namespace {
const char* TypeName(ScriptEvent::Type t) {
    switch (t) {
        case ScriptEvent::Type::Down: return "down";
        case ScriptEvent::Type::Move: return "move";
        case ScriptEvent::Type::Up: return "up";
    }
    // Reached only by a value outside the enum, since the switch returns for each named one.
    return "move";
}
}  // namespace

namespace {
// Line and column (from 1) of a byte offset.
std::string Position(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}
}  // namespace

std::optional<std::vector<ScriptEvent>> LoadScript(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": can't open the script";
        return std::nullopt;
    }
    // Read at most one byte past the cap, so an endless file (a pipe, a device) can't fill memory.
    std::string text;
    char chunk[64 * 1024];
    // The last read usually comes up short and sets the fail state, yet its bytes count. That is
    // why the loop goes by gcount and not by the stream's state.
    while (text.size() <= kMaxScriptBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) {
        error = path + ": the script is larger than " + std::to_string(kMaxScriptBytes / (1024 * 1024)) + " MB";
        return std::nullopt;
    }
    // A list of flat events: deep nesting is never a script.
    if (!engine::Assets::JsonDepthWithin(text, 8)) {
        error = path + ": a script is a JSON list of pointer events (this one nests deeper)";
        return std::nullopt;
    }
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts the byte it stopped at from 1.
        error = path + ": not valid JSON near " + Position(text, e.byte > 0 ? e.byte - 1 : 0);
        return std::nullopt;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double, and the like.
        error = path + ": not a usable script: " + e.what();
        return std::nullopt;
    }
    if (!json.is_array()) {
        error = path + ": a script is a JSON list of pointer events";
        return std::nullopt;
    }
    std::vector<ScriptEvent> out;
    float lastT = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto& e = json[i];
        // Events are numbered from 0, so a fault in the third entry is reported as event 2.
        std::string where = path + ": event " + std::to_string(i);
        if (!e.is_object() || !e.contains("t") || !e["t"].is_number() || !e.contains("type") || !e["type"].is_string()) {
            error = where + ": needs \"t\" (seconds) and \"type\"";
            return std::nullopt;
        }
        ScriptEvent ev;
        ev.t = e["t"].get<float>();
        std::string type = e["type"].get<std::string>();
        if (type == "down")
            ev.type = ScriptEvent::Type::Down;
        else if (type == "move")
            ev.type = ScriptEvent::Type::Move;
        else if (type == "up")
            ev.type = ScriptEvent::Type::Up;
        else {
            error = where + ": \"type\" must be down, move or up";
            return std::nullopt;
        }
        // Both coordinates are required for every type, an up event included. The type test comes
        // before get, which would throw on a string.
        for (const char* k : {"x", "y"}) {
            if (!e.contains(k) || !e[k].is_number() || e[k].get<float>() < 0 || e[k].get<float>() > 1) {
                error = where + ": \"" + k + "\" must be a number from 0 to 1";
                return std::nullopt;
            }
        }
        ev.x = e["x"].get<float>();
        ev.y = e["y"].get<float>();
        // Equal times pass, so a down and a move may share one moment. Times 0.5, 0.5, 0.4 fail at
        // the third event.
        if (ev.t < 0 || ev.t < lastT) {
            error = where + ": times must not go backwards";
            return std::nullopt;
        }
        lastT = ev.t;
        out.push_back(ev);
    }
    // An empty list is a valid script and gives an empty vector, not nullopt.
    return out;
}

bool SaveScript(const std::string& path, const std::vector<ScriptEvent>& events, std::string& error) {
    // Starts as an array because a default json value is null: a recording without events must
    // come out as [], which LoadScript accepts.
    nlohmann::json out = nlohmann::json::array();
    // Each inner pair begins with a string, so the JSON library builds an object from the braces
    // and not a nested array.
    for (const auto& e : events)
        out.push_back({{"t", e.t}, {"type", TypeName(e.type)}, {"x", e.x}, {"y", e.y}});
    std::ofstream f(path);
    if (!f) {
        error = path + ": can't write the recording";
        return false;
    }
    f << out.dump(1) << "\n";
    return true;
}

}  // namespace longshot
