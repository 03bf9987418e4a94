// Structural checks of a TrueType file before stb_truetype sees it. stb reads
// offsets and counts from the file without bounds checks, so every table, glyph
// and lookup it can reach is checked here to lie inside the file and to have the
// shape stb expects (it asserts on a few unsupported forms).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine_ui/Graphics.hpp"

namespace engine {

namespace {

// Reads the file's big-endian numbers by absolute offset. The readers check nothing themselves:
// the range must have been tested before, with Has or against a table or glyph end already known
// to lie inside the file.
struct Bytes {
    const unsigned char* d;
    std::uint64_t n;
    // Written with a subtraction so that a huge offset plus length cannot wrap around. With n =
    // 100, offset 90 and length 20, it compares 20 with 10 and refuses.
    bool Has(std::uint64_t off, std::uint64_t len) const { return off <= n && len <= n - off; }
    std::uint32_t U8(std::uint64_t o) const { return d[o]; }
    std::uint32_t U16(std::uint64_t o) const { return (std::uint32_t(d[o]) << 8) | d[o + 1]; }
    // The cast brings back the sign: 0xFFFF becomes -1, which Glyph relies on to recognise
    // composites.
    std::int32_t S16(std::uint64_t o) const { return static_cast<std::int16_t>(U16(o)); }
    std::uint32_t U32(std::uint64_t o) const { return (U16(o) << 16) | U16(o + 2); }
};

// A directory entry, with off counted from the start of the file. The default value stands for a
// table the font does not have.
struct Table {
    std::uint64_t off = 0, len = 0;
    bool present = false;
};

// Checks one font in stages that build on each other: Directory fills _tables, Required takes the
// glyph count and location format from it, and the later stages use those to size their own
// tables. The stages must therefore run in the order Run gives them.
class Checker {
public:
    Checker(const unsigned char* data, std::size_t size) : _b{data, size} {}

    bool Run(FontCheck& out) {
        // Stops at the first failure, so _problem holds the reason from that stage and later
        // stages never work on unchecked values.
        if (!Directory() || !Required() || !Metrics() || !Glyphs() || !Cmap()) {
            out.problem = _problem;
            return false;
        }
        // Neither result can reject the font; they only tell whether the kerning and positioning
        // tables may be used.
        out.kernUsable = Kern();
        out.gposUsable = Gpos();
        return true;
    }

private:
    // Returns false so that a check can record its reason and leave in one statement.
    bool Fail(std::string p) {
        _problem = std::move(p);
        return false;
    }

    bool Directory() {
        if (!_b.Has(0, 12)) return Fail("too short for a font");
        const std::uint32_t tag = _b.U32(0);
        if (tag != 0x00010000u && tag != 0x74727565u /* true */) return Fail("not a TrueType font (only TrueType outlines are supported)");
        const std::uint32_t count = _b.U16(4);
        if (!_b.Has(12, 16ull * count)) return Fail("table directory past the end of the file");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t rec = 12 + 16ull * i;
            // A directory record is 16 bytes: tag, checksum, offset and length, so the last two
            // sit at 8 and 12. The checksum is not compared.
            Table t{_b.U32(rec + 8), _b.U32(rec + 12), true};
            // Applies to every record, even for tables that are not used here. Later code can then
            // test offsets against a table's length alone.
            if (!_b.Has(t.off, t.len)) return Fail("table " + Tag(rec) + " lies past the end of the file (truncated?)");
            // stb takes the first table of a tag.
            _tables.emplace(Tag(rec), t);
        }
        return true;
    }

    // Copies exactly four bytes, since a tag has no terminator.
    std::string Tag(std::uint64_t rec) const { return std::string(reinterpret_cast<const char*>(_b.d + rec), 4); }
    Table Get(const char* tag) const {
        auto it = _tables.find(tag);
        return it == _tables.end() ? Table{} : it->second;
    }

    bool Required() {
        for (const char* tag : {"cmap", "head", "hhea", "hmtx", "maxp", "loca", "glyf"})
            if (!Get(tag).present) return Fail(std::string("no ") + tag + " table");
        _head = Get("head");
        // 54 bytes is the full head table, which covers the fields read below at 18 and 50.
        if (_head.len < 54) return Fail("head table too short");
        const std::uint32_t unitsPerEm = _b.U16(_head.off + 18);
        // The lower limit also keeps out zero, by which a scale per em would divide.
        if (unitsPerEm < 16 || unitsPerEm > 16384) return Fail("units per em " + std::to_string(unitsPerEm) + " out of range");
        _locFormat = _b.S16(_head.off + 50);
        if (_locFormat != 0 && _locFormat != 1) return Fail("unknown glyph location format");
        const Table maxp = Get("maxp");
        if (maxp.len < 6) return Fail("maxp table too short");
        _numGlyphs = _b.U16(maxp.off + 4);
        if (_numGlyphs == 0) return Fail("no glyphs");
        return true;
    }

    bool Metrics() {
        const Table hhea = Get("hhea"), hmtx = Get("hmtx");
        if (hhea.len < 36) return Fail("hhea table too short");
        const std::uint32_t longMetrics = _b.U16(hhea.off + 34);
        // The upper limit keeps the unsigned subtraction in the next check from wrapping. At least
        // one entry is needed because glyphs past the long ones share the last advance.
        if (longMetrics < 1 || longMetrics > _numGlyphs) return Fail("bad number of horizontal metrics");
        // Long entries hold an advance and a bearing, 4 bytes; the remaining glyphs have a 2-byte
        // bearing only. With 100 glyphs and 60 long entries that is 240 + 80 = 320 bytes.
        if (hmtx.len < 4ull * longMetrics + 2ull * (_numGlyphs - longMetrics)) return Fail("hmtx table too short");
        return true;
    }

    bool Glyphs() {
        const Table loca = Get("loca");
        _glyf = Get("glyf");
        const std::uint64_t entry = _locFormat == 0 ? 2 : 4;
        // There is one location more than there are glyphs, because each glyph ends where the next
        // one starts.
        if (loca.len < entry * (_numGlyphs + 1ull)) return Fail("loca table too short");
        _glyphStart.resize(_numGlyphs + 1);
        for (std::uint32_t i = 0; i <= _numGlyphs; ++i) {
            const std::uint64_t at = loca.off + entry * i;
            // The short format stores half the byte offset, so a stored 50 means byte 100.
            _glyphStart[i] = _locFormat == 0 ? 2ull * _b.U16(at) : _b.U32(at);
            if (_glyphStart[i] > _glyf.len) return Fail("glyph " + std::to_string(i) + " lies past the glyf table");
            // Equal neighbours are allowed and mean an empty glyph. Never going backwards keeps
            // the length that Glyph subtracts from wrapping.
            if (i > 0 && _glyphStart[i] < _glyphStart[i - 1]) return Fail("glyph locations go backwards");
        }
        _composite.assign(_numGlyphs, {});
        for (std::uint32_t g = 0; g < _numGlyphs; ++g)
            if (!Glyph(g)) return false;
        // Components form no cycle, and nest only a little: stb follows them recursively.
        std::vector<int> state(_numGlyphs, 0), depth(_numGlyphs, 0);
        // Depth-first walk over the component lists. State 0 is not visited, 1 is on the current
        // path and 2 is finished, so meeting a 1 again means a cycle, while a component shared by
        // many glyphs is walked once.
        std::function<bool(std::uint32_t)> visit = [&](std::uint32_t g) -> bool {
            if (state[g] == 2) return true;
            if (state[g] == 1) return Fail("glyph " + std::to_string(g) + " contains itself");
            state[g] = 1;
            int d = 0;
            for (std::uint32_t c : _composite[g]) {
                if (!visit(c)) return false;
                // A glyph without components has depth 0, and one built from such glyphs has depth
                // 1; 8 is the deepest accepted.
                d = std::max(d, depth[c] + 1);
            }
            if (d > 8) return Fail("glyph " + std::to_string(g) + " nests components too deep");
            depth[g] = d;
            state[g] = 2;
            return true;
        };
        for (std::uint32_t g = 0; g < _numGlyphs; ++g)
            if (!visit(g)) return false;
        return true;
    }

    bool Glyph(std::uint32_t g) {
        const std::uint64_t start = _glyf.off + _glyphStart[g];
        const std::uint64_t len = _glyphStart[g + 1] - _glyphStart[g];
        // No outline at all, as for a space.
        if (len == 0) return true;
        const std::string name = "glyph " + std::to_string(g);
        if (len < 10) return Fail(name + " too short");
        const std::uint64_t end = start + len;
        // Zero or more is a simple outline with that many contours; a negative count marks a
        // composite.
        const std::int32_t contours = _b.S16(start);
        if (contours >= 0) {
            if (contours == 0) return true;
            std::uint64_t p = start + 10;
            // The two extra bytes are the instruction length, which follows the contour ends and
            // is read below.
            if (!_b.Has(p, 2ull * contours + 2) || p + 2ull * contours + 2 > end) return Fail(name + " contours past its end");
            std::int64_t last = -1;
            for (std::int32_t c = 0; c < contours; ++c) {
                const std::int64_t e = _b.U16(p + 2ull * c);
                // Each contour needs at least one point, so the ends must strictly rise. Starting
                // from -1 lets the first contour end at point 0.
                if (e <= last) return Fail(name + " contour ends go backwards");
                last = e;
            }
            // Contour ends are point indices counted from zero: ends 3 and 7 make 8 points.
            const std::uint64_t points = static_cast<std::uint64_t>(last) + 1;
            p += 2ull * contours;
            const std::uint64_t instructions = _b.U16(p);
            p += 2 + instructions;
            if (p > end) return Fail(name + " instructions past its end");
            // Flags with repeats, then the x and y coordinate bytes they ask for.
            std::uint64_t xBytes = 0, yBytes = 0;
            for (std::uint64_t i = 0; i < points;) {
                if (p >= end) return Fail(name + " flags past its end");
                const std::uint32_t flags = _b.U8(p++);
                std::uint64_t repeat = 1;
                // With bit 8 set, the next byte tells how many more points share this flag, so a 3
                // there covers four points.
                if (flags & 8) {
                    if (p >= end) return Fail(name + " flags past its end");
                    repeat += _b.U8(p++);
                }
                // A repeat running past the last point is cut off, so that only real points ask
                // for coordinate bytes.
                repeat = std::min(repeat, points - i);
                // The short bit means one byte; without it, the second bit means the same value as
                // before and no bytes, and otherwise there are two. Flag 10 repeated over four
                // points asks for 4 x bytes and 8 y bytes.
                xBytes += repeat * ((flags & 2) ? 1 : (flags & 16) ? 0 : 2);
                yBytes += repeat * ((flags & 4) ? 1 : (flags & 32) ? 0 : 2);
                i += repeat;
            }
            if (p + xBytes + yBytes > end) return Fail(name + " coordinates past its end");
            return true;
        }
        // Composite: components until one says no more follow.
        std::uint64_t p = start + 10;
        // Each round moves p on by at least 6 bytes and stops at the glyph's end, so a chain that
        // never clears its continue bit still ends.
        for (bool more = true; more;) {
            if (p + 4 > end) return Fail(name + " components past its end");
            const std::uint32_t flags = _b.U16(p);
            const std::uint32_t component = _b.U16(p + 2);
            p += 4;
            if (!(flags & 2)) return Fail(name + " places a component by matching points (not supported)");
            if (component >= _numGlyphs) return Fail(name + " uses a glyph that does not exist");
            // The offsets are two words if bit 1 is set, otherwise two bytes.
            p += (flags & 1) ? 4 : 2;
            // An optional transform follows: one scale, separate x and y scales, or a full 2 by 2
            // matrix, at 2 bytes a number. Flags 11 make the record 4 + 4 + 2 = 10 bytes long.
            if (flags & 8) p += 2;
            else if (flags & 64) p += 4;
            else if (flags & 128) p += 8;
            if (p > end) return Fail(name + " components past its end");
            // Kept for the cycle and depth walk in Glyphs, which starts once every glyph has been
            // read.
            _composite[g].push_back(component);
            more = flags & 32;
        }
        return true;
    }

    bool Cmap() {
        const Table cmap = Get("cmap");
        if (cmap.len < 4) return Fail("cmap table too short");
        const std::uint32_t count = _b.U16(cmap.off + 2);
        if (4ull + 8ull * count > cmap.len) return Fail("cmap records past the table");
        bool any = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t rec = cmap.off + 4 + 8ull * i;
            const std::uint32_t platform = _b.U16(rec), encoding = _b.U16(rec + 2);
            // The records stb may pick: Unicode, and Windows Unicode (BMP or full).
            if (!(platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))) continue;
            const std::uint64_t sub = _b.U32(rec + 4);
            if (sub == 0) return Fail("cmap record without a subtable");
            // Each Unicode record is checked, whichever one is used in the end, and a single bad
            // one rejects the font.
            if (!Subtable(cmap.off + sub, cmap.off + cmap.len)) return false;
            any = true;
        }
        if (!any) return Fail("no Unicode character map");
        return true;
    }

    bool Subtable(std::uint64_t at, std::uint64_t end) {
        auto within = [&](std::uint64_t off, std::uint64_t len) { return off <= end && len <= end - off; };
        if (!within(at, 4)) return Fail("cmap subtable past the table");
        const std::uint32_t format = _b.U16(at);
        switch (format) {
            case 0:
                // Format 0 states its own length; the floor of 6 keeps its header inside even when
                // that length is smaller.
                if (!within(at, std::max<std::uint64_t>(6, _b.U16(at + 2)))) return Fail("cmap format 0 past the table");
                return true;
            case 6:
                // The header must be tested first, since the entry count in the second test is
                // read from it. Formats 12 and 13 below follow the same order.
                if (!within(at, 10) || !within(at, 10 + 2ull * _b.U16(at + 8))) return Fail("cmap format 6 past the table");
                return true;
            case 12:
            case 13:
                if (!within(at, 16) || !within(at, 16 + 12ull * _b.U32(at + 12))) return Fail("cmap groups past the table");
                return true;
            case 4: {
                if (!within(at, 14)) return Fail("cmap format 4 past the table");
                // The file stores twice the segment count, and its search range and range shift
                // are doubled as well, so all three are halved.
                const std::uint32_t segments = _b.U16(at + 6) >> 1;
                const std::uint32_t searchRange = _b.U16(at + 8) >> 1, selector = _b.U16(at + 10),
                                    rangeShift = _b.U16(at + 12) >> 1;
                if (segments == 0) return Fail("cmap format 4 without segments");
                // stb's search trusts these three: they must be the standard ones.
                std::uint32_t power = 1, log = 0;
                // Finds the largest power of two not above the segment count. For 39 segments that
                // is 32 with log 5, and the range shift must be 39 - 32 = 7.
                while (power * 2 <= segments) {
                    power *= 2;
                    ++log;
                }
                if (searchRange != power || selector != log || rangeShift != segments - power)
                    return Fail("cmap format 4 search values don't match its segments");
                // A 14-byte header, four arrays of 2 bytes per segment and 2 bytes of padding
                // after the first array.
                if (!within(at, 16 + 8ull * segments)) return Fail("cmap format 4 segments past the table");
                for (std::uint32_t s = 0; s < segments; ++s) {
                    const std::uint32_t last = _b.U16(at + 14 + 2ull * s);
                    const std::uint32_t first = _b.U16(at + 16 + 2ull * segments + 2ull * s);
                    const std::uint64_t rangeAt = at + 16 + 6ull * segments + 2ull * s;
                    const std::uint32_t rangeOffset = _b.U16(rangeAt);
                    // A zero offset means the segment maps by its delta alone, and a segment whose
                    // first code is above its last covers nothing; neither reads the glyph id
                    // array.
                    if (rangeOffset == 0 || first > last) continue;
                    // The offset counts from the place where it is itself stored. Codes 65 to 90
                    // need 2 * 25 + 2 = 52 bytes from there.
                    if (!within(rangeAt + rangeOffset, 2ull * (last - first) + 2)) return Fail("cmap format 4 glyph ids past the table");
                }
                return true;
            }
            default:
                return Fail("cmap subtable format " + std::to_string(format) + " is not supported");
        }
    }

    // Kerning pairs: a bad table is only ignored.
    bool Kern() const {
        const Table kern = Get("kern");
        // True means that reading the table stays inside it, which also holds when there is no
        // table or nothing in it that stb would read.
        if (!kern.present) return true;
        if (kern.len < 4) return false;
        if (_b.U16(kern.off + 2) < 1) return true;
        if (kern.len < 12) return false;
        // Only a first subtable with plain horizontal pairs is read; with other coverage the pair
        // count below does not matter.
        if (_b.U16(kern.off + 8) != 1) return true;
        // The pairs begin at byte 18 and take 6 bytes each, so 100 pairs need 618 bytes.
        return 18 + 6ull * _b.U16(kern.off + 10) <= kern.len;
    }

    // Pair positioning: the lookups stb reads (type 2, formats 1 and 2 with x advances only).
    bool Gpos() const {
        const Table gpos = Get("GPOS");
        if (!gpos.present) return true;
        const std::uint64_t end = gpos.off + gpos.len;
        // Offsets in this table are relative to the structure that holds them. They are added up
        // to file positions first, then tested here against both ends of the table.
        auto has = [&](std::uint64_t off, std::uint64_t len) { return off >= gpos.off && off <= end && len <= end - off; };
        if (!has(gpos.off, 10)) return false;
        if (_b.U16(gpos.off) != 1 || _b.U16(gpos.off + 2) != 0) return true;
        const std::uint64_t list = gpos.off + _b.U16(gpos.off + 8);
        if (!has(list, 2)) return false;
        const std::uint32_t lookups = _b.U16(list);
        if (!has(list + 2, 2ull * lookups)) return false;
        for (std::uint32_t i = 0; i < lookups; ++i) {
            const std::uint64_t lookup = list + _b.U16(list + 2 + 2ull * i);
            if (!has(lookup, 6)) return false;
            // Other lookup types are passed over without a check, because stb does not read them.
            if (_b.U16(lookup) != 2) continue;
            const std::uint32_t subtables = _b.U16(lookup + 4);
            if (!has(lookup + 6, 2ull * subtables)) return false;
            for (std::uint32_t s = 0; s < subtables; ++s) {
                const std::uint64_t table = lookup + _b.U16(lookup + 6 + 2ull * s);
                if (!has(table, 8)) return false;
                const std::uint32_t format = _b.U16(table);
                const std::uint64_t coverage = table + _b.U16(table + 2);
                // The highest coverage index a glyph can get. It decides how much of the pair set
                // array can be reached; -1 means that no glyph is covered.
                std::int64_t maxIndex = -1;
                if (!has(coverage, 4)) return false;
                const std::uint32_t coverageFormat = _b.U16(coverage);
                if (coverageFormat == 1) {
                    const std::uint32_t n = _b.U16(coverage + 2);
                    if (!has(coverage + 4, 2ull * n)) return false;
                    maxIndex = static_cast<std::int64_t>(n) - 1;
                } else if (coverageFormat == 2) {
                    const std::uint32_t n = _b.U16(coverage + 2);
                    if (!has(coverage + 4, 6ull * n)) return false;
                    for (std::uint32_t r = 0; r < n; ++r) {
                        const std::uint64_t rec = coverage + 4 + 6ull * r;
                        const std::int64_t first = _b.U16(rec), last = _b.U16(rec + 2), index = _b.U16(rec + 4);
                        // A range numbers its glyphs upwards from index: glyphs 10 to 14 with
                        // index 3 reach 3 + 14 - 10 = 7.
                        if (last >= first) maxIndex = std::max(maxIndex, index + last - first);
                    }
                } else {
                    continue;  // stb finds nothing in it
                }
                if (maxIndex < 0) continue;
                if (_b.U16(table + 4) != 4 || _b.U16(table + 6) != 0) continue;  // stb reads no further
                if (format == 1) {
                    const std::uint32_t pairSets = _b.U16(table + 8);
                    // Sized by the coverage and not by pairSets, since the coverage index is what
                    // selects an entry.
                    if (!has(table + 10, 2ull * (static_cast<std::uint64_t>(maxIndex) + 1))) return false;
                    for (std::int64_t c = 0; c <= maxIndex; ++c) {
                        const std::uint64_t set = table + _b.U16(table + 10 + 2ull * c);
                        if (!has(set, 2)) return false;
                        // The count at the start of a set must be readable for each index, but its
                        // 4-byte pairs, a glyph and an advance, matter only below pairSets.
                        if (c < pairSets && !has(set + 2, 4ull * _b.U16(set))) return false;
                    }
                } else if (format == 2) {
                    if (!has(table, 16)) return false;
                    // Two class definitions, for the left and the right glyph of a pair. Format 1
                    // lists one class per glyph from a starting glyph; format 2 holds 6-byte
                    // ranges.
                    for (std::uint64_t def : {table + _b.U16(table + 8), table + _b.U16(table + 10)}) {
                        if (!has(def, 4)) return false;
                        const std::uint32_t f = _b.U16(def);
                        if (f == 1 && !(has(def, 6) && has(def + 6, 2ull * _b.U16(def + 4)))) return false;
                        if (f == 2 && !has(def + 4, 6ull * _b.U16(def + 2))) return false;
                    }
                    // One 2-byte advance for each pair of classes: 10 left and 20 right classes
                    // need 400 bytes after the header.
                    if (!has(table + 16, 2ull * _b.U16(table + 12) * _b.U16(table + 14))) return false;
                }
            }
        }
        return true;
    }

    Bytes _b;
    std::map<std::string, Table> _tables;
    Table _head, _glyf;
    std::int32_t _locFormat = 0;
    std::uint32_t _numGlyphs = 0;
    // Byte offsets inside glyf, one more than there are glyphs, so entry g + 1 is the end of glyph
    // g.
    std::vector<std::uint64_t> _glyphStart;
    // The component glyphs of each composite; the list stays empty for simple and empty glyphs.
    std::vector<std::vector<std::uint32_t>> _composite;
    std::string _problem;
};

}  // namespace

// The checker only points at data, so the bytes must stay alive during the call but not after it.
// The problem text is filled in on failure, the two table flags on success.
FontCheck Font::Check(const unsigned char* data, std::size_t size) {
    FontCheck out;
    out.ok = Checker(data, size).Run(out);
    return out;
}

}  // namespace engine
