#pragma once
// Slides an object (a vehicle with turning wheels, a gate) from its first point
// to the next once triggered.
#include <vector>

#include "engine_data/SceneEvent.hpp"
#include "engine_math/Math.hpp"
#include "game_levels/LevelObjects.hpp"

namespace game {

class MoveTrigger : public BaseLevelObjectTrigger {
public:
    std::vector<engine::Vec3> points;  // in the moved object's parent space; at least two
    engine::Ref<engine::GameObject> movableObject;
    float speed = 5;           // units/s
    bool pingPong = false;     // stay at the arrival point and raise onReachLastPoint; else back to the first point
    bool triggerOnStart = false;
    std::vector<engine::Ref<engine::Transform>> wheels;
    engine::Vec3 rotateAxis{1, 0, 0};
    float rotateSpeed = 50;    // degrees per frame
    engine::SceneEvent onReachLastPoint;

    void Trigger() override;
    bool IsFinish() const { return _isFinish; }
    int CurrentIndex() const { return _currentIndex; }

    void Awake() override;
    void Update() override;
    const char* TypeName() const override { return "MoveTrigger"; }

private:
    int _currentIndex = 1;
    bool _isFinish = false;
};

}  // namespace game
