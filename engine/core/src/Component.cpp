/*
 * Passes a component's enabled state and its routine calls on to the current World. A change of
 * the enabled flag leads to activation or deactivation only once the component sits on an object
 * and has been woken.
 */
#include "engine_core/Component.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"

namespace engine {

Component::Component() = default;
Component::~Component() = default;

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

bool Component::IsActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->ActiveInHierarchy() && !_destroyQueued;
}


void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Raised even for a component not yet woken, because the start pass is skipped while this
    // counter stays unchanged.
    if (enabled && World::Exists()) ++World::Current()._startable;
    if (!_gameObject || !_awoken) return;
    World& w = World::Current();
    if (enabled)
        w.ActivateComponent(this);
    else
        w.DeactivateComponent(this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return World::Current().StartRoutine(this, std::move(routine)); }
void Component::StopRoutine(RoutineHandle handle) { World::Current().StopRoutine(handle); }
void Component::StopAllRoutines() { World::Current().StopRoutines(this); }

namespace {
// Takes fn by value so the coroutine frame owns it during the wait; a reference would dangle once
// Invoke returns.
Routine InvokeAfter(std::function<void()> fn, float seconds) {
    co_await Seconds(seconds);
    fn();
}
}  // namespace

RoutineHandle Component::Invoke(std::function<void()> fn, float seconds) {
    return StartRoutine(InvokeAfter(std::move(fn), seconds));
}

}  // namespace engine
