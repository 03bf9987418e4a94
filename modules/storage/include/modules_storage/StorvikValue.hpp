#pragma once
// The typed values a store keeps. Anything else is refused, on write and on read.
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "engine_platform/Clock.h"

namespace modules {

// A JSON record kept as compact JSON text (checked when set and when read).
struct StorvikJson {
    std::string text;
    friend bool operator==(const StorvikJson&, const StorvikJson&) = default;
};

using StorvikValue = std::variant<bool, std::int64_t, double, std::string, engine::Clock::TimePoint, StorvikJson>;
using StorvikValues = std::map<std::string, StorvikValue, std::less<>>;

// Name of the value's type, for messages ("bool", "integer", ...).
const char* TypeName(const StorvikValue& value);

}  // namespace modules
