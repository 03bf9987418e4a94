#pragma once
// Drawable UI elements: images (with fills) and rich-text labels, the sprites
// they show, the sprite atlas of named pictures and the glyph-atlas font.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Glm.hpp"
#include "engine_math/Rect.hpp"
#include "engine_ui/DrawList.hpp"
#include "engine_ui/Layout.hpp"

namespace engine {

// A picture: an image and, optionally, a sub-rectangle of it in pixels
// (origin bottom-left). An empty rectangle means the whole image.
struct Sprite {
    std::shared_ptr<const Image> image;
    Rect rect{0, 0, 0, 0};
    std::string name;

    explicit operator bool() const { return image != nullptr; }
    Rect PixelRect() const;      // the sub-rectangle, or the whole image
    Rect UvRect() const;         // the same in 0..1 texture coordinates
    float Aspect() const;        // width / height; 1 when unknown
};

// Named pictures. Content form ({"type": "SpriteAtlas", ...} under content):
//   {"type": "SpriteAtlas", "sprites": ["Sprites/Store/M24", {"name": "Tab", "path": "Sprites/Ui/Tabs", "rect": [0,0,64,32]}]}
// or just the list itself: ["Sprites/Store/M24", ...]. A string entry takes the
// picture's file name as its name.
class SpriteAtlas {
public:
    void Add(const std::string& name, Sprite sprite);
    // The picture of this name, or none.
    std::optional<Sprite> GetSprite(const std::string& name) const;
    bool Has(const std::string& name) const { return _sprites.count(name) != 0; }
    std::size_t Count() const { return _sprites.size(); }
    std::vector<std::string> Names() const;

    // Loads (and caches) an atlas by content path; null when missing.
    static std::shared_ptr<SpriteAtlas> Load(const std::string& path);
    // One picture of an atlas, the same as Load(path)->GetSprite(name), without loading the
    // atlas's other pictures; none when the atlas or the name is missing.
    static std::optional<Sprite> Find(const std::string& path, const std::string& name);

private:
    std::map<std::string, Sprite> _sprites;
};

// Base of everything the UI draws. Graphics with raycastTarget take touches.
class UiGraphic : public Component {
public:
    Color color = Color::White;
    bool raycastTarget = true;

    // Multiplied into the colour by buttons (press and disabled tints).
    void SetTint(Color tint) { _tint = tint; }
    Color Tint() const { return _tint; }

    // Appends this graphic's quads for a placement; alpha is the canvas-group alpha.
    virtual void Emit(const UiPlacement& placement, float alpha, const UiQuad& clipTemplate, UiDrawList& out) = 0;

private:
    Color _tint = Color::White;
};

enum class UiImageType { Simple = 0, Filled = 1 };
enum class UiFillMethod { Horizontal = 0, Vertical = 1, Radial360 = 2 };
// Fill origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
// Radial360 0 bottom, 1 right, 2 top, 3 left.
namespace UiFillOrigin {
constexpr int Left = 0, Right = 1;
constexpr int Bottom = 0, Top = 1;
constexpr int RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3;
}  // namespace UiFillOrigin

class UiImage : public UiGraphic {
public:
    Sprite sprite;
    // "type" is taken by the component kind in content, hence imageType.
    UiImageType imageType = UiImageType::Simple;
    UiFillMethod fillMethod = UiFillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // 0..1, used by Filled
    bool fillClockwise = true;
    bool preserveAspect = false;

    void SetSprite(Sprite s) { sprite = std::move(s); }
    // The rectangle actually drawn (local space), after preserveAspect.
    Rect DrawnRect(const Rect& rect) const;

    void Emit(const UiPlacement& placement, float alpha, const UiQuad& clipTemplate, UiDrawList& out) override;
    const char* TypeName() const override { return "UiImage"; }
};

// One run of rich text with a single style.
struct TextRun {
    std::string text;  // UTF-8
    Color color = Color::White;
    float size = 32;
    bool bold = false;
    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits rich text into styled runs. Tags: <color=#RRGGBB[AA]> or a colour
// name (white, black, red, green, blue, yellow, cyan, magenta, grey, gray),
// <size=n> (canvas units), <b>, and their closers. Anything that is not a
// well-formed known tag stays as literal text.
std::vector<TextRun> ParseRichText(std::string_view text, const TextRun& base);

// A TrueType font rasterised on demand into one RGBA glyph atlas (white, coverage
// in alpha). Regular and bold faces share the atlas.
// What a font file's structure allows: `ok` false with the problem when it
// can't be used at all; a bad kerning table is only left unused.
struct FontCheck {
    bool ok = false;
    std::string problem;
    bool kernUsable = true;
    bool gposUsable = true;
};

class Font {
public:
    // Checks every table, glyph and lookup the rasteriser can reach lies inside
    // the file (a truncated or hostile font would make it read past the end).
    static FontCheck Check(const unsigned char* data, std::size_t size);

    struct Glyph {
        Rect atlasRect;      // pixels in the atlas (bottom-left origin)
        Vec2 offset;         // bitmap's bottom-left relative to the pen on the baseline, at bakeSize
        float bakeSize = 0;  // pixel size it was rasterised at
        bool empty = true;   // whitespace
    };

    // Loads the regular and bold TTF files; false (and logged) when unreadable.
    bool Load(const std::string& regularPath, const std::string& boldPath);
    // The same from font bytes (`name` for messages); a bad bold face falls back to the regular one.
    bool LoadData(std::vector<unsigned char> regular, std::vector<unsigned char> bold, const std::string& name);
    bool Loaded() const { return !_regular.empty(); }

    // Metrics at a size in units (em size).
    float Ascent(float size, bool bold) const;
    float Descent(float size, bool bold) const;  // negative
    float LineHeight(float size, bool bold) const;
    float Advance(char32_t c, float size, bool bold) const;
    float Kerning(char32_t a, char32_t b, float size, bool bold) const;

    // The glyph rasterised for a target pixel size (rounded up to a bake bucket).
    const Glyph& GetGlyph(char32_t c, float pixelSize, bool bold);
    const std::shared_ptr<Image>& Atlas() const { return _atlas; }
    // Changes when the atlas grows or is cleared: texture coordinates handed
    // out before then are stale.
    int Generation() const { return _generation; }

    // The bundled DejaVu font: content Fonts/DejaVuSans.ttf first, then the system copy.
    static std::shared_ptr<Font> Default();

    ~Font();
    Font();

private:
    struct Face;
    Face* FaceOf(bool bold) const;
    bool Place(int w, int h, int& x, int& y);

    std::vector<unsigned char> _regular, _bold;
    std::unique_ptr<Face> _faceRegular, _faceBold;
    std::shared_ptr<Image> _atlas;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;
    int _penX = 1, _penY = 1, _rowHeight = 0;
    int _generation = 0;
};

enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

class UiText : public UiGraphic {
public:
    UiText() { raycastTarget = false; }

    std::string text;
    float fontSize = 32;  // canvas units (em size)
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = true;
    bool richText = true;
    // Shrinks the size (down to minFontSize) until the text fits its rectangle.
    bool bestFit = false;
    float minFontSize = 10;
    float lineSpacing = 1.0f;

    void SetText(std::string t) { text = std::move(t); }

    // The size used after best fit, for the current rectangle.
    float ResolvedFontSize();
    // Bounds of the laid-out glyph boxes in local space (origin at the pivot).
    Rect TextBounds();
    // The width the text would take on one line at fontSize.
    float PreferredWidth();

    void Emit(const UiPlacement& placement, float alpha, const UiQuad& clipTemplate, UiDrawList& out) override;
    const char* TypeName() const override { return "UiText"; }

    struct LaidGlyph {
        char32_t c;
        Vec2 pen;  // baseline pen position, local space
        float size;
        bool bold;
        Color color;
    };

private:
    void Layout(const Rect& rect);
    std::shared_ptr<Font> _font;
    // Layout cache, rebuilt when any input changes.
    std::string _cacheText;
    Rect _cacheRect{-1, -1, -1, -1};
    float _cacheSize = -1, _cacheMin = -1, _cacheSpacing = -1;
    int _cacheFlags = -1;
    Color _cacheColor{-1, -1, -1, -1};
    float _resolvedSize = 0;
    Rect _bounds;
    std::vector<LaidGlyph> _glyphs;
};

}  // namespace engine
