#pragma once
// Trigger volumes along a level's path that react to the character (tag "Player").
#include "engine_core/Component.hpp"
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

}  // namespace game
