#pragma once
// Opens a tutorial step when the character runs through it (below level 20),
// then removes itself.
#include <functional>
#include <optional>
#include <string>

#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_math/Math.hpp"

namespace game {

enum class TutorialInputType { Tap = 0, Hold = 1 };

class TutorialTrigger : public engine::Component {
public:
    std::string tutorialKey;
    bool useFocus = false;
    engine::Vec3 focusPosition{0.0f};
    std::string title;        // authored; the step's texts come from the tutorial controller
    std::string description;  // authored
    TutorialInputType inputType = TutorialInputType::Tap;

    // Raised with the key of a step that exists; the tutorial controller opens
    // its panel (highlighting FocusRequest() when set).
    static inline engine::Event<const std::string&> OnTutorialRequested;
    // Whether a tutorial step exists for a key. The tutorial controller installs
    // its lookup; without one no step exists.
    static inline std::function<bool(const std::string& key)> HasTutorial;
    // The highlight of the last request (none without focus).
    static inline std::optional<engine::Vec3> lastFocus;

    void OnTriggerEnter(engine::Collider& other) override;
    const char* TypeName() const override { return "TutorialTrigger"; }
};

}  // namespace game
