/*
 * Turns a store's values into a flat run of bytes, seals them with libsodium's secretbox and
 * writes the result as Base64, and does the reverse on reading. Decrypt authenticates the data
 * before Deserialize looks at a single field. Writer and Reader mirror each other, so a change of
 * layout on one side needs the same change on the other. Bad data raises StorvikFormatError, while
 * an empty key or a libsodium that won't start raises other exceptions.
 */
#include "modules_storage/StorvikCodec.hpp"

#include <sodium.h>

#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

namespace modules {

// Indexed by the variant's position, so the names must stay in the order of StorvikValue's
// alternatives.
const char* TypeName(const StorvikValue& value) {
    static const char* names[] = {"bool", "integer", "float", "text", "date-time", "JSON record"};
    return names[value.index()];
}

namespace {

constexpr unsigned char kMagic[4] = {'S', 'T', 'V', '1'};

// One byte per stored type; never renumber.
enum Tag : unsigned char { kBool = 1, kInt = 2, kDouble = 3, kText = 4, kDateTime = 5, kJson = 6 };

// The static runs sodium_init once, even with several threads. It returns 1 when the library was
// already started, hence the test for >= 0. A failure is remembered, and later calls throw too.
void EnsureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("libsodium failed to start");
}

// Appends to a growing buffer. Integers go out lowest byte first on any machine: U32(258) writes
// 2, 1, 0, 0.
class Writer {
public:
    void Byte(unsigned char b) { _out.push_back(b); }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) _out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void U64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) _out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void Text(std::string_view s) {
        // The same limit Reader enforces, so text that was written can be read back; it also keeps
        // the cast to 32 bits lossless.
        if (s.size() > StorvikCodec::MaxTextBytes) throw StorvikFormatError("text too long to store");
        U32(static_cast<std::uint32_t>(s.size()));
        _out.insert(_out.end(), s.begin(), s.end());
    }
    // Moves the buffer out, so this must be the last call.
    std::vector<unsigned char> Take() { return std::move(_out); }

private:
    std::vector<unsigned char> _out;
};

// Reads what Writer wrote. It only views the bytes, which must outlive it, and checks the
// remaining length before each read.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> in) : _in(in) {}
    unsigned char Byte() {
        Need(1);
        return _in[_pos++];
    }
    std::uint32_t U32() {
        Need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(_in[_pos++]) << (8 * i);
        return v;
    }
    std::uint64_t U64() {
        Need(8);
        std::uint64_t v = 0;
        // Widened before the shift, since a byte promoted to int can't be shifted by 32 or more.
        for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(_in[_pos++]) << (8 * i);
        return v;
    }
    std::string Text() {
        const std::uint32_t n = U32();
        if (n > StorvikCodec::MaxTextBytes) throw StorvikFormatError("text too long");
        // The claimed length is checked against the bytes left before a string of that size is
        // allocated.
        Need(n);
        std::string s(reinterpret_cast<const char*>(_in.data() + _pos), n);
        _pos += n;
        return s;
    }
    bool AtEnd() const { return _pos == _in.size(); }

private:
    void Need(std::size_t n) const {
        // `_pos` never passes the end, so this subtraction can't wrap, whereas adding a large n to
        // `_pos` could.
        if (_in.size() - _pos < n) throw StorvikFormatError("truncated data");
    }
    std::span<const unsigned char> _in;
    std::size_t _pos = 0;
};

void CheckJson(const std::string& text) {
    if (!nlohmann::json::accept(text)) throw StorvikFormatError("stored JSON record is not valid JSON");
}

}  // namespace

// Text of 64 characters that isn't entirely hex is not an error: it is hashed like any other
// passphrase.
StorvikKey StorvikCodec::KeyFromText(std::string_view keyText) {
    EnsureSodium();
    if (keyText.empty()) throw std::invalid_argument("the storage key is empty");
    StorvikKey key{};
    if (keyText.size() == 2 * key.size()) {
        std::size_t written = 0;
        const char* end = nullptr;
        // Given an end pointer, sodium_hex2bin may stop at the first non-hex character and still
        // return 0, so the length written and the stopping point are checked too.
        if (sodium_hex2bin(key.data(), key.size(), keyText.data(), keyText.size(), nullptr, &written, &end) == 0 &&
            written == key.size() && end == keyText.data() + keyText.size())
            return key;
    }
    // Mixed into the hash as its key, without the closing zero. Changing this text changes the key
    // made from each passphrase, and stores saved under the old key no longer open.
    static constexpr unsigned char kContext[] = "Storvik store key v1";
    crypto_generichash(key.data(), key.size(), reinterpret_cast<const unsigned char*>(keyText.data()), keyText.size(),
                       kContext, sizeof kContext - 1);
    return key;
}

// Entries follow the map's sorted order, so equal stores give equal bytes. A store holding only
// "a" = true takes 15 bytes: 4 of header, 4 of count, 5 for the key with its length, 1 tag and 1
// value.
std::vector<unsigned char> StorvikCodec::Serialize(const StorvikValues& values) {
    if (values.size() > MaxEntries) throw StorvikFormatError("too many entries to store");
    Writer w;
    for (unsigned char c : kMagic) w.Byte(c);
    w.U32(static_cast<std::uint32_t>(values.size()));
    for (const auto& [key, value] : values) {
        w.Text(key);
        std::visit(
            [&w](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool>) {
                    w.Byte(kBool);
                    w.Byte(v ? 1 : 0);
                } else if constexpr (std::is_same_v<V, std::int64_t>) {
                    w.Byte(kInt);
                    w.U64(static_cast<std::uint64_t>(v));
                } else if constexpr (std::is_same_v<V, double>) {
                    w.Byte(kDouble);
                    // The bit pattern is copied, so the double comes back exactly, including
                    // negative zero.
                    std::uint64_t bits;
                    std::memcpy(&bits, &v, sizeof bits);
                    w.U64(bits);
                } else if constexpr (std::is_same_v<V, std::string>) {
                    w.Byte(kText);
                    w.Text(v);
                } else if constexpr (std::is_same_v<V, engine::Clock::TimePoint>) {
                    w.Byte(kDateTime);
                    // Stored as nanoseconds since the clock's epoch, whatever tick the clock
                    // itself uses; Deserialize converts back.
                    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(v.time_since_epoch()).count();
                    w.U64(static_cast<std::uint64_t>(static_cast<std::int64_t>(ns)));
                } else {
                    // Checked before writing, because one invalid record would make Deserialize
                    // refuse the whole store later.
                    CheckJson(v.text);
                    w.Byte(kJson);
                    w.Text(v.text);
                }
            },
            value);
    }
    return w.Take();
}

// All or nothing: an exception discards the entries read so far.
StorvikValues StorvikCodec::Deserialize(std::span<const unsigned char> bytes) {
    Reader r(bytes);
    for (unsigned char c : kMagic)
        if (r.Byte() != c) throw StorvikFormatError("not a store (bad header)");
    const std::uint32_t count = r.U32();
    if (count > MaxEntries) throw StorvikFormatError("too many entries");
    StorvikValues values;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string key = r.Text();
        StorvikValue value;
        switch (r.Byte()) {
            case kBool: {
                const unsigned char b = r.Byte();
                // Serialize writes only 0 or 1, so another byte means the data is damaged.
                if (b > 1) throw StorvikFormatError("bad boolean");
                value = b == 1;
                break;
            }
            case kInt: value = static_cast<std::int64_t>(r.U64()); break;
            case kDouble: {
                const std::uint64_t bits = r.U64();
                double d;
                std::memcpy(&d, &bits, sizeof d);
                value = d;
                break;
            }
            case kText: value = r.Text(); break;
            case kDateTime: {
                const auto ns = std::chrono::nanoseconds(static_cast<std::int64_t>(r.U64()));
                value = engine::Clock::TimePoint(std::chrono::duration_cast<engine::Clock::Duration>(ns));
                break;
            }
            case kJson: {
                std::string text = r.Text();
                CheckJson(text);
                value = StorvikJson{std::move(text)};
                break;
            }
            default: throw StorvikFormatError("unknown value type");
        }
        // Serialize can't produce a repeated key, so one is refused rather than letting either
        // value win.
        if (!values.emplace(std::move(key), std::move(value)).second) throw StorvikFormatError("duplicate key");
    }
    if (!r.AtEnd()) throw StorvikFormatError("trailing data");
    return values;
}

// The box holds the nonce, then the authentication tag, then the ciphertext. With 24 and 16 bytes
// for the first two, 15 plain bytes make a box of 55 and 76 Base64 characters.
std::string StorvikCodec::Encrypt(std::span<const unsigned char> plain, const StorvikKey& key) {
    EnsureSodium();
    std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = box.data();
    // A fresh nonce for each call: reusing one under the same key would break the cipher's
    // secrecy. Saving the same values twice therefore gives different text.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    if (crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, plain.data(), plain.size(), nonce, key.data()) != 0)
        throw StorvikFormatError("encryption failed");
    return Base64(box);
}

std::string StorvikCodec::Base64(std::span<const unsigned char> bytes) {
    // Standard Base64 with padding, as libsodium's original variant writes it. Its encoder
    // works in constant time, some fourteen instructions a character, for secrets; what is
    // written here is sealed already, and a fresh install writes the whole catalogue this way.
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The size rounds up to whole groups of four, and filling with '=' up front means the padding
    // needs no further step.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    std::size_t in = 0, out = 0;
    for (; in + 3 <= bytes.size(); in += 3, out += 4) {
        // Three bytes form 24 bits, cut into four 6-bit digits: 77, 97, 110 give 19, 22, 5, 46,
        // written "TWFu".
        const std::uint32_t v = std::uint32_t{bytes[in]} << 16 | std::uint32_t{bytes[in + 1]} << 8 | bytes[in + 2];
        text[out] = kDigits[v >> 18];
        text[out + 1] = kDigits[(v >> 12) & 63];
        text[out + 2] = kDigits[(v >> 6) & 63];
        text[out + 3] = kDigits[v & 63];
    }
    // One byte left over gives two digits and two bytes give three; a single 77 becomes "TQ==".
    if (const std::size_t left = bytes.size() - in; left > 0) {
        const std::uint32_t v = std::uint32_t{bytes[in]} << 16 | (left == 2 ? std::uint32_t{bytes[in + 1]} << 8 : 0);
        text[out] = kDigits[v >> 18];
        text[out + 1] = kDigits[(v >> 12) & 63];
        if (left == 2) text[out + 2] = kDigits[(v >> 6) & 63];
    }
    return text;
}

std::vector<unsigned char> StorvikCodec::Decrypt(std::string_view base64, const StorvikKey& key) {
    EnsureSodium();
    // An upper bound for the decoded size; `length` holds the real one.
    std::vector<unsigned char> box(base64.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored, so a line break or space inside the text is refused. The end
    // check catches text after the valid part.
    if (sodium_base642bin(box.data(), box.size(), base64.data(), base64.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != base64.data() + base64.size())
        throw StorvikFormatError("saved store is not valid Base64");
    // Without this check, the unsigned subtractions below would wrap to a huge size.
    if (length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) throw StorvikFormatError("saved store is too short");
    std::vector<unsigned char> plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
    // The tag is verified as part of opening, so plain bytes are returned only when it matches. A
    // wrong key and damaged data fail in the same way and can't be told apart.
    if (crypto_secretbox_open_easy(plain.data(), box.data() + crypto_secretbox_NONCEBYTES, length - crypto_secretbox_NONCEBYTES,
                                   box.data(), key.data()) != 0)
        throw StorvikFormatError("saved store failed authentication (damaged, tampered or another key)");
    return plain;
}

}  // namespace modules
