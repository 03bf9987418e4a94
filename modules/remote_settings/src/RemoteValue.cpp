/*
 * Parses a downloaded JSON body into typed key/value pairs, converts those values between types
 * and writes them into fields the engine describes by type. A body goes through
 * ParseRemoteDocument, ConvertRemoteValue then adapts a value to the type asked for, and
 * ApplyRemoteValue stores it in an object. Documents and JSON fields share the same size and depth
 * checks. Problems come back as text for the caller to report; for applying and checking, an empty
 * optional means success.
 */
#include "modules_remote_settings/RemoteValue.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine_data/Assets.hpp"
#include "engine_data/JsonReader.hpp"
#include "engine_data/Types.hpp"

namespace modules {

using nlohmann::json;

namespace {

// Returns nothing and fills `problem` on failure; on success `problem` is left alone. The size
// check comes first, so the depth scan and the parser only run over text of bounded length.
std::optional<json> ParseJson(std::string_view text, std::string& problem) {
    if (text.size() > kMaxRemoteTextBytes) {
        problem = "value too large (" + std::to_string(text.size()) + " bytes)";
        return std::nullopt;
    }
    // Checked before parsing so hostile input can't exhaust the stack anywhere later.
    if (!engine::Assets::JsonDepthWithin(text, kMaxRemoteJsonDepth)) {
        problem = "JSON nested too deeply";
        return std::nullopt;
    }
    json j = engine::ReadJson(text);
    if (j.is_discarded()) {
        problem = "not valid JSON";
        return std::nullopt;
    }
    return j;
}

// Accepts the text only when from_chars consumes all of it: "12" gives 12, while "12abc", " 12",
// "+12" and the empty text are refused. A number too large for T is refused through `ec`.
template <class T>
std::optional<T> ParseNumber(const std::string& s) {
    T v{};
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || ptr != end || s.empty()) return std::nullopt;
    return v;
}

json ToJson(const RemoteValue& value) {
    return std::visit([](const auto& v) { return json(v); }, value);
}

}  // namespace

// Text comes back as it is, without JSON quotes; other values are written as JSON, so true becomes
// "true" and 5 becomes "5".
std::string ToText(const RemoteValue& value) {
    if (auto* s = std::get_if<std::string>(&value)) return *s;
    return ToJson(value).dump(-1, ' ', false, json::error_handler_t::replace);
}

// `ok` is set only after the whole object has been read, so an early return leaves just `error`
// filled in. A body that is valid JSON but not an object, such as a list, is refused.
RemoteDocument ParseRemoteDocument(std::string_view body) {
    RemoteDocument doc;
    std::optional<json> j = ParseJson(body, doc.error);
    if (!j) return doc;
    if (!j->is_object()) {
        doc.error = std::string("expected a JSON object of keys and values, got ") + j->type_name();
        return doc;
    }
    for (auto it = j->begin(); it != j->end(); ++it) {
        const json& v = it.value();
        // A null member is left out of the values, so a lookup of its key falls back to the
        // defaults.
        if (v.is_null()) continue;
        if (v.is_boolean()) doc.values[it.key()] = v.get<bool>();
        else if (v.is_number_integer()) doc.values[it.key()] = v.get<std::int64_t>();
        else if (v.is_number_unsigned()) doc.values[it.key()] = v.get<double>();  // above the 64-bit integer range
        else if (v.is_number_float()) doc.values[it.key()] = v.get<double>();
        else if (v.is_string()) doc.values[it.key()] = v.get<std::string>();
        else doc.values[it.key()] = v.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    doc.ok = true;
    return doc;
}

// Never reports failure: a value with no accepted reading as `type` comes back unchanged, still
// holding its own type. Callers can't assume the result has the type they asked for.
RemoteValue ConvertRemoteValue(RemoteValueType type, const RemoteValue& value) {
    switch (type) {
        case RemoteValueType::Bool:
            if (std::holds_alternative<bool>(value)) return value;
            if (auto* s = std::get_if<std::string>(&value)) {
                if (*s == "true" || *s == "1") return true;
                if (*s == "false" || *s == "0") return false;
            }
            // Only 0 and 1 count as booleans; an integer 2 stays an integer.
            if (auto* i = std::get_if<std::int64_t>(&value); i && (*i == 0 || *i == 1)) return *i == 1;
            return value;
        case RemoteValueType::Int:
        case RemoteValueType::Enum:
            if (std::holds_alternative<std::int64_t>(value)) return value;
            // Only whole numbers convert: 3.0 becomes 3 and 3.5 stays a double. The bounds lie
            // just inside the 64-bit range, because casting a double beyond it is undefined
            // behaviour.
            if (auto* d = std::get_if<double>(&value); d && std::isfinite(*d) && std::trunc(*d) == *d &&
                                                       *d >= -9.2e18 && *d <= 9.2e18)
                return static_cast<std::int64_t>(*d);
            if (auto* s = std::get_if<std::string>(&value))
                if (auto n = ParseNumber<std::int64_t>(*s)) return *n;
            return value;
        case RemoteValueType::Float:
            if (std::holds_alternative<double>(value)) return value;
            if (auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
            // from_chars also reads "inf" and "nan", so the finite check keeps those as text.
            if (auto* s = std::get_if<std::string>(&value))
                if (auto n = ParseNumber<double>(*s); n && std::isfinite(*n)) return *n;
            return value;
        case RemoteValueType::Text:
            return ToText(value);
    }
    return value;
}

// Type names not listed here are asked for as text, which is also what ApplyRemoteValue needs to
// parse a JSON field.
RemoteValueType ValueTypeOf(const engine::FieldInfo& field) {
    if (field.typeName == "bool") return RemoteValueType::Bool;
    if (field.typeName == "int") return RemoteValueType::Int;
    if (field.typeName == "float") return RemoteValueType::Float;
    if (field.typeName == "enum") return RemoteValueType::Enum;
    return RemoteValueType::Text;
}

// An explicit mark wins over the field's type, and a mark with a value other than "JSON" means no
// parsing. Without a mark, the listed simple types take the value directly and the rest are parsed
// as JSON.
ParserType ParserOf(const engine::FieldInfo& field) {
    if (const engine::FieldMark* m = field.FindMark(kParserMark)) return m->value == "JSON" ? ParserType::JSON : ParserType::None;
    const bool scalar = field.typeName == "bool" || field.typeName == "int" || field.typeName == "float" ||
                        field.typeName == "enum" || field.typeName == "text";
    return scalar ? ParserType::None : ParserType::JSON;
}

std::optional<std::string> ApplyRemoteValue(const engine::TypeInfo& type, const engine::FieldInfo& field, void* object,
                                            const RemoteValue& value) {
    json j;
    if (ParserOf(field) == ParserType::JSON) {
        auto* text = std::get_if<std::string>(&value);
        if (!text) return std::string("expected JSON text");
        // Empty text for a JSON field counts as success and leaves the field as it was.
        if (text->empty()) return std::nullopt;
        std::string problem;
        auto parsed = ParseJson(*text, problem);
        if (!parsed) return problem;
        j = std::move(*parsed);
    } else {
        // This text doesn't pass through ParseJson, so the size limit is applied here as well.
        if (auto* s = std::get_if<std::string>(&value); s && s->size() > kMaxRemoteTextBytes)
            return "value too large (" + std::to_string(s->size()) + " bytes)";
        j = ToJson(value);
    }
    // Integer fields may be narrower than the value: a value that didn't survive is out of
    // range, and the old one goes back. Only they need the old value (a JSON field's is a
    // whole document written out).
    const bool integer = field.typeName == "int";
    const json old = integer ? engine::GetField(type, field, object) : json();
    if (auto problem = engine::TrySetField(type, field, object, j)) return problem;
    // Reading the field back reveals a narrowed value: 300 cut down to 8 bits would read back as
    // 44, which differs from 300.
    if (integer && engine::GetField(type, field, object) != j) {
        engine::TrySetField(type, field, object, old);
        return std::string("integer out of range");
    }
    return std::nullopt;
}

// A trial run on the real object: the value is applied and, if that worked, the old one is put
// back. The object briefly holds the new value, so nothing else may read it meanwhile.
std::optional<std::string> CheckRemoteValue(const engine::TypeInfo& type, const engine::FieldInfo& field, void* object,
                                            const RemoteValue& value) {
    const json old = engine::GetField(type, field, object);
    auto problem = ApplyRemoteValue(type, field, object, value);
    if (!problem) engine::TrySetField(type, field, object, old);
    return problem;
}

// The reverse of ApplyRemoteValue. The parser is checked before the JSON type, so even a simple
// field marked as JSON comes out as text that can be applied again.
RemoteValue CurrentRemoteValue(const engine::TypeInfo& type, const engine::FieldInfo& field, const void* object) {
    const json j = engine::GetField(type, field, object);
    if (ParserOf(field) == ParserType::JSON) return j.dump(-1, ' ', false, json::error_handler_t::replace);
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer() || j.is_number_unsigned()) return j.get<std::int64_t>();
    if (j.is_number_float()) return j.get<double>();
    if (j.is_string()) return j.get<std::string>();
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace modules
