#pragma once
// A shooting point: where the character takes cover, the scope settings there,
// and the enemies and civilians that belong to it.
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Object.hpp"
#include "engine_data/SceneEvent.hpp"

namespace game {

class EnemyController;
class CivilianController;

enum class AnimationType { None = 0, JumpOnWall = 1 };

class PointController : public engine::Component {
public:
    AnimationType reachAnimation = AnimationType::None;  // authored; nothing reads it
    AnimationType leaveAnimation = AnimationType::None;  // JumpOnWall: leave through the jump state
    float fovValue = 40;          // base field of view of the scope here, degrees
    float scopeRotateLimit = 30;  // how far the scope may turn from its rest direction, degrees
    // The point's enemies. The character works on this very list while the
    // point is current (dead ones are removed from it).
    std::vector<engine::Ref<EnemyController>> enemyControllers;
    std::vector<engine::Ref<CivilianController>> civilianControllers;
    // Content binds calls to these.
    engine::SceneEvent reachAction;     // the character reached the point
    engine::SceneEvent onLeaveAction;   // authored; never raised
    engine::SceneEvent OnShootTrigger;  // the point's enemies were alerted for the first time

    const char* TypeName() const override { return "PointController"; }
};

}  // namespace game
