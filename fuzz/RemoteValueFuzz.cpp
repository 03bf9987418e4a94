// The remote-value parsers on arbitrary server answers: never a crash, never
// an escaping exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "modules_remote_settings/RemoteValue.hpp"

using namespace modules;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    RemoteDocument doc = ParseRemoteDocument(body);
    for (const auto& [key, value] : doc.values) {
        for (auto type : {RemoteValueType::Bool, RemoteValueType::Int, RemoteValueType::Float, RemoteValueType::Enum,
                          RemoteValueType::Text}) {
            RemoteValue converted = ConvertRemoteValue(type, value);
            (void)ToText(converted);
        }
    }
    // The body itself as a text value.
    for (auto type : {RemoteValueType::Bool, RemoteValueType::Int, RemoteValueType::Float, RemoteValueType::Enum})
        (void)ConvertRemoteValue(type, RemoteValue(std::string(body)));
    return 0;
}
