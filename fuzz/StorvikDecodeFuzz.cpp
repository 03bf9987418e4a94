// The storage decoder on arbitrary saved strings and plain dictionaries: only
// StorvikFormatError may come out, and what decodes must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "modules_storage/StorvikCodec.hpp"

using namespace modules;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const StorvikKey key = StorvikCodec::KeyFromText("fuzz key");
    if (size == 0) return 0;
    const std::span<const unsigned char> rest(data + 1, size - 1);
    try {
        if (data[0] & 1) {
            // The plain serialized form, as after a successful decrypt.
            // Compared as bytes: a NaN never equals itself.
            const auto bytes = StorvikCodec::Serialize(StorvikCodec::Deserialize(rest));
            if (StorvikCodec::Serialize(StorvikCodec::Deserialize(bytes)) != bytes) std::abort();
        } else {
            // The saved string: Base64, then authenticated decryption.
            const std::string_view saved(reinterpret_cast<const char*>(rest.data()), rest.size());
            StorvikValues values = StorvikCodec::Decode(saved, key);
            (void)values;
        }
    } catch (const StorvikFormatError&) {
    }
    return 0;
}
