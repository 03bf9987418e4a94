// Paints the story illustrations, the mission pictures and the daily reward
// icons, and writes the atlas that names them.
//   game_missions_art <content>/Sprites/Progression
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "art/ArtCanvas.hpp"

namespace {

using namespace art;

// A tiny deterministic noise, so the pictures are the same on every run.
float Hash(float x, float y) {
    // Gives a value from 0 up to 1 that depends only on the two inputs. Callers pass an index and
    // a fixed second number, and use a different second number for each property, so position,
    // size and brightness do not follow one another.
    float h = std::sin(x * 127.1f + y * 311.7f) * 43758.5453f;
    return h - std::floor(h);
}
// Blends the hashes of the two neighbouring whole numbers. The curve f * f * (3 - 2 * f) is flat
// at both ends, so the slopes meet without kinks: f = 0.25 gives about 0.16, and f = 0.5 gives
// exactly half.
float Noise1(float x, float seed) {
    float i = std::floor(x), f = x - i;
    float a = Hash(i, seed), b = Hash(i + 1, seed);
    float t = f * f * (3 - 2 * f);
    return a + (b - a) * t;
}
// Three layers of noise, each finer and weaker than the one before. The weights add up to 1, so
// the result stays between 0 and 1, and Hills can treat amp as the full height of the band.
float Ridge(float x, float seed) {
    return 0.5f * Noise1(x * 3, seed) + 0.3f * Noise1(x * 7, seed + 1) + 0.2f * Noise1(x * 17, seed + 2);
}

// A signed distance, negative inside, as with the other shapes here. Scaling by the smaller radius
// makes it exact for a circle but only close for a long ellipse: with radii 10 and 5, a point 10
// beyond the long end reads 5. Outlines made from it therefore come out thicker at the long ends.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1) * std::min(rx, ry);
}
// A thick segment from (ax, ay) to (bx, by).
float Segment(float x, float y, float ax, float ay, float bx, float by, float r) {
    // Projects the point on the line and clamps the result to the piece between the ends, which
    // gives round caps of radius r. The two ends must differ, because the squared length is the
    // divisor.
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t) - r;
}

// ---- scene pieces

void Sky(Canvas& c, unsigned top, unsigned mid, unsigned low) {
    Rgba t = Hex(top), m = Hex(mid), l = Hex(low);
    // The top colour sits at v = 0, the middle one at 0.55 and the low one at 1. At v = 0.775 the
    // second part is halfway, 0.225 / 0.45, so middle and low mix evenly.
    c.Paint([&](float, float v) { return v < 0.55f ? Mix(t, m, v / 0.55f) : Mix(m, l, std::min(1.0f, (v - 0.55f) / 0.45f)); });
}

// The index drives every value, so raising n adds stars without moving the earlier ones. maxV
// keeps them in the upper part of the picture.
void Stars(Canvas& c, int n, float maxV) {
    for (int i = 0; i < n; ++i) {
        float x = Hash(i, 3) * c.w, y = Hash(i, 7) * c.h * maxV, r = 0.6f + Hash(i, 9) * 1.1f;
        // The box passed to Fill reaches at least 3 pixels from the centre, more than the largest
        // radius of 1.7, so it does not cut a star.
        c.Fill(Hex(0xFFFFFF, 0.5f + 0.5f * Hash(i, 11)), [&](float px, float py) { return Circle(px, py, x, y, r); }, int(x - 3), int(y - 3),
               int(x + 4), int(y + 4));
    }
}

// A soft light whose weight falls with the square of the distance: full at the centre, a quarter
// at half the radius, nothing at the edge. The loops are clipped to the canvas, so a glow may hang
// over the border.
void Glow(Canvas& c, float cx, float cy, float r, Rgba color) {
    for (int y = std::max(0, int(cy - r)); y < std::min(c.h, int(cy + r)); ++y)
        for (int x = std::max(0, int(cx - r)); x < std::min(c.w, int(cx + r)); ++x) {
            float d = std::hypot(x - cx, y - cy) / r;
            if (d < 1) c.Blend(x, y, color, (1 - d) * (1 - d));
        }
}

void Disc(Canvas& c, float cx, float cy, float r, Rgba color) {
    // The halo, four times as wide as the disc, goes down first so that the disc keeps a clean
    // edge on top of it.
    Glow(c, cx, cy, r * 4, Rgba{color.r, color.g, color.b, 0.35f});
    c.Fill(color, [&](float x, float y) { return Circle(x, y, cx, cy, r); });
}

// A band of hills: the ridge height at each column, filled to the bottom.
void Hills(Canvas& c, float base, float amp, float seed, Rgba color, float freq = 1) {
    c.Fill(color, [&](float x, float y) {
        // The band lies between base - amp and base, as fractions of the height: 0.72 and 0.16 put
        // the ridge between 0.56 and 0.72. A freq below 1 stretches the hills.
        float top = c.h * (base - amp * Ridge(x / c.w * freq, seed));
        // y grows downwards, so this is negative for all points under the ridge, and the fill runs
        // to the bottom edge. Whatever should stand in front has to be painted later.
        return top - y;
    });
}

// A skyline of boxes with windows; lit windows in `lit` colour.
void Skyline(Canvas& c, float base, float minH, float maxH, float seed, Rgba body, Rgba lit, float density, float widthScale = 1) {
    // Starts left of the canvas, so the first building may be cut by the border rather than begin
    // exactly on it.
    float x = -10;
    int i = 0;
    while (x < c.w) {
        // Between 5 and 12 percent of the picture's width before widthScale. The width is above
        // zero for a positive scale, which is what lets the loop reach the right edge.
        float bw = (0.05f + 0.07f * Hash(i, seed)) * c.w * widthScale;
        float bh = (minH + (maxH - minH) * Hash(i, seed + 1)) * c.h;
        float x0 = x, top = c.h * base - bh;
        // Adding 2 to both the centre and the half height leaves the roof at top and sinks the
        // foot 4 pixels under the base line, so no gap opens above the ground.
        c.Fill(body, [&](float px, float py) { return Box(px, py, x0 + bw / 2, top + bh / 2 + 2, bw / 2, bh / 2 + 2); }, int(x0 - 1),
               int(top - 1), int(x0 + bw + 1), int(c.h * base + 3));
        // About two buildings in five pass this test.
        if (Hash(i, seed + 5) > 0.6f)  // antenna
            c.Fill(body, [&](float px, float py) { return Box(px, py, x0 + bw * 0.5f, top - c.h * 0.03f, 1.2f, c.h * 0.03f); });
        float ww = std::max(2.0f, bw * 0.09f), wh = std::max(2.0f, c.h * 0.012f);
        // Walks a grid of window places and paints only the lit ones; the others stay body colour.
        // The hash of the position decides, so density is roughly the share of windows that are
        // lit.
        for (float wy = top + wh * 2; wy < c.h * base - wh * 2; wy += wh * 2.6f)
            for (float wx = x0 + ww * 1.5f; wx < x0 + bw - ww * 1.5f; wx += ww * 2.4f)
                if (Hash(wx * 0.37f, wy * 0.71f + seed) < density)
                    c.Fill(lit, [&](float px, float py) { return Box(px, py, wx, wy, ww / 2, wh / 2); }, int(wx - ww), int(wy - wh),
                           int(wx + ww), int(wy + wh));
        // The small step beyond the width leaves a thin gap through which the background shows.
        x += bw + c.w * 0.004f;
        ++i;
    }
}

// Blends from the far colour at the horizon to the near colour at the bottom with full weight, so
// it covers what was painted there before. Scenes paint hills and buildings first and figures or
// cars afterwards. The + 1 keeps the divisor above zero when from is 1.
void Ground(Canvas& c, float from, Rgba near, Rgba far) {
    for (int y = int(c.h * from); y < c.h; ++y) {
        float t = (y - c.h * from) / (c.h * (1 - from) + 1);
        for (int x = 0; x < c.w; ++x) c.Blend(x, y, Mix(far, near, t), 1);
    }
}

// Prone sniper on a ledge, facing right; (x, y) the hips, s the body length in pixels.
void Sniper(Canvas& c, float x, float y, float s, Rgba color) {
    // All parts go through one Fill, and the smallest distance wins, so they merge into a single
    // silhouette. Separate fills would blend their edges over one another.
    c.Fill(color, [&](float px, float py) {
        float body = Segment(px, py, x - s * 0.45f, y + s * 0.02f, x + s * 0.25f, y - s * 0.02f, s * 0.09f);
        float head = Circle(px, py, x + s * 0.38f, y - s * 0.08f, s * 0.085f);
        float arm = Segment(px, py, x + s * 0.25f, y - s * 0.02f, x + s * 0.5f, y - s * 0.06f, s * 0.04f);
        float rifle = Segment(px, py, x + s * 0.2f, y - s * 0.1f, x + s * 1.05f, y - s * 0.12f, s * 0.022f);
        float scope = Box(px, py, x + s * 0.45f, y - s * 0.18f, s * 0.1f, s * 0.028f, s * 0.02f);
        float bipod = Segment(px, py, x + s * 0.85f, y - s * 0.11f, x + s * 0.88f, y + s * 0.04f, s * 0.012f);
        return std::min({body, head, arm, rifle, scope, bipod});
    });
}

// A standing figure; (x, y) the feet.
void Figure(Canvas& c, float x, float y, float s, Rgba color, int hat = 0) {
    // Heights are subtracted from y because y grows downwards. The head centre is at 0.9 with a
    // radius of 0.075, so a bare-headed figure is 0.975 of s tall.
    c.Fill(color, [&](float px, float py) {
        float legs = std::min(Segment(px, py, x - s * 0.05f, y, x - s * 0.04f, y - s * 0.45f, s * 0.05f),
                              Segment(px, py, x + s * 0.05f, y, x + s * 0.04f, y - s * 0.45f, s * 0.05f));
        float torso = Box(px, py, x, y - s * 0.62f, s * 0.11f, s * 0.2f, s * 0.06f);
        float head = Circle(px, py, x, y - s * 0.9f, s * 0.075f);
        // A distance this large never wins the min, so it stands for no hat. Value 1 adds a flat
        // brim with a crown, 2 a rounded cap set slightly to one side, and other values leave the
        // head bare.
        float hatShape = 1e9f;
        if (hat == 1) hatShape = std::min(Box(px, py, x, y - s * 0.97f, s * 0.13f, s * 0.012f), Box(px, py, x, y - s * 1.01f, s * 0.07f, s * 0.04f));
        if (hat == 2) hatShape = Box(px, py, x + s * 0.02f, y - s * 0.97f, s * 0.09f, s * 0.03f, s * 0.03f);
        return std::min({legs, torso, head, hatShape});
    });
}

void Palm(Canvas& c, float x, float y, float s, Rgba color) {
    c.Fill(color, [&](float px, float py) {
        // How far up the trunk the pixel lies, from 0 at the foot to 1 at the crown. It bends the
        // trunk: the segment's upper end shifts with t squared, from 0.12 s to 0.24 s sideways,
        // and so meets the crown point tx at the top.
        float t = std::clamp((y - py) / s, 0.0f, 1.0f);
        float trunk = Segment(px, py, x, y, x + s * 0.12f * t * t + s * 0.12f, y - s, s * 0.03f);
        float d = trunk;
        float tx = x + s * 0.24f, ty = y - s;
        for (int i = 0; i < 6; ++i) {
            // Six fronds fan out from -2.8 radians in steps of 0.9. The vertical reach is less
            // than half the horizontal one, and each tip is lowered by 0.12 s, which makes the
            // leaves droop.
            float a = -2.8f + i * 0.9f;
            float ex = tx + std::cos(a) * s * 0.42f, ey = ty + std::sin(a) * s * 0.2f + s * 0.12f;
            d = std::min(d, Segment(px, py, tx, ty, ex, ey, s * 0.028f));
        }
        return d;
    });
}

void Crane(Canvas& c, float x, float y, float s, Rgba color) {
    c.Fill(color, [&](float px, float py) {
        float legA = Segment(px, py, x - s * 0.15f, y, x - s * 0.1f, y - s, s * 0.02f);
        float legB = Segment(px, py, x + s * 0.15f, y, x + s * 0.1f, y - s, s * 0.02f);
        // The beam is off centre: it reaches 0.4 s to the left and 0.8 s to the right. The cable
        // hangs from it at 0.62 s, and its lower end, 0.4 s above the ground, is where the hook
        // sits.
        float beam = Box(px, py, x + s * 0.2f, y - s, s * 0.6f, s * 0.025f);
        float cab = Box(px, py, x, y - s * 0.92f, s * 0.12f, s * 0.06f);
        float cable = Box(px, py, x + s * 0.62f, y - s * 0.7f, s * 0.004f, s * 0.3f);
        float hook = Box(px, py, x + s * 0.62f, y - s * 0.4f, s * 0.06f, s * 0.04f);
        return std::min({legA, legB, beam, cab, cable, hook});
    });
}

void Truck(Canvas& c, float x, float y, float s, Rgba body, Rgba light) {
    c.Fill(body, [&](float px, float py) {
        float box = Box(px, py, x - s * 0.2f, y - s * 0.3f, s * 0.45f, s * 0.22f, s * 0.02f);
        float cab = Box(px, py, x + s * 0.4f, y - s * 0.22f, s * 0.15f, s * 0.14f, s * 0.04f);
        float w1 = Circle(px, py, x - s * 0.45f, y - s * 0.05f, s * 0.08f);
        float w2 = Circle(px, py, x + s * 0.35f, y - s * 0.05f, s * 0.08f);
        return std::min({box, cab, w1, w2});
    });
    // The cab and this light are both on the right, so the truck always drives to the right.
    Glow(c, x + s * 0.56f, y - s * 0.15f, s * 0.25f, light);
}

void Car(Canvas& c, float x, float y, float s, Rgba body, Rgba light, bool facing) {
    c.Fill(body, [&](float px, float py) {
        float base = Box(px, py, x, y - s * 0.14f, s * 0.5f, s * 0.1f, s * 0.05f);
        float roof = Box(px, py, x - s * 0.04f, y - s * 0.28f, s * 0.26f, s * 0.08f, s * 0.06f);
        float w1 = Circle(px, py, x - s * 0.3f, y - s * 0.04f, s * 0.07f);
        float w2 = Circle(px, py, x + s * 0.3f, y - s * 0.04f, s * 0.07f);
        return std::min({base, roof, w1, w2});
    });
    // facing moves only the light: true puts it at the right end, false at the left. The body
    // keeps its shape either way. The glow comes after the body so that it also spills over the
    // paint.
    Glow(c, facing ? x + s * 0.5f : x - s * 0.5f, y - s * 0.15f, s * 0.3f, light);
}

void Smoke(Canvas& c, float x, float y, float s, float seed) {
    // Fourteen puffs, each 0.12 s higher, and on average further right and wider than the last, so
    // the column leans and spreads. They are nearly transparent, and the smoke looks dense only
    // where they overlap.
    for (int i = 0; i < 14; ++i) {
        float cx = x + (Hash(i, seed) - 0.5f) * s * 0.6f + i * s * 0.05f, cy = y - i * s * 0.12f;
        float r = s * (0.12f + 0.1f * Hash(i, seed + 1) + i * 0.012f);
        c.Fill(Hex(0x1A1A22, 0.18f), [&](float px, float py) { return Circle(px, py, cx, cy, r); }, int(cx - r - 2), int(cy - r - 2),
               int(cx + r + 2), int(cy + r + 2));
    }
}

void Fire(Canvas& c, float x, float y, float s) {
    Glow(c, x, y - s * 0.2f, s * 1.4f, Hex(0xFF7A1A, 0.55f));
    for (int i = 0; i < 5; ++i) {
        // Each tongue's centre is raised by half its own height, so all five stand on y whatever
        // their length. The hash has a fixed second number, which gives all fires the same outline
        // at different sizes.
        float fx = x + (i - 2) * s * 0.14f, fh = s * (0.35f + 0.25f * Hash(i, 41));
        c.Fill(Hex(i % 2 ? 0xFFB347 : 0xFF5A1F), [&](float px, float py) { return Ellipse(px, py, fx, y - fh * 0.5f, s * 0.09f, fh * 0.5f); });
    }
}

void Vignette(Canvas& c, float strength) {
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            float dx = (x + 0.5f) / c.w - 0.5f, dy = (y + 0.5f) / c.h - 0.5f;
            // 0.7071 is half the diagonal of the unit square, so d is 1 in the corners. The middle
            // of a side gives 0.5 / 0.7071, about 0.71, and the square of that is half the
            // strength. The scenes call this last so that the darkening covers everything.
            float d = std::sqrt(dx * dx + dy * dy) / 0.7071f;
            c.Blend(x, y, Rgba{0.02f, 0.02f, 0.04f, 1}, strength * d * d);
        }
}

// A thin scope reticle over a picture.
void Reticle(Canvas& c, float cx, float cy, float r, Rgba color) {
    // Taking the absolute distance turns the disc into its outline; subtracting 1.5 makes a ring 3
    // pixels wide.
    c.Fill(color, [&](float x, float y) { return std::fabs(Circle(x, y, cx, cy, r)) - 1.5f; });
    c.Fill(color, [&](float x, float y) {
        float h = Box(x, y, cx, cy, r * 0.9f, 0.8f), v = Box(x, y, cx, cy, 0.8f, r * 0.9f);
        float gap = Circle(x, y, cx, cy, r * 0.12f);
        // The max with the negated circle cuts a round hole out of the cross, so the centre of the
        // sight stays open.
        return std::max(std::min(h, v), -gap);
    });
}

// ---- the story pictures (landscape)

void ThePact(Canvas& c) {
    // Painted from back to front, as in the other scenes: later calls cover earlier ones, so
    // moving a call changes what hides what.
    Sky(c, 0x0B1026, 0x2A2350, 0x6B3A4A);
    Stars(c, 120, 0.5f);
    Disc(c, c.w * 0.8f, c.h * 0.2f, c.h * 0.07f, Hex(0xF3E9D2));
    Hills(c, 0.72f, 0.16f, 1, Hex(0x1B1733));
    // The villa terrace under a lamp.
    c.Fill(Hex(0x120F22), [&](float x, float y) { return Box(x, y, c.w * 0.42f, c.h * 0.62f, c.w * 0.2f, c.h * 0.12f); });
    c.Fill(Hex(0x120F22), [&](float x, float y) { return Box(x, y, c.w * 0.42f, c.h * 0.47f, c.w * 0.23f, c.h * 0.03f); });
    for (int i = 0; i < 5; ++i) {
        float wx = c.w * (0.27f + i * 0.075f);
        c.Fill(Hex(0xF7C26B, 0.9f), [&](float x, float y) { return Box(x, y, wx, c.h * 0.6f, c.w * 0.015f, c.h * 0.04f, 2); });
    }
    // The lamp light comes after the villa so that it falls on the walls, and before the ground,
    // which covers its lower part.
    Glow(c, c.w * 0.42f, c.h * 0.72f, c.h * 0.35f, Hex(0xFFC56E, 0.5f));
    Ground(c, 0.8f, Hex(0x07060E), Hex(0x14102A));
    c.Fill(Hex(0x2A1E18), [&](float x, float y) { return Box(x, y, c.w * 0.42f, c.h * 0.8f, c.w * 0.12f, c.h * 0.012f); });
    Rgba dark = Hex(0x05040A);
    Figure(c, c.w * 0.3f, c.h * 0.9f, c.h * 0.3f, dark, 1);
    Figure(c, c.w * 0.38f, c.h * 0.9f, c.h * 0.32f, dark, 2);
    Figure(c, c.w * 0.46f, c.h * 0.9f, c.h * 0.31f, dark, 0);
    Figure(c, c.w * 0.54f, c.h * 0.9f, c.h * 0.33f, dark, 1);
    // With feet at 0.9 and sizes from 0.3 to 0.33, the four heads lie between 0.60 and 0.63 of the
    // height. The sight is centred at 0.62 so that it frames them, and a change in figure size
    // should move it too.
    Reticle(c, c.w * 0.42f, c.h * 0.62f, c.h * 0.3f, Hex(0xE8E0D0, 0.35f));
    Vignette(c, 0.8f);
}

void Italy(Canvas& c) {
    Sky(c, 0x2B2A5A, 0xE07A4A, 0xF7C27A);
    Disc(c, c.w * 0.3f, c.h * 0.52f, c.h * 0.1f, Hex(0xFFE2A0));
    Hills(c, 0.62f, 0.14f, 4, Hex(0x7A4A5A));
    // The mansion on the far hill.
    c.Fill(Hex(0x4A2E3E), [&](float x, float y) { return Box(x, y, c.w * 0.72f, c.h * 0.46f, c.w * 0.1f, c.h * 0.05f); });
    c.Fill(Hex(0x4A2E3E), [&](float x, float y) {
        // The roof is the overlap of two regions: above the eaves, and below a line that drops
        // away from the middle. Its peak is 0.036 of the width above the eaves. More than 0.12 of
        // the width from the centre, slope turns negative, the regions no longer meet, and the
        // roof ends by itself.
        float eaves = c.h * 0.415f, slope = (c.w * 0.12f - std::fabs(x - c.w * 0.72f)) * 0.3f;
        return std::max(y - eaves, (eaves - slope) - y);
    });
    for (int i = 0; i < 4; ++i)
        c.Fill(Hex(0xFFD27A, 0.8f), [&](float x, float y) { return Box(x, y, c.w * (0.65f + i * 0.045f), c.h * 0.46f, 3, 5); });
    Hills(c, 0.72f, 0.1f, 5, Hex(0x4E3348));
    // Vineyard rows run to the viewer.
    Ground(c, 0.7f, Hex(0x2A1A20), Hex(0x4E3348));
    for (int r = 0; r < 11; ++r) {
        // The rows stand 0.012 of the width apart at the horizon and 0.16 apart at the bottom, all
        // spreading from the middle one. This difference makes the perspective.
        float vx = c.w * 0.5f + (r - 5) * c.w * 0.012f;
        float bx = c.w * 0.5f + (r - 5) * c.w * 0.16f;
        c.Fill(Hex(0x1E2A14), [&](float x, float y) {
            // The huge distance keeps the round ends of the rows from showing above the horizon.
            if (y < c.h * 0.7f) return 1e9f;
            return Segment(x, y, vx, c.h * 0.7f, bx, c.h * 1.05f, 1.5f + (y - c.h * 0.7f) * 0.04f);
        });
    }
    // Cypresses.
    for (int i = 0; i < 4; ++i) {
        // The extra 0.75 for the last two trees places them at 0.91 and 0.96, against 0.06 and
        // 0.11 for the first two, so both sides are framed and the middle stays open.
        float tx = c.w * (0.06f + i * 0.05f + (i > 1 ? 0.75f : 0)), ty = c.h * 0.72f;
        c.Fill(Hex(0x1A1A16), [&](float x, float y) { return Ellipse(x, y, tx, ty - c.h * 0.1f, c.w * 0.012f, c.h * 0.12f); });
    }
    Vignette(c, 0.5f);
}

void NewYork(Canvas& c) {
    Sky(c, 0x06081A, 0x1A2450, 0x4A3A6A);
    Stars(c, 40, 0.3f);
    Skyline(c, 0.78f, 0.25f, 0.6f, 11, Hex(0x141A33), Hex(0xF2D27A, 0.85f), 0.35f);
    // The nearer row is painted second; it is lower, darker and has wider buildings, so the taller
    // ones behind rise over it.
    Skyline(c, 0.82f, 0.12f, 0.3f, 12, Hex(0x0C1022), Hex(0xFFB35A, 0.9f), 0.25f, 1.4f);
    Ground(c, 0.82f, Hex(0x0A0A12), Hex(0x1A1A26));
    // The gas station canopy glowing on the corner.
    float gx = c.w * 0.66f, gy = c.h * 0.74f;
    // The light goes down before the canopy, pumps and sign, which therefore keep their own
    // colours.
    Glow(c, gx, gy + c.h * 0.05f, c.w * 0.25f, Hex(0xFF4A3A, 0.35f));
    c.Fill(Hex(0xE23A2A), [&](float x, float y) { return Box(x, y, gx, gy, c.w * 0.16f, c.h * 0.025f, 3); });
    c.Fill(Hex(0xF5F0E0), [&](float x, float y) { return Box(x, y, gx, gy + c.h * 0.022f, c.w * 0.16f, c.h * 0.005f); });
    for (int i = 0; i < 3; ++i)
        c.Fill(Hex(0x2A2A36), [&](float x, float y) { return Box(x, y, gx + (i - 1) * c.w * 0.1f, gy + c.h * 0.08f, c.w * 0.006f, c.h * 0.06f); });
    c.Fill(Hex(0xFFD65A), [&](float x, float y) { return Box(x, y, gx + c.w * 0.2f, gy - c.h * 0.08f, c.w * 0.02f, c.h * 0.04f, 3); });
    Rgba dark = Hex(0x040408);
    for (int i = 0; i < 4; ++i) Figure(c, c.w * (0.56f + i * 0.06f), c.h * 0.93f, c.h * 0.2f, dark, i % 3);
    Car(c, c.w * 0.22f, c.h * 0.95f, c.w * 0.18f, Hex(0x101018), Hex(0xFFF2C0, 0.6f), true);
    Vignette(c, 0.7f);
}

void Tropic(Canvas& c) {
    Sky(c, 0x1A2A5A, 0xE0605A, 0xF7B26A);
    Disc(c, c.w * 0.5f, c.h * 0.58f, c.h * 0.13f, Hex(0xFFD08A));
    // Sea with the sun's road on it.
    for (int y = int(c.h * 0.62f); y < c.h; ++y) {
        // Runs from 0 at the waterline to 1 at the bottom edge and controls both the sea's colour
        // and the width of the sun's reflection. As the sea is painted after the sun with full
        // weight, it hides the part of the disc below the waterline.
        float t = (y - c.h * 0.62f) / (c.h * 0.38f);
        for (int x = 0; x < c.w; ++x) {
            Rgba sea = Mix(Hex(0x8A4A6A), Hex(0x1A1A3A), t);
            // A bell curve across the picture, widening from 0.03 of the width at the horizon to
            // 0.13 at the viewer. The hash scales it by a factor between 0.5 and 1, which breaks
            // the strip into glitter.
            float road = std::exp(-std::pow((x - c.w * 0.5f) / (c.w * (0.03f + 0.1f * t)), 2.0f)) * (0.5f + 0.5f * Hash(x * 0.1f, y));
            c.Blend(x, y, Mix(sea, Hex(0xFFD08A), road * 0.7f), 1);
        }
    }
    Rgba dark = Hex(0x120C1E);
    // Container ship and cranes on the quay.
    c.Fill(dark, [&](float x, float y) { return Box(x, y, c.w * 0.72f, c.h * 0.61f, c.w * 0.18f, c.h * 0.025f, 2); });
    for (int i = 0; i < 6; ++i)
        c.Fill(Hex(i % 2 ? 0x3A2A4A : 0x2A1E36), [&](float x, float y) { return Box(x, y, c.w * (0.6f + i * 0.04f), c.h * 0.57f, c.w * 0.018f, c.h * 0.02f); });
    Crane(c, c.w * 0.86f, c.h * 0.63f, c.h * 0.35f, dark);
    Crane(c, c.w * 0.62f, c.h * 0.63f, c.h * 0.28f, dark);
    Palm(c, c.w * 0.1f, c.h * 1.0f, c.h * 0.7f, Hex(0x0A0812));
    Palm(c, c.w * 0.2f, c.h * 1.02f, c.h * 0.55f, Hex(0x0A0812));
    // The bank is painted after the palms and in their colour, so it covers the feet of the trunks
    // and joins them in one dark shape.
    c.Fill(Hex(0x0A0812), [&](float x, float y) { return Box(x, y, c.w * 0.2f, c.h * 0.98f, c.w * 0.25f, c.h * 0.05f); });
    Vignette(c, 0.5f);
}

void Siberia(Canvas& c) {
    Sky(c, 0x4A5A7A, 0x9AAAC0, 0xD8E0EA);
    Hills(c, 0.55f, 0.25f, 21, Hex(0xB8C4D4), 0.7f);
    Hills(c, 0.66f, 0.12f, 22, Hex(0x8A98AE));
    // The base: hangars, a radar dome, a chimney.
    Rgba base = Hex(0x3A4250);
    // The max with y - 0.7 h keeps only the part of the ellipse above that line, leaving an arched
    // hangar that stands on the ground level used below.
    c.Fill(base, [&](float x, float y) { return std::max(Ellipse(x, y, c.w * 0.35f, c.h * 0.7f, c.w * 0.12f, c.h * 0.12f), y - c.h * 0.7f); });
    // Both radii are taken from the width, so the dome stays round in a picture that is not
    // square. It is cut at 0.66 of the height, which is exactly the top edge of the box painted
    // next.
    c.Fill(Hex(0xE8ECF2), [&](float x, float y) { return std::max(Ellipse(x, y, c.w * 0.6f, c.h * 0.66f, c.w * 0.06f, c.w * 0.06f), y - c.h * 0.66f); });
    c.Fill(base, [&](float x, float y) { return Box(x, y, c.w * 0.6f, c.h * 0.68f, c.w * 0.07f, c.h * 0.02f); });
    c.Fill(base, [&](float x, float y) { return Box(x, y, c.w * 0.75f, c.h * 0.58f, c.w * 0.012f, c.h * 0.12f); });
    Glow(c, c.w * 0.75f, c.h * 0.46f, c.h * 0.05f, Hex(0xFF3A2A, 0.9f));
    Ground(c, 0.7f, Hex(0xF2F4F8), Hex(0xC8D2DE));
    for (int i = 0; i < 3; ++i) Truck(c, c.w * (0.18f + i * 0.28f), c.h * 0.88f, c.w * 0.14f, Hex(0x2E3A2A), Hex(0xFFF6C8, 0.5f));
    // Falling snow.
    for (int i = 0; i < 400; ++i) {
        // Flakes come after the trucks so that they fall in front of them. Radii run from 0.7 to
        // 2.3 pixels, within the 3 pixel margin given to Fill.
        float x = Hash(i, 51) * c.w, y = Hash(i, 52) * c.h, r = 0.7f + 1.6f * Hash(i, 53);
        c.Fill(Hex(0xFFFFFF, 0.85f), [&](float px, float py) { return Circle(px, py, x, y, r); }, int(x - 3), int(y - 3), int(x + 4), int(y + 4));
    }
    Vignette(c, 0.35f);
}

void CityWar(Canvas& c) {
    Sky(c, 0x0A0610, 0x3A1A22, 0x8A3A22);
    Skyline(c, 0.75f, 0.3f, 0.65f, 31, Hex(0x160E16), Hex(0xFFA24A, 0.8f), 0.2f);
    Smoke(c, c.w * 0.3f, c.h * 0.6f, c.h * 0.8f, 3);
    Smoke(c, c.w * 0.75f, c.h * 0.65f, c.h * 0.7f, 5);
    // Each fire is painted after the smoke, almost in the same column, so the flames stay bright
    // in front of it.
    Fire(c, c.w * 0.3f, c.h * 0.75f, c.h * 0.2f);
    Fire(c, c.w * 0.76f, c.h * 0.76f, c.h * 0.14f);
    Ground(c, 0.78f, Hex(0x08060A), Hex(0x1E1218));
    // Police lights at the barricade.
    Car(c, c.w * 0.52f, c.h * 0.95f, c.w * 0.2f, Hex(0x0E0E16), Hex(0xFFF2C0, 0.4f), false);
    // The red and the blue light are close enough to overlap, and they follow the car so that they
    // tint its roof as well.
    Glow(c, c.w * 0.5f, c.h * 0.8f, c.h * 0.14f, Hex(0xFF2A2A, 0.8f));
    Glow(c, c.w * 0.56f, c.h * 0.8f, c.h * 0.14f, Hex(0x2A6AFF, 0.8f));
    Vignette(c, 0.7f);
}

// One scene for both settings: desert chooses between sun with hills and stars with a skyline, and
// also the colour of the asphalt. Sky and ground colours come from the caller, so variants need no
// new drawing code.
void Road(Canvas& c, unsigned top, unsigned mid, unsigned low, unsigned groundNear, unsigned groundFar, bool desert) {
    Sky(c, top, mid, low);
    if (desert) {
        Disc(c, c.w * 0.72f, c.h * 0.4f, c.h * 0.09f, Hex(0xFFE6A8));
        Hills(c, 0.58f, 0.16f, 61, Hex(0xB0603A), 0.8f);
        Hills(c, 0.6f, 0.06f, 62, Hex(0x8A4A32));
    } else {
        Stars(c, 30, 0.3f);
        Skyline(c, 0.6f, 0.1f, 0.45f, 63, Hex(0x141A30), Hex(0xF2D27A, 0.8f), 0.3f);
    }
    Ground(c, 0.6f, Hex(groundNear), Hex(groundFar));
    // The road runs to the horizon in three lanes.
    const float vx = c.w * 0.5f, vy = c.h * 0.6f;
    c.Fill(Hex(desert ? 0x3A3230 : 0x1A1A22), [&](float x, float y) {
        if (y < vy) return 1e9f;
        float t = (y - vy) / (c.h - vy);
        // The half width grows from 0.01 of the picture at the horizon to 0.56 at the bottom, so
        // the road's edges leave the frame just before the lower corners.
        float half = c.w * (0.01f + 0.55f * t);
        return std::fabs(x - vx) - half;
    });
    // Stepping by 2 visits -1 and 1 only: two dashed lines that divide the road into three lanes.
    for (int lane = -1; lane <= 1; lane += 2)
        for (int k = 0; k < 8; ++k) {
            // The power packs the dashes together near the horizon. The first covers about 1
            // percent of the road's depth, from 0 to 0.012, and the last about 9 percent, from
            // 0.81 to 0.90.
            float t0 = std::pow((k + 0.0f) / 8, 1.6f), t1 = std::pow((k + 0.5f) / 8, 1.6f);
            c.Fill(Hex(0xF2E2B0, 0.9f), [&](float x, float y) {
                // Turns a depth into a point on the lane line. The line ends 0.18 of the width
                // from the middle, about a third of the road's 0.56, which keeps the three lanes
                // nearly equal.
                auto at = [&](float t) { return std::pair{vx + lane * c.w * 0.18f * t, vy + (c.h - vy) * t}; };
                auto [ax, ay] = at(t0);
                auto [bx, by] = at(t1);
                return Segment(x, y, ax, ay, bx, by, 0.8f + 3 * t1);
            });
        }
    // Enemy cars ahead in their lanes, the player's gun in front.
    Car(c, c.w * 0.42f, c.h * 0.72f, c.w * 0.09f, Hex(0x2A1A1A), Hex(0xFF3A2A, 0.6f), false);
    // Higher up on the road means further away, so this car is also smaller than the first: 0.07
    // of the width at 0.68, against 0.09 at 0.72.
    Car(c, c.w * 0.6f, c.h * 0.68f, c.w * 0.07f, Hex(0x1A1A2A), Hex(0xFF3A2A, 0.6f), true);
    c.Fill(Hex(0x0C0C10), [&](float x, float y) {
        float barrel = Segment(x, y, c.w * 0.5f, c.h * 0.98f, c.w * 0.53f, c.h * 0.82f, c.w * 0.016f);
        float body = Box(x, y, c.w * 0.5f, c.h * 1.0f, c.w * 0.06f, c.h * 0.05f, 6);
        return std::min(barrel, body);
    });
    // Placed just above the barrel's upper end, so it reads as muzzle flash; it has to move along
    // with the barrel.
    Glow(c, c.w * 0.53f, c.h * 0.8f, c.h * 0.06f, Hex(0xFFD27A, 0.9f));
    Vignette(c, 0.55f);
}

void CityRoad(Canvas& c) { Road(c, 0x0A0C1E, 0x28305A, 0x5A4A6A, 0x0E0E14, 0x1A1A26, false); }
void DesertRoad(Canvas& c) { Road(c, 0x3A5A9A, 0xE8A05A, 0xF7D29A, 0x7A4A2A, 0xC08050, true); }

void Rooftop(Canvas& c) {
    Sky(c, 0x05070F, 0x142040, 0x2A2A50);
    Stars(c, 150, 0.6f);
    Disc(c, c.w * 0.22f, c.h * 0.22f, c.h * 0.1f, Hex(0xF5EEDC));
    Skyline(c, 0.85f, 0.2f, 0.55f, 71, Hex(0x10162C), Hex(0xF2D27A, 0.7f), 0.3f);
    // The slab's top edge is at 0.84 of the height, and the sniper's hips are at 0.83, so the body
    // rests on it. Both have the same colour and merge into one outline.
    c.Fill(Hex(0x06070C), [&](float x, float y) { return Box(x, y, c.w * 0.7f, c.h * 0.93f, c.w * 0.4f, c.h * 0.09f); });
    Sniper(c, c.w * 0.52f, c.h * 0.83f, c.w * 0.3f, Hex(0x06070C));
    Vignette(c, 0.75f);
}

// ---- portraits

// A bust against a coloured back; `kind` picks the head gear.
void Bust(Canvas& c, unsigned back, unsigned accent, int kind) {
    // The same colour is given for the top and the middle, so the back stays plain to 0.55 of the
    // height and darkens only behind the shoulders.
    Sky(c, back, back, 0x0A0A12);
    Glow(c, c.w * 0.5f, c.h * 0.4f, c.w * 0.6f, Hex(0xFFFFFF, 0.12f));
    Rgba dark = Hex(0x0E1016), acc = Hex(accent);
    // The head's centre and radius are the unit for most of the gear below. Placing it in
    // multiples of hr keeps hats and glasses fitted if the head changes size.
    float cx = c.w * 0.5f, hy = c.h * 0.42f, hr = c.w * 0.17f;
    // The shoulder box reaches beyond the bottom edge, which hides its lower rounded corners.
    c.Fill(dark, [&](float x, float y) { return Box(x, y, cx, c.h * 0.9f, c.w * 0.42f, c.h * 0.27f, c.w * 0.16f); });
    c.Fill(dark, [&](float x, float y) { return Box(x, y, cx, c.h * 0.58f, c.w * 0.07f, c.h * 0.06f); });
    // Collar and lapels catch the light.
    c.Fill(Mix(acc, dark, 0.55f), [&](float x, float y) {
        float l = Segment(x, y, cx - c.w * 0.09f, c.h * 0.64f, cx - c.w * 0.015f, c.h * 0.8f, 2.5f);
        float r = Segment(x, y, cx + c.w * 0.09f, c.h * 0.64f, cx + c.w * 0.015f, c.h * 0.8f, 2.5f);
        return std::min(l, r);
    });
    c.Fill(dark, [&](float x, float y) { return Ellipse(x, y, cx, hy, hr, hr * 1.18f); });
    // Rim light along one side.
    c.Fill(Mix(acc, dark, 0.4f), [&](float x, float y) {
        // Takes a 3 pixel outline of the head and keeps only what lies right of cx + 0.3 hr, so
        // the light seems to come from that side.
        return std::max(std::fabs(Ellipse(x, y, cx, hy, hr, hr * 1.18f)) - 1.5f, cx + hr * 0.3f - x);
    });
    switch (kind) {
        case 0:  // the handler: headset
            // The second term keeps the upper half of the ring, which leaves a headband ending at
            // ear height, where the earpiece is painted next.
            c.Fill(acc, [&](float x, float y) { return std::max(std::fabs(Circle(x, y, cx, hy, hr * 1.1f)) - 2.5f, y - hy); });
            c.Fill(acc, [&](float x, float y) { return Circle(x, y, cx + hr * 1.05f, hy, hr * 0.18f); });
            c.Fill(acc, [&](float x, float y) { return Segment(x, y, cx + hr * 1.05f, hy, cx + hr * 0.3f, hy + hr * 0.9f, 2); });
            c.Fill(dark, [&](float x, float y) { return Ellipse(x, y, cx - hr * 0.3f, hy + hr * 0.8f, hr * 0.5f, hr * 1.0f); });  // hair
            break;
        case 1:  // fedora
            c.Fill(dark, [&](float x, float y) { return Ellipse(x, y, cx, hy - hr * 0.75f, hr * 1.7f, hr * 0.18f); });
            c.Fill(dark, [&](float x, float y) { return Box(x, y, cx, hy - hr * 1.1f, hr * 0.95f, hr * 0.4f, hr * 0.3f); });
            c.Fill(acc, [&](float x, float y) { return Box(x, y, cx, hy - hr * 0.85f, hr * 0.95f, hr * 0.08f); });
            break;
        case 2:  // cap and sunglasses
            c.Fill(dark, [&](float x, float y) { return Box(x, y, cx + hr * 0.3f, hy - hr * 0.7f, hr * 1.3f, hr * 0.12f, hr * 0.1f); });
            c.Fill(acc, [&](float x, float y) { return Box(x, y, cx - hr * 0.38f, hy - hr * 0.05f, hr * 0.32f, hr * 0.16f, hr * 0.1f); });
            c.Fill(acc, [&](float x, float y) { return Box(x, y, cx + hr * 0.38f, hy - hr * 0.05f, hr * 0.32f, hr * 0.16f, hr * 0.1f); });
            c.Fill(acc, [&](float x, float y) { return Box(x, y, cx, hy - hr * 0.1f, hr * 0.2f, hr * 0.03f); });
            break;
        case 3:  // beret and medals
            c.Fill(dark, [&](float x, float y) { return Ellipse(x, y, cx - hr * 0.2f, hy - hr * 0.95f, hr * 1.2f, hr * 0.35f); });
            c.Fill(acc, [&](float x, float y) { return Circle(x, y, cx + hr * 0.45f, hy - hr * 0.95f, hr * 0.12f); });
            for (int i = 0; i < 3; ++i)
                c.Fill(acc, [&](float x, float y) { return Box(x, y, cx - c.w * 0.2f + i * c.w * 0.05f, c.h * 0.82f, c.w * 0.016f, c.h * 0.02f); });
            break;
        case 4:  // fur cap and eye patch
            c.Fill(Hex(0x2A2420), [&](float x, float y) { return Box(x, y, cx, hy - hr * 1.0f, hr * 1.2f, hr * 0.5f, hr * 0.4f); });
            c.Fill(acc, [&](float x, float y) { return Box(x, y, cx, hy - hr * 0.9f, hr * 0.14f, hr * 0.14f, 2); });
            c.Fill(acc, [&](float x, float y) { return Circle(x, y, cx - hr * 0.38f, hy - hr * 0.05f, hr * 0.16f); });
            c.Fill(acc, [&](float x, float y) { return Segment(x, y, cx - hr * 1.0f, hy - hr * 0.45f, cx + hr * 0.9f, hy + hr * 0.25f, 1.5f); });
            break;
        default:  // hood and scar
            c.Fill(dark, [&](float x, float y) { return Ellipse(x, y, cx, hy - hr * 0.1f, hr * 1.35f, hr * 1.45f); });
            // This inner oval makes the opening of the hood. The hood has already covered the head
            // and its rim light, so only the eyes and the scar, painted after it, stand out.
            c.Fill(Hex(0x05060A), [&](float x, float y) { return Ellipse(x, y, cx, hy + hr * 0.05f, hr * 0.8f, hr * 1.0f); });
            c.Fill(acc, [&](float x, float y) { return Circle(x, y, cx - hr * 0.3f, hy - hr * 0.05f, 3); });
            c.Fill(acc, [&](float x, float y) { return Circle(x, y, cx + hr * 0.3f, hy - hr * 0.05f, 3); });
            c.Fill(acc, [&](float x, float y) { return Segment(x, y, cx + hr * 0.15f, hy + hr * 0.15f, cx + hr * 0.45f, hy + hr * 0.55f, 1.2f); });
            break;
    }
    Vignette(c, 0.6f);
}

// ---- reward icons (transparent backs)

void Coins(Canvas& c) {
    float s = c.w;
    for (int i = 0; i < 3; ++i) {
        float x = s * (0.32f + i * 0.18f), base = s * (0.78f - (i == 1 ? 0.06f : 0));
        // The stacks get 4, 6 and 6 coins, and the middle one also starts 0.06 higher, so it reads
        // as standing behind the others.
        int n = 4 + (i == 1 ? 2 : i);
        for (int k = 0; k < n; ++k) {
            // Coins are painted from the bottom up, each 0.07 above the last, so the upper one
            // covers the back of the one below. The dark ellipse set slightly lower leaves a rim
            // that looks like thickness.
            float y = base - k * s * 0.07f;
            c.Fill(Hex(0x9A6A10), [&](float px, float py) { return Ellipse(px, py, x, y + s * 0.025f, s * 0.14f, s * 0.05f); });
            c.Fill(Hex(0xF2C040), [&](float px, float py) { return Ellipse(px, py, x, y, s * 0.14f, s * 0.05f); });
            c.Fill(Hex(0xFFE48A), [&](float px, float py) { return std::fabs(Ellipse(px, py, x, y, s * 0.1f, s * 0.033f)) - 1.2f; });
        }
    }
}

void Cash(Canvas& c) {
    float s = c.w;
    for (int i = 0; i < 3; ++i) {
        // Bundles go from the lowest to the highest and shift a little to the right, so each later
        // one partly covers the one before and the pile looks stacked.
        float y = s * (0.62f - i * 0.1f), x = s * (0.5f + (i - 1) * 0.04f);
        c.Fill(Hex(0x2E6A3A), [&](float px, float py) { return Box(px, py, x, y, s * 0.36f, s * 0.16f, s * 0.03f); });
        c.Fill(Hex(0x6ABF6A), [&](float px, float py) { return Box(px, py, x, y, s * 0.33f, s * 0.13f, s * 0.02f); });
        c.Fill(Hex(0x2E6A3A), [&](float px, float py) { return Circle(px, py, x, y, s * 0.07f); });
    }
    // Painted once after the loop, so a single band spans all three bundles.
    c.Fill(Hex(0xC8A040), [&](float px, float py) { return Box(px, py, s * 0.5f, s * 0.52f, s * 0.06f, s * 0.2f); });
}

void Outfit(Canvas& c) {
    float s = c.w;
    Rgba cloth = Hex(0x8A6A3A), dark = Hex(0x5A4020);
    c.Fill(cloth, [&](float x, float y) {
        float body = Box(x, y, s * 0.5f, s * 0.58f, s * 0.2f, s * 0.28f, s * 0.04f);
        float l = Segment(x, y, s * 0.32f, s * 0.36f, s * 0.16f, s * 0.76f, s * 0.07f);
        float r = Segment(x, y, s * 0.68f, s * 0.36f, s * 0.84f, s * 0.76f, s * 0.07f);
        return std::min({body, l, r});
    });
    c.Fill(dark, [&](float x, float y) { return Segment(x, y, s * 0.5f, s * 0.34f, s * 0.5f, s * 0.86f, s * 0.012f); });
    c.Fill(dark, [&](float x, float y) {
        // The two strokes meet at the same point on the centre seam and form the collar's V.
        return std::min(Segment(x, y, s * 0.4f, s * 0.3f, s * 0.5f, s * 0.48f, s * 0.02f), Segment(x, y, s * 0.6f, s * 0.3f, s * 0.5f, s * 0.48f, s * 0.02f));
    });
    for (int i = 0; i < 2; ++i)
        c.Fill(dark, [&](float x, float y) { return Box(x, y, s * (0.4f + i * 0.2f), s * 0.66f, s * 0.06f, s * 0.05f, 2); });
}

// Both rifle icons share this drawing. painted changes the colour of stock, grip and body, and
// adds stripes and a ring of dots; the outline of the gun itself stays the same.
void Rifle(Canvas& c, bool painted) {
    float s = c.w;
    Rgba metal = Hex(0x2A2E36), wood = Hex(0x7A4A2A);
    c.Fill(metal, [&](float x, float y) { return Segment(x, y, s * 0.08f, s * 0.48f, s * 0.94f, s * 0.44f, s * 0.018f); });
    c.Fill(painted ? Hex(0xE07A2A) : wood, [&](float x, float y) {
        float stock = Box(x, y, s * 0.22f, s * 0.54f, s * 0.16f, s * 0.06f, s * 0.03f);
        float grip = Segment(x, y, s * 0.4f, s * 0.52f, s * 0.36f, s * 0.66f, s * 0.03f);
        float body = Box(x, y, s * 0.48f, s * 0.5f, s * 0.14f, s * 0.04f, s * 0.02f);
        return std::min({stock, grip, body});
    });
    if (painted)
        for (int i = 0; i < 4; ++i)
            c.Fill(Hex(0x1A1A1A), [&](float x, float y) {
                // The max intersects a slanted stroke with the stock and body boxes, so the
                // stripes end at their edges and do not run over the transparent back.
                return std::max(Segment(x, y, s * (0.1f + i * 0.1f), s * 0.62f, s * (0.18f + i * 0.1f), s * 0.42f, s * 0.012f),
                                std::min(Box(x, y, s * 0.22f, s * 0.54f, s * 0.16f, s * 0.06f, s * 0.03f), Box(x, y, s * 0.48f, s * 0.5f, s * 0.14f, s * 0.04f)));
            });
    c.Fill(metal, [&](float x, float y) { return Box(x, y, s * 0.5f, s * 0.4f, s * 0.12f, s * 0.03f, s * 0.02f); });
    c.Fill(Hex(0x8AC8FF, 0.8f), [&](float x, float y) { return Circle(x, y, s * 0.62f, s * 0.4f, s * 0.022f); });
    c.Fill(metal, [&](float x, float y) { return Segment(x, y, s * 0.56f, s * 0.52f, s * 0.56f, s * 0.68f, s * 0.02f); });  // magazine
    if (painted) {
        for (int i = 0; i < 5; ++i) {
            // 1.256 radians is a fifth of a full turn, which spaces the five dots evenly; the 0.8
            // below flattens their ring a little.
            float a = i * 1.256f, r = s * 0.1f;
            c.Fill(Hex(0xFFE27A), [&](float x, float y) { return Circle(x, y, s * 0.78f + std::cos(a) * r, s * 0.22f + std::sin(a) * r * 0.8f, s * 0.018f); });
        }
    }
}

void Gift(Canvas& c) {
    float s = c.w;
    c.Fill(Hex(0xC23A3A), [&](float x, float y) { return Box(x, y, s * 0.5f, s * 0.62f, s * 0.3f, s * 0.24f, s * 0.03f); });
    c.Fill(Hex(0xE25050), [&](float x, float y) { return Box(x, y, s * 0.5f, s * 0.38f, s * 0.34f, s * 0.06f, s * 0.02f); });
    c.Fill(Hex(0xF2C040), [&](float x, float y) { return std::min(Box(x, y, s * 0.5f, s * 0.6f, s * 0.05f, s * 0.28f), Box(x, y, s * 0.5f, s * 0.38f, s * 0.34f, s * 0.02f)); });
    c.Fill(Hex(0xF2C040), [&](float x, float y) {
        // The bow is made of two ellipse outlines. Subtracting a share of s instead of a pixel
        // count keeps their thickness in step with the icon's size.
        return std::min(std::fabs(Ellipse(x, y, s * 0.4f, s * 0.26f, s * 0.1f, s * 0.06f)) - s * 0.018f,
                        std::fabs(Ellipse(x, y, s * 0.6f, s * 0.26f, s * 0.1f, s * 0.06f)) - s * 0.018f);
    });
}

void Lock(Canvas& c) {
    float s = c.w;
    // The shackle is a ring cut off at 0.45 of the height. The body's top edge is at 0.42, so the
    // ends disappear behind it and no gap shows.
    c.Fill(Hex(0xF2E8D5), [&](float x, float y) { return std::max(std::fabs(Circle(x, y, s * 0.5f, s * 0.4f, s * 0.18f)) - s * 0.05f, y - s * 0.45f); });
    c.Fill(Hex(0xF2E8D5), [&](float x, float y) { return Box(x, y, s * 0.5f, s * 0.64f, s * 0.28f, s * 0.22f, s * 0.05f); });
    c.Fill(Hex(0x1E2530), [&](float x, float y) { return std::min(Circle(x, y, s * 0.5f, s * 0.6f, s * 0.05f), Box(x, y, s * 0.5f, s * 0.7f, s * 0.02f, s * 0.07f)); });
}

// An open book, white, for the menu's story button.
void Book(Canvas& c) {
    float s = c.w;
    Rgba ink = Hex(0xFFFFFF);
    for (int side = -1; side <= 1; side += 2)
        c.Fill(ink, [&](float x, float y) {
            // The pages lie 0.21 from the middle with a half width of 0.19, so each stops 0.02
            // short of it. The gap between them is what reads as the spine.
            float page = Box(x, y, s * 0.5f + side * s * 0.21f, s * 0.52f, s * 0.19f, s * 0.26f, s * 0.03f);
            float fold = Segment(x, y, s * 0.5f, s * 0.28f, s * 0.5f, s * 0.8f, s * 0.015f);
            return std::max(page, -fold);
        });
    // Lines of text cut out of the pages.
    for (int side = -1; side <= 1; side += 2)
        for (int line = 0; line < 4; ++line) {
            float y0 = s * (0.38f + line * 0.08f), x0 = s * 0.5f + side * s * 0.21f;
            // Writes to the pixel array directly to thin the alpha to a quarter, which lets the
            // menu show through where the text lines are. There is no clipping on this path, so
            // the bounds test below is needed before the index is used. The loop covers five rows
            // per line.
            for (int y = int(y0 - 2); y <= int(y0 + 2); ++y)
                for (int x = int(x0 - s * 0.13f); x <= int(x0 + s * 0.13f); ++x)
                    if (x >= 0 && y >= 0 && x < c.w && y < c.h) c.px[static_cast<std::size_t>(y * c.w + x)].a *= 0.25f;
        }
}

// The name serves twice, as the PNG's file name and as the last part of its atlas entry, so the
// two cannot drift apart.
struct Picture {
    const char* name;
    int w, h;
    std::function<void(Canvas&)> paint;
};

}  // namespace

// Exits with 2 when the folder argument is missing, 1 when a picture or the atlas could not be
// written, and 0 otherwise. The folder has to exist already, because opening a file stream does
// not create it.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: game_missions_art <output folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int W = 768, H = 432, PW = 384, PH = 512, M = 512, MH = 288, I = 192;
    // Content refers to these pictures by path, such as "Sprites/Progression/StoryPact", so a
    // rename here needs the same change there. Some painters serve two sizes: CityRoad fills both
    // a 768 by 432 and a 512 by 288 picture, which works because its layout is in fractions of the
    // canvas.
    const std::vector<Picture> pictures = {
        {"StoryPact", W, H, ThePact},
        {"StoryItaly", W, H, Italy},
        {"StoryNewYork", W, H, NewYork},
        {"StoryTropic", W, H, Tropic},
        {"StorySiberia", W, H, Siberia},
        {"StoryCity", W, H, CityWar},
        {"StoryRoad", W, H, CityRoad},
        {"StoryRooftop", W, H, Rooftop},
        {"PortraitHandler", PW, PH, [](Canvas& c) { Bust(c, 0x2A3A5A, 0x6AC8E0, 0); }},
        {"PortraitRusso", PW, PH, [](Canvas& c) { Bust(c, 0x5A2A2E, 0xE0B06A, 1); }},
        {"PortraitSamuel", PW, PH, [](Canvas& c) { Bust(c, 0x2A3A6A, 0xF2D27A, 2); }},
        {"PortraitKapule", PW, PH, [](Canvas& c) { Bust(c, 0x2A5A3A, 0xE0C040, 3); }},
        {"PortraitIvanov", PW, PH, [](Canvas& c) { Bust(c, 0x4A5A6A, 0xD04A3A, 4); }},
        {"PortraitPartner", PW, PH, [](Canvas& c) { Bust(c, 0x4A2A4A, 0xFF6A3A, 5); }},
        {"MissionDowntown", M, MH, CityRoad},
        {"MissionDesert", M, MH, DesertRoad},
        {"MissionHarbour", M, MH, [](Canvas& c) { Road(c, 0x101A3A, 0x3A4A7A, 0x7A6A8A, 0x10141C, 0x22283A, false); }},
        {"MissionCanyon", M, MH, [](Canvas& c) { Road(c, 0x2A1A3A, 0xC0504A, 0xF2A25A, 0x5A2A1A, 0x9A4A2A, true); }},
        {"RewardCoins", I, I, Coins},
        {"RewardCash", I, I, Cash},
        {"RewardOutfit", I, I, Outfit},
        {"RewardWeapon", I, I, [](Canvas& c) { Rifle(c, false); }},
        {"RewardSkin", I, I, [](Canvas& c) { Rifle(c, true); }},
        {"RewardGift", I, I, Gift},
        {"Lock", I, I, Lock},
        {"IconStory", 128, 128, Book},
    };
    bool ok = true;
    std::ofstream atlas(dir + "/Atlas.json");
    atlas << "[\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // A new canvas for each picture, so nothing carries over from the one before.
        Canvas c(pictures[i].w, pictures[i].h);
        pictures[i].paint(c);
        // Save stands before && ok, so it runs even after an earlier failure; one bad file does
        // not stop the rest, but the exit code still reports it.
        ok = c.Save(dir + "/" + pictures[i].name + ".png") && ok;
        // JSON allows no comma after the last element, hence the test on the index.
        atlas << "  \"Sprites/Progression/" << pictures[i].name << "\"" << (i + 1 < pictures.size() ? "," : "") << "\n";
    }
    atlas << "]\n";
    return ok && atlas ? 0 : 1;
}
