#pragma once
// The player's states and the machine that switches between them. A state is
// a plain object owned by the character; its timed steps run as routines on
// the character.
#include "engine_core/Routine.hpp"

namespace game {

class Character;
class StateMachine;

class State {
public:
    virtual ~State() = default;

    Character* character = nullptr;
    StateMachine* stateMachine = nullptr;
    bool isExiting = false;

    virtual void Init(Character* character, StateMachine* stateMachine);
    virtual void Enter();
    virtual void HandleInput() {}
    virtual void LogicUpdate() {}
    virtual void PhysicsUpdate() {}
    // Sets isExiting and waits a frame; overrides run this first, then their own steps.
    virtual engine::Routine Exit();

    virtual const char* Name() const = 0;
};

class StateMachine {
public:
    State* CurrentState = nullptr;
    State* NextState = nullptr;

    // Sets the current state without entering it.
    void Initialize(State* startingState) { CurrentState = startingState; }
    // Runs the current state's exit to its end, then enters the new state.
    engine::Routine ChangeState(State* newState);
};

}  // namespace game
