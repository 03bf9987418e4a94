// The drawing surface of the offscreen art generators: RGBA float pixels in
// rows from the top, shapes given as signed distances in pixels, written as
// 8-bit PNG. The link to the stb image writer comes with the library target.
#pragma once
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    float r, g, b, a;
};

inline Rgba Hex(unsigned v, float a = 1) {
    return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f, a};
}
inline Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct Canvas {
    int w, h;
    std::vector<Rgba> px;
    Canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), Rgba{0, 0, 0, 0}) {}
    // Source-over blend of a colour with a coverage.
    void Blend(int x, int y, Rgba c, float cover) {
        if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0) return;
        Rgba& d = px[static_cast<std::size_t>(y * w + x)];
        float a = c.a * std::min(1.0f, cover);
        float out = a + d.a * (1 - a);
        if (out <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
        d.a = out;
    }
    // Fills where the signed distance (pixels, negative inside) is below 0, antialiased,
    // within a box (the whole canvas by default).
    template <class F>
    void Fill(Rgba c, F sdf, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
        if (x1 < 0) x1 = w;
        if (y1 < 0) y1 = h;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) Blend(x, y, c, std::clamp(0.5f - sdf(x + 0.5f, y + 0.5f), 0.0f, 1.0f));
    }
    // Every pixel from a colour function of (u, v) in 0..1.
    template <class F>
    void Paint(F color) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Blend(x, y, color((x + 0.5f) / w, (y + 0.5f) / h), 1);
    }
    bool Save(const std::string& path) const {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h * 4));
        for (std::size_t i = 0; i < px.size(); ++i) {
            out[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(std::clamp(px[i].r, 0.0f, 1.0f) * 255));
            out[i * 4 + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(px[i].g, 0.0f, 1.0f) * 255));
            out[i * 4 + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(px[i].b, 0.0f, 1.0f) * 255));
            out[i * 4 + 3] = static_cast<std::uint8_t>(std::lround(std::clamp(px[i].a, 0.0f, 1.0f) * 255));
        }
        bool ok = stbi_write_png(path.c_str(), w, h, 4, out.data(), w * 4) != 0;
        if (!ok) std::fprintf(stderr, "can't write %s\n", path.c_str());
        return ok;
    }
};

// A box of half sizes (hw, hh) centred on (cx, cy), its corners rounded by r.
inline float Box(float x, float y, float cx, float cy, float hw, float hh, float r = 0) {
    float qx = std::fabs(x - cx) - hw + r, qy = std::fabs(y - cy) - hh + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}
inline float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

}  // namespace art
