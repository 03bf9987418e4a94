/*
 * Turns sprites and filled images into textured quads. A sprite resolves its pixel rect to uv
 * coordinates; an image first fits its drawn rect, then describes its fill in normalised 0..1
 * coordinates. The same normalised corner goes through both the local and the uv mapping, so a
 * partial fill crops the picture instead of squeezing it. Quads are appended in screen space to
 * the caller's draw list, with colour, image and clip taken from a template.
 */
#include <algorithm>
#include <cmath>

#include "engine_data/Assets.hpp"
#include "engine_ui/Graphics.hpp"

namespace engine {

// ---- Sprite ----------------------------------------------------------------

Rect Sprite::PixelRect() const {
    // A rect with no area stands for the whole image. One with an area is used even when no image
    // is set.
    if (rect.width > 0 && rect.height > 0) return rect;
    if (!image) return Rect{0, 0, 0, 0};
    return Rect{0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
}

Rect Sprite::UvRect() const {
    if (!image || image->width <= 0 || image->height <= 0) return Rect{0, 0, 1, 1};
    // A 32x64 cell at (32, 0) in a 128x64 image gives x 0.25, y 0, width 0.25, height 1.
    Rect p = PixelRect();
    float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
    return Rect{p.x / w, p.y / h, p.width / w, p.height / h};
}

float Sprite::Aspect() const {
    Rect p = PixelRect();
    // Falling back to 1 keeps DrawnRect from dividing by zero.
    return (p.width > 0 && p.height > 0) ? p.width / p.height : 1.0f;
}

// ---- SpriteAtlas -------------------------------------------------------------

void SpriteAtlas::Add(const std::string& name, Sprite sprite) {
    // The key overrides whatever name the sprite carried; a second Add under the same name
    // replaces the first.
    sprite.name = name;
    _sprites[name] = std::move(sprite);
}

std::optional<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    auto it = _sprites.find(name);
    if (it == _sprites.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> SpriteAtlas::Names() const {
    std::vector<std::string> out;
    out.reserve(_sprites.size());
    for (const auto& [name, s] : _sprites) out.push_back(name);
    return out;
}


// ---- UiImage -----------------------------------------------------------------

namespace {

void PutQuad(UiDrawList& out, const UiQuad& tmpl, const UiPlacement& pl, const Vec2 local[4], const Vec2 uv[4]) {
    UiQuad q = tmpl;
    for (int i = 0; i < 4; ++i) {
        q.corners[i] = pl.ToScreen(local[i]);
        q.uvs[i] = uv[i];
    }
    out.quads.push_back(std::move(q));
}

// The boundary point of the unit square seen from its centre at an angle (degrees).
Vec2 SquareEdge(float degrees) {
    // Stretches the unit direction until its larger component is 0.5: 45 degrees gives (0.707,
    // 0.707) and lands on the corner (1, 1). The larger component is at least 0.7, so the division
    // holds.
    float a = degrees * 3.14159265358979f / 180.0f;
    Vec2 d{std::cos(a), std::sin(a)};
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return Vec2(0.5f) + d * (0.5f / m);
}

}  // namespace

Rect UiImage::DrawnRect(const Rect& rect) const {
    if (!preserveAspect || !sprite || rect.width <= 0 || rect.height <= 0) return rect;
    float aspect = sprite.Aspect();
    float w = rect.width, h = rect.height;
    // The side that is too long gives way: a square sprite in 200x100 is drawn 100x100, centred.
    if (w / h > aspect)
        w = h * aspect;
    else
        h = w / aspect;
    return Rect::FromCenter(rect.Center(), {w, h});
}

void UiImage::Emit(const UiPlacement& pl, float alpha, const UiQuad& clipTemplate, UiDrawList& out) {
    Color c = color * Tint();
    c.a *= alpha;
    if (c.a <= 0.0f) return;
    Rect r = DrawnRect(pl.rect);
    if (r.width <= 0 || r.height <= 0) return;
    UiQuad tmpl = clipTemplate;
    tmpl.color = c;
    tmpl.image = sprite.image;
    Rect uvr = sprite.UvRect();

    // Normalised (0..1 over the drawn rect) to local and uv.
    auto local = [&](Vec2 n) { return Vec2{r.x + n.x * r.width, r.y + n.y * r.height}; };
    auto uv = [&](Vec2 n) { return Vec2{uvr.x + n.x * uvr.width, uvr.y + n.y * uvr.height}; };
    auto box = [&](Vec2 n0, Vec2 n1) {
        Vec2 ns[4] = {{n0.x, n0.y}, {n1.x, n0.y}, {n1.x, n1.y}, {n0.x, n1.y}};
        Vec2 l[4], u[4];
        for (int i = 0; i < 4; ++i) {
            l[i] = local(ns[i]);
            u[i] = uv(ns[i]);
        }
        PutQuad(out, tmpl, pl, l, u);
    };

    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    // A simple image ignores fillAmount; a full one takes the same single quad, whatever its fill
    // method.
    if (imageType == UiImageType::Simple || f >= 1.0f) {
        box({0, 0}, {1, 1});
        return;
    }
    if (f <= 0.0f) return;

    switch (fillMethod) {
    case UiFillMethod::Horizontal:
        // At f = 0.25 from the right the box runs from 0.75 to 1.
        if (fillOrigin == UiFillOrigin::Right)
            box({1 - f, 0}, {1, 1});
        else
            box({0, 0}, {f, 1});
        return;
    case UiFillMethod::Vertical:
        if (fillOrigin == UiFillOrigin::Top)
            box({0, 1 - f}, {1, 1});
        else
            box({0, 0}, {1, f});
        return;
    case UiFillMethod::Radial360: {
        // A fan around the centre: start edge point, the square's corners swept
        // over, end edge point. Pairs of fan triangles share one quad
        // (centre, a, b, c), which the renderer splits as (0,1,2) and (0,2,3).
        static const float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
        float start = kStart[std::clamp(fillOrigin, 0, 3)];
        float dir = fillClockwise ? -1.0f : 1.0f;
        float sweep = f * 360.0f;
        std::vector<float> cuts;
        for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
            // How far along the sweep the corner lies. Adding 720 keeps fmod's operand positive,
            // as corner minus start spans -135 to 405. From the top clockwise, corner 45 gives
            // 765, so 45 degrees in.
            float s = std::fmod((corner - start) * dir + 720.0f, 360.0f);
            if (s > 0.0f && s < sweep) cuts.push_back(s);
        }
        std::sort(cuts.begin(), cuts.end());
        std::vector<Vec2> pts;
        // A quarter from the top clockwise yields (0.5, 1), (1, 1) and (1, 0.5), which makes one
        // quad.
        pts.push_back(SquareEdge(start));
        for (float s : cuts) pts.push_back(SquareEdge(start + dir * s));
        pts.push_back(SquareEdge(start + dir * sweep));
        const Vec2 centre{0.5f, 0.5f};
        for (std::size_t i = 0; i + 1 < pts.size(); i += 2) {
            // With no third point left, b is repeated and the quad's second triangle has no area.
            Vec2 a = pts[i], b = pts[i + 1], d = (i + 2 < pts.size()) ? pts[i + 2] : pts[i + 1];
            Vec2 ns[4] = {centre, a, b, d};
            Vec2 l[4], u[4];
            for (int k = 0; k < 4; ++k) {
                l[k] = local(ns[k]);
                u[k] = uv(ns[k]);
            }
            PutQuad(out, tmpl, pl, l, u);
        }
        return;
    }
    }
}

}  // namespace engine
