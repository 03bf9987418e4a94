/*
 * Builds animator controllers from JSON and stops at the first problem by throwing ContentError
 * with the source, object and field concerned. Load puts a process-wide cache in front of the
 * asset loader, Parse takes raw text, and both end in FromJson. FromJson fills parameters first,
 * then states, then transitions, because a transition refers to the other two by name and is
 * checked against what is already there. A small reader object carries the current position for
 * error messages and does the type checks.
 */
#include "engine_anim/AnimatorController.hpp"

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine_anim/Pose.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/Types.hpp"

namespace engine {

// Linear, case-sensitive search; the result is a position in states, so it goes stale if the list
// is reordered. A missing name gives -1, which the parser uses both to reject duplicates and to
// reject dangling references.
int AnimatorController::StateIndex(const std::string& stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

// The pointer aims into the parameters vector, so adding a parameter may invalidate it. The parser
// holds one only while reading transitions, when the list no longer grows.
const AnimatorParameter* AnimatorController::FindParameter(const std::string& parameterName) const {
    for (const auto& p : parameters)
        if (p.name == parameterName) return &p;
    return nullptr;
}

namespace {

using nlohmann::json;

// Typed access to JSON fields. FromJson rewrites object as it moves through the document, so a
// failure deep in a helper still names the right place.
struct Reader {
    std::string file;
    std::string object;  // "state Idle", "transition 2", ...
    // Being noreturn lets ParseType and ParseMode end in a Fail call without a return value.
    [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
        throw ContentError(file, object, field, problem);
    }
    // Treats an explicit null like an absent key, so "speed": null yields the default. The pointer
    // refers into j and lives no longer than it.
    const json* Opt(const json& j, const char* key) const {
        auto it = j.find(key);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    }
    std::string Str(const json& j, const char* key, bool required, const std::string& def = "") const {
        const json* v = Opt(j, key);
        if (!v) {
            // Required rejects only an absent or null value; an empty text still passes.
            if (required) Fail(key, "missing");
            return def;
        }
        if (!v->is_string()) Fail(key, std::string("expected a text, got ") + v->type_name());
        return v->get<std::string>();
    }
    float Num(const json& j, const char* key, float def) const {
        const json* v = Opt(j, key);
        if (!v) return def;
        // Accepts integers as well as fractions, so both 1 and 1.0 work for a float field.
        if (!v->is_number()) Fail(key, std::string("expected a number, got ") + v->type_name());
        return v->get<float>();
    }
    bool Bool(const json& j, const char* key, bool def) const {
        const json* v = Opt(j, key);
        if (!v) return def;
        if (!v->is_boolean()) Fail(key, std::string("expected a bool, got ") + v->type_name());
        return v->get<bool>();
    }
    const json& Array(const json& j, const char* key) const {
        // Static because the function returns a reference, which must outlive the call when the
        // key is absent.
        static const json empty = json::array();
        const json* v = Opt(j, key);
        if (!v) return empty;
        if (!v->is_array()) Fail(key, std::string("expected a list, got ") + v->type_name());
        return *v;
    }
    void Object(const json& j, const std::string& what) const {
        if (!j.is_object()) Fail(what, std::string("expected an object, got ") + j.type_name());
    }
};

AnimatorParameterType ParseType(const Reader& r, const std::string& s) {
    if (s == "float") return AnimatorParameterType::Float;
    if (s == "int") return AnimatorParameterType::Int;
    if (s == "bool") return AnimatorParameterType::Bool;
    if (s == "trigger") return AnimatorParameterType::Trigger;
    r.Fail("type", "unknown parameter type \"" + s + "\" (float, int, bool or trigger)");
}

AnimatorConditionMode ParseMode(const Reader& r, const std::string& s) {
    // Several spellings map to the same mode, so a condition can read naturally for a bool or a
    // trigger. Matching is case-sensitive.
    if (s == "If" || s == "True" || s == "Trigger") return AnimatorConditionMode::If;
    if (s == "IfNot" || s == "False") return AnimatorConditionMode::IfNot;
    if (s == "Greater") return AnimatorConditionMode::Greater;
    if (s == "Less") return AnimatorConditionMode::Less;
    if (s == "Equals") return AnimatorConditionMode::Equals;
    if (s == "NotEqual") return AnimatorConditionMode::NotEqual;
    r.Fail("mode", "unknown condition mode \"" + s + "\" (If, IfNot, Greater, Less, Equals, NotEqual)");
}

// Needs c to hold its complete parameters and states already. With anyState set, "from" is neither
// read nor checked and t.from keeps its initial value.
AnimatorTransition ParseTransition(Reader& r, const json& j, const AnimatorController& c, bool anyState) {
    r.Object(j, "transition");
    AnimatorTransition t;
    if (!anyState) {
        t.from = r.Str(j, "from", true);
        if (c.StateIndex(t.from) < 0) r.Fail("from", "no state named \"" + t.from + "\"");
    }
    t.to = r.Str(j, "to", true);
    if (c.StateIndex(t.to) < 0) r.Fail("to", "no state named \"" + t.to + "\"");
    t.hasExitTime = r.Bool(j, "hasExitTime", false);
    // The fallback is the value the struct was created with, so the defaults for exit time and
    // duration live in AnimatorTransition.
    t.exitTime = r.Num(j, "exitTime", t.exitTime);
    t.duration = r.Num(j, "duration", t.duration);
    if (t.duration < 0) r.Fail("duration", "must not be negative");
    t.canTransitionToSelf = r.Bool(j, "canTransitionToSelf", false);
    const json& conds = r.Array(j, "conditions");
    for (std::size_t i = 0; i < conds.size(); ++i) {
        // Gives messages such as "conditions[1].mode", counted from zero.
        const std::string field = "conditions[" + std::to_string(i) + "]";
        if (!conds[i].is_object()) r.Fail(field, "expected an object");
        AnimatorCondition cond;
        cond.parameter = r.Str(conds[i], "parameter", true);
        const AnimatorParameter* p = c.FindParameter(cond.parameter);
        if (!p) r.Fail(field + ".parameter", "no parameter named \"" + cond.parameter + "\"");
        cond.mode = ParseMode(r, r.Str(conds[i], "mode", true));
        cond.threshold = r.Num(conds[i], "threshold", 0);
        bool numeric = p->type == AnimatorParameterType::Float || p->type == AnimatorParameterType::Int;
        bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
        // Numbers need a comparison and the other types need If or IfNot, so equal flags mean a
        // mismatch: an int with If gives true == true, a bool with Less gives false == false. A
        // trigger with IfNot gets past that test (false against true), hence the second half,
        // which leaves triggers only If.
        if (numeric == boolMode || (p->type == AnimatorParameterType::Trigger && cond.mode != AnimatorConditionMode::If))
            r.Fail(field + ".mode", "mode does not fit the " +
                                        std::string(numeric ? "number" : (p->type == AnimatorParameterType::Bool ? "bool" : "trigger")) +
                                        " parameter \"" + cond.parameter + "\"");
        // Exact equality is unreliable on computed floats, so only ints may use Equals and
        // NotEqual.
        if (p->type == AnimatorParameterType::Float &&
            (cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual))
            r.Fail(field + ".mode", "float parameters compare with Greater or Less");
        t.conditions.push_back(cond);
    }
    // With neither of the two, nothing would say when the transition may start.
    if (t.conditions.empty() && !t.hasExitTime)
        r.Fail("conditions", "a transition needs a condition or an exit time");
    return t;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& j, const std::string& source) {
    Reader r{source, ""};
    if (!j.is_object()) r.Fail("", "expected an object");
    auto c = std::make_shared<AnimatorController>();
    c->name = source;
    for (auto it = j.begin(); it != j.end(); ++it) {
        static const char* known[] = {"parameters", "defaultState", "states", "transitions", "anyStateTransitions", "name"};
        // Keys that begin with an underscore pass, which leaves room for notes such as "_comment".
        // Searching backwards from position 0 tests just the first character. Other unknown keys
        // fail, so a misspelt "transitons" is reported instead of being ignored.
        bool ok = it.key().rfind('_', 0) == 0;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) r.Fail(it.key(), "unknown field");
    }
    if (const json* n = r.Opt(j, "name"); n && n->is_string()) c->name = n->get<std::string>();

    const json& params = r.Array(j, "parameters");
    for (std::size_t i = 0; i < params.size(); ++i) {
        r.object = "parameters[" + std::to_string(i) + "]";
        r.Object(params[i], "parameter");
        AnimatorParameter p;
        p.name = r.Str(params[i], "name", true);
        // Checked before the push, so the parameter cannot match itself.
        if (c->FindParameter(p.name)) r.Fail("name", "duplicate parameter \"" + p.name + "\"");
        p.type = ParseType(r, r.Str(params[i], "type", true));
        // The default must fit the declared type, which is why the type is parsed first. No branch
        // reads a default for a trigger.
        if (const json* d = r.Opt(params[i], "default")) {
            if (p.type == AnimatorParameterType::Bool) {
                if (!d->is_boolean()) r.Fail("default", "expected a bool");
                p.defaultBool = d->get<bool>();
            } else if (p.type == AnimatorParameterType::Float) {
                p.defaultFloat = r.Num(params[i], "default", 0);
            } else if (p.type == AnimatorParameterType::Int) {
                // Stricter than Num: 2.0 is refused here because JSON stores it as a float.
                if (!d->is_number_integer()) r.Fail("default", "expected an integer");
                p.defaultInt = d->get<int>();
            }
        }
        c->parameters.push_back(p);
    }

    const json& states = r.Array(j, "states");
    if (states.empty()) {
        r.object = "";
        r.Fail("states", "at least one state is needed");
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
        r.object = "states[" + std::to_string(i) + "]";
        r.Object(states[i], "state");
        AnimatorState s;
        s.name = r.Str(states[i], "name", true);
        // Once the name is known, messages use it in place of the index.
        r.object = "state " + s.name;
        if (c->StateIndex(s.name) >= 0) r.Fail("name", "duplicate state");
        s.clip = r.Str(states[i], "clip", false);
        // Clips are resolved by name at parse time, so custom clips must be registered before a
        // controller that uses them is loaded. A state without a clip is allowed.
        const AnimationClip* clip = s.clip.empty() ? nullptr : AnimationLibrary::Find(s.clip);
        if (!s.clip.empty() && !clip) r.Fail("clip", "no animation clip named \"" + s.clip + "\"");
        s.speed = r.Num(states[i], "speed", 1.0f);
        // An explicit "loop" wins, then the clip's own setting, and a state without a clip loops.
        s.loop = r.Bool(states[i], "loop", clip ? clip->loop : true);
        c->states.push_back(s);
    }
    r.object = "";
    // Falls back to the first listed state, so the order of states matters when "defaultState" is
    // absent. The front() call relies on the empty list having been refused above.
    c->defaultState = r.Str(j, "defaultState", false, c->states.front().name);
    if (c->StateIndex(c->defaultState) < 0) r.Fail("defaultState", "no state named \"" + c->defaultState + "\"");

    const json& trans = r.Array(j, "transitions");
    for (std::size_t i = 0; i < trans.size(); ++i) {
        r.object = "transitions[" + std::to_string(i) + "]";
        c->transitions.push_back(ParseTransition(r, trans[i], *c, false));
    }
    const json& any = r.Array(j, "anyStateTransitions");
    for (std::size_t i = 0; i < any.size(); ++i) {
        r.object = "anyStateTransitions[" + std::to_string(i) + "]";
        c->anyStateTransitions.push_back(ParseTransition(r, any[i], *c, true));
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& source) {
    // With exceptions switched off, a syntax error comes back as a discarded value, which is then
    // turned into the same ContentError as other problems.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) throw ContentError(source, "", "", "not valid JSON");
    return FromJson(j, source);
}

// Callers that load the same path share one cached controller, so a change made through one
// pointer shows up for the others.
std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<AnimatorController>> cache;
    {
        // The lock covers only the lookup; reading and checking the asset happen without it, so a
        // slow load does not block requests for cached paths.
        std::lock_guard lock(mutex);
        if (auto it = cache.find(path); it != cache.end()) return it->second;
    }
    auto j = Assets::LoadJson(path);
    // Neither a null result nor an exception from FromJson reaches the cache, so a later call
    // tries again.
    if (!j) return nullptr;
    auto c = FromJson(*j, path + ".json");
    std::lock_guard lock(mutex);
    cache[path] = c;
    return c;
}

}  // namespace engine
