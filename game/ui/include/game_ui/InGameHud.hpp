#pragma once
// What the in-game display adds over the level: how many enemies are left, and an arrow at the
// screen's edge (or the scope's rim) toward each enemy of the point the view does not show.
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Math.hpp"
#include "engine_ui/Graphics.hpp"

namespace game {

class Character;

class InGameHud : public engine::Component {
public:
    int maxArrows = 8;
    static constexpr float arrowSize = 64;

    // Canvas units from each screen edge that an arrow's centre keeps clear of.
    struct Margins {
        float left, right, top, bottom;
    };
    // The top corners hold the pause button and boss portrait (left), the bullet counter and
    // the enemies-left line (right): the lowest of them ends 225 units under the top edge.
    Margins keepClear{0, 0, 225 + arrowSize * 0.5f + 13, 0};

    // Where an arrow goes for a target at `target` (canvas units, origin bottom-left) on a canvas
    // of `size`: none when the target is in view. In the scope the view is the lens circle (as
    // wide as the short side), otherwise the screen, where the arrows run along a ring inside
    // the screen's edges and `keep` (at least 6 % of each side in). `behind` flips the direction.
    struct Placement {
        engine::Vec2 position{0.0f};
        float angleDegrees = 0;  // 0 points right, counter-clockwise
    };
    static std::optional<Placement> ArrowFor(engine::Vec2 target, bool behind, engine::Vec2 size, bool scope,
                                             Margins keep = {0, 0, 0, 0});

    static std::shared_ptr<engine::Image> ArrowPicture(float degrees);

    int EnemiesLeft() const { return _enemiesLeft; }
    int ArrowsShown() const;
    const std::string& LabelText() const;

    void Start() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "InGameHud"; }

private:
    void Build();
    bool _built = false;
    int _enemiesLeft = -1;
    engine::Ref<Character> _character;
    engine::Ref<engine::UiText> _label;
    std::vector<engine::Ref<engine::UiImage>> _arrows;
};

}  // namespace game
