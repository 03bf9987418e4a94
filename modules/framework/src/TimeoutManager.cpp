/*
 * Runs callbacks after a span of real time, either for a single timer or for a named context whose
 * listeners share one deadline. Listen and After queue timers in a single static state, and a
 * ticker component in the world calls Tick each frame to fire those that are due. Most entry
 * points call EnsureTicker first, which also drops state left from a world that is gone.
 */
#include "modules_framework/TimeoutManager.hpp"

#include <map>
#include <optional>
#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"

namespace modules {

namespace {

// Ticks the manager once a frame, after Update.
class TimeoutTicker : public engine::Component {
public:
    void Update() override { TimeoutManager::Tick(); }
};

struct Context {
    float duration = TimeoutManager::kDefaultContextSeconds;
    std::optional<float> startedAt;  // real time of the first listener
};

struct Timer {
    TimeoutManager::ListenerId id;
    std::string context;  // empty for plain timers
    float dueAt = 0;
    std::function<void()> fn;
};

struct State {
    std::map<std::string, Context> contexts;
    std::vector<Timer> timers;
    TimeoutManager::ListenerId nextId = 0;
    engine::Ref<TimeoutTicker> ticker;
    // Tells a lost ticker from one that never existed, so durations set before the first world
    // exists are kept.
    bool hadTicker = false;
};

State& St() {
    static State state;
    return state;
}

float Now() { return engine::Time::realtimeSinceStartup; }

// A ticker in the current world. When the world that held the last one is gone,
// its clock is gone too: start over.
void EnsureTicker() {
    State& st = St();
    if (st.ticker) return;
    if (st.hadTicker) {
        st.contexts.clear();
        st.timers.clear();
        st.hadTicker = false;
    }
    if (!engine::World::Exists()) return;
    auto* go = engine::GameObject::Create("Timeout Manager");
    go->DontDestroyOnLoad();
    st.ticker = engine::Ref<TimeoutTicker>(go->AddComponent<TimeoutTicker>());
    st.hadTicker = true;
}

}  // namespace

TimeoutManager::ListenerId TimeoutManager::Listen(const std::string& context, std::function<void()> onTimeout) {
    EnsureTicker();
    State& st = St();
    Context& c = st.contexts[context];
    // Only the first listener starts the clock. With a duration of 5 s and a first listener at 10
    // s, one added at 12 s is also due at 15 s, and one added at 16 s is called at once and never
    // queued.
    if (!c.startedAt) c.startedAt = Now();
    const float dueAt = *c.startedAt + c.duration;
    const ListenerId id = ++st.nextId;
    if (Now() >= dueAt) {
        if (onTimeout) onTimeout();
        return id;
    }
    st.timers.push_back(Timer{id, context, dueAt, std::move(onTimeout)});
    return id;
}

void TimeoutManager::StopListening(ListenerId id) {
    auto& timers = St().timers;
    std::erase_if(timers, [id](const Timer& t) { return t.id == id; });
}

bool TimeoutManager::IsExpired(const std::string& context) {
    EnsureTicker();
    auto& contexts = St().contexts;
    auto it = contexts.find(context);
    // A context that only had its duration set has no start time and doesn't count as expired.
    return it != contexts.end() && it->second.startedAt && Now() >= *it->second.startedAt + it->second.duration;
}

void TimeoutManager::SetContextDuration(const std::string& context, float realSeconds) {
    EnsureTicker();
    // Timers already queued keep the dueAt they were given; the new duration counts for later
    // Listen and IsExpired calls.
    St().contexts[context].duration = realSeconds;
}

TimeoutManager::ListenerId TimeoutManager::After(float realSeconds, std::function<void()> fn) {
    EnsureTicker();
    State& st = St();
    const ListenerId id = ++st.nextId;
    st.timers.push_back(Timer{id, {}, Now() + realSeconds, std::move(fn)});
    return id;
}

// The id counter is kept, so an old id can't stop a timer made after the reset.
void TimeoutManager::Reset() {
    State& st = St();
    st.contexts.clear();
    st.timers.clear();
}

void TimeoutManager::Tick() {
    State& st = St();
    const float now = Now();
    std::vector<Timer> due, kept;
    // Due timers are taken out before any callback runs, because a callback may call After or
    // Listen and change the list. Timers it adds wait for a later tick.
    for (auto& t : st.timers) (t.dueAt <= now ? due : kept).push_back(std::move(t));
    st.timers = std::move(kept);
    for (auto& t : due)
        if (t.fn) t.fn();
}

}  // namespace modules
