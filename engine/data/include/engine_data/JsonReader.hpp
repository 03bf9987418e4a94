#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

// Reads plain JSON text into `out` the way nlohmann::json::parse does (same values,
// same number kinds, later duplicate keys win), a few times faster: every file of a
// start is read this way. Returns false, leaving `out` unspecified, for anything it
// does not take (an error, a byte-order mark, numbers out of range): the
// caller then parses with nlohmann, which says what is wrong and where. Lists and
// objects nested deeper than `maxDepth` are refused too, before the reader goes down.
bool ReadJsonFast(std::string_view text, nlohmann::json& out, int maxDepth = 512);

// ReadJsonFast, else nlohmann's parse without exceptions (a discarded value on error).
nlohmann::json ReadJson(std::string_view text);

}  // namespace engine
