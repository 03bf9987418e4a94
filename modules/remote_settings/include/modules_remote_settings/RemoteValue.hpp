#pragma once
// Remote values and the parsers between them and configuration fields.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {
struct TypeInfo;
struct FieldInfo;
}  // namespace engine

namespace modules {

using RemoteValue = std::variant<bool, std::int64_t, double, std::string>;
using RemoteVariables = std::map<std::string, RemoteValue, std::less<>>;

// What a field asks a service for.
enum class RemoteValueType { Bool, Int, Float, Enum, Text };
// None: the value is used unchanged; JSON: the value is JSON text of the field's type.
enum class ParserType { None = 0, JSON = 1 };

// Field marks: .Mark(kRemoteMark, "levelsData", useAsDefault) names the remote
// key; .Mark(kParserMark, "JSON") or "None" picks the parser (by default JSON
// for lists and records, None for bool, int, float, enum and text).
inline constexpr const char* kRemoteMark = "remote";
inline constexpr const char* kParserMark = "remoteParser";

// Remote texts above this size are refused.
inline constexpr std::size_t kMaxRemoteTextBytes = 1024 * 1024;
// JSON nested deeper than this is refused.
inline constexpr int kMaxRemoteJsonDepth = 64;

std::string ToText(const RemoteValue& value);

// A fetched document: a JSON object of keys and values. Lists and objects are
// kept as their JSON text; nulls are skipped.
struct RemoteDocument {
    bool ok = false;
    std::string error;
    RemoteVariables values;
};
RemoteDocument ParseRemoteDocument(std::string_view body);

// The value as a field of this type wants it; a value that can't be converted
// is passed through unchanged (and then fails to apply).
RemoteValue ConvertRemoteValue(RemoteValueType type, const RemoteValue& value);

RemoteValueType ValueTypeOf(const engine::FieldInfo& field);
ParserType ParserOf(const engine::FieldInfo& field);

// Sets the field from a remote value, all or nothing: on failure (wrong type,
// not JSON, too large, too deep, out of range, or breaking the field's rule)
// the field keeps its value and the problem is returned. An empty JSON text
// changes nothing and is not a failure.
std::optional<std::string> ApplyRemoteValue(const engine::TypeInfo& type, const engine::FieldInfo& field, void* object,
                                            const RemoteValue& value);
// Whether the value would apply; the field is left as it was.
std::optional<std::string> CheckRemoteValue(const engine::TypeInfo& type, const engine::FieldInfo& field, void* object,
                                            const RemoteValue& value);
// The field's current value as a remote value (enums as integers, JSON fields as JSON text).
RemoteValue CurrentRemoteValue(const engine::TypeInfo& type, const engine::FieldInfo& field, const void* object);

}  // namespace modules
