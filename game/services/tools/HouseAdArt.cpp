// Writes the house-ad pictures of the local ad network, and the game-over
// screen's coin and fail pictures, as PNG files.
//   game_ads_art <content>/Sprites/Ads [<content>/Sprites/GameOver]
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

// Channels run from 0 to 1; they become bytes only in Save.
struct Rgb {
    float r, g, b;
};
// Takes 0xRRGGBB: for 0xF5C542 red is 0xF5 = 245, so 245 / 255 = 0.96.
Rgb Hex(unsigned v) { return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f}; }
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A canvas that the drawing functions paint back to front: each Fill or Blend goes over what is
// already there, so the order of calls decides what hides what. px and alpha share one index, with
// the top row first as the PNG needs it, while callers work with y going up.
struct Picture {
    int w, h;
    std::vector<Rgb> px;
    // Has to stay declared after px, because the constructor sizes it from px.size() and members
    // are initialised in declaration order.
    std::vector<float> alpha;  // coverage; pictures with a background stay opaque
    Picture(int width, int height, bool clear = false)
        : w(width), h(height), px(static_cast<std::size_t>(width * height)), alpha(px.size(), clear ? 0.0f : 1.0f) {}
    // y runs up from the bottom edge.
    void Blend(int x, int y, Rgb c, float a) {
        // Points outside the picture are dropped, so shapes may hang over an edge without care by
        // the caller.
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        // Turns y over: in a picture 360 high, y = 0 lands in row 359, the last one stored.
        std::size_t i = static_cast<std::size_t>((h - 1 - y) * w + x);
        a = std::min(1.0f, a);
        // The usual "over" blend with colours not multiplied by alpha, hence the division by out.
        // On an opaque pixel out is 1 and this is a plain mix; on a clear one with a = 0.5 the
        // pixel takes the full colour c and alpha 0.5.
        float out = a + alpha[i] * (1 - a);
        px[i] = out > 0 ? Rgb{(c.r * a + px[i].r * alpha[i] * (1 - a)) / out, (c.g * a + px[i].g * alpha[i] * (1 - a)) / out,
                              (c.b * a + px[i].b * alpha[i] * (1 - a)) / out}
                        : px[i];
        // Written last, since the colour above still needs the old alpha.
        alpha[i] = out;
    }
    // Paints a shape given as a signed distance in pixels, negative inside. Coverage is 0.5 minus
    // the distance at the pixel's centre: -0.5 or deeper is full, 0 is half, 0.5 or more is none,
    // which gives an edge one pixel soft. Each call visits the whole picture, however small the
    // shape.
    template <class F>
    void Fill(Rgb c, F sdf, float alpha = 1) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Blend(x, y, c, alpha * std::clamp(0.5f - sdf(x + 0.5f, y + 0.5f), 0.0f, 1.0f));
    }
    // Overwrites colours without blending and leaves alpha alone, so it must come before any
    // shape. The height must be above 1, as h - 1 is the divisor.
    void Gradient(Rgb bottom, Rgb top) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) px[static_cast<std::size_t>((h - 1 - y) * w + x)] = Mix(bottom, top, y / float(h - 1));
    }
    // Darkens the edges, so it is called after the shapes. Nothing changes where dx * dx + dy * dy
    // is at most 0.35. With strength 1.2, the middle of the left edge gives (1 - 0.35) * 1.2 =
    // 0.78, which is capped at 0.7.
    void Vignette(float strength) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float dx = (x - w * 0.5f) / (w * 0.5f), dy = (y - h * 0.5f) / (h * 0.5f);
                float k = std::clamp((dx * dx + dy * dy - 0.35f) * strength, 0.0f, 0.7f);
                Blend(x, y, Rgb{0, 0, 0}, k);
            }
    }
    // Writes 3 or 4 bytes a pixel; without withAlpha the coverage is dropped. Returns false when
    // the file can't be written.
    bool Save(const std::string& path, bool withAlpha = false) const {
        const int n = withAlpha ? 4 : 3;
        std::vector<std::uint8_t> out(static_cast<std::size_t>(w * h * n));
        // Clamped before rounding, so a channel outside 0 to 1 can't wrap around in the byte.
        auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        for (std::size_t i = 0; i < px.size(); ++i) {
            out[i * n + 0] = byte(px[i].r);
            out[i * n + 1] = byte(px[i].g);
            out[i * n + 2] = byte(px[i].b);
            if (withAlpha) out[i * n + 3] = byte(alpha[i]);
        }
        return stbi_write_png(path.c_str(), w, h, n, out.data(), w * n) != 0;
    }
};

// This and the next two return signed distances for Fill: min of two joins them, max cuts, and
// subtracting a number grows the shape with rounded corners.
float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// t is half the thickness: r = 108 with t = 5 covers radii 103 to 113.
float Ring(float x, float y, float cx, float cy, float r, float t) { return std::fabs(Circle(x, y, cx, cy, r)) - t; }
// Takes the centre and half sizes. The first term is the distance outside, the second the depth
// inside. With half sizes 120 and 8, the centre gives -8, and a point 3 past one side and 4 past
// the other gives 5.
float Box(float x, float y, float cx, float cy, float hw, float hh) {
    float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
}
// A crosshair: ring, four ticks with a gap in the middle.
void Reticle(Picture& p, float cx, float cy, float r, Rgb c, float t = 3) {
    p.Fill(c, [&](float x, float y) { return Ring(x, y, cx, cy, r, t); });
    p.Fill(c, [&](float x, float y) {
        // Two thin bars reaching 1.15 r are joined by min, then the negated square cuts out their
        // middle through max. For r = 70 the ticks end 80.5 from the centre and the gap reaches
        // 12.6.
        float a = Box(x, y, cx, cy, r * 1.15f, t * 0.6f), b = Box(x, y, cx, cy, t * 0.6f, r * 1.15f);
        float gap = -Box(x, y, cx, cy, r * 0.18f, r * 0.18f);
        return std::max(std::min(a, b), gap);
    });
}
// Hash noise for stars and sand.
float Hash(int x, int y) {
    // Unsigned arithmetic wraps by definition, so the same x and y give the same value from 0 to 1
    // on each run, and the pictures come out the same.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Sets buildings from left to right until the right edge is passed; the last may hang over it. The
// seed fixes widths and heights. Lit windows depend on their position through Hash, so a different
// seed changes them only by moving the buildings.
void Skyline(Picture& p, Rgb c, float base, unsigned seed, float minH, float maxH, bool windows) {
    float x = 0;
    unsigned s = seed;
    while (x < p.w) {
        s = s * 1664525u + 1013904223u;
        // Widths are whole numbers from 30 to 89.
        float bw = 30 + (s >> 8) % 60;
        // A remainder of 500 with heights from 70 to 200 gives 70 + 0.5 * 130 = 135.
        float bh = minH + ((s >> 16) % 1000) / 1000.0f * (maxH - minH);
        float cx = x + bw * 0.5f;
        p.Fill(c, [&](float px, float py) { return Box(px, py, cx, base + bh * 0.5f - 2, bw * 0.5f, bh * 0.5f); });
        if (windows)
            for (float wy = base + 14; wy < base + bh - 10; wy += 18)
                for (float wx = x + 8; wx < x + bw - 8; wx += 14)
                    if (Hash(int(wx), int(wy)) > 0.62f)
                        p.Fill(Hex(0xF5C66A), [&](float px, float py) { return Box(px, py, wx, wy, 3, 4); }, 0.85f);
        x += bw + 4;
    }
}

// Painted from far to near: sky, stars, moon, skyline, crosshair. The skyline hides any star
// behind it.
void NightOps(const std::string& dir) {
    Picture p(640, 360);
    p.Gradient(Hex(0x0B1530), Hex(0x1E3A6E));
    for (int i = 0; i < 160; ++i) {
        // Stars start at y = 150. A hash of exactly 1 would give x = 640 or y = 360, just outside,
        // and Blend drops it.
        int sx = int(Hash(i, 7) * 640), sy = 150 + int(Hash(i, 13) * 210);
        p.Blend(sx, sy, Rgb{1, 1, 1}, 0.4f + Hash(i, 3) * 0.6f);
    }
    p.Fill(Hex(0xF4EBD0), [](float x, float y) { return Circle(x, y, 520, 290, 38); });
    // A disc in the sky's top colour, shifted right and up, covers part of the moon and leaves a
    // crescent.
    p.Fill(Hex(0x1E3A6E), [](float x, float y) { return Circle(x, y, 536, 302, 34); }, 0.9f);
    Skyline(p, Hex(0x0A0F1C), 0, 11, 70, 200, true);
    Reticle(p, 250, 150, 70, Hex(0xE8484A), 3);
    p.Fill(Hex(0xFF5A4E), [](float x, float y) { return Circle(x, y, 250, 150, 5); });
    p.Vignette(1.2f);
    p.Save(dir + "/NightOps.png");
}

void GoldenScope(const std::string& dir) {
    Picture p(640, 360);
    p.Gradient(Hex(0x3A1F0B), Hex(0x8A4F12));
    // Light rays from the centre.
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            float a = std::atan2(y - 180.0f, x - 320.0f);
            // Twelve waves in a full turn give twelve soft rays, from no tint up to 0.12.
            float ray = 0.5f + 0.5f * std::cos(a * 12);
            p.Blend(x, y, Hex(0xFFD36B), ray * 0.12f);
        }
    // The scope tube, a gold ring and a glass with the crosshair.
    p.Fill(Hex(0x6B4210), [](float x, float y) { return Box(x, y, 320, 180, 280, 34); });
    p.Fill(Hex(0xD9A437), [](float x, float y) { return Box(x, y, 320, 196, 280, 6); }, 0.8f);
    p.Fill(Hex(0xF2C14E), [](float x, float y) { return Circle(x, y, 320, 180, 120); });
    p.Fill(Hex(0xB07A1E), [](float x, float y) { return Ring(x, y, 320, 180, 108, 5); });
    // The dark glass of radius 96 covers the middle of the 120 disc, leaving a gold rim 24 wide
    // with the darker ring inside it.
    p.Fill(Hex(0x14202E), [](float x, float y) { return Circle(x, y, 320, 180, 96); });
    p.Fill(Hex(0x2E5A7A), [](float x, float y) { return Circle(x, y, 300, 205, 40); }, 0.35f);
    Reticle(p, 320, 180, 70, Hex(0xF2C14E), 2.5f);
    for (int i = 0; i < 5; ++i) {
        // Sparkles stand at x = 120, 220 and so on to 520, with y alternating between 300 and 70.
        float sx = 120.0f + i * 100, sy = 300 - (i % 2) * 230.0f;
        p.Fill(Hex(0xFFF1C2), [&](float x, float y) {
            return std::min(Box(x, y, sx, sy, 10, 1.5f), Box(x, y, sx, sy, 1.5f, 10));
        });
    }
    p.Vignette(1.0f);
    p.Save(dir + "/GoldenScope.png");
}

void DailyGift(const std::string& dir) {
    Picture p(640, 360);
    p.Gradient(Hex(0x2A0F45), Hex(0x6B2A8C));
    for (int i = 0; i < 40; ++i) {
        float sx = Hash(i, 1) * 640, sy = Hash(i, 2) * 360, r = 2 + Hash(i, 5) * 4;
        p.Fill(Hex(0xFFE27A), [&](float x, float y) { return Circle(x, y, sx, sy, r); }, 0.5f);
    }
    // The shadow goes first and 10 to the right, so the box drawn next covers most of it.
    p.Fill(Rgb{0, 0, 0}, [](float x, float y) { return Box(x, y, 330, 96, 150, 14); }, 0.3f);
    p.Fill(Hex(0x2BB673), [](float x, float y) { return Box(x, y, 320, 150, 120, 80); });
    p.Fill(Hex(0x38D98C), [](float x, float y) { return Box(x, y, 320, 240, 136, 22); });
    // Runs from y = 68 to 262, so one ribbon spans both the box and the lid, whose top is also at
    // 262.
    p.Fill(Hex(0xF23A5A), [](float x, float y) { return Box(x, y, 320, 165, 18, 97); });
    p.Fill(Hex(0xF23A5A), [](float x, float y) { return Box(x, y, 320, 240, 136, 10); });
    // The bow: two loops.
    p.Fill(Hex(0xFF6A84), [](float x, float y) { return Ring(x, y, 285, 285, 30, 9); });
    p.Fill(Hex(0xFF6A84), [](float x, float y) { return Ring(x, y, 355, 285, 30, 9); });
    p.Fill(Hex(0xF23A5A), [](float x, float y) { return Circle(x, y, 320, 270, 14); });
    // Seven day dots.
    for (int d = 0; d < 7; ++d) {
        float cx = 140 + d * 60.0f;
        // The first three dots are gold and the other four dull.
        p.Fill(d < 3 ? Hex(0xFFD34E) : Hex(0x9B7BB5), [&](float x, float y) { return Circle(x, y, cx, 40, 12); });
    }
    p.Vignette(1.0f);
    p.Save(dir + "/DailyGift.png");
}

void HeliHunt(const std::string& dir) {
    Picture p(640, 360);
    p.Gradient(Hex(0xE0773A), Hex(0xF6C06A));
    p.Fill(Hex(0xFFE9A8), [](float x, float y) { return Circle(x, y, 470, 150, 60); }, 0.9f);
    // Dunes.
    p.Fill(Hex(0xB8642C), [](float x, float y) { return y - (70 + 25 * std::sin(x * 0.012f) + 12 * std::sin(x * 0.031f + 1)); });
    // A height line instead of a shape: y minus the line is negative below it, so everything under
    // the curve is filled. This dune lies between y = 17 and 53 and is drawn after the higher one,
    // so it stands in front.
    p.Fill(Hex(0x8E4A22), [](float x, float y) { return y - (35 + 18 * std::sin(x * 0.018f + 2)); });
    // The helicopter: body, tail, rotor and skids.
    const Rgb ink = Hex(0x2A1A14);
    // A weighted mix of a circle and a box gives a rounded body. Along the middle its edge lies
    // where 0.7 * (d - 40) + 0.3 * (d - 55) = 0, at d = 44.5; upward the same sum with 26 gives
    // 35.8.
    p.Fill(ink, [](float x, float y) { return Circle(x, y, 330, 220, 40) * 0.7f + Box(x, y, 330, 220, 55, 26) * 0.3f; });
    p.Fill(ink, [](float x, float y) { return Box(x, y, 420, 228, 70, 7); });
    p.Fill(ink, [](float x, float y) { return Box(x, y, 488, 240, 6, 20); });
    p.Fill(ink, [](float x, float y) { return Box(x, y, 330, 268, 110, 3); });
    p.Fill(ink, [](float x, float y) { return Box(x, y, 330, 258, 4, 10); });
    p.Fill(ink, [](float x, float y) { return Box(x, y, 330, 176, 50, 3); });
    p.Fill(ink, [](float x, float y) { return std::min(Box(x, y, 305, 186, 3, 8), Box(x, y, 355, 186, 3, 8)); });
    p.Fill(Hex(0x8FC3D9), [](float x, float y) { return Circle(x, y, 300, 226, 16); }, 0.8f);
    Reticle(p, 330, 220, 95, Hex(0xC81E2A), 3);
    // Rotor blur.
    for (int i = 0; i < 3; ++i) {
        float a = i * kPi / 3;
        p.Fill(ink, [&](float x, float y) {
            // Stretching dy by 6 before the turn flattens the blades' circle as if seen nearly
            // from the side. The blade at 60 degrees reaches 60 across but only 104 / 6, about 17,
            // up.
            float dx = x - 330, dy = (y - 268) * 6;
            float along = dx * std::cos(a) + dy * std::sin(a), across = -dx * std::sin(a) + dy * std::cos(a);
            return Box(along, across, 0, 0, 120, 8);
        }, 0.25f);
    }
    p.Vignette(0.9f);
    p.Save(dir + "/HeliHunt.png");
}

// ---- game-over pictures

void Coin(const std::string& dir) {
    // Starts transparent and is saved with alpha, so the area round the coin stays clear. No
    // vignette here: it would blend black into the clear corners.
    Picture p(128, 128, true);
    p.Fill(Hex(0xA8701A), [](float x, float y) { return Circle(x, y, 64, 62, 58); });
    // Both discs end at y = 120, but this one starts at 12 and the darker one at 4, so the dark
    // shows as a thick lower rim.
    p.Fill(Hex(0xF5C542), [](float x, float y) { return Circle(x, y, 64, 66, 54); });
    p.Fill(Hex(0xD99A2B), [](float x, float y) { return Ring(x, y, 64, 66, 42, 4); });
    // A star stamped in the middle.
    p.Fill(Hex(0xC9861F), [](float x, float y) {
        float dx = x - 64, dy = y - 66, a = std::atan2(dy, dx), r = std::hypot(dx, dy);
        // Position within one fifth of a turn, from 0 to 1. Adding 2.5 pi keeps the angle
        // positive, as fmod would otherwise return negative values, and puts one point of the star
        // straight up.
        float k = std::fmod(a + kPi * 2.5f, kPi * 2 / 5) / (kPi * 2 / 5);
        // edge runs from 30 at the ends of a fifth to 16 in its middle, so the star's radius goes
        // from 30 - 18 = 12 in the notches to 30 - 9.6 = 20.4 at the points.
        float edge = 16 + 14 * std::fabs(k - 0.5f) * 2;
        return r - (30 - edge * 0.6f);
    });
    p.Fill(Hex(0xFFF3C4), [](float x, float y) { return Circle(x, y, 44, 92, 10); }, 0.7f);
    p.Save(dir + "/Coin.png", true);
}

void FailAmmo(const std::string& dir) {
    Picture p(640, 400);
    p.Gradient(Hex(0x1A0E0C), Hex(0x4A1E16));
    Reticle(p, 470, 250, 110, Hex(0x6A2A20), 3);
    // The empty magazine, tipped over.
    const float c = std::cos(-0.35f), s = std::sin(-0.35f);
    // Turns the sample point about (250, 190) instead of the shape, so the magazine is described
    // upright. Turning the points by -0.35 radians makes the drawn shape lean about 20 degrees to
    // the left.
    auto mag = [&](float x, float y, float hw, float hh) {
        float dx = x - 250, dy = y - 190;
        return Box(dx * c - dy * s, dx * s + dy * c, 0, 0, hw, hh);
    };
    p.Fill(Hex(0x2B2F36), [&](float x, float y) { return mag(x, y, 70, 130); });
    // Leaves a wall of 18 on each side of the outer box.
    p.Fill(Hex(0x14171C), [&](float x, float y) { return mag(x, y, 52, 112); });
    p.Fill(Hex(0x3C424C), [&](float x, float y) {
        float dx = x - 250, dy = y - 190;
        return Box(dx * c - dy * s, dx * s + dy * c, 0, 124, 64, 10);
    });
    // Spent brass on the floor.
    const float casings[][3] = {{420, 70, 0.3f}, {480, 58, -0.6f}, {545, 80, 1.1f}, {380, 52, 1.6f}};
    // Each row is the centre x, the centre y and the angle in radians.
    for (const auto& k : casings) {
        float kc = std::cos(k[2]), ks = std::sin(k[2]);
        p.Fill(Hex(0xC9962E), [&](float x, float y) {
            float dx = x - k[0], dy = y - k[1];
            // Subtracting 4 rounds the corners and grows the half sizes from 26 by 9 to 30 by 13.
            return Box(dx * kc - dy * ks, dx * ks + dy * kc, 0, 0, 26, 9) - 4;
        });
        p.Fill(Hex(0x8A6420), [&](float x, float y) {
            float dx = x - k[0], dy = y - k[1];
            // The rim uses the same turn, with its centre 24 back along the casing, so it stays at
            // the end at any angle.
            return Box(dx * kc - dy * ks, dx * ks + dy * kc, -24, 0, 4, 10);
        });
    }
    // Shades everything below y = 30, including the end of a casing that reaches down there,
    // because it is drawn after them.
    p.Fill(Hex(0x0D0707), [](float, float y) { return y - 30; }, 0.6f);
    p.Vignette(1.1f);
    p.Save(dir + "/FailAmmo.png");
}

void FailCivilian(const std::string& dir) {
    Picture p(640, 400);
    p.Gradient(Hex(0x10161F), Hex(0x2C3A4E));
    Skyline(p, Hex(0x0B1018), 0, 5, 40, 120, false);
    // A passer-by with a shopping bag.
    const Rgb body = Hex(0xD8D2C4);
    p.Fill(body, [](float x, float y) { return Circle(x, y, 320, 290, 36); });
    p.Fill(body, [](float x, float y) { return Box(x, y, 320, 180, 52, 70) - 18; });
    // The legs reach up to y = 118 and the body down to 92, so they overlap and leave no gap.
    p.Fill(body, [](float x, float y) { return std::min(Box(x, y, 298, 70, 14, 48), Box(x, y, 342, 70, 14, 48)); });
    p.Fill(Hex(0x6FA8DC), [](float x, float y) { return Box(x, y, 400, 150, 26, 30) - 4; });
    p.Fill(body, [](float x, float y) { return Box(x, y, 378, 196, 8, 40); });
    // The red "never" sign over them.
    p.Fill(Hex(0xE8484A), [](float x, float y) { return Ring(x, y, 320, 200, 150, 14); });
    p.Fill(Hex(0xE8484A), [](float x, float y) {
        // Turned by 45 degrees, the bar rises from lower left to upper right. Its half length of
        // 148 ends within the ring, which covers radii 136 to 164.
        float dx = x - 320, dy = y - 200, a = kPi / 4;
        return Box(dx * std::cos(a) + dy * std::sin(a), -dx * std::sin(a) + dy * std::cos(a), 0, 0, 148, 13);
    });
    p.Vignette(1.0f);
    p.Save(dir + "/FailCivilian.png");
}

}  // namespace

// The second folder is optional; without it only the four ad pictures are drawn. The PNG writer
// creates no folders, so the ones given must exist.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: game_ads_art <content>/Sprites/Ads [<content>/Sprites/GameOver]\n");
        return 2;
    }
    std::string dir = argv[1];
    NightOps(dir);
    GoldenScope(dir);
    DailyGift(dir);
    HeliHunt(dir);
    if (argc > 2) {
        std::string over = argv[2];
        Coin(over);
        FailAmmo(over);
        FailCivilian(over);
    }
    return 0;
}
