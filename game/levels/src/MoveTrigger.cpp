/*
 * Moves an object in local space from its first point towards the second once triggered, turning
 * its wheels on the way. Awake places the object, Trigger sets it going and Update does the steps
 * until the mover is finished.
 */
#include "game_levels/MoveTrigger.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"

namespace game {

void MoveTrigger::Awake() {
    if (engine::GameObject* o = movableObject.Get())
        if (!points.empty()) o->transform()->SetLocalPosition(points[0]);
    // Point 0 is the starting place set above, so the first goal is point 1. This must precede
    // Trigger.
    _currentIndex = 1;
    if (triggerOnStart) Trigger();
}

void MoveTrigger::Trigger() {
    if (_isFinish) return;  // a finished mover stays where it ended
    BaseLevelObjectTrigger::Trigger();
}

void MoveTrigger::Update() {
    if (!isTrigger || _isFinish) return;
    engine::GameObject* o = movableObject.Get();
    if (!o || points.size() < 2) return;
    engine::Transform* t = o->transform();
    // Holds the position before this frame's step. MoveTowards lands exactly on the goal, so the
    // equality test below is reliable: with 1 unit to go and steps of 0.4, the third update
    // arrives and the fourth finishes.
    const engine::Vec3 before = t->LocalPosition();
    const engine::Vec3 goal = points[_currentIndex];
    t->SetLocalPosition(engine::Math::MoveTowards(before, goal, speed * engine::Time::deltaTime));
    for (const auto& ref : wheels)
        if (engine::Transform* w = ref.Get()) w->Rotate(rotateAxis * rotateSpeed, engine::Space::Self);
    // Finished one frame after arriving.
    if (before == goal) {
        _isFinish = true;
        isTrigger = false;
        if (pingPong) {
            onReachLastPoint.Raise();
            _currentIndex = (_currentIndex + 1) % static_cast<int>(points.size());
        } else {
            t->SetLocalPosition(points[0]);
        }
    }
}

}  // namespace game
