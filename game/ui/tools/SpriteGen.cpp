// Writes the interface pictures (white shapes tinted in the scene, the bullet
// icon and the twelve boss portraits) as PNG files.
//   game_ui_sprites <content>/Sprites/Ui
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "art/ArtCanvas.hpp"

namespace {

using namespace art;

// Each picture gets its own canvas, which starts transparent, and is built from signed-distance
// shapes filled from back to front, so a later fill covers an earlier one and the order of calls
// matters. The helpers save under the folder they are given; main calls them in turn and draws the
// simple one-off pictures inline.
const Rgba kWhite{1, 1, 1, 1};

void RoundRect(const std::string& dir, const char* name, int w, int h, float r) {
    Canvas c(w, h);
    // Taking 1 off each half size leaves a clear one-pixel border: the 256 wide Pill spans x 1 to
    // 255. Its radius of 46 against a half height of 47 makes the ends nearly semicircles.
    c.Fill(kWhite, [&](float x, float y) { return Box(x, y, w / 2.0f, h / 2.0f, w / 2.0f - 1, h / 2.0f - 1, r); });
    c.Save(dir + "/" + name + ".png");
}

void Bullet(const std::string& dir) {
    Canvas c(64, 160);
    // Rows run top to bottom here; the tip is at the top.
    c.Fill(Hex(0xB8862F), [](float x, float y) { return Box(x, y, 32, 112, 20, 44, 4); });  // case
    c.Fill(Hex(0xE0B251), [](float x, float y) { return Box(x, y, 26, 112, 8, 40, 4); });   // shine
    c.Fill(Hex(0x8E6420), [](float x, float y) { return Box(x, y, 32, 150, 22, 6, 2); });   // rim
    // min joins the two shapes and max cuts the circle off below y = 60. The body reaches y 72 and
    // the case starts at 68, so filling the tip last hides the overlap.
    c.Fill(Hex(0xC96F2B), [](float x, float y) {                                          // tip
        float body = Box(x, y, 32, 56, 17, 16, 2);
        float nose = Circle(x, y, 32, 44, 17);
        return std::min(body, std::max(nose, y - 60.0f));
    });
    c.Save(dir + "/Bullet.png");
}

// A portrait: chapter colour behind a dark head and shoulders with one mark of the boss.
void Boss(const std::string& dir, int i) {
    // Indexed directly by i, which has to stay within 0 to 11.
    const unsigned backs[12] = {0x7A2E2E, 0x2E4A7A, 0x2E7A4A, 0x5A6A7A, 0x8A3A2A, 0x3A3A8A,
                                0x3A7A6A, 0x4A5A6A, 0x6A3A6A, 0x2A5A7A, 0x7A5A2A, 0x5A2A4A};
    const int S = 256;
    Canvas c(S, S);
    c.Fill(Hex(0xF28C28), [&](float x, float y) { return Box(x, y, 128, 128, 127, 127, 44); });
    c.Fill(Hex(backs[i]), [&](float x, float y) { return Box(x, y, 128, 128, 115, 115, 34); });
    // Soft light behind the head.
    c.Fill(Hex(0xFFFFFF, 0.10f), [](float x, float y) { return Circle(x, y, 128, 110, 80); });
    Rgba dark = Hex(0x141820);
    // max intersects a shape with the inner panel, so the box must match the panel fill above. The
    // shoulders reach y 296, past the panel's bottom at 243, and would otherwise cover the frame.
    auto clipped = [&](float d, float x, float y) { return std::max(d, Box(x, y, 128, 128, 115, 115, 34)); };
    c.Fill(dark, [&](float x, float y) { return clipped(Box(x, y, 128, 236, 86, 60, 50), x, y); });  // shoulders
    c.Fill(dark, [&](float x, float y) { return clipped(Box(x, y, 128, 172, 20, 24, 8), x, y); });   // neck
    c.Fill(dark, [](float x, float y) { return Circle(x, y, 128, 118, 44); });                             // head
    Rgba accent = Hex(0xF28C28);
    // The remainder picks the mark and the quotient below picks the chapter: i = 6 gives the beret
    // with two pips.
    switch (i % 4) {
        case 0:  // hat
            c.Fill(dark, [](float x, float y) { return Box(x, y, 128, 80, 70, 7, 4); });
            c.Fill(dark, [](float x, float y) { return Box(x, y, 128, 62, 42, 22, 8); });
            c.Fill(accent, [](float x, float y) { return Box(x, y, 128, 74, 42, 4, 2); });
            break;
        case 1:  // sunglasses
            c.Fill(accent, [](float x, float y) { return Box(x, y, 110, 114, 14, 8, 5); });
            c.Fill(accent, [](float x, float y) { return Box(x, y, 146, 114, 14, 8, 5); });
            c.Fill(accent, [](float x, float y) { return Box(x, y, 128, 112, 30, 2, 1); });
            break;
        case 2:  // beret and scar
            c.Fill(dark, [](float x, float y) { return Box(x, y, 120, 76, 52, 14, 14); });
            c.Fill(accent, [](float x, float y) { return Box(x, y, 152, 70, 10, 6, 6); });
            c.Fill(accent, [](float x, float y) { return Box(x, y, 142, 122, 2, 14, 1); });
            break;
        default:  // fur cap and eye patch
            c.Fill(dark, [](float x, float y) { return Box(x, y, 128, 74, 52, 24, 18); });
            c.Fill(accent, [](float x, float y) { return Circle(x, y, 112, 114, 8); });
            c.Fill(accent, [](float x, float y) { return Box(x, y, 128, 104, 34, 1.5f, 1); });
            break;
    }
    // Chapter number as pips along the bottom: one to three.
    int pips = i / 4 + 1;
    for (int p = 0; p < pips; ++p) {
        // Centres the row on x = 128 with a 22 pixel step: two pips sit at 117 and 139, three at
        // 106, 128 and 150.
        float cx = 128 + (p - (pips - 1) / 2.0f) * 22;
        c.Fill(accent, [cx](float x, float y) { return Circle(x, y, cx, 222, 6); });
    }
    c.Save(dir + "/Boss" + std::to_string(i) + ".png");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: game_ui_sprites <output folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    RoundRect(dir, "Pill", 256, 96, 46);
    RoundRect(dir, "Button", 384, 128, 40);
    RoundRect(dir, "Card", 256, 256, 44);
    RoundRect(dir, "Bar", 512, 40, 18);
    {
        Canvas c(128, 128);
        c.Fill(kWhite, [](float x, float y) { return Circle(x, y, 64, 64, 63); });
        c.Save(dir + "/Circle.png");
    }
    {
        Canvas c(128, 128);
        // The absolute value turns the circle's edge into a band reaching 6 pixels either side,
        // from radius 50 to 62.
        c.Fill(kWhite, [](float x, float y) { return std::fabs(Circle(x, y, 64, 64, 56)) - 6; });
        c.Save(dir + "/Ring.png");
    }
    {
        // Dim behind popups and tutorial steps: darker towards the edges.
        Canvas c(64, 64);
        c.Fill(Hex(0x0B0E13, 1), [](float x, float y) { (void)x; (void)y; return -1.0f; });
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // 31.5 is the middle of indices 0 to 63. A corner lies about 44.5 away, so alpha
                // runs from about 0.56 in the middle to 0.90 there.
                float d = std::hypot(x - 31.5f, y - 31.5f) / 45.0f;
                // Set directly, because blending onto these opaque pixels would leave alpha at 1.
                c.px[static_cast<std::size_t>(y * 64 + x)].a = std::clamp(0.55f + 0.35f * d, 0.0f, 0.92f);
            }
        c.Save(dir + "/Vignette.png");
    }
    Bullet(dir);
    for (int i = 0; i < 12; ++i) Boss(dir, i);
    std::printf("sprites written to %s\n", dir.c_str());
    return 0;
}
