/*
 * Turns JSON text into nlohmann values with a recursive descent reader, and falls back to
 * nlohmann's own parser when that reader refuses the text. ReadJsonFast runs one Reader over the
 * text: Document calls Value, which picks the kind from a single byte and is called again by
 * Object and Array for what they hold. The methods share a cursor that moves forward and a count
 * of levels left. They report failure by returning false, which their callers pass straight up.
 * After a failure the output may hold a half-built value, so ReadJson drops it and parses again
 * from the start.
 */
#include "engine_data/JsonReader.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

namespace {

using Json = nlohmann::json;

// Bytes a string's plain run can't hold: the quote, the backslash, control characters
// and every byte of a multi-byte character (checked one character at a time).
constexpr auto kStringStop = [] {
    // Built at compile time. The 256 entries cover each value of an unsigned char, so String can
    // index the table with a raw byte and no range check.
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    for (int c = 0x80; c < 0x100; ++c) t[c] = true;
    t['"'] = t['\\'] = true;
    return t;
}();

// Keeps bare pointers into the caller's text, so the text must outlive the reader. One instance
// reads one document: neither the cursor nor the depth is ever reset.
class Reader {
public:
    Reader(std::string_view text, int maxDepth)
        : _p(reinterpret_cast<const unsigned char*>(text.data())), _end(_p + text.size()), _depthLeft(maxDepth) {}

    // The check for the end refuses trailing text: in "1 2" the 1 is read, the space skipped, and
    // a byte is still left. An empty text fails earlier, in Value.
    bool Document(Json& out) {
        SkipSpace();
        if (!Value(out)) return false;
        SkipSpace();
        return _p == _end;
    }

private:
    const unsigned char* _p;
    const unsigned char* _end;
    int _depthLeft;

    void SkipSpace() {
        while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) ++_p;
    }

    // Doesn't look at what follows the word, so truex gets past here and is refused by the caller,
    // which finds an x where it needs a comma, a bracket or the end.
    bool Literal(const char* word, std::size_t n) {
        if (static_cast<std::size_t>(_end - _p) < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (_p[i] != static_cast<unsigned char>(word[i])) return false;
        _p += n;
        return true;
    }

    // Expects the cursor on the value's first byte: it skips no space itself, so callers must do
    // that first.
    bool Value(Json& out) {
        if (_p >= _end) return false;
        switch (*_p) {
        case '{': return Object(out);
        case '[': return Array(out);
        case '"': {
            // Made a string first, so that String can append straight into its storage with no
            // copy afterwards.
            out = Json::string_t();
            return String(out.get_ref<Json::string_t&>());
        }
        case 't':
            if (!Literal("true", 4)) return false;
            out = true;
            return true;
        case 'f':
            if (!Literal("false", 5)) return false;
            out = false;
            return true;
        case 'n':
            if (!Literal("null", 4)) return false;
            out = nullptr;
            return true;
        default: return Number(out);
        }
    }

    // Past an opening bracket, one level deeper; `empty` when its closing one follows at once
    // (then past that too, and back up a level).
    bool Open(char close, bool& empty) {
        // Bounds the recursion, and with it the stack. With maxDepth 2, [[1]] brings the count to
        // 0 and passes, while the third bracket of [[[1]]] brings it to -1 and fails. The count
        // isn't put back on failure, since the whole read is given up.
        if (--_depthLeft < 0) return false;
        ++_p;
        SkipSpace();
        empty = _p < _end && *_p == close;
        if (empty) {
            ++_p;
            ++_depthLeft;
        }
        return true;
    }

    bool Object(Json& out) {
        bool empty = false;
        if (!Open('}', empty)) return false;
        out = Json::object();
        if (empty) return true;
        auto& members = out.get_ref<Json::object_t&>();
        std::string key;
        for (;;) {
            // Refuses a trailing comma too: after {"a":1, the loop comes back here and finds the
            // closing brace instead of a quote.
            if (_p >= _end || *_p != '"') return false;
            // String appends, so the previous member's key has to go first.
            key.clear();
            if (!String(key)) return false;
            SkipSpace();
            if (_p >= _end || *_p != ':') return false;
            ++_p;
            SkipSpace();
            // A repeated key keeps the later value, as nlohmann does.
            Json& slot = members[key];
            // The slot stays valid meanwhile: nested reads fill the slot's own value and don't
            // touch this map.
            if (!Value(slot)) return false;
            bool more = false;
            if (!NextOrClose('}', more)) return false;
            if (!more) return true;
        }
    }

    bool Array(Json& out) {
        bool empty = false;
        if (!Open(']', empty)) return false;
        out = Json::array();
        if (empty) return true;
        auto& items = out.get_ref<Json::array_t&>();
        for (;;) {
            items.emplace_back();
            // Nested reads don't add to this list, so the reference from back() holds until the
            // next emplace_back. For [1,] an item is added, but Value then meets the bracket,
            // hands it to Number and fails.
            if (!Value(items.back())) return false;
            bool more = false;
            if (!NextOrClose(']', more)) return false;
            if (!more) return true;
        }
    }

    // After a member or an item: a comma (`more`), or the closing bracket, which leaves
    // the level; anything else is not JSON.
    bool NextOrClose(unsigned char close, bool& more) {
        SkipSpace();
        if (_p >= _end) return false;
        if (*_p == ',') {
            ++_p;
            SkipSpace();
            more = true;
            return true;
        }
        if (*_p != close) return false;
        ++_p;
        ++_depthLeft;
        more = false;
        return true;
    }

    static bool Continuation(unsigned char c, unsigned char lo = 0x80, unsigned char hi = 0xBF) { return c >= lo && c <= hi; }

    // One UTF-8 character at _p (its first byte 0x80 or above), checked as nlohmann checks it.
    bool Utf8(std::string& out) {
        // The first byte fixes n, the number of bytes to follow, and the range of the second one.
        // C0 and C1 are refused because they could only spell characters that fit in one byte.
        const unsigned char c = *_p;
        std::size_t n = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            // The narrower ranges shut out three-byte spellings of characters below U+0800 (after
            // E0) and the surrogates U+D800 to U+DFFF (after ED).
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            // After F0 the second byte must be 90 or more to reach U+10000; after F4 it must stop
            // at 8F to stay within U+10FFFF.
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // The character takes n + 1 bytes, so having just n left is already too short.
        if (static_cast<std::size_t>(_end - _p) <= n) return false;
        if (!Continuation(_p[1], lo, hi)) return false;
        for (std::size_t i = 2; i <= n; ++i)
            if (!Continuation(_p[i])) return false;
        out.append(reinterpret_cast<const char*>(_p), n + 1);
        _p += n + 1;
        return true;
    }

    // Four hex digits at p, or -1.
    static int Hex4(const unsigned char* p) {
        // Reads four bytes without a bounds check: the caller must have made sure they are there.
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = p[i];
            int d = 0;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return -1;
            v = v * 16 + d;
        }
        return v;
    }

    // \uXXXX at _p (a surrogate pair as two), written as UTF-8.
    bool Escaped(std::string& out) {
        if (_end - _p < 6) return false;
        long cp = Hex4(_p + 2);
        if (cp < 0) return false;
        _p += 6;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low half alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (_end - _p < 6 || _p[0] != '\\' || _p[1] != 'u') return false;
            const int low = Hex4(_p + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            _p += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return true;
    }

    // Appends to out, starting from the opening quote. Plain stretches are copied in one go; the
    // scan stops at a byte marked in kStringStop, deals with it and goes on.
    bool String(std::string& out) {
        ++_p;  // "
        for (;;) {
            const unsigned char* run = _p;
            while (_p < _end && !kStringStop[*_p]) ++_p;
            out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(_p - run));
            if (_p >= _end) return false;
            const unsigned char c = *_p;
            if (c == '"') {
                ++_p;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!Utf8(out)) return false;
                continue;
            }
            // A backslash.
            if (_end - _p < 2) return false;
            switch (_p[1]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u':
                // Escaped has already moved the cursor past its bytes, so continue avoids the step
                // of two below.
                if (!Escaped(out)) return false;
                continue;
            default: return false;
            }
            _p += 2;
        }
    }

    static bool Digit(unsigned char c) { return c >= '0' && c <= '9'; }

    // Walks the grammar first and converts afterwards, since from_chars alone takes forms JSON
    // doesn't have, such as 012 or inf. The spelling decides the stored type: 5 becomes unsigned,
    // -5 signed, 5.0 and 5e0 double.
    bool Number(Json& out) {
        const unsigned char* start = _p;
        bool negative = false;
        if (*_p == '-') {
            negative = true;
            ++_p;
        }
        if (_p >= _end || !Digit(*_p)) return false;
        // A leading zero ends the whole part, so 012 stops after the 0 and the caller fails on the
        // 1.
        if (*_p == '0') {
            ++_p;
        } else {
            while (_p < _end && Digit(*_p)) ++_p;
        }
        bool real = false;
        if (_p < _end && *_p == '.') {
            real = true;
            ++_p;
            if (_p >= _end || !Digit(*_p)) return false;
            while (_p < _end && Digit(*_p)) ++_p;
        }
        if (_p < _end && (*_p == 'e' || *_p == 'E')) {
            real = true;
            ++_p;
            if (_p < _end && (*_p == '+' || *_p == '-')) ++_p;
            if (_p >= _end || !Digit(*_p)) return false;
            while (_p < _end && Digit(*_p)) ++_p;
        }
        const char* first = reinterpret_cast<const char*>(start);
        const char* last = reinterpret_cast<const char*>(_p);
        if (real) {
            double v = 0;
            auto [end, ec] = std::from_chars(first, last, v);
            if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
            out = v;
        } else if (negative) {
            std::int64_t v = 0;
            auto [end, ec] = std::from_chars(first, last, v);
            if (ec != std::errc() || end != last) return false;
            out = v;
        } else {
            // 18446744073709551615 is the largest value that fits. One more makes from_chars
            // report out of range, and ReadJson's second parse then stores it as a double.
            std::uint64_t v = 0;
            auto [end, ec] = std::from_chars(first, last, v);
            if (ec != std::errc() || end != last) return false;
            out = v;
        }
        return true;
    }
};

}  // namespace

bool ReadJsonFast(std::string_view text, Json& out, int maxDepth) { return Reader(text, maxDepth).Document(out); }

// The second parse settles whatever the fast one refuses, including text nested past the default
// depth. With exceptions off it returns a discarded value for broken JSON, so callers must test
// is_discarded().
Json ReadJson(std::string_view text) {
    Json out;
    if (ReadJsonFast(text, out)) return out;
    return Json::parse(text, nullptr, false);
}

}  // namespace engine
