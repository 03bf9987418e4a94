// Writes the menu's map pictures (one per map page: four zones of five levels,
// a trail between the twenty markers) and the small menu icons, as PNG files.
//   game_ui_menu_art <content>
// The marker positions are the ones the menu panel places its markers at
// (game/ui/tools/make_menu_screens.py): change both together.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Channels run from 0 to 1. Scale can push them above 1; Picture::Save clamps them when writing.
struct Rgb {
    float r, g, b;
};
// t = 0 gives a and t = 1 gives b; t isn't clamped here.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }
// Takes 0xRRGGBB: 0x4F6B34 splits into 79, 107 and 52, giving about 0.31, 0.42 and 0.20.
Rgb Hex(unsigned v) { return {((v >> 16) & 255) / 255.0f, ((v >> 8) & 255) / 255.0f, (v & 255) / 255.0f}; }
// Eases from 0 at e0 to 1 at e1 with flat ends: a quarter of the way gives 0.156, halfway gives
// 0.5. The two edges must differ, or the division is by zero.
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Deterministic value noise.
float Hash(int x, int y, int seed) {
    // The arithmetic is unsigned so that overflow wraps in a defined way, also for negative
    // coordinates. The same inputs give the same picture on each run.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + static_cast<unsigned>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps the low 24 bits, which a float holds exactly, so the result lies from 0 to 1
    // inclusive.
    return ((h ^ (h >> 16)) & 0xFFFFFF) / float(0xFFFFFF);
}
// Blends the hash values at the four corners of the grid cell around the point. Neighbouring cells
// share corners, so the result has no seams.
float Noise(float x, float y, int seed) {
    // floor, not a plain cast, so that negative coordinates still give a fraction from 0 to 1.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed), c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
// Adds four layers of noise, each finer and half as strong as the one before.
float Fbm(float x, float y, int seed) {
    float sum = 0, amp = 0.5f;
    for (int o = 0; o < 4; ++o) {
        sum += amp * Noise(x, y, seed + o * 17);
        // A factor of exactly 2 would put the coarse grid's corners on corners of the finer grids;
        // 2.03 lets them drift apart.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    // The weights 0.5 + 0.25 + 0.125 + 0.0625 add up to 0.9375, so dividing by that brings the sum
    // back to 0 to 1.
    return sum / 0.9375f;
}

// An RGBA canvas stored with the top row first and colour not multiplied by alpha. At and Blend
// take y from the top; Disc, Triangle and Box take y from the bottom and flip it themselves.
struct Picture {
    int w, h;
    std::vector<std::array<float, 4>> px;
    Picture(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height), {0, 0, 0, 0}) {}
    // No bounds check: callers stay inside the picture or go through Blend, which drops outside
    // pixels.
    std::array<float, 4>& At(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
    void Blend(int x, int y, Rgb c, float a) {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
        auto& d = At(x, y);
        a = std::min(a, 1.0f);
        // Colours are weighted by alpha and divided by the new total. White at 0.5 over an empty
        // pixel stays pure white with alpha 0.5, so icon edges don't darken.
        float out = a + d[3] * (1 - a);
        if (out <= 0) return;
        d[0] = (c.r * a + d[0] * d[3] * (1 - a)) / out;
        d[1] = (c.g * a + d[1] * d[3] * (1 - a)) / out;
        d[2] = (c.b * a + d[2] * d[3] * (1 - a)) / out;
        d[3] = out;
    }
    // Antialiased disc, centre and radius in pixels (y counted from the bottom).
    void Disc(float cx, float cy, float r, Rgb c, float a = 1) {
        // The loop reaches one pixel past the radius to take in the soft edge.
        for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
            for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
                // Distance from the pixel centre to the rim, negative inside. Coverage is full
                // half a pixel inside, 0.5 on the rim and zero half a pixel outside.
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r;
                Blend(x, h - 1 - y, c, a * std::clamp(0.5f - d, 0.0f, 1.0f));
            }
    }
    // size is half the height and half the base width. The half width falls from size at the
    // bottom to size / 2 in the middle and zero at the tip. Edges are hard, without smoothing.
    void Triangle(float cx, float cy, float size, Rgb c) {
        for (int y = static_cast<int>(cy - size); y <= static_cast<int>(cy + size); ++y)
            for (int x = static_cast<int>(cx - size); x <= static_cast<int>(cx + size); ++x) {
                float ly = (y + 0.5f - cy) / size;  // -1 bottom .. 1 top
                float half = (1 - ly) * 0.5f;
                float lx = std::fabs(x + 0.5f - cx) / size;
                if (ly >= -1 && ly <= 1 && lx <= half) Blend(x, h - 1 - y, c, 1);
            }
    }
    // The upper bounds are left out, so boxes that share an edge don't overlap, like the house
    // body ending at y + 5 and the roof starting there.
    void Box(float x0, float y0, float x1, float y1, Rgb c, float a = 1) {
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x) Blend(x, h - 1 - y, c, a);
    }
    // Packs the pixels as four bytes each, so a row is w * 4 bytes long. A channel of 0.5 becomes
    // 128. Returns false if the file can't be written.
    bool Save(const std::string& path) const {
        std::vector<std::uint8_t> out(px.size() * 4);
        for (std::size_t i = 0; i < px.size(); ++i)
            for (int k = 0; k < 4; ++k) out[i * 4 + k] = static_cast<std::uint8_t>(std::lround(std::clamp(px[i][k], 0.0f, 1.0f) * 255));
        return stbi_write_png(path.c_str(), w, h, 4, out.data(), w * 4) != 0;
    }
};

// ---- the map page

// Holder units: 900 x 2700: four zones of 450 stacked from the bottom, with a
// zone's height of land below and above, so a tall frame never shows an edge.
constexpr float kHolderW = 900, kHolderH = 2700, kZoneH = 450;
// Must stay equal to kHolderH / kZoneH: 2700 / 450 = 6.
constexpr int kBands = 6;  // land below, the four zones, land above
// Both sides use the same scale, 512 / 900 = 1536 / 2700, so round shapes stay round when the page
// fills the holder.
constexpr int kPicW = 512, kPicH = 1536;

struct Point {
    float x, y;
};

// Marker i in holder units from the holder's bottom-left corner.
Point Marker(int i) {
    // Offsets from the holder's centre line. Odd zones mirror them, so the trail swings from side
    // to side.
    static const float xs[5] = {-260, -60, 170, 300, 120};
    // Marker 7 is zone 1, k = 2: x = -170 + 450 = 280 and y = 450 * 2 + 70 + 156 = 1126. The zone
    // + 1 skips the strip of land below the first zone.
    int zone = i / 5, k = i % 5;
    float x = zone % 2 == 0 ? xs[k] : -xs[k];
    return {x + kHolderW / 2, kZoneH * (zone + 1) + 70 + 78 * k};
}
Point ToPixels(Point p) { return {p.x / kHolderW * kPicW, p.y / kHolderH * kPicH}; }

enum class Theme { Coast, Desert, Jungle, Snow, City };

// What feature and feature2 colour depends on the theme: feature2 is sea on Coast, scrub in
// Desert, river in Jungle, ridges in Snow and parks in City.
struct Palette {
    Rgb ground, ground2, feature, feature2;
};

Palette PaletteOf(Theme t, bool dusk) {
    Palette p{};
    switch (t) {
        case Theme::Coast: p = {Hex(0x9DB36A), Hex(0xC9B98A), Hex(0x4F6B34), Hex(0x2E6E9E)}; break;
        case Theme::Desert: p = {Hex(0xD9A766), Hex(0xE6C28A), Hex(0xA8643A), Hex(0x6F8F4A)}; break;
        case Theme::Jungle: p = {Hex(0x3F7F3A), Hex(0x5E9A45), Hex(0x1F4D24), Hex(0x3A8FA8)}; break;
        case Theme::Snow: p = {Hex(0xE4ECF2), Hex(0xC4D3DE), Hex(0x2F5140), Hex(0x8FA9BC)}; break;
        case Theme::City: p = {Hex(0x8A8F96), Hex(0x6E737A), Hex(0xB9BDC2), Hex(0x4C8A4A)}; break;
    }
    // Dusk pulls the ground 18% towards the tint and darkens it to 82%; features are just
    // darkened, to 85%.
    if (dusk) {
        Rgb tint = Hex(0xF0A070);
        p.ground = Scale(Mix(p.ground, tint, 0.18f), 0.82f);
        p.ground2 = Scale(Mix(p.ground2, tint, 0.18f), 0.82f);
        p.feature = Scale(p.feature, 0.85f);
        p.feature2 = Scale(p.feature2, 0.85f);
    }
    return p;
}

// Colour of one pixel, with x and y in pixels from the bottom left. The noise n both mixes the two
// ground colours and, at the end, varies the brightness.
Rgb GroundAt(Theme t, const Palette& pal, float x, float y, int seed) {
    float n = Fbm(x / 90.0f, y / 90.0f, seed);
    Rgb c = Mix(pal.ground, pal.ground2, Smooth(0.35f, 0.75f, n));
    switch (t) {
        case Theme::Coast: {
            // Sea along the left edge, a sandy shore.
            float shore = 90 + 60 * Fbm(y / 120.0f, 3.1f, seed + 5);
            // The shore lies between 90 and 150 pixels from the left. The sea lightens over its
            // last 60 pixels, then 14 pixels of sand follow.
            if (x < shore) c = Mix(pal.feature2, Hex(0x5FA8D3), Smooth(shore - 60, shore, x));
            else if (x < shore + 14) c = Hex(0xE9DDB0);
            break;
        }
        case Theme::Desert: {
            float dunes = std::sin((x * 0.6f + y) / 38.0f + 4 * Fbm(x / 200.0f, y / 200.0f, seed + 9));
            // The sine is remapped to 0 to 1, so dune stripes darken the ground by at most a
            // quarter of the mix.
            c = Mix(c, Scale(pal.ground, 0.88f), 0.25f * (dunes * 0.5f + 0.5f));
            break;
        }
        case Theme::Jungle: {
            // A river winding up the page.
            float river = kPicW * 0.78f + 70 * std::sin(y / 95.0f + seed) + 30 * Fbm(y / 60.0f, 1.7f, seed + 3);
            // Measured sideways, not at right angles to the flow. Water is lightest in the middle
            // and reaches 20 pixels out; the bank fills the next 6.
            float d = std::fabs(x - river);
            if (d < 20) c = Mix(pal.feature2, Hex(0x6FC0D0), 1 - d / 20);
            else if (d < 26) c = Hex(0x8A7A4A);
            break;
        }
        case Theme::Snow: {
            // y varies twice as fast as x, so the ridges come out wide and flat.
            float ridge = Fbm(x / 60.0f, y / 30.0f, seed + 11);
            c = Mix(c, pal.feature2, 0.35f * Smooth(0.55f, 0.8f, ridge));
            break;
        }
        case Theme::City: {
            // Blocks between streets; some blocks are parks.
            float bx = std::fmod(x + 1000, 64.0f), by = std::fmod(y + 1000, 56.0f);
            bool street = bx < 10 || by < 10;
            // The block number uses the same +1000 offset as the remainders above, so one block
            // keeps one random pick. At x = 30, 1030 is 6 into column 16, which is street.
            int cx = static_cast<int>((x + 1000) / 64), cy = static_cast<int>((y + 1000) / 56);
            float pick = Hash(cx, cy, seed);
            if (street) c = Hex(0x4A4E55);
            else if (pick < 0.15f) c = pal.feature2;
            else c = Mix(pal.feature, pal.ground, pick);
            break;
        }
    }
    // Brightness runs from 0.92 to 1.08.
    return Scale(c, 0.92f + 0.16f * n);
}

void Decorate(Picture& pic, Theme t, const Palette& pal, float y0, float y1, int seed) {
    // Scatter features on a jittered grid, away from the trail's edges.
    for (float gy = y0 + 12; gy < y1 - 6; gy += 26)
        for (float gx = 8; gx < kPicW - 8; gx += 26) {
            int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
            float r = Hash(ix, iy, seed);
            // Leaves about 58% of the cells empty. In the rest, r also picks the kind and size of
            // feature: in Desert 0.1 is a mesa of radius 14, while 0.15 is scrub.
            if (r > 0.42f) continue;
            float x = gx + 18 * (Hash(ix, iy, seed + 1) - 0.5f), y = gy + 18 * (Hash(ix, iy, seed + 2) - 0.5f);
            switch (t) {
                case Theme::Coast:
                    // Sea and sand end by x = 164 at the latest, so features are centred on land.
                    if (x > 170) {
                        if (r < 0.07f) {
                            pic.Box(x - 7, y - 5, x + 7, y + 5, Hex(0xE8D9C0));        // a house
                            pic.Box(x - 8, y + 5, x + 8, y + 9, Hex(0xB5523A));        // its roof
                        } else {
                            pic.Disc(x, y, 5 + 3 * r * 10, Scale(pal.feature, 0.9f + r));  // olive trees
                        }
                    }
                    break;
                case Theme::Desert:
                    if (r < 0.12f) pic.Disc(x, y, 10 + 40 * r, pal.feature, 0.9f);  // mesas
                    else if (r < 0.2f) pic.Disc(x, y, 3, pal.feature2);             // scrub
                    break;
                case Theme::Jungle: pic.Disc(x, y, 7 + 20 * r, Scale(pal.feature, 0.8f + r), 0.9f); break;
                case Theme::Snow:
                    if (r < 0.3f) pic.Triangle(x, y, 9 + 10 * r, pal.feature);  // pines
                    break;
                case Theme::City:
                    if (r < 0.1f) pic.Disc(x, y, 5, Hex(0x3E7A3C));  // street trees
                    break;
            }
        }
}

// Catmull-Rom through the markers, in pixels.
std::vector<Point> Trail() {
    std::vector<Point> pts;
    for (int i = 0; i < 20; ++i) pts.push_back(ToPixels(Marker(i)));
    std::vector<Point> out;
    for (int i = 0; i + 1 < 20; ++i) {
        // The end markers are repeated as their own outer neighbours, as the curve needs four
        // points per segment.
        Point p0 = pts[std::max(i - 1, 0)], p1 = pts[i], p2 = pts[i + 1], p3 = pts[std::min(i + 2, 19)];
        for (int s = 0; s < 24; ++s) {
            float t = s / 24.0f, t2 = t * t, t3 = t2 * t;
            // At t = 0 this gives b and at t = 1 it would give c, so the curve passes through the
            // markers themselves.
            auto f = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    // Segments stop at t = 23/24, so the last marker is added by hand: 19 * 24 + 1 = 457 points.
    out.push_back(pts.back());
    return out;
}

// Paints in layers, and the order matters: ground, features, trail, clearings, then the dark edges
// over them. zones runs from the bottom of the page to the top.
void MapPage(const std::string& path, const std::array<Theme, 4>& zones, bool dusk, int seed) {
    Picture pic(kPicW, kPicH);
    // 1536 / 6 = 256 pixels per band.
    const float zonePx = static_cast<float>(kPicH) / kBands;
    // Band b shows zone b - 1; the outer bands continue the first and last zones.
    auto themeOf = [&](int band) { return zones[static_cast<std::size_t>(std::clamp(band - 1, 0, 3))]; };
    for (int y = 0; y < kPicH; ++y) {
        float fy = y + 0.5f;
        int band = std::clamp(static_cast<int>(fy / zonePx), 0, kBands - 1);
        // Blend into the next band over the last 40 pixels of this one.
        float edge = (band + 1) * zonePx;
        // The noise shifts the blend by up to 18 pixels from row to row. The top band has nothing
        // to blend into.
        float blend = band < kBands - 1 ? Smooth(edge - 40, edge + 8, fy + 18 * Noise(0, fy / 40, seed)) : 0;
        Theme here = themeOf(band), next = themeOf(std::min(band + 1, kBands - 1));
        for (int x = 0; x < kPicW; ++x) {
            float fx = x + 0.5f;
            Rgb c = GroundAt(here, PaletteOf(here, dusk), fx, fy, seed + band);
            // Uses the seed the next band will use for itself, so its ground pattern carries on
            // across the border.
            if (blend > 0) c = Mix(c, GroundAt(next, PaletteOf(next, dusk), fx, fy, seed + band + 1), blend);
            auto& d = pic.At(x, kPicH - 1 - y);
            d = {c.r, c.g, c.b, 1};
        }
    }
    for (int b = 0; b < kBands; ++b) Decorate(pic, themeOf(b), PaletteOf(themeOf(b), dusk), b * zonePx, (b + 1) * zonePx, seed * 31 + b);

    // The trail: a soft shadow, a light band, then dashes.
    std::vector<Point> trail = Trail();
    // Shadow, band and dashes are separate passes; in a single loop a later point's shadow would
    // cover the band already drawn. Neighbouring discs overlap, so their opacity builds up.
    for (const Point& p : trail) pic.Disc(p.x + 2, p.y - 2, 7, Hex(0x000000), 0.12f);
    for (const Point& p : trail) pic.Disc(p.x, p.y, 6, Hex(0xF2E8D5), 0.55f);
    float walked = 0;
    for (std::size_t i = 0; i < trail.size(); ++i) {
        if (i > 0) walked += std::hypot(trail[i].x - trail[i - 1].x, trail[i].y - trail[i - 1].y);
        // Dashes follow the distance walked, not the point index, so uneven point spacing doesn't
        // stretch them: 30 gives 8 and is drawn, 38 gives 16 and is a gap.
        if (std::fmod(walked, 22.0f) < 12.0f) pic.Disc(trail[i].x, trail[i].y, 3, Hex(0x7A4A24), 0.9f);
    }
    // Clearings under the markers.
    for (int i = 0; i < 20; ++i) {
        Point p = ToPixels(Marker(i));
        pic.Disc(p.x, p.y, 26, Hex(0x000000), 0.18f);
    }
    // Darker edges frame the page.
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            // Counts from the nearer side, so the shading fades from 0.35 at the edge to nothing
            // 40 pixels in.
            float dx = std::min(x, kPicW - 1 - x) / 40.0f;
            float a = 0.35f * (1 - Smooth(0, 1, dx));
            pic.Blend(x, y, Hex(0x141820), a);
        }
    if (!pic.Save(path)) std::fprintf(stderr, "can't write %s\n", path.c_str());
}

// ---- icons (white, tinted in the scene)

void Icon(const std::string& path, int size, float (*sdf)(float, float)) {
    // The shape function gets u and v from -1 to 1 with v pointing up, and returns a negative
    // value inside the shape.
    Picture pic(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (x + 0.5f) / size * 2 - 1, v = 1 - (y + 0.5f) / size * 2;
            // Half the size converts the result to pixels, so the half-pixel soft edge below is
            // equally wide at any icon size.
            float d = sdf(u, v) * size / 2;
            pic.Blend(x, y, {1, 1, 1}, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    if (!pic.Save(path)) std::fprintf(stderr, "can't write %s\n", path.c_str());
}

float StarSdf(float x, float y) {
    // Five-pointed star: inside when the polar radius is under the star's edge.
    const float pi = 3.14159265f;
    // The swapped arguments measure the angle from straight up, which puts a tip at the top.
    float a = std::atan2(x, y), r = std::hypot(x, y);
    float seg = 2 * pi / 5;
    // atan2 can be negative and fmod keeps the sign, so a whole number of segments is added first.
    float t = std::fabs(std::fmod(a + 100 * seg, seg) - seg / 2) / (seg / 2);  // 1 at a tip, 0 between
    float outer = 0.95f, inner = 0.40f;
    float edge = inner + (outer - inner) * t * t;
    // The gap along the radius isn't the true distance to the slanted edge; the factor scales it
    // down.
    return (r - edge) * 0.8f;
}
float GearSdf(float x, float y) {
    float r = std::hypot(x, y), a = std::atan2(y, x);
    // cos(a * 8) peaks eight times a turn, giving eight teeth between radius 0.78 and 0.92 with
    // eased flanks.
    float teeth = 0.78f + 0.14f * Smooth(-0.2f, 0.2f, std::cos(a * 8));
    float outer = r - teeth;
    float hole = 0.30f - r;
    // max keeps what is inside the outline and outside the centre hole of radius 0.30.
    return std::max(outer, hole);
}
float TimesSdf(float x, float y) {
    auto bar = [](float u, float v) {
        float qx = std::fabs(u) - 0.85f, qy = std::fabs(v) - 0.16f;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    };
    const float c = 0.70710678f;
    // Turns the point by 45 degrees each way, with c as the sine and cosine, and joins the two
    // bars with min.
    return std::min(bar(c * x + c * y, -c * x + c * y), bar(c * x - c * y, c * x + c * y));
}
float PauseSdf(float x, float y) {
    auto box = [](float u, float v, float hw, float hh) {
        float qx = std::fabs(u) - hw, qy = std::fabs(v) - hh;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
    };
    // Subtracting 0.04 grows the bars and rounds their corners: each ends up 0.40 wide, with a gap
    // of 0.24 between them.
    return std::min(box(x - 0.32f, y, 0.16f, 0.62f), box(x + 0.32f, y, 0.16f, 0.62f)) - 0.04f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <content folder>\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path content = argv[1];
    // The PNG writer doesn't create folders, so both must exist before the first picture is saved.
    fs::create_directories(content / "Sprites/Maps");
    fs::create_directories(content / "Sprites/Menu");
    // Pages of twenty levels: the chapters' lands, again at dusk, then the city.
    MapPage((content / "Sprites/Maps/Map0.png").string(), {Theme::Coast, Theme::Desert, Theme::Jungle, Theme::Snow}, false, 11);
    // Same lands as Map0, but another seed changes the ground, shores and scattered features as
    // well as the light.
    MapPage((content / "Sprites/Maps/Map1.png").string(), {Theme::Coast, Theme::Desert, Theme::Jungle, Theme::Snow}, true, 23);
    MapPage((content / "Sprites/Maps/Map2.png").string(), {Theme::City, Theme::City, Theme::City, Theme::City}, false, 37);
    Icon((content / "Sprites/Menu/Star.png").string(), 128, StarSdf);
    Icon((content / "Sprites/Menu/Gear.png").string(), 128, GearSdf);
    Icon((content / "Sprites/Menu/Times.png").string(), 96, TimesSdf);
    Icon((content / "Sprites/Menu/Pause.png").string(), 96, PauseSdf);
    return 0;
}
