/*
 * Pins down the easing curves and the lookup of a curve by its name. The curve tests call
 * Eases::Evaluate with known points, with the ends and beyond, and with pairs of points that a
 * symmetry ties together, so a slip in one formula shows up against a number or against its
 * partner curve. The name tests go through TryFromName, which reports failure, and FromName, which
 * logs a warning and falls back. No state is shared between the tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine_platform/Log.h"
#include "engine_tween/Ease.hpp"

using namespace engine;

namespace {

// One sample: the curve, the progress put in and the eased value expected back.
struct Known {
    Ease ease;
    float t;
    float value;
};

TEST(Ease, KnownValues) {
    // The sine of 45 degrees, about 0.7071, which is where the sine curves stand at half way.
    const float s = std::sqrt(0.5f);
    // Most values can be worked by hand. InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and
    // InOutQuint at 0.75 is 1 - 0.5^5 / 2 = 0.984375. The back curves leave the 0 to 1 range on
    // purpose: InBack dips to -0.0876975 and OutBack mirrors it at 1.0876975.
    const Known cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InOutQuart, 0.25f, 0.03125f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InOutQuint, 0.75f, 0.984375f},
        {Ease::InSine, 0.5f, 1.0f - s},
        {Ease::OutSine, 0.5f, s},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, (1.0f - s) / 2.0f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f},
        {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.5f, 0.5f},
    };
    for (const Known& c : cases)
        EXPECT_NEAR(Eases::Evaluate(c.ease, c.t), c.value, 2e-5f) << Eases::Name(c.ease) << " at " << c.t;
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < kEaseCount; ++i) {
        auto e = static_cast<Ease>(i);
        // Exact equality matters at the ends: a curve that stopped at 0.99999 would leave a moved
        // object just off its target.
        EXPECT_EQ(Eases::Evaluate(e, 0.0f), 0.0f) << Eases::Name(e);
        EXPECT_EQ(Eases::Evaluate(e, 1.0f), 1.0f) << Eases::Name(e);
        // Progress outside 0 to 1 is clamped, so a late or early time gives an end value and does
        // not extend the curve.
        EXPECT_EQ(Eases::Evaluate(e, -0.5f), 0.0f) << Eases::Name(e);
        EXPECT_EQ(Eases::Evaluate(e, 1.5f), 1.0f) << Eases::Name(e);
        // Continuous at both ends: no jump on the first or last frame (the
        // circular curves are steep there, hence the tiny step).
        EXPECT_NEAR(Eases::Evaluate(e, 1e-6f), 0.0f, 0.01f) << Eases::Name(e);
        // InCirc here gives about 1 - sqrt(2e-6) = 0.9986, inside the tolerance; a step of 1e-4
        // would give 0.986 and fail.
        EXPECT_NEAR(Eases::Evaluate(e, 1.0f - 1e-6f), 1.0f, 0.01f) << Eases::Name(e);
    }
}

TEST(Ease, InOutCurvesArePointSymmetric) {
    // Each curve must satisfy f(t) + f(1 - t) = 1. InOutQuad at 0.1 gives 0.02 and at 0.9 gives
    // 0.98. The samples stay below 0.5 because their partners cover the upper half.
    const Ease inOut[] = {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                          Ease::InOutSine, Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack,
                          Ease::InOutElastic, Ease::InOutBounce};
    for (Ease e : inOut)
        for (float t : {0.1f, 0.2f, 0.35f, 0.45f})
            EXPECT_NEAR(Eases::Evaluate(e, t) + Eases::Evaluate(e, 1 - t), 1.0f, 1e-5f) << Eases::Name(e) << " " << t;
}

TEST(Ease, InIsOutMirrored) {
    // An in curve is its out curve turned by half a turn: InQuad at 0.4 is 0.16, and OutQuad at
    // 0.6 is 0.84.
    const std::pair<Ease, Ease> pairs[] = {{Ease::InQuad, Ease::OutQuad},   {Ease::InCubic, Ease::OutCubic},
                                           {Ease::InSine, Ease::OutSine},   {Ease::InExpo, Ease::OutExpo},
                                           {Ease::InCirc, Ease::OutCirc},   {Ease::InBack, Ease::OutBack},
                                           {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce}};
    for (auto [in, out] : pairs)
        for (float t : {0.15f, 0.4f, 0.8f})
            EXPECT_NEAR(Eases::Evaluate(in, t), 1 - Eases::Evaluate(out, 1 - t), 1e-5f) << Eases::Name(in);
}

TEST(Ease, SpringOvershootsThenSettles) {
    float peak = 0;
    // Samples 0.01 to 0.99 and leaves out both ends, since the peak has to come from inside the
    // curve.
    for (int i = 1; i < 100; ++i) peak = std::max(peak, Eases::Evaluate(Ease::Spring, i / 100.0f));
    EXPECT_GT(peak, 1.0f);
    EXPECT_NEAR(Eases::Evaluate(Ease::Spring, 0.99f), 1.0f, 0.02f);
}

TEST(Ease, NamesInBothContentStyles) {
    const std::pair<const char*, Ease> cases[] = {
        {"easeOutBack", Ease::OutBack},   {"OutBack", Ease::OutBack},      {"outback", Ease::OutBack},
        {"easeInOutSine", Ease::InOutSine}, {"InOutSine", Ease::InOutSine}, {"linear", Ease::Linear},
        {"Linear", Ease::Linear},         {"easeSpring", Ease::Spring},    {"Spring", Ease::Spring},
        {"easeInExpo", Ease::InExpo},     {"ease_out_quad", Ease::OutQuad}, {"InBounce", Ease::InBounce},
    };
    for (auto [name, ease] : cases) {
        auto got = Eases::TryFromName(name);
        // An assertion that stops the test, because reading an empty optional on the next line
        // would be undefined.
        ASSERT_TRUE(got.has_value()) << name;
        EXPECT_EQ(*got, ease) << name;
    }
    // Round trip: the name printed for each curve must read back as that same curve.
    for (int i = 0; i < kEaseCount; ++i) EXPECT_EQ(Eases::TryFromName(Eases::Name(static_cast<Ease>(i))), static_cast<Ease>(i));
    // An empty name, the bare prefix and a valid name with extra letters are all refused, so the
    // match must cover the whole name.
    EXPECT_FALSE(Eases::TryFromName("").has_value());
    EXPECT_FALSE(Eases::TryFromName("ease").has_value());
    EXPECT_FALSE(Eases::TryFromName("OutBackwards").has_value());
}

TEST(Ease, UnknownNameWarnsAndFallsBackToLinear) {
    // The capture has to exist before the lookup, or the warning would be missed.
    LogCapture log(LogCapture::Mode::Tap);
    EXPECT_EQ(Eases::FromName("easeWobbly"), Ease::Linear);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "easeWobbly"));
    EXPECT_EQ(Eases::FromName("easeInCirc"), Ease::InCirc);
}

}  // namespace
