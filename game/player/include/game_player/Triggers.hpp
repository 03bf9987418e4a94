#pragma once
// Trigger volumes along a level's path that react to the character (tag "Player").
#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "game_player/TutorialTrigger.hpp"

namespace game {

// Multiplies the third-person camera's height and distance while inside.
class CameraTrigger : public engine::Component {
public:
    float multiple = 2;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    const char* TypeName() const override { return "CameraTrigger"; }
};

// Slides the character through while inside.
class PlayerStateTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    const char* TypeName() const override { return "PlayerStateTrigger"; }
};

// A low passage: the character crawls while inside.
class CrawlingTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    const char* TypeName() const override { return "CrawlingTrigger"; }
};

// The foot of a ladder: the character climbs to targetPoint, lands on
// targetLandingPoint and walks on to targetTolerancePoint.
class LadderTrigger : public engine::Component {
public:
    engine::Ref<engine::Transform> targetPoint;
    engine::Ref<engine::Transform> targetLandingPoint;
    engine::Ref<engine::Transform> targetTolerancePoint;
    void OnTriggerEnter(engine::Collider& other) override;
    const char* TypeName() const override { return "LadderTrigger"; }
};

}  // namespace game
