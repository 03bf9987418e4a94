/*
 * Computes the easing curves and converts between eases and their names. Evaluate settles the ends
 * of the range itself and passes only progress strictly between 0 and 1 to Curve, which holds the
 * formulas. Name and TryFromName share the kNames table, indexed by the enum's value; lookups
 * compare both sides after Normalise has removed case and separators.
 */
#include "engine_tween/Ease.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "engine_platform/Log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Sets how far the Back curves overshoot: InBack dips to about -0.1 near x = 0.42, and OutBack
// mirrors it, rising to about 1.1.
constexpr float kBack = 1.70158f;

// Four parabolas of equal steepness, each shifted to its own low point and raised so that
// neighbours meet at 1. For x = 0.5 the second applies: x becomes 0.5 - 0.5455 = -0.0455, and
// 7.5625 * 0.002066 + 0.75 = 0.7656.
float OutBounce(float x) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (x < 1.0f / d1) return n1 * x * x;
    if (x < 2.0f / d1) {
        x -= 1.5f / d1;
        return n1 * x * x + 0.75f;
    }
    if (x < 2.5f / d1) {
        x -= 2.25f / d1;
        return n1 * x * x + 0.9375f;
    }
    x -= 2.625f / d1;
    return n1 * x * x + 0.984375f;
}

float Curve(Ease e, float x) {
    using std::pow;
    using std::sin;
    using std::cos;
    using std::sqrt;
    switch (e) {
        case Ease::Linear: return x;
        case Ease::InQuad: return x * x;
        case Ease::OutQuad: return 1 - (1 - x) * (1 - x);
        // The InOut curves play the In shape at half size up to 0.5 and its mirror image after
        // that. Here 0.25 gives 0.125 and 0.75 gives 1 - 0.25 / 2 = 0.875.
        case Ease::InOutQuad: return x < 0.5f ? 2 * x * x : 1 - pow(-2 * x + 2, 2.0f) / 2;
        case Ease::InCubic: return x * x * x;
        case Ease::OutCubic: return 1 - pow(1 - x, 3.0f);
        case Ease::InOutCubic: return x < 0.5f ? 4 * x * x * x : 1 - pow(-2 * x + 2, 3.0f) / 2;
        case Ease::InQuart: return pow(x, 4.0f);
        case Ease::OutQuart: return 1 - pow(1 - x, 4.0f);
        case Ease::InOutQuart: return x < 0.5f ? 8 * pow(x, 4.0f) : 1 - pow(-2 * x + 2, 4.0f) / 2;
        case Ease::InQuint: return pow(x, 5.0f);
        case Ease::OutQuint: return 1 - pow(1 - x, 5.0f);
        case Ease::InOutQuint: return x < 0.5f ? 16 * pow(x, 5.0f) : 1 - pow(-2 * x + 2, 5.0f) / 2;
        case Ease::InSine: return 1 - cos(x * kPi / 2);
        case Ease::OutSine: return sin(x * kPi / 2);
        case Ease::InOutSine: return -(cos(kPi * x) - 1) / 2;
        case Ease::InExpo: return pow(2.0f, 10 * x - 10);
        case Ease::OutExpo: return 1 - pow(2.0f, -10 * x);
        case Ease::InOutExpo: return x < 0.5f ? pow(2.0f, 20 * x - 10) / 2 : (2 - pow(2.0f, -20 * x + 10)) / 2;
        case Ease::InCirc: return 1 - sqrt(1 - x * x);
        case Ease::OutCirc: return sqrt(1 - (x - 1) * (x - 1));
        case Ease::InOutCirc:
            return x < 0.5f ? (1 - sqrt(1 - 4 * x * x)) / 2 : (sqrt(1 - pow(-2 * x + 2, 2.0f)) + 1) / 2;
        case Ease::InBack: return (kBack + 1) * x * x * x - kBack * x * x;
        case Ease::OutBack: return 1 + (kBack + 1) * pow(x - 1, 3.0f) + kBack * pow(x - 1, 2.0f);
        case Ease::InOutBack: {
            // Each half is drawn at half height, which would halve the overshoot as well; the
            // larger constant brings it back to about 0.1.
            constexpr float c2 = kBack * 1.525f;
            return x < 0.5f ? (pow(2 * x, 2.0f) * ((c2 + 1) * 2 * x - c2)) / 2
                            : (pow(2 * x - 2, 2.0f) * ((c2 + 1) * (x * 2 - 2) + c2) + 2) / 2;
        }
        case Ease::InElastic: {
            constexpr float c4 = 2 * kPi / 3;
            return -pow(2.0f, 10 * x - 10) * sin((x * 10 - 10.75f) * c4);
        }
        case Ease::OutElastic: {
            constexpr float c4 = 2 * kPi / 3;
            // A sine with a period of 0.3 under a halving envelope, centred on 1. At x = 0.3 the
            // envelope is 2^-3 = 0.125 and the sine is -1, giving 0.875.
            return pow(2.0f, -10 * x) * sin((x * 10 - 0.75f) * c4) + 1;
        }
        case Ease::InOutElastic: {
            constexpr float c5 = 2 * kPi / 4.5f;
            return x < 0.5f ? -(pow(2.0f, 20 * x - 10) * sin((20 * x - 11.125f) * c5)) / 2
                            : (pow(2.0f, -20 * x + 10) * sin((20 * x - 11.125f) * c5)) / 2 + 1;
        }
        // The Out curve turned round: x = 0.5 gives 1 - 0.7656 = 0.2344.
        case Ease::InBounce: return 1 - OutBounce(1 - x);
        case Ease::OutBounce: return OutBounce(x);
        case Ease::InOutBounce: return x < 0.5f ? (1 - OutBounce(1 - 2 * x)) / 2 : (1 + OutBounce(2 * x - 1)) / 2;
        case Ease::Spring:
            // A damped wobble that settles on 1.
            return (sin(x * kPi * (0.2f + 2.5f * x * x * x)) * pow(1 - x, 2.2f) + x) * (1 + 1.2f * (1 - x));
    }
    // Reached for an integer cast to Ease that matches no enumerator; it acts as Linear, in line
    // with Name.
    return x;
}

// Must follow the enum's order, because a position here is the enum's value. A name left out still
// compiles: the ones after it shift down and the last entry is empty.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
    "Spring",
};

std::string Normalise(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '_' || c == '-' || c == ' ') continue;
        // The cast matters: std::tolower is undefined for a negative char, which non-ASCII text
        // can contain.
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

}  // namespace

float Eases::Evaluate(Ease ease, float t) {
    // The ends are returned rather than computed because some formulas miss them: InExpo at 0
    // would give 2^-10, about 0.001, and OutExpo at 1 about 0.999.
    if (!(t > 0.0f)) return 0.0f;  // NaN reads as the start
    if (t >= 1.0f) return 1.0f;
    return Curve(ease, t);
}

std::string_view Eases::Name(Ease ease) {
    int i = static_cast<int>(ease);
    return (i >= 0 && i < kEaseCount) ? kNames[i] : std::string_view("Linear");
}

std::optional<Ease> Eases::TryFromName(std::string_view name) {
    std::string key = Normalise(name);
    // "easeOutBack" is by now "easeoutback" and becomes "outback". No curve name starts with
    // "ease", so nothing real is cut. A bare "ease" is left whole and matches nothing.
    if (key.size() > 4 && key.compare(0, 4, "ease") == 0) key.erase(0, 4);
    // Covers an empty name and one made of separators alone, such as "__".
    if (key.empty()) return std::nullopt;
    // Normalises up to 32 table names per call, so look a name up once and keep the Ease instead
    // of doing this every frame.
    for (int i = 0; i < kEaseCount; ++i)
        if (Normalise(kNames[i]) == key) return static_cast<Ease>(i);
    return std::nullopt;
}

Ease Eases::FromName(std::string_view name) {
    if (auto e = TryFromName(name)) return *e;
    Log::Warning("Unknown ease name \"" + std::string(name) + "\"; using Linear");
    return Ease::Linear;
}

}  // namespace engine
