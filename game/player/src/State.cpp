/*
 * Runs state changes as a coroutine: the old state's Exit is awaited to its end before
 * CurrentState moves on and the new state's Enter runs.
 */
#include "game_player/State.hpp"

namespace game {

void State::Init(Character* c, StateMachine* machine) {
    character = c;
    stateMachine = machine;
}

void State::Enter() { isExiting = false; }

engine::Routine State::Exit() {
    isExiting = true;
    co_await engine::NextFrame();
}

engine::Routine StateMachine::ChangeState(State* newState) {
    NextState = newState;
    if (CurrentState) co_await CurrentState->Exit();
    CurrentState = NextState;
    NextState = nullptr;
    if (newState) newState->Enter();
}

}  // namespace game
