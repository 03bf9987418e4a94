/*
 * Plays a controller's states on a bone rig. SetController loads the parameter defaults and caches
 * what the controller's names refer to; the setters then change parameters, and Evaluate, run from
 * Update, acts on them. There time moves first, then a running fade is carried on or, with no
 * fade, transitions are tested, and last the pose is sampled, blended and applied. _next counts
 * only while _inTransition is set. The condition cache points into _params, so entries there must
 * not be erased while the cache is in use.
 */
#include "engine_anim/Animator.hpp"

#include <cmath>
#include <fmt/format.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_platform/Log.h"

namespace engine {

// Restarts playback in the default state. Parameters the new controller declares go back to their
// defaults, while others set earlier keep their values. A null controller leaves no current state,
// so Evaluate returns early and the bones stay as they are.
void Animator::SetController(std::shared_ptr<AnimatorController> controller) {
    _controller = std::move(controller);
    _warned.clear();
    _inTransition = false;
    _fadeFromPose = false;
    _current = {};
    _next = {};
    if (!_controller) return;
    for (const AnimatorParameter& p : _controller->parameters) {
        Param& q = _params[p.name];
        q.type = p.type;
        q.f = p.defaultFloat;
        q.i = p.defaultInt;
        q.b = p.type == AnimatorParameterType::Bool ? p.defaultBool : false;
        q.velocity = 0;
    }
    _current.state = _controller->StateIndex(_controller->defaultState);
    // Must follow the parameter loop, so that the conditions find their parameters already in
    // _params.
    ResolveController();
}

// Needs a non-null controller. The caches run parallel to its lists, so states, transitions or
// conditions changed afterwards require another call.
void Animator::ResolveController() {
    const AnimatorController& c = *_controller;
    _stateFirst.clear();
    _clips.clear();
    for (const AnimatorState& s : c.states) {
        _stateFirst.push_back(c.StateIndex(s.name));
        _clips.push_back(AnimationLibrary::Find(s.clip));
    }
    _transitionFrom.clear();
    _anyTo.clear();
    _conditionParams.clear();
    _anyConditions.clear();
    _transitionConditions.clear();
    // The conditions of all transitions lie end to end in one list, and firsts records where each
    // transition begins. With two any-state transitions of 2 and 1 conditions, _anyConditions is
    // {0, 2} and the ordinary transitions start at 3.
    auto conditions = [&](const AnimatorTransition& t, std::vector<std::size_t>& firsts) {
        firsts.push_back(_conditionParams.size());
        for (const AnimatorCondition& k : t.conditions) _conditionParams.push_back(Get(k.parameter));
    };
    for (const AnimatorTransition& t : c.anyStateTransitions) {
        _anyTo.push_back(c.StateIndex(t.to));
        conditions(t, _anyConditions);
    }
    for (const AnimatorTransition& t : c.transitions) {
        _transitionFrom.push_back(c.StateIndex(t.from));
        conditions(t, _transitionConditions);
    }
}

const AnimationClip* Animator::ClipOf(int state) const {
    const AnimationClip*& clip = _clips[state];
    if (!clip) clip = AnimationLibrary::Find(_controller->states[state].clip);
    return clip;
}

bool Animator::SetControllerPath(const std::string& path) {
    _controllerPath = path;
    // A failed load still goes through SetController with null, so the previous controller is
    // dropped rather than kept playing.
    auto c = path.empty() ? nullptr : AnimatorController::Load(path);
    SetController(c);
    return c != nullptr;
}

// ---------------------------------------------------------------- parameters

Animator::Param& Animator::Touch(const std::string& name, AnimatorParameterType type) {
    auto it = _params.find(name);
    if (it == _params.end()) {
        if (_controller && _warned.insert(name).second)
            Log::Warning(fmt::format("Animator of \"{}\": parameter \"{}\" is not in controller \"{}\"",
                                     gameObject() ? gameObject()->Name() : std::string(), name, _controller->name));
        // The type is fixed when the entry is created; a later setter of another kind changes only
        // its own field.
        Param p;
        p.type = type;
        it = _params.emplace(name, p).first;
    }
    return it->second;
}

const Animator::Param* Animator::Get(const std::string& name) const {
    auto it = _params.find(name);
    return it == _params.end() ? nullptr : &it->second;
}

void Animator::SetFloat(const std::string& name, float value) { Touch(name, AnimatorParameterType::Float).f = value; }

void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
    Param& p = Touch(name, AnimatorParameterType::Float);
    // The velocity is kept in the parameter between calls, which is what makes the movement smooth
    // from frame to frame.
    p.f = Math::SmoothDamp(p.f, value, p.velocity, dampTime, deltaTime);
}

float Animator::GetFloat(const std::string& name) const {
    const Param* p = Get(name);
    return p ? p->f : 0.0f;
}
void Animator::SetBool(const std::string& name, bool value) { Touch(name, AnimatorParameterType::Bool).b = value; }
bool Animator::GetBool(const std::string& name) const {
    const Param* p = Get(name);
    // A set trigger reads as false here; IsTriggerSet is the query for those.
    return p && p->type != AnimatorParameterType::Trigger && p->b;
}
void Animator::SetInteger(const std::string& name, int value) { Touch(name, AnimatorParameterType::Int).i = value; }
int Animator::GetInteger(const std::string& name) const {
    const Param* p = Get(name);
    return p ? p->i : 0;
}
void Animator::SetTrigger(const std::string& name) { Touch(name, AnimatorParameterType::Trigger).b = true; }
void Animator::ResetTrigger(const std::string& name) {
    // Looks the name up without Touch, so resetting an unknown trigger neither creates it nor
    // warns.
    auto it = _params.find(name);
    if (it != _params.end()) it->second.b = false;
}
bool Animator::IsTriggerSet(const std::string& name) const {
    const Param* p = Get(name);
    return p && p->type == AnimatorParameterType::Trigger && p->b;
}

// ---------------------------------------------------------------- states

float Animator::StateLength(int state) const {
    if (!_controller || state < 0) return 0;
    const AnimationClip* clip = ClipOf(state);
    // A state without a clip counts as one second long, so its normalized time still runs and exit
    // times can be reached.
    return clip ? clip->length : 1.0f;
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
    AnimatorStateInfo info;
    if (!_controller || p.state < 0) return info;
    const AnimatorState& s = _controller->states[p.state];
    info.name = s.name;
    info.normalizedTime = p.normalizedTime;
    info.length = StateLength(p.state);
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int) const { return Info(_current); }
AnimatorStateInfo Animator::GetNextStateInfo(int) const { return _inTransition ? Info(_next) : AnimatorStateInfo{}; }
bool Animator::IsInTransition(int) const { return _inTransition; }

bool Animator::Play(const std::string& stateName, int, float normalizedTime) {
    int idx = _controller ? _controller->StateIndex(stateName) : -1;
    if (idx < 0) {
        Log::Warning(fmt::format("Animator.Play: no state \"{}\"", stateName));
        return false;
    }
    _inTransition = false;
    _fadeFromPose = false;
    // Only the playback position changes here; the bones follow at the next Evaluate.
    _current = {idx, normalizedTime};
    return true;
}

bool Animator::CrossFade(const std::string& stateName, float duration, int, float normalizedTime) {
    int idx = _controller ? _controller->StateIndex(stateName) : -1;
    if (idx < 0) {
        Log::Warning(fmt::format("Animator.CrossFade: no state \"{}\"", stateName));
        return false;
    }
    StartTransition(idx, duration, normalizedTime);
    return true;
}

// Starts a fade to a state, or jumps there when duration is zero or less. Evaluate tests
// transitions only when no fade is running, so a fade is interrupted only through CrossFade.
void Animator::StartTransition(int to, float duration, float normalizedTime) {
    if (duration <= 0) {
        _inTransition = false;
        _fadeFromPose = false;
        _current = {to, normalizedTime};
        return;
    }
    if (_inTransition) {
        // Interrupted fade: continue from the pose on screen now.
        _fadeFrom = _pose;
        _fadeFromPose = true;
        // The interrupted target becomes the current state for time and queries, although the
        // picture fades from the frozen _fadeFrom.
        _current = _next;
    } else {
        _fadeFromPose = false;
    }
    _next = {to, normalizedTime};
    _inTransition = true;
    _transitionElapsed = 0;
    _transitionDuration = duration;
}

// All conditions must hold, and an empty list always does. A parameter that does not exist fails
// its condition whatever the mode, IfNot included.
bool Animator::ConditionsHold(const AnimatorTransition& t, std::size_t firstCondition) const {
    for (std::size_t i = 0; i < t.conditions.size(); ++i) {
        const AnimatorCondition& c = t.conditions[i];
        // A reference into the cache, so a late lookup is stored for the next frame. Pointers to
        // unordered_map elements stay valid when the map grows.
        const Param*& p = _conditionParams[firstCondition + i];
        if (!p) p = Get(c.parameter);  // a parameter set for the first time since
        if (!p) return false;
        float v = p->type == AnimatorParameterType::Int ? static_cast<float>(p->i) : p->f;
        switch (c.mode) {
            case AnimatorConditionMode::If: if (!p->b) return false; break;
            case AnimatorConditionMode::IfNot: if (p->b) return false; break;
            case AnimatorConditionMode::Greater: if (!(v > c.threshold)) return false; break;
            case AnimatorConditionMode::Less: if (!(v < c.threshold)) return false; break;
            case AnimatorConditionMode::Equals: if (p->i != static_cast<int>(c.threshold)) return false; break;
            case AnimatorConditionMode::NotEqual: if (p->i == static_cast<int>(c.threshold)) return false; break;
        }
    }
    return true;
}

// Clears only the triggers this transition tests. Other triggers stay set, so one raised during a
// fade waits until transitions are tested again.
void Animator::ConsumeTriggers(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        auto it = _params.find(c.parameter);
        if (it != _params.end() && it->second.type == AnimatorParameterType::Trigger) it->second.b = false;
    }
}

void Animator::Advance(Playing& p, float dt) const {
    if (p.state < 0) return;
    float len = StateLength(p.state);
    // Time is counted in cycles: 0.1 s at state speed 1.2 in a 0.8 s clip adds 0.15. The lower
    // limit on the length avoids dividing by zero.
    p.normalizedTime += dt * _controller->states[p.state].speed / std::max(len, 1e-4f);
}

void Animator::SampleState(const Playing& p, Pose& out) const {
    // Start from the bind pose, so bones the clip does not write carry nothing over from an
    // earlier sample.
    out = Pose{};
    if (!_controller || p.state < 0) return;
    const AnimatorState& s = _controller->states[p.state];
    const AnimationClip* clip = ClipOf(p.state);
    if (!clip || !clip->sample) return;
    // Looping keeps the fraction, so 2.25 samples at 0.25; a non-looping state stays on its last
    // pose after 1.
    float t = s.loop ? p.normalizedTime - std::floor(p.normalizedTime) : Math::Clamp01(p.normalizedTime);
    clip->sample(t, out);
}

void Animator::Evaluate(float dt) {
    if (!_controller || _current.state < 0) return;
    dt *= speed;
    // Kept from before the advance so exitReached can tell whether the exit time was crossed in
    // this very step.
    float before = _current.normalizedTime;
    Advance(_current, dt);
    if (_inTransition) {
        Advance(_next, dt);
        _transitionElapsed += dt;
        // The frame that ends a fade tests no transitions; the new state's own are first looked at
        // in the next call.
        if (_transitionElapsed >= _transitionDuration) {
            _current = _next;
            _inTransition = false;
            _fadeFromPose = false;
        }
    } else {
        auto exitReached = [&](const AnimatorTransition& t) {
            if (!t.hasExitTime) return true;
            float now = _current.normalizedTime;
            if (now < t.exitTime) return false;
            if (!_controller->states[_current.state].loop) return true;
            // Looping states pass their exit time once per cycle.
            float k = std::floor(now - t.exitTime);
            // With exitTime 0.9, going from 2.85 to 2.95 gives k = 2 and 2.85 < 2.9, so it passes;
            // the next step from 2.95 to 3.05 does not. If time stood still, having passed the
            // exit time once is enough.
            return before < t.exitTime + k || before == now;
        };
        const AnimatorTransition* fire = nullptr;
        const auto& any = _controller->anyStateTransitions;
        // Any-state transitions come before the state's own, and in both lists the first match
        // wins, so their order in the controller is their priority.
        for (std::size_t i = 0; i < any.size(); ++i) {
            const AnimatorTransition& t = any[i];
            // Without this skip, a condition that stays true would keep restarting the state it
            // leads to.
            if (_anyTo[i] == _current.state && !t.canTransitionToSelf) continue;
            if (exitReached(t) && ConditionsHold(t, _anyConditions[i])) {
                fire = &t;
                break;
            }
        }
        if (!fire) {
            // A transition leaves the current state when its source has the state's name.
            const auto& all = _controller->transitions;
            const int current = _stateFirst[_current.state];
            for (std::size_t i = 0; i < all.size(); ++i) {
                const AnimatorTransition& t = all[i];
                if (_transitionFrom[i] != current) continue;
                if (exitReached(t) && ConditionsHold(t, _transitionConditions[i])) {
                    fire = &t;
                    break;
                }
            }
        }
        if (fire) {
            // Triggers are cleared only once a transition is chosen; doing so while testing would
            // lose them to transitions that then fail.
            ConsumeTriggers(*fire);
            StartTransition(_controller->StateIndex(fire->to), fire->duration, 0);
        }
    }

    if (_inTransition) {
        Pose a;
        if (_fadeFromPose)
            a = _fadeFrom;
        else
            SampleState(_current, a);
        Pose b;
        SampleState(_next, b);
        // The duration is above zero here because StartTransition begins a fade only then. A fade
        // started in this call has elapsed 0 and still shows the old pose.
        _pose = Pose::Blend(a, b, Math::Clamp01(_transitionElapsed / _transitionDuration));
    } else {
        SampleState(_current, _pose);  // no pose of its own to copy
    }
    // Evaluate may be called by hand before Awake has bound the bones.
    if (!_bound) Rebind();
    _rig.Apply(_pose);
}

// ---------------------------------------------------------------- lifecycle

int Animator::Rebind() {
    // Set even when no bones are found, so Evaluate does not search the hierarchy every frame.
    _bound = true;
    return _rig.Bind(transform());
}

void Animator::Awake() {
    if (!_bound) Rebind();
}

// Bones added after Awake (content that builds the rig later) are picked up here.
void Animator::Start() {
    // Rebinds only when nothing was found, because binding again takes the bones' present pose as
    // the new bind pose.
    if (_rig.BoundCount() == 0) Rebind();
}

void Animator::Update() { Evaluate(Time::deltaTime); }

}  // namespace engine
