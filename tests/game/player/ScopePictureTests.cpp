// The scope's pictures are painted by code when first drawn: a window gets exactly the
// picture it got when they were painted at once, and a headless run never paints them.
#include <gtest/gtest.h>

#include "engine_data/Assets.hpp"
#include "game_player/ScopeView.hpp"

namespace {

using engine::Assets;
using engine::Image;

struct Restore {
    ~Restore() { Assets::SetPixelDecoding(Assets::PixelDecoding::AtLoad); }
};

TEST(ScopePictures, PaintedOnFirstUseAreTheSamePicturesAsPaintedAtOnce) {
    Restore restore;
    using Maker = std::shared_ptr<Image> (*)();
    const std::vector<std::pair<const char*, Maker>> pictures = {
        {"vignette", [] { return game::OverlayPictures::Vignette(512); }},
        {"hit marker", [] { return game::OverlayPictures::HitMarker(96); }},
        {"arrow", [] { return game::OverlayPictures::Arrow(64, 67.5f); }},
        {"disc", [] { return game::OverlayPictures::Disc(32); }},
        {"glow", [] { return game::OverlayPictures::Glow(128); }},
        {"shell", [] { return game::OverlayPictures::Shell(64); }},
    };
    for (const auto& [what, make] : pictures) {
        Assets::SetPixelDecoding(Assets::PixelDecoding::AtLoad);
        auto now = make();
        ASSERT_EQ(now->pixels.size(), static_cast<std::size_t>(now->width) * now->height * 4) << what;
        Assets::SetPixelDecoding(Assets::PixelDecoding::OnFirstUse);
        auto later = make();
        EXPECT_EQ(later->width, now->width) << what;
        EXPECT_EQ(later->name, now->name) << what;
        EXPECT_TRUE(later->pixels.empty()) << what << " painted before it was drawn";
        ASSERT_TRUE(Assets::EnsurePixels(*later)) << what;
        EXPECT_EQ(later->pixels, now->pixels) << what << " differs when painted later";
        EXPECT_TRUE(Assets::EnsurePixels(*later)) << what << " once painted stays painted";
    }
}

TEST(ScopePictures, TheVignetteIsClearInTheMiddleAndBlackInTheCorners) {
    Restore restore;
    Assets::SetPixelDecoding(Assets::PixelDecoding::Never);
    auto img = game::OverlayPictures::Vignette(64);
    EXPECT_EQ(img->width, 64);
    EXPECT_TRUE(img->pixels.empty()) << "a headless run paints nothing";
    ASSERT_TRUE(Assets::EnsurePixels(*img));
    auto alpha = [&](int x, int y) { return img->pixels[(static_cast<std::size_t>(y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(32, 32), 0);
    EXPECT_EQ(alpha(0, 0), 255);
    EXPECT_EQ(alpha(63, 63), 255);
}

}  // namespace
