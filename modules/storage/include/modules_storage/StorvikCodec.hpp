#pragma once
// The saved form of a store: Base64 text of nonce || secretbox(serialized
// dictionary). The dictionary's bytes: "STV1", then a count, then per entry the
// key, a one-byte type tag and the value. Only this module reads what it
// writes; anything malformed, tampered or truncated is refused with
// StorvikFormatError.
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "modules_storage/StorvikValue.hpp"

namespace modules {

class StorvikFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using StorvikKey = std::array<unsigned char, 32>;

class StorvikCodec {
public:
    // Limits on what a saved store may hold.
    static constexpr std::size_t MaxEntries = 100000;
    static constexpr std::size_t MaxTextBytes = 4 * 1024 * 1024;

    // The key from its configured text: 64 hex digits are the key itself; any
    // other non-empty text is hashed to a key. Throws std::invalid_argument for
    // empty text. The text never appears in messages.
    static StorvikKey KeyFromText(std::string_view keyText);

    static std::vector<unsigned char> Serialize(const StorvikValues& values);
    static StorvikValues Deserialize(std::span<const unsigned char> bytes);

    static std::string Encrypt(std::span<const unsigned char> plain, const StorvikKey& key);  // Base64 text
    static std::string Base64(std::span<const unsigned char> bytes);                          // with padding
    static std::vector<unsigned char> Decrypt(std::string_view base64, const StorvikKey& key);

    static std::string Encode(const StorvikValues& values, const StorvikKey& key) { return Encrypt(Serialize(values), key); }
    static StorvikValues Decode(std::string_view saved, const StorvikKey& key) { return Deserialize(Decrypt(saved, key)); }
};

}  // namespace modules
