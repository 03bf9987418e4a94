#pragma once
// The aiming bot: plays a level through the same pointer events a player makes.
// It waits for cover, taps to open the scope, drags the crosshair onto a visible
// enemy (the head when it can), never fires while a civilian is anywhere on the
// ray (a shot goes through every body on it, behind the target too), prefers a prop that takes two or more enemies with it
// (a helicopter carrying any),
// releases to fire, and taps where the game waits for a tap.
#include <optional>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_math/Math.hpp"
#include "engine_math/Random.hpp"
#include "VehicleBot.hpp"

namespace engine {
class Camera;
class UiButton;
}

namespace game {
class Character;
class BaseShootable;
class EnemyController;
class EnemyHit;
}

namespace longshot {

class AimBot {
public:
    // rewarded: take the rewarded offers of the game-over screen (doubled
    // prize, continue, unlock) instead of the plain ways on.
    explicit AimBot(unsigned seed, bool rewarded = false) : _random(seed), _rewarded(rewarded) {}
    // Decides this frame's pointer events; call before World::Frame.
    void Step();

    int Shots() const { return _shots; }

private:
    struct Target {
        engine::Vec3 point;       // where the crosshair must rest
        float score = 0;          // higher is better
    };
    enum class Phase { Idle, Tapping, WaitScope, Aiming, Waiting };

    std::optional<Target> ChooseTarget(game::Character& c, engine::Camera& cam, float rotateLimit);
    bool RayIsSafe(engine::Camera& cam) const;  // no civilian anywhere on the centre ray
    void Press(engine::Vec2 viewport);
    void Move(engine::Vec2 viewport);
    void Release();
    void Tap();
    // Taps the middle of a button on screen; false when it is not there to press.
    bool TapButton(engine::UiButton* button);
    // Ads and the game-over screen: closes interstitials, watches rewarded
    // videos to the end, takes the plain way on (or the rewarded offers). True
    // when it acted (or waits) this frame.
    bool StepScreens();

    Phase _phase = Phase::Idle;
    float _phaseTime = 0;
    bool _pressed = false;
    engine::Vec2 _pointer{0.5f, 0.5f};
    engine::Vec2 _pressAt{0.5f, 0.5f};
    engine::Vec3 _pressEuler{0.0f};
    int _steadyFrames = 0;
    int _shots = 0;
    int _tapFrames = 0;
    engine::Random _random;
    VehicleBot _vehicle;  // plays the vehicle levels
    engine::Ref<game::Character> _character;
    std::vector<engine::Ref<game::BaseShootable>> _props;  // shootables that take enemies with them
    int _propsPoint = -1;
    // Each enemy's hit parts, inactive ones too, gathered once per point: a
    // living enemy's limbs stay where they are.
    struct EnemyParts {
        engine::Ref<game::EnemyController> enemy;
        std::vector<engine::Ref<game::EnemyHit>> parts;
    };
    std::vector<EnemyParts> _parts;
    int _partsPoint = -1;
    const std::vector<engine::Ref<game::EnemyHit>>& PartsOf(game::EnemyController* enemy, int point);
    float _screenWait = 0;  // unscaled seconds a screen has been waiting for the bot
    bool _rewarded = false;
    engine::Ref<engine::Object> _askedOn;          // the game-over screen of this scene
    std::vector<engine::Ref<engine::UiButton>> _tried;  // its rewarded buttons already pressed
};

}  // namespace longshot
