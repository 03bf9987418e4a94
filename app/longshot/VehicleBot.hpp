#pragma once
// The bot on a vehicle level: holds the pointer down and drags the crosshair
// onto the nearest enemy car the gun can turn to; the minigun fires by itself.
#include "engine_core/Object.hpp"
#include "engine_math/Glm.hpp"

namespace game {
class EnemyVehicleController;
class Character;
}

namespace longshot {

class VehicleBot {
public:
    // Decides this frame's pointer events while the character drives; false
    // when it doesn't (the other bots play then).
    bool Step();

private:
    bool _pressed = false;
    engine::Vec2 _pressAt{0.5f, 0.5f};
    engine::Vec2 _pointer{0.5f, 0.5f};
    engine::Vec3 _startAngles{0.0f};
    engine::Ref<game::EnemyVehicleController> _target;
    engine::Ref<game::Character> _character;  // found again once it is gone or hidden
};

}  // namespace longshot
