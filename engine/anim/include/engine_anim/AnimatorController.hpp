#pragma once
// State machines for the Animator, authored as JSON content:
//
// {
//   "parameters": [ {"name": "Forward", "type": "float", "default": 0},
//                   {"name": "Cover", "type": "bool"}, {"name": "Dead", "type": "trigger"} ],
//   "defaultState": "Idle",
//   "states": [ {"name": "Idle", "clip": "idle"}, {"name": "Run", "clip": "run", "speed": 1.2, "loop": true} ],
//   "transitions": [ {"from": "Idle", "to": "Run", "duration": 0.2,
//                     "conditions": [ {"parameter": "Forward", "mode": "Greater", "threshold": 0.1} ]},
//                    {"from": "Shoot", "to": "Idle", "hasExitTime": true, "exitTime": 0.9} ],
//   "anyStateTransitions": [ {"to": "Die", "conditions": [ {"parameter": "Dead", "mode": "If"} ]} ]
// }
//
// Condition modes: "If" (bool true or trigger set), "IfNot", "Greater", "Less",
// "Equals", "NotEqual" (floats and ints). Durations are seconds.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    std::string from;  // empty for any-state transitions
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;   // normalized time of the source state
    float duration = 0.25f;  // seconds of cross-fade
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::string clip;  // AnimationLibrary name; empty = hold the bind pose
    float speed = 1.0f;
    bool loop = true;  // defaults to the clip's own setting
};

struct AnimatorController {
    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimatorTransition> anyStateTransitions;
    std::string defaultState;  // the first state when not given

    int StateIndex(const std::string& stateName) const;  // -1 when absent
    const AnimatorParameter* FindParameter(const std::string& parameterName) const;

    // Parse and check; bad content throws ContentError naming the source,
    // the state or transition, and the field.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& source);
    static std::shared_ptr<AnimatorController> Parse(const std::string& text, const std::string& source);
    // By content path without extension ("Animators/Enemy"), cached for the run; null when missing.
    static std::shared_ptr<AnimatorController> Load(const std::string& path);
};

}  // namespace engine
