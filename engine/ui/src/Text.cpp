/*
 * Turns text into glyph quads. Markup is parsed into styled runs, the runs are decoded to
 * characters, and Layout breaks them into lines and gives each glyph a pen position, using font
 * metrics alone. Emit then fetches each glyph bitmap from a shared atlas, baking it on first use
 * near its size on screen, so zooming changes the bitmaps but not the line breaks. When the atlas
 * grows or is cleared, coordinates handed out before no longer fit; the font's generation counter
 * goes up so that the draw list is built again.
 */
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "engine_ui/Graphics.hpp"

namespace engine {

// ---- rich text ---------------------------------------------------------------

namespace {

std::optional<Color> NamedColor(std::string_view v) {
    static const std::pair<const char*, Color> kNames[] = {
        {"white", Color::White}, {"black", Color::Black}, {"red", Color::Red},     {"green", Color::Green},
        {"blue", Color::Blue},   {"yellow", Color::Yellow}, {"cyan", Color::Cyan}, {"magenta", Color::Magenta},
        {"grey", Color::Grey},   {"gray", Color::Gray},  {"clear", Color::Clear}};
    // The match is exact and in lower case. An unknown name gives nothing, and the parser then
    // leaves the tag in the text.
    for (const auto& [name, c] : kNames)
        if (v == name) return c;
    return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
    // Removes one pair of equal quotes; "red with a single quote mark stays as it is. The size
    // check keeps a lone quote from counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

std::optional<float> ParseSize(std::string_view v) {
    // Copied because strtof needs a terminated string, which a view doesn't promise.
    std::string s(Unquote(v));
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "px") == 0) s.resize(s.size() - 2);
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    float f = std::strtof(s.c_str(), &end);
    // The whole string has to be a number, so 24 and 24px pass and 24pt doesn't. Written as !(f >
    // 0), the test refuses NaN as well as zero and negative sizes.
    if (end != s.c_str() + s.size() || !(f > 0) || !std::isfinite(f)) return std::nullopt;
    return f;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base) {
    std::vector<TextRun> runs;
    // Open colours and sizes are stacks, so a closing tag brings back the enclosing value. Bold
    // needs just a depth. Since the three are independent, tags may overlap without being nested
    // properly.
    std::vector<Color> colors;
    std::vector<float> sizes;
    int boldDepth = 0;
    TextRun cur = base;
    cur.text.clear();
    // The style in force now: the base, overridden by the top of each stack.
    auto style = [&] {
        TextRun s = base;
        s.text.clear();
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        s.bold = base.bold || boldDepth > 0;
        return s;
    };
    // Ends the current run. Empty text adds nothing, and a run in the same style as the last is
    // joined to it, so a<b></b>c comes out as one run.
    auto flush = [&] {
        if (!cur.text.empty()) {
            if (!runs.empty() && runs.back().color == cur.color && runs.back().size == cur.size && runs.back().bold == cur.bold)
                runs.back().text += cur.text;
            else
                runs.push_back(cur);
        }
        cur = style();
    };

    std::size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == '<') {
            std::size_t close = text.find('>', i + 1);
            // A < with no > after it is plain text.
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                if (tag == "b") {
                    // flush comes before the change, since the text gathered so far belongs to the
                    // old style. The same order holds for the other tags.
                    flush();
                    ++boldDepth;
                } else if (tag == "/b" && boldDepth > 0) {
                    // A closing tag with nothing open isn't handled and shows up as text.
                    flush();
                    --boldDepth;
                } else if (tag.substr(0, 6) == "color=") {
                    std::string_view v = Unquote(tag.substr(6));
                    std::optional<Color> c = (!v.empty() && v[0] == '#') ? Color::FromHex(v) : NamedColor(v);
                    if (c) {
                        flush();
                        colors.push_back(*c);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/color" && !colors.empty()) {
                    flush();
                    colors.pop_back();
                } else if (tag.substr(0, 5) == "size=") {
                    if (auto s = ParseSize(tag.substr(5))) {
                        flush();
                        sizes.push_back(*s);
                    } else {
                        handled = false;
                    }
                } else if (tag == "/size" && !sizes.empty()) {
                    flush();
                    sizes.pop_back();
                } else {
                    handled = false;
                }
                if (handled) {
                    // flush restyled cur before the stacks changed, so it has to be done again
                    // here.
                    cur = style();
                    i = close + 1;
                    continue;
                }
            }
        }
        // For an unknown tag just the < is taken and the scan goes on right behind it. In <<b>x
        // the first < is kept as text and the <b> after it still works.
        cur.text += ch;
        ++i;
    }
    flush();
    return runs;
}

namespace {

// Decodes UTF-8; bad bytes become U+FFFD.
void DecodeUtf8(const std::string& s, std::vector<char32_t>& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        // The lead byte gives the number of bytes to follow and the top bits. For C3 A9, cp starts
        // as 3 and becomes 3 * 64 + 0x29 = 0xE9.
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 0x6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 0xE) { cp = c & 0x0F; extra = 2; }
        else if ((c >> 3) == 0x1E) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // A sequence cut off by the end of the string becomes one U+FFFD, and decoding stops.
        if (i + extra >= s.size()) {
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n >> 6) != 0x2) { ok = false; break; }
            cp = (cp << 6) | (n & 0x3F);
        }
        // Moves on by one byte, so the bytes after a bad lead are judged on their own: C3 41 gives
        // U+FFFD and then A.
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(cp);
        i += extra + 1;
    }
}

}  // namespace

// ---- Font ----------------------------------------------------------------------

struct Font::Face {
    // stb keeps a pointer into the font bytes, so the vector a face was made from must stay
    // unchanged for as long as the face lives.
    stbtt_fontinfo info{};
    std::string name;  // the file, for what the log says
    // In font units, like the cached advances and kerning; Scale turns them into sizes. Descent is
    // negative below the baseline.
    int ascent = 0, descent = 0, lineGap = 0;
    float emScale = 0;  // scale for a size of 1; scales are linear in size
    // Labels lay out again whenever their text changes: keep stb's lookups.
    mutable std::unordered_map<char32_t, int> advances;
    mutable std::unordered_map<std::uint64_t, int> kerning;
    float Scale(float size) const { return emScale * size; }
    // The glyph of a character; a character map that names a glyph the font
    // doesn't have gives the missing-glyph box (stb would read past its tables).
    int GlyphOf(char32_t c) const {
        const int g = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
        return g > 0 && g < info.numGlyphs ? g : 0;
    }
    // Whether stb can rasterise the glyph: its outline has to lie inside the
    // box the glyph's header gives, which sizes the bitmap (a point outside it
    // trips an assertion in stb's rasteriser and aborts the game).
    bool OutlineFitsBox(int glyph) const {
        // Entered as fitting before the test, so a glyph without a box keeps that answer. The
        // result is kept, and the outline is read once per glyph.
        auto [it, inserted] = outlineFits.try_emplace(glyph, true);
        if (!inserted) return it->second;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (!stbtt_GetGlyphBox(&info, glyph, &x0, &y0, &x1, &y1)) return it->second;
        stbtt_vertex* vertices = nullptr;
        const int n = stbtt_GetGlyphShape(&info, glyph, &vertices);
        // Allows one font unit beyond the box on each side.
        auto inside = [&](int x, int y) { return x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1; };
        for (int i = 0; i < n && it->second; ++i) {
            const stbtt_vertex& v = vertices[i];
            // Moves and lines have no control points, so cx and cy are tested for curves alone,
            // and the second control point for cubics.
            it->second = inside(v.x, v.y) && (v.type == STBTT_vmove || v.type == STBTT_vline || inside(v.cx, v.cy)) &&
                         (v.type != STBTT_vcubic || inside(v.cx1, v.cy1));
        }
        // stb allocated the vertices, and they have to be given back on this path.
        stbtt_FreeShape(&info, vertices);
        return it->second;
    }
    mutable std::unordered_map<int, bool> outlineFits;
    int AdvanceUnits(char32_t c) const {
        // Stored in font units, so one entry serves all sizes. A character the font lacks takes
        // the width of the missing-glyph box.
        auto [it, inserted] = advances.try_emplace(c, 0);
        if (inserted) {
            int lsb = 0;
            stbtt_GetGlyphHMetrics(&info, GlyphOf(c), &it->second, &lsb);
        }
        return it->second;
    }
    int KerningUnits(char32_t a, char32_t b) const {
        // The first character fills the upper 32 bits, so AV and VA are separate entries.
        auto [it, inserted] = kerning.try_emplace((static_cast<std::uint64_t>(a) << 32) | b, 0);
        // Without a kerning table the 0 just entered is the answer.
        if (inserted && (info.kern || info.gpos)) it->second = stbtt_GetGlyphKernAdvance(&info, GlyphOf(a), GlyphOf(b));
        return it->second;
    }
};

Font::Font() = default;
// Defined below Face, because destroying the faces needs the complete type.
Font::~Font() = default;

namespace {

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    // Opened at the end, so that tellg gives the size.
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return false;
    // One read of the known size: a byte-by-byte copy made loading a font a
    // tenth of a short headless run.
    std::streamoff size = f.tellg();
    if (size <= 0) return false;
    out.resize(static_cast<std::size_t>(size));
    f.seekg(0);
    f.read(reinterpret_cast<char*>(out.data()), size);
    // Keeps what was really read, should the read come up short.
    out.resize(static_cast<std::size_t>(f.gcount()));
    return !out.empty();
}

// The width stays fixed: with a new width the rows already in the pixel array would no longer line
// up.
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasMaxHeight = 4096;
// Must stay in ascending order, since BakeSize takes the first that is large enough.
constexpr float kBakeSizes[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};

// Rounds up to a few sizes so that nearby sizes share bitmaps: 21 uses 24. Beyond the last, 200
// uses 128 and is drawn enlarged.
float BakeSize(float pixelSize) {
    for (float s : kBakeSizes)
        if (s >= pixelSize) return s;
    return kBakeSizes[std::size(kBakeSizes) - 1];
}

}  // namespace

bool Font::Load(const std::string& regularPath, const std::string& boldPath) {
    std::vector<unsigned char> reg, bold;
    if (!ReadFile(regularPath, reg)) {
        Log::Error("Font: cannot read " + regularPath);
        return false;
    }
    // A bold file that is missing or unreadable is no failure; the regular bytes take its place
    // and bold text looks regular.
    if (boldPath.empty() || !ReadFile(boldPath, bold)) bold = reg;
    return LoadData(std::move(reg), std::move(bold), regularPath);
}

bool Font::LoadData(std::vector<unsigned char> reg, std::vector<unsigned char> bold, const std::string& name) {
    auto makeFace = [](const std::vector<unsigned char>& data, const std::string& path) -> std::unique_ptr<Face> {
        // The check comes before stb sees the data, and its findings also decide which kerning
        // tables are used below.
        FontCheck check = Font::Check(data.data(), data.size());
        if (!check.ok) {
            Log::Error("Font: " + path + " can't be used: " + check.problem);
            return nullptr;
        }
        auto f = std::make_unique<Face>();
        f->name = path;
        int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
        // A single font starts at offset 0. A collection gives another offset and data that is no
        // font gives -1, so both are refused.
        if (offset != 0 || !stbtt_InitFont(&f->info, data.data(), offset)) {
            Log::Error("Font: not a TrueType font: " + path);
            return nullptr;
        }
        // An offset of 0 means the table is absent, both to stb and to KerningUnits.
        if (!check.kernUsable) f->info.kern = 0;
        if (!check.gposUsable) f->info.gpos = 0;
        stbtt_GetFontVMetrics(&f->info, &f->ascent, &f->descent, &f->lineGap);
        f->emScale = stbtt_ScaleForMappingEmToPixels(&f->info, 1.0f);
        return f;
    };
    // The faces point into the old bytes, so they go before the bytes are replaced.
    _faceRegular.reset();
    _faceBold.reset();
    _regular = std::move(reg);
    _bold = bold.empty() ? _regular : std::move(bold);
    _faceRegular = makeFace(_regular, name);
    if (!_faceRegular) {
        // A failed load leaves the font without a face; the metrics then use their fallbacks.
        _regular.clear();
        return false;
    }
    _faceBold = makeFace(_bold, name + " (bold)");
    // Bold data that can't be used gives way to the regular font, and the load still succeeds.
    if (!_faceBold) {
        _bold = _regular;
        _faceBold = makeFace(_bold, name);
    }
    _atlas = std::make_shared<Image>();
    _atlas->width = kAtlasWidth;
    _atlas->height = 512;
    _atlas->pixels.assign(static_cast<std::size_t>(_atlas->width) * _atlas->height * 4, 0);
    // White with zero alpha: glyph coverage goes into alpha alone, the quad's colour does the
    // tinting, and blending at the edges brings in no dark fringe.
    for (std::size_t i = 0; i < _atlas->pixels.size(); i += 4) _atlas->pixels[i] = _atlas->pixels[i + 1] = _atlas->pixels[i + 2] = 255;
    _atlas->name = "FontAtlas";
    _atlas->id = Image::NextId();
    // The cached rects belong to the old font and the old atlas.
    _glyphs.clear();
    // One pixel is left free at the border, and Place leaves one between glyphs, so that filtering
    // doesn't pick up a neighbour.
    _penX = _penY = 1;
    _rowHeight = 0;
    return true;
}

// Null while nothing is loaded, which the metric functions allow for.
Font::Face* Font::FaceOf(bool bold) const { return bold && _faceBold ? _faceBold.get() : _faceRegular.get(); }

float Font::Ascent(float size, bool bold) const {
    Face* f = FaceOf(bold);
    // Without a font, rough proportions keep line heights sensible, so layout still works.
    return f ? f->ascent * f->Scale(size) : size * 0.8f;
}
float Font::Descent(float size, bool bold) const {
    Face* f = FaceOf(bold);
    return f ? f->descent * f->Scale(size) : -size * 0.2f;
}
float Font::LineHeight(float size, bool bold) const {
    Face* f = FaceOf(bold);
    // Descent is negative, so subtracting it adds. With 1900, -500, no gap and an em of 2048, size
    // 16 gives 2400 * 16 / 2048 = 18.75.
    return f ? (f->ascent - f->descent + f->lineGap) * f->Scale(size) : size * 1.2f;
}
float Font::Advance(char32_t c, float size, bool bold) const {
    Face* f = FaceOf(bold);
    if (!f) return 0;
    return f->AdvanceUnits(c) * f->Scale(size);
}
float Font::Kerning(char32_t a, char32_t b, float size, bool bold) const {
    Face* f = FaceOf(bold);
    if (!f) return 0;
    return f->KerningUnits(a, b) * f->Scale(size);
}

// Fills the atlas in rows from left to right; a row is as high as its tallest glyph. Returns false
// when the glyph can't fit even at the greatest height. The pen may have moved by then, so the
// caller has to reset it.
bool Font::Place(int w, int h, int& x, int& y) {
    if (w + 2 > _atlas->width) return false;
    // With the pen at 1000, a glyph 30 wide would end at 1031 of 1024 and so starts the next row.
    if (_penX + w + 1 > _atlas->width) {
        _penX = 1;
        _penY += _rowHeight + 1;
        _rowHeight = 0;
    }
    while (_penY + h + 1 > _atlas->height) {
        if (_atlas->height >= kAtlasMaxHeight) return false;
        // Grow upwards: rows are bottom first, so existing glyphs keep their pixels.
        _atlas->height *= 2;
        // Pixels stay where they are, but v coordinates are fractions of the height, so those
        // already handed out are now wrong.
        ++_generation;
        std::size_t old = _atlas->pixels.size();
        _atlas->pixels.resize(static_cast<std::size_t>(_atlas->width) * _atlas->height * 4, 0);
        for (std::size_t i = old; i < _atlas->pixels.size(); i += 4)
            _atlas->pixels[i] = _atlas->pixels[i + 1] = _atlas->pixels[i + 2] = 255;
    }
    x = _penX;
    y = _penY;
    _penX += w + 1;
    _rowHeight = std::max(_rowHeight, h);
    return true;
}

// Returns the glyph for the baked size at or above pixelSize, rasterising it on first use. The
// reference points into the cache, which a full atlas clears, so use it before asking for another
// glyph.
const Font::Glyph& Font::GetGlyph(char32_t c, float pixelSize, bool bold) {
    static const Glyph kEmpty;
    Face* face = FaceOf(bold);
    if (!face) return kEmpty;
    float bake = BakeSize(pixelSize);
    // Character, baked size and weight in separate bits: the largest size, 128, shifted by one is
    // 256 and stays clear of the character. A bold A at 24 is 65 << 16 with 49 below it.
    std::uint64_t key = (static_cast<std::uint64_t>(c) << 16) | (static_cast<std::uint64_t>(bake) << 1) | (bold ? 1u : 0u);
    auto it = _glyphs.find(key);
    if (it != _glyphs.end()) return it->second;

    Glyph g;
    g.bakeSize = bake;
    float scale = face->Scale(bake);
    int x0, y0, x1, y1;
    const int glyph = face->GlyphOf(c);
    stbtt_GetGlyphBitmapBox(&face->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0 && !face->OutlineFitsBox(glyph)) {
        Log::Warning("Font: glyph " + std::to_string(glyph) + " of " + face->name + " has points outside its box; drawn empty");
        // Falls through to the cache as an empty glyph, so the warning isn't repeated on each
        // draw.
        w = h = 0;
    }
    if (w > 0 && h > 0) {
        int ax, ay;
        if (!Place(w, h, ax, ay)) {
            // Full: start over. Lists built earlier this frame are rebuilt by the system.
            Log::Warning("Font: glyph atlas full, clearing it");
            std::fill(_atlas->pixels.begin(), _atlas->pixels.end(), 0);
            for (std::size_t i = 0; i < _atlas->pixels.size(); i += 4)
                _atlas->pixels[i] = _atlas->pixels[i + 1] = _atlas->pixels[i + 2] = 255;
            // The cached rects point at pixels just wiped. The new generation tells the list
            // builder that quads made from them are void.
            _glyphs.clear();
            _penX = _penY = 1;
            _rowHeight = 0;
            ++_generation;
            // Too large even for an empty atlas: cached without a bitmap, so that this isn't tried
            // again on each draw.
            if (!Place(w, h, ax, ay)) return _glyphs.emplace(key, g).first->second;
        }
        std::vector<unsigned char> bmp(static_cast<std::size_t>(w) * h);
        stbtt_MakeGlyphBitmap(&face->info, bmp.data(), w, h, w, scale, scale, glyph);
        // stb writes top row first; the atlas is bottom row first.
        for (int row = 0; row < h; ++row) {
            // Bitmap row 0, the top, goes to ay + h - 1.
            int dy = ay + (h - 1 - row);
            for (int col = 0; col < w; ++col)
                _atlas->pixels[(static_cast<std::size_t>(dy) * _atlas->width + ax + col) * 4 + 3] = bmp[row * w + col];
        }
        ++_atlas->version;
        g.atlasRect = Rect{static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(w), static_cast<float>(h)};
        // From the pen to the bitmap's lower left corner, with y upwards. stb counts y downwards,
        // so a glyph reaching 5 below the baseline has y1 = 5 and offset -5.
        g.offset = Vec2{static_cast<float>(x0), static_cast<float>(-y1)};
        g.empty = false;
    }
    return _glyphs.emplace(key, g).first->second;
}

// Loaded on the first call and shared from then on. The content folder is searched before the
// system folders. When no font is found the object still exists, but UiText draws nothing with it.
std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        auto f = std::make_shared<Font>();
        auto find = [](const std::string& file) -> std::string {
            if (auto p = Assets::Resolve("Fonts/" + file)) return p->string();
            for (const char* dir : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu/", "/usr/local/share/fonts/"}) {
                std::string p = std::string(dir) + file;
                std::error_code ec;
                // The error_code form keeps an unreadable folder from throwing.
                if (std::filesystem::exists(p, ec)) return p;
            }
            return {};
        };
        std::string reg = find("DejaVuSans.ttf"), bold = find("DejaVuSans-Bold.ttf");
        if (reg.empty())
            Log::Error("Font: DejaVuSans.ttf not found under content Fonts/ or the system fonts; text will not draw");
        else
            f->Load(reg, bold);
        return f;
    }();
    return font;
}

// ---- UiText --------------------------------------------------------------------

void UiText::Layout(const Rect& rect) {
    // Switches and alignment in one number for the comparison below. A new field that affects the
    // layout has to join both the comparison and the stored copies, or changes to it won't show.
    // The tint isn't part of it, as Emit applies it.
    int flags = (bold ? 1 : 0) | (wordWrap ? 2 : 0) | (richText ? 4 : 0) | (bestFit ? 8 : 0) | (static_cast<int>(alignment) << 4);
    if (_font && text == _cacheText && rect == _cacheRect && fontSize == _cacheSize && minFontSize == _cacheMin &&
        lineSpacing == _cacheSpacing && flags == _cacheFlags && color == _cacheColor)
        return;
    if (!_font) _font = Font::Default();
    _cacheText = text;
    _cacheRect = rect;
    _cacheSize = fontSize;
    _cacheMin = minFontSize;
    _cacheSpacing = lineSpacing;
    _cacheFlags = flags;
    _cacheColor = color;

    TextRun base;
    base.color = color;
    base.size = fontSize;
    base.bold = bold;
    std::vector<TextRun> runs;
    if (richText) {
        runs = ParseRichText(text, base);
    } else {
        base.text = text;
        runs.push_back(base);
    }
    struct Ch {
        // Carries its run along, so that lines can break at any point regardless of where the runs
        // begin.
        char32_t c;
        std::size_t run;
    };
    std::vector<Ch> chars;
    std::vector<char32_t> tmp;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        tmp.clear();
        DecodeUtf8(runs[r].text, tmp);
        // Dropping \r makes \r\n a single line break.
        for (char32_t c : tmp)
            if (c != '\r') chars.push_back({c, r});
    }
    Font& font = *_font;

    struct Line {
        // Indexes into chars, with end excluded.
        std::size_t begin, end;
        float width, ascent, height;
    };
    std::vector<Line> lines;
    std::vector<float> adv(chars.size());

    // Lays out at a size multiplier; returns whether everything fits the rect.
    auto layoutAt = [&](float k) {
        // Called several times during best fit; lines and adv hold the result of the latest call.
        lines.clear();
        bool brokeWord = false;  // a word too long for a line was split inside
        auto sizeOf = [&](std::size_t i) { return runs[chars[i].run].size * k; };
        auto boldOf = [&](std::size_t i) { return runs[chars[i].run].bold; };
        for (std::size_t i = 0; i < chars.size(); ++i) {
            adv[i] = chars[i].c == '\n' ? 0 : font.Advance(chars[i].c, sizeOf(i), boldOf(i));
            if (i > 0 && chars[i - 1].c != '\n' && boldOf(i) == boldOf(i - 1))
                adv[i] += font.Kerning(chars[i - 1].c, chars[i].c, sizeOf(i), boldOf(i));
        }
        auto pushLine = [&](std::size_t b, std::size_t e) {
            Line l{b, e, 0, 0, 0};
            std::size_t last = e;
            while (last > b && chars[last - 1].c == ' ') --last;  // trailing spaces take no room
            for (std::size_t i = b; i < last; ++i) l.width += adv[i];
            // A line without characters takes its height from the base style, so the middle line
            // of a\n\nb still takes up room.
            if (b == e) {
                l.ascent = font.Ascent(fontSize * k, bold);
                l.height = font.LineHeight(fontSize * k, bold) * lineSpacing;
            }
            for (std::size_t i = b; i < e; ++i) {
                // The largest character on the line sets its ascent and height.
                l.ascent = std::max(l.ascent, font.Ascent(sizeOf(i), boldOf(i)));
                l.height = std::max(l.height, font.LineHeight(sizeOf(i), boldOf(i)) * lineSpacing);
            }
            lines.push_back(l);
        };
        std::size_t lineStart = 0;
        std::ptrdiff_t lastSpace = -1;
        float x = 0;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            char32_t c = chars[i].c;
            if (c == '\n') {
                pushLine(lineStart, i);
                lineStart = i + 1;
                x = 0;
                lastSpace = -1;
                continue;
            }
            // A space may hang over the edge without breaking the line. Requiring i > lineStart
            // leaves at least one character on each line however narrow the rect is, and the small
            // margin absorbs rounding.
            if (wordWrap && c != ' ' && i > lineStart && x + adv[i] > rect.width + 1e-3f) {
                if (lastSpace >= static_cast<std::ptrdiff_t>(lineStart)) {
                    // Breaks at the last space, which belongs to neither line. With characters 10
                    // wide and a width of 45, ab cd breaks at the d: ab is pushed, c moves down
                    // and x restarts at 10.
                    pushLine(lineStart, static_cast<std::size_t>(lastSpace));
                    lineStart = static_cast<std::size_t>(lastSpace) + 1;
                    x = 0;
                    for (std::size_t j = lineStart; j < i; ++j) x += adv[j];
                } else {
                    // There is no space to break at, so the word is split before this character,
                    // which makes the size count as not fitting.
                    pushLine(lineStart, i);
                    lineStart = i;
                    x = 0;
                    brokeWord = true;
                }
                lastSpace = -1;
            }
            if (c == ' ') lastSpace = static_cast<std::ptrdiff_t>(i);
            x += adv[i];
        }
        // Runs for empty text too, so there is at least one line.
        pushLine(lineStart, chars.size());
        float w = 0, h = 0;
        for (const Line& l : lines) {
            w = std::max(w, l.width);
            h += l.height;
        }
        // Best fit shrinks a label before it splits a word ("CONTRACT/S").
        return w <= rect.width + 1e-3f && h <= rect.height + 1e-3f && !brokeWord;
    };

    float size = fontSize;
    if (bestFit && fontSize > 0 && !layoutAt(1.0f)) {
        // Largest whole size that fits, as a mainstream best fit does.
        int lo = std::max(1, static_cast<int>(std::ceil(std::min(minFontSize, fontSize))));
        int hi = static_cast<int>(std::floor(fontSize));
        // If no size fits, the smallest allowed one is used and the text overflows.
        int best = lo;
        // Relies on smaller sizes fitting whenever a larger one does. From 10 to 20 with 14 as the
        // largest that fits, it tries 15, 12, 13 and 14.
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (layoutAt(mid / fontSize)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        size = static_cast<float>(best);
    }
    // A multiplier and not a size, so that size tags shrink in proportion.
    float k = fontSize > 0 ? size / fontSize : 1.0f;
    // Needed after a search, since its last trial may have been at a size that didn't fit.
    layoutAt(k);
    _resolvedSize = size;

    float total = 0;
    for (const Line& l : lines) total += l.height;
    int a = static_cast<int>(alignment);
    // Alignment counts in rows of three from the top left: 5 is row 1, column 2, the middle right.
    int row = a / 3, col = a % 3;
    // y points up and lines are laid from the top down. Centred on 100 with a total of 40, the
    // first line starts at 120.
    float top = row == 0 ? rect.YMax() : (row == 1 ? rect.Center().y + total * 0.5f : rect.YMin() + total);
    _glyphs.clear();
    bool first = true;
    Rect bounds{0, 0, 0, 0};
    for (const Line& l : lines) {
        float x0 = col == 0 ? rect.XMin() : (col == 1 ? rect.Center().x - l.width * 0.5f : rect.XMax() - l.width);
        // One baseline for the whole line, so runs of different sizes stand on the same height.
        float baseline = top - l.ascent;
        float x = x0;
        for (std::size_t i = l.begin; i < l.end; ++i) {
            const TextRun& run = runs[chars[i].run];
            // Spaces move the pen but make no glyph.
            if (chars[i].c != ' ') _glyphs.push_back({chars[i].c, {x, baseline}, run.size * k, run.bold, run.color});
            x += adv[i];
        }
        Rect lb = Rect::MinMax(x0, top - l.height, x0 + l.width, top);
        if (first)
            bounds = lb;
        else
            bounds = Rect::MinMax(std::min(bounds.XMin(), lb.XMin()), std::min(bounds.YMin(), lb.YMin()),
                                  std::max(bounds.XMax(), lb.XMax()), std::max(bounds.YMax(), lb.YMax()));
        first = false;
        top -= l.height;
    }
    _bounds = bounds;
}

float UiText::ResolvedFontSize() {
    // Lays out for the object's present placement first; an unchanged text comes straight from the
    // cache. Without an object the last result is returned.
    if (gameObject()) Layout(UiLayout::Of(*gameObject()).rect);
    return _resolvedSize;
}

Rect UiText::TextBounds() {
    if (gameObject()) Layout(UiLayout::Of(*gameObject()).rect);
    return _bounds;
}

float UiText::PreferredWidth() {
    // Measured on a separate text with wrapping off and a huge rect, so the longest line counts
    // and this object's cached layout stays as it is.
    UiText probe;
    probe.text = text;
    probe.fontSize = fontSize;
    probe.bold = bold;
    probe.richText = richText;
    probe.wordWrap = false;
    probe.lineSpacing = lineSpacing;
    probe.Layout(Rect{0, 0, 1e9f, 1e9f});
    return probe._bounds.width;
}

void UiText::Emit(const UiPlacement& pl, float alpha, const UiQuad& clipTemplate, UiDrawList& out) {
    // Has to come first: it fills _glyphs and sets the font when there is none.
    Layout(pl.rect);
    if (!_font || !_font->Loaded() || _glyphs.empty()) return;
    Color tint = Tint();
    // Screen pixels per local unit, to rasterise glyphs near their drawn size.
    float pixelScale = glm::length(Vec2(pl.toScreen[0]));
    const auto& atlas = _font->Atlas();
    UiQuad q = clipTemplate;
    q.image = atlas;
    for (const LaidGlyph& lg : _glyphs) {
        Color c = lg.color * tint;
        c.a *= alpha;
        // Tested before GetGlyph, so invisible text takes no room in the atlas.
        if (c.a <= 0) continue;
        const Font::Glyph& g = _font->GetGlyph(lg.c, lg.size * pixelScale, lg.bold);
        if (g.empty) continue;
        // From baked pixels back to local units: size 16 baked at 32 is drawn at half.
        float s = lg.size / g.bakeSize;
        Vec2 mn = lg.pen + g.offset * s;
        Vec2 mx = mn + g.atlasRect.Size() * s;
        // Read after GetGlyph and anew for each glyph, because that call may have made the atlas
        // taller.
        float aw = static_cast<float>(atlas->width), ah = static_cast<float>(atlas->height);
        Vec2 u0{g.atlasRect.x / aw, g.atlasRect.y / ah};
        Vec2 u1{(g.atlasRect.x + g.atlasRect.width) / aw, (g.atlasRect.y + g.atlasRect.height) / ah};
        q.color = c;
        q.corners[0] = pl.ToScreen({mn.x, mn.y});
        q.corners[1] = pl.ToScreen({mx.x, mn.y});
        q.corners[2] = pl.ToScreen({mx.x, mx.y});
        q.corners[3] = pl.ToScreen({mn.x, mx.y});
        q.uvs[0] = {u0.x, u0.y};
        q.uvs[1] = {u1.x, u0.y};
        q.uvs[2] = {u1.x, u1.y};
        q.uvs[3] = {u0.x, u1.y};
        out.quads.push_back(q);
    }
}

}  // namespace engine
