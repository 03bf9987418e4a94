#pragma once
// Drives a rig from a state machine and parameters set by game code.
//
// Every frame (while enabled) the current state's time advances by
// deltaTime * speed * state speed, transitions whose conditions hold start a
// cross-fade (consuming the triggers they test), and the blended pose is
// written to the bones. Disabling the component freezes the pose where it is,
// so a ragdoll can take over.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine_anim/AnimatorController.hpp"
#include "engine_anim/Pose.hpp"
#include "engine_anim/Rig.hpp"
#include "engine_core/Component.hpp"

namespace engine {

struct AnimatorStateInfo {
    std::string name;  // empty when the animator has no state
    float normalizedTime = 0;  // whole part = loops done
    float length = 0;          // seconds of one cycle at speed 1
    float speed = 1;
    bool loop = true;
    bool IsName(const std::string& stateName) const { return !name.empty() && name == stateName; }
};

class Animator : public Component {
public:
    float speed = 1.0f;  // playback multiplier

    void SetController(std::shared_ptr<AnimatorController> controller);
    const std::shared_ptr<AnimatorController>& Controller() const { return _controller; }
    const std::string& ControllerPath() const { return _controllerPath; }
    // Loads by content path (see AnimatorController::Load); false when missing.
    bool SetControllerPath(const std::string& path);

    // ---- parameters (names unknown to the controller are created on first set)
    void SetFloat(const std::string& name, float value);
    // Critically damped move towards value over about dampTime seconds.
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
    float GetFloat(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return _params.count(name) != 0; }

    // ---- states (one layer: layer 0)
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    AnimatorStateInfo GetNextStateInfo(int layer = 0) const;  // empty name unless cross-fading
    bool IsInTransition(int layer = 0) const;
    // Jumps to a state at once. False (and a warning) for an unknown state.
    bool Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
    // Cross-fades from the current pose to stateName over duration seconds.
    bool CrossFade(const std::string& stateName, float duration, int layer = -1, float normalizedTime = 0);

    // ---- rig
    // Finds the bones under this object again and takes their current pose as bind pose.
    int Rebind();
    AnimationRig& Rig() { return _rig; }
    const Pose& CurrentPose() const { return _pose; }
    // Advances by dt seconds (before `speed`) and writes the pose; Update calls it.
    void Evaluate(float dt);

    void Awake() override;
    void Start() override;
    void Update() override;
    const char* TypeName() const override { return "Animator"; }

private:
    struct Param {
        AnimatorParameterType type = AnimatorParameterType::Float;
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // damped SetFloat state
    };
    struct Playing {
        int state = -1;
        float normalizedTime = 0;
    };
    Param& Touch(const std::string& name, AnimatorParameterType type);
    const Param* Get(const std::string& name) const;
    bool ConditionsHold(const AnimatorTransition& t, std::size_t firstCondition) const;
    void ConsumeTriggers(const AnimatorTransition& t);
    void StartTransition(int to, float duration, float normalizedTime);
    float StateLength(int state) const;
    const AnimationClip* ClipOf(int state) const;
    void ResolveController();
    void Advance(Playing& p, float dt) const;
    void SampleState(const Playing& p, Pose& out) const;
    AnimatorStateInfo Info(const Playing& p) const;

    std::shared_ptr<AnimatorController> _controller;
    // What the controller's names stand for, worked out when it is set (each frame looked up
    // every state, clip and parameter by name): the first state of each name (-1: none) for
    // the states, each transition's source and each any-state transition's target; each
    // state's clip (null: looked up again, it may be registered later); each condition's
    // parameter (null: looked up again), any-state transitions' conditions first.
    std::vector<int> _stateFirst, _transitionFrom, _anyTo;
    mutable std::vector<const AnimationClip*> _clips;
    mutable std::vector<const Param*> _conditionParams;
    std::vector<std::size_t> _anyConditions, _transitionConditions;  // first condition of each
    std::string _controllerPath;
    std::unordered_map<std::string, Param> _params;
    std::unordered_set<std::string> _warned;
    Playing _current;
    Playing _next;
    bool _inTransition = false;
    float _transitionElapsed = 0;
    float _transitionDuration = 0;
    Pose _fadeFrom;  // pose at the start of a CrossFade/Play-driven fade
    bool _fadeFromPose = false;
    Pose _pose;
    AnimationRig _rig;
    bool _bound = false;
};

void RegisterAnimTypes();

}  // namespace engine
