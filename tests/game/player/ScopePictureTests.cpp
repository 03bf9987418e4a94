// The scope's pictures are painted by code when first drawn: a window gets exactly the
// picture it got when they were painted at once, and a headless run never paints them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine_data/Assets.hpp"
#include "game_player/ScopeView.hpp"

namespace {

using engine::Assets;
using engine::Image;

// The decoding mode is shared by the whole process. Resetting it in a destructor covers the early
// return of a failed ASSERT too, so later tests do not inherit the mode.
struct Restore {
    ~Restore() { Assets::SetPixelDecoding(Assets::PixelDecoding::AtLoad); }
};

// Makes each picture twice, painted at once and painted on demand, and compares the two byte for
// byte.
TEST(ScopePictures, PaintedOnFirstUseAreTheSamePicturesAsPaintedAtOnce) {
    Restore restore;
    using Maker = std::shared_ptr<Image> (*)();
    // The lambdas capture nothing, so they convert to the plain function pointer type.
    const std::vector<std::pair<const char*, Maker>> pictures = {
        {"vignette", [] { return game::OverlayPictures::Vignette(512); }},
        {"hit marker", [] { return game::OverlayPictures::HitMarker(96); }},
        {"arrow", [] { return game::OverlayPictures::Arrow(64, 67.5f); }},
        {"disc", [] { return game::OverlayPictures::Disc(32); }},
        {"glow", [] { return game::OverlayPictures::Glow(128); }},
        {"shell", [] { return game::OverlayPictures::Shell(64); }},
        {"vignette beyond", [] { return game::OverlayPictures::VignetteBeyond(128, 0.985f); }},
        {"lens under the vignette", [] { return game::OverlayPictures::UnderVignette(game::OverlayPictures::Disc(64), 1.01f); }},
    };
    for (const auto& [what, make] : pictures) {
        // Set again on each turn, because the turn before left the mode at OnFirstUse. It must
        // precede the making of the picture it is to govern.
        Assets::SetPixelDecoding(Assets::PixelDecoding::AtLoad);
        auto now = make();
        ASSERT_EQ(now->pixels.size(), static_cast<std::size_t>(now->width) * now->height * 4) << what;
        Assets::SetPixelDecoding(Assets::PixelDecoding::OnFirstUse);
        auto later = make();
        EXPECT_EQ(later->width, now->width) << what;
        EXPECT_EQ(later->name, now->name) << what;
        EXPECT_TRUE(later->pixels.empty()) << what << " painted before it was drawn";
        // Fills the same image in place; the comparison after it needs those pixels, so a failure
        // stops the test.
        ASSERT_TRUE(Assets::EnsurePixels(*later)) << what;
        EXPECT_EQ(later->pixels, now->pixels) << what << " differs when painted later";
        EXPECT_TRUE(Assets::EnsurePixels(*later)) << what << " once painted stays painted";
    }
}

TEST(ScopePictures, TheVignetteIsClearInTheMiddleAndBlackInTheCorners) {
    Restore restore;
    // Even in this mode an explicit EnsurePixels paints the picture, which lets the test look at
    // it afterwards.
    Assets::SetPixelDecoding(Assets::PixelDecoding::Never);
    auto img = game::OverlayPictures::Vignette(64);
    EXPECT_EQ(img->width, 64);
    EXPECT_TRUE(img->pixels.empty()) << "a headless run paints nothing";
    ASSERT_TRUE(Assets::EnsurePixels(*img));
    // Alpha is the fourth byte of a texel: for (32, 32) that is (32 * 64 + 32) * 4 + 3 = 8323.
    auto alpha = [&](int x, int y) { return img->pixels[(static_cast<std::size_t>(y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(32, 32), 0);
    EXPECT_EQ(alpha(0, 0), 255);
    EXPECT_EQ(alpha(63, 63), 255);
}

// The lens picture with the vignette over it, one blended picture, lays over a background what
// the lens picture and then the vignette laid over it in turn, texel by texel; the vignette
// beyond a radius is the vignette there and clear within.
TEST(ScopePictures, TheLensUnderTheVignetteBlendsAsTheTwoDidInTurn) {
    Restore restore;
    Assets::SetPixelDecoding(Assets::PixelDecoding::AtLoad);
    constexpr int N = 64;
    auto lens = std::make_shared<Image>();
    lens->width = lens->height = N;
    // Texels are appended row by row, the order the index y * N + x relies on below. The alpha
    // wraps at 256, so in the first row x = 6 gives 222 and x = 7 gives 3.
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)  // colours and cover of every kind, clear to solid
            lens->pixels.insert(lens->pixels.end(), {static_cast<unsigned char>(x * 4), static_cast<unsigned char>(255 - y * 4), 90,
                                                     static_cast<unsigned char>((x * 37 + y * 11) % 256)});
    const float scale = 1.004f;
    auto joined = game::OverlayPictures::UnderVignette(lens, scale);
    ASSERT_EQ(joined->pixels.size(), lens->pixels.size());
    auto beyond = game::OverlayPictures::VignetteBeyond(N, 0.9f);
    const float bg[3] = {40, 200, 120};
    float worst = 0;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Maps texel centres to -1 to 1: x = 0 gives about -0.984. The radius therefore passes
            // 1 towards the corners.
            const float u = (x + 0.5f) / N * 2 - 1, v = (y + 0.5f) / N * 2 - 1, r = std::sqrt(u * u + v * v);
            // Rounded down to whole levels as a stored byte would be: 0.5 becomes 127 / 255.
            // Dividing the radius by the scale makes the vignette slightly larger.
            const float cover = std::floor(game::OverlayPictures::VignetteAlpha(r / scale) * 255) / 255;
            const unsigned char* l = &lens->pixels[(y * N + x) * 4];
            const unsigned char* j = &joined->pixels[(y * N + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // The vignette is black, so it adds no colour and only dims what lies beneath. A
                // solid lens value of 200 under half cover gives 100.
                const float inTurn = (bg[c] * (1 - l[3] / 255.0f) + l[c] * l[3] / 255.0f) * (1 - cover);
                const float once = bg[c] * (1 - j[3] / 255.0f) + j[c] * j[3] / 255.0f;
                worst = std::max(worst, std::abs(inTurn - once));
            }
            const unsigned char b = beyond->pixels[(y * N + x) * 4 + 3];
            // Radii from 0.89 to 0.91 go unchecked, which leaves room for the edge at 0.9.
            if (r < 0.89f) {
                EXPECT_EQ(b, 0) << x << "," << y;
            }
            if (r > 0.91f) {
                EXPECT_NEAR(b, game::OverlayPictures::VignetteAlpha(r) * 255, 1) << x << "," << y;
            }
        }
    // The joined picture stores colour and alpha as whole bytes, so a small rounding difference is
    // allowed.
    EXPECT_LT(worst, 1.5f) << "levels of 255";
}

}  // namespace
