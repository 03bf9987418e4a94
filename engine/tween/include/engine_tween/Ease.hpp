#pragma once
// Easing curves: the Penner set plus a spring. Every curve maps progress in
// [0, 1] to an eased value with Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1
// exactly; Back, Elastic and Spring overshoot in between.
#include <optional>
#include <string_view>

namespace engine {

// The numeric values are stable: content stores eases as these integers.
enum class Ease : int {
    Linear = 0,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Spring,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::Spring) + 1;

struct Eases {
    // t outside [0, 1] is clamped.
    static float Evaluate(Ease ease, float t);

    // "OutBack", as written in the enum.
    static std::string_view Name(Ease ease);

    // Accepts "OutBack", "easeOutBack", "outback", "ease_out_back" and the
    // like (case, '_', '-' and spaces ignored; an "ease" prefix optional).
    static std::optional<Ease> TryFromName(std::string_view name);
    // As TryFromName; an unknown name logs a warning naming it and gives Linear.
    static Ease FromName(std::string_view name);
};

}  // namespace engine
