/*
 * Drives the game loop and owns the objects, routines, systems and scene list behind it. Frame
 * sets the order: fixed steps, starts, updates, routines, late updates, queued destroys, scene
 * swaps, then the systems' EndFrame and Render. Components are reached through raw pointers on one
 * list per kind of call; removal nulls an entry, and CompactFrameLists closes the gaps later.
 * Objects created in a batch wake when the outermost batch ends. Destroys normally wait in queues
 * for FlushDestroys, while a scene change calls DestroyNow directly.
 */
#include "engine_core/World.hpp"

#include <algorithm>
#include <stdexcept>

#include "RoutineEntry.hpp"
#include "engine_core/Time.hpp"
#include "engine_platform/Log.h"

namespace engine {

namespace {
World* g_current = nullptr;
// Started components leave the start list at the end of a start pass, so only
// while a pass runs may a started one still be on it.
int g_startPasses = 0;
// Counts passes for as long as it is in scope, so the count also drops when a Start throws.
// UnlistFromFrames reads it to decide whether a started component may still be on _toStart.
struct StartPass {
    StartPass() { ++g_startPasses; }
    ~StartPass() { --g_startPasses; }
    StartPass(const StartPass&) = delete;
    StartPass& operator=(const StartPass&) = delete;
};
}  // namespace

struct World::RoutineStore {
    std::vector<std::unique_ptr<RoutineEntry>> entries;
    unsigned long long nextId = 1;
};

World::World() : _routines(std::make_unique<RoutineStore>()) {
    Time::Reset();
    g_current = this;
}

World::~World() {
    // Stop routines first: their frames may hold handles into objects.
    for (auto& e : _routines->entries)
        if (e->root) e->root.destroy();
    _routines->entries.clear();
    std::vector<GameObject*> roots;
    for (GameObject* go : _objectList)
        if (!go->transform()->Parent()) roots.push_back(go);
    _tearingDown = true;  // the frame lists go with the world: no search to take each one out
    for (GameObject* go : roots)
        if (go->IsAlive()) DestroyNow(go);
    // Systems go after the objects because DestroyNow reports every destroyed object to them.
    _systems.clear();
    // A newer world may have taken the slot; then it stays current.
    if (g_current == this) g_current = nullptr;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no engine world exists");
    return *g_current;
}
bool World::Exists() { return g_current != nullptr; }

// ---------------------------------------------------------------- loop

inline bool World::Runs(const Component* c) {
    // Removed components leave null entries on the frame lists, hence the null test first.
    return c && c->_started && c->_enabled && c->_gameObject && c->_gameObject->ActiveInHierarchy() && !c->_destroyQueued;
}

void World::Frame(float realDt) {
    if (realDt < 0) realDt = 0;
    ++_frame;
    Time::frameCount = _frame;
    Time::unscaledDeltaTime = realDt;
    Time::unscaledTime += realDt;
    Time::realtimeSinceStartup += realDt;
    // Game time is capped first, then scaled: 0.5 s real with a cap of 0.1 and a scale of 0.5
    // gives 0.05. The unscaled clocks above get the full 0.5.
    float dt = std::min(realDt, Time::maximumDeltaTime) * std::max(Time::timeScale, 0.0f);

    auto systems = _systems;  // a system may add or remove systems
    for (auto& s : systems) s->BeginFrame();

    // Fixed steps consume scaled time; the step size is read each step so a
    // change (slow motion) applies at once.
    _fixedAccumulator += dt;
    int guard = 0;
    // Time left over carries to the next frame: 0.05 s with steps of 0.02 runs two steps and keeps
    // about 0.01.
    while (Time::fixedDeltaTime > 0 && _fixedAccumulator >= Time::fixedDeltaTime && guard++ < 64) {
        float step = Time::fixedDeltaTime;
        Time::inFixedTimeStep = true;
        Time::deltaTime = step;
        // The size is taken before the loop, so components added by a FixedUpdate wait for the
        // next step. The second test covers a list that shrinks meanwhile.
        std::size_t n = _fixedList.size();
        for (std::size_t i = 0; i < n && i < _fixedList.size(); ++i) {
            Component* c = _fixedList[i];
            if (Runs(c)) c->FixedUpdate();
        }
        for (auto& s : systems) s->FixedStep(step);
        _fixedAccumulator -= step;
        Time::fixedTime += step;
        Time::inFixedTimeStep = false;
    }
    // After 64 steps the rest of the backlog is dropped, so a slow frame can't burden the
    // following ones with ever more steps.
    if (guard >= 64) _fixedAccumulator = 0;

    Time::deltaTime = dt;
    Time::time += dt;
    for (auto& s : systems) s->BeforeUpdate();

    // Components created from here on wait for the next frame's Start and Update.
    std::size_t starting = _toStart.size();
    std::size_t n = _updateList.size();
    bool anyStarted = false;
    // Components that couldn't start stay on _toStart, for example disabled ones. The scan is
    // skipped until _startable changes, since it would find the same ones again.
    if (_startable != _startChecked) {
        _startChecked = _startable;  // changes made by the Starts below count for the next pass
        StartPass pass;
        for (std::size_t i = 0; i < starting && i < _toStart.size(); ++i) {
            Component* c = _toStart[i];
            if (c && !c->_started && c->IsActiveAndEnabled()) {
                // Set before the call, so a pass nested inside this Start can't start the
                // component a second time.
                c->_started = true;
                anyStarted = true;
                c->Start();
            }
        }
        if (anyStarted) {
            // A Start may have destroyed others (their entries are null by now).
            std::erase_if(_toStart, [](Component* c) { return c && c->_started; });
        }
    }
    for (std::size_t i = 0; i < n && i < _updateList.size(); ++i) {
        Component* c = _updateList[i];
        if (Runs(c)) c->Update();
    }

    RunRoutines();

    n = _lateList.size();
    for (std::size_t i = 0; i < n && i < _lateList.size(); ++i) {
        Component* c = _lateList[i];
        if (Runs(c)) c->LateUpdate();
    }
    for (auto& s : systems) s->AfterLateUpdate();

    FlushDestroys();

    if (_pendingAsync) {
        auto op = _pendingAsync;
        // Progress waits at 0.9 or above until activation is allowed; the scene is built in that
        // frame, in one go.
        op->progress = std::max(op->progress, 0.9f);
        if (op->allowSceneActivation) {
            // Emptied before the swap, so a LoadSceneAsync made while the new scene is built keeps
            // its place for a later frame. The local op keeps the operation alive.
            _pendingAsync.reset();
            ReplaceScene(op->sceneName);
            op->progress = 1.0f;
            op->isDone = true;
        }
    }
    if (!_pendingScene.empty()) {
        // Taken out first for the same reason: a LoadScene call during the build must not be
        // wiped. If an async load also finished this frame, this scene replaces that one.
        std::string name = std::exchange(_pendingScene, {});
        ReplaceScene(name);
    }

    for (auto& s : systems) s->EndFrame();
    for (auto& s : systems) s->Render();
}

void World::RunFrames(int frames, float realDt) {
    for (int i = 0; i < frames; ++i) Frame(realDt);
}

void World::RunSeconds(float realSeconds, float realDt) {
    // Rounds to the nearest whole frame: 1 s at 0.015 is 66.7 and runs 67 frames. realDt must be
    // above zero.
    int frames = static_cast<int>(realSeconds / realDt + 0.5f);
    RunFrames(frames, realDt);
}

void World::RunUntil(const std::function<bool()>& done, float maxRealSeconds, float realDt) {
    float t = 0;
    // The condition is tested before each frame, so one that already holds runs none. The limit
    // counts simulated time, not time on the clock.
    while (!done() && t < maxRealSeconds) {
        Frame(realDt);
        t += realDt;
    }
}

// ---------------------------------------------------------------- systems

void World::AddSystem(std::shared_ptr<System> system) {
    _systems.push_back(std::move(system));
    // Systems with equal Order keep the order they were added in.
    std::stable_sort(_systems.begin(), _systems.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

void World::RemoveSystem(System* system) {
    std::erase_if(_systems, [&](const auto& s) { return s.get() == system; });
}

// ---------------------------------------------------------------- objects

void World::ListForFrames(Component* c) {
    _toStart.push_back(c);
    ++_startable;
    if (c->_frameCalls & Component::kFixedUpdate) _fixedList.push_back(c);
    if (c->_frameCalls & Component::kUpdate) _updateList.push_back(c);
    if (c->_frameCalls & Component::kLateUpdate) _lateList.push_back(c);
}

// Nulls the entry instead of erasing it, so a loop over the list keeps its place. Just the first
// match is cleared, so a component must be on each list no more than once.
void World::UnlistFromFrames(Component* c) {
    auto unlist = [&](std::vector<Component*>& list) {
        auto it = std::find(list.begin(), list.end(), c);
        if (it != list.end()) {
            *it = nullptr;
            _frameComponentsDirty = true;
        }
    };
    if (!c->_started || g_startPasses > 0) unlist(_toStart);
    if (c->_frameCalls & Component::kFixedUpdate) unlist(_fixedList);
    if (c->_frameCalls & Component::kUpdate) unlist(_updateList);
    if (c->_frameCalls & Component::kLateUpdate) unlist(_lateList);
}

void World::CompactFrameLists() {
    for (auto* list : {&_toStart, &_fixedList, &_updateList, &_lateList}) std::erase(*list, nullptr);
    _frameComponentsDirty = false;
}

void World::Register(GameObject* go, std::unique_ptr<GameObject> owned) {
    _objects.push_back(std::move(owned));
    _objectList.push_back(go);
    // A transform has no per-frame calls and nothing to start.
    go->transform()->_frameCalls = 0;
    // Preset flags make WakeComponent skip Awake and OnEnable for a transform. DestroyNow has to
    // exclude transforms by type, since _awoken is true for them.
    go->transform()->_started = true;
    go->transform()->_awoken = true;
    go->transform()->_enabledCalled = true;
    if (InBatch()) _batchCreated.emplace_back(go);
}

void World::BeginBatch() { ++_batchDepth; }

// Batches nest, and the outermost end does the waking. The list is moved out first, so an Awake
// can open a batch of its own, and the refs let objects destroyed by an earlier Awake be passed
// over.
void World::EndBatch() {
    if (_batchDepth == 0) return;
    if (--_batchDepth > 0) return;
    auto created = std::move(_batchCreated);
    _batchCreated.clear();
    for (auto& r : created)
        if (GameObject* go = r.Get(); go && go->ActiveInHierarchy()) Wake(go);
}

void World::Wake(GameObject* go) {
    // Indexed, with the size read each time, because an Awake may add components to the same
    // object; those are then visited too.
    for (std::size_t i = 0; i < go->_components.size(); ++i) WakeComponent(go->_components[i].get());
}

// Awake runs once, even on a disabled component; OnEnable also needs _enabled. If Awake hides its
// object, OnEnable is left for a later wake, which finds _awoken set and goes straight to
// ActivateComponent.
void World::WakeComponent(Component* c) {
    if (c->_destroyQueued || !c->_gameObject->ActiveInHierarchy()) return;
    if (!c->_awoken) {
        c->_awoken = true;
        c->Awake();
        if (!c->IsAlive() || !c->_gameObject->ActiveInHierarchy()) return;
    }
    ActivateComponent(c);
}

void World::ActivateComponent(Component* c) {
    if (c->_awoken && c->_enabled && !c->_enabledCalled && c->_gameObject->ActiveInHierarchy()) {
        // The flag pairs the two hooks: OnDisable runs only after an OnEnable. Setting it before
        // the call means a component that disables itself inside OnEnable still gets its
        // OnDisable.
        c->_enabledCalled = true;
        c->OnEnable();
    }
}

void World::DeactivateComponent(Component* c) {
    if (c->_enabledCalled) {
        c->_enabledCalled = false;
        c->OnDisable();
    }
}

void World::QueueDestroy(GameObject* go) {
    if (go->_destroyQueued) return;
    go->_destroyQueued = true;
    _destroyObjects.emplace_back(go);
}

// The component lives until the next flush, but Runs already turns it away, so it gets no further
// update calls.
void World::QueueDestroy(Component* c) {
    if (c->_destroyQueued) return;
    if (ComponentCastNotNull<Transform>(c)) return;  // a transform goes only with its object
    c->_destroyQueued = true;
    _destroyComponents.emplace_back(c);
}

void World::FlushDestroys() {
    // Destroy calls made during OnDestroy land in the same flush.
    while (!_destroyObjects.empty() || !_destroyComponents.empty()) {
        // Both queues are moved out before use, because the hooks below may queue more; the outer
        // loop then takes those in another round.
        auto comps = std::move(_destroyComponents);
        _destroyComponents.clear();
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(c);
        auto objs = std::move(_destroyObjects);
        _destroyObjects.clear();
        for (auto& r : objs)
            if (GameObject* go = r.Get()) DestroyNow(go);
    }
    if (_frameComponentsDirty) CompactFrameLists();
}

// Hooks run while the component is still whole, and OnDestroy is skipped if Awake never ran. It
// must leave the frame lists before the erase, or they would keep a pointer to freed memory.
void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->_gameObject;
    DeactivateComponent(c);
    StopRoutines(c);
    if (c->_awoken) c->OnDestroy();
    UnlistFromFrames(c);
    c->MarkDead();
    auto& list = go->_components;
    auto pos = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
    if (pos != list.end()) list.erase(pos);  // deletes c
}

// Works in phases over the whole subtree: disable, OnDestroy, tell the systems, mark dead, free.
// An OnDestroy can therefore still reach parents, children and siblings within the tree.
void World::DestroyNow(GameObject* root) {
    // Collect the subtree, children after parents.
    std::vector<GameObject*> subtree{root};
    // The list grows while it is walked: for A with children B and C, and D under B, it becomes A,
    // B, C, D.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Transform* child : subtree[i]->transform()->Children()) subtree.push_back(child->gameObject());
    for (GameObject* go : subtree) go->_destroyQueued = true;
    for (GameObject* go : subtree) {
        for (auto& c : go->_components) DeactivateComponent(c.get());
        StopRoutinesOfObject(go);
    }
    for (GameObject* go : subtree)
        for (std::size_t i = 0; i < go->_components.size(); ++i) {
            Component* c = go->_components[i].get();
            // Stops routines again, as an OnDisable or an earlier OnDestroy may have started new
            // ones.
            StopRoutines(c);
            if (c->_awoken && !ComponentCastNotNull<Transform>(c)) c->OnDestroy();
        }
    for (auto& s : std::vector<std::shared_ptr<System>>(_systems))
        for (GameObject* go : subtree) s->OnObjectDestroyed(go);
    // Just the root is unlinked; links inside the subtree vanish with it.
    root->transform()->DetachFromParent();
    for (GameObject* go : subtree) {
        for (auto& c : go->_components) {
            if (!_tearingDown) UnlistFromFrames(c.get());
            c->MarkDead();
        }
        go->MarkDead();
    }
    // The raw pointers must go first: this test reads each object, and the next line frees the
    // dead ones.
    std::erase_if(_objectList, [](GameObject* g) { return !g->IsAlive(); });
    std::erase_if(_objects, [](const std::unique_ptr<GameObject>& g) { return !g->IsAlive(); });
    if (_frameComponentsDirty && _destroyObjects.empty() && !_tearingDown) CompactFrameLists();
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
    if (!owner || !routine.Valid()) return {};
    if (!owner->gameObject() || !owner->gameObject()->ActiveInHierarchy()) {
        Log::Write(LogLevel::Warning, "A routine can't start on a hidden object: " + owner->gameObject()->Name());
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = _routines->nextId++;
    entry->root = routine.Release();
    entry->leaf = entry->root;
    entry->owner = Ref<Component>(owner);
    // The promise keeps a plain pointer to the entry. Entries are allocated singly, so that
    // address holds when the vector grows.
    entry->root.promise().entry = entry.get();
    RoutineEntry* e = entry.get();
    _routines->entries.push_back(std::move(entry));
    RoutineHandle handle{e->id};
    // Runs at once up to its first wait.
    e->running = true;
    e->leaf.resume();
    e->running = false;
    if (e->done || e->stopped) {
        unsigned long long id = e->id;
        auto& v = _routines->entries;
        // Looked up by id, since the routine may have started others and changed the vector.
        auto it = std::find_if(v.begin(), v.end(), [&](const auto& p) { return p->id == id; });
        if (it != v.end()) {
            (*it)->root.destroy();
            v.erase(it);
        }
    }
    return handle;
}

// Sets a flag and leaves freeing to RunRoutines, because the caller may be the very routine being
// stopped.
void World::StopRoutine(RoutineHandle handle) {
    for (auto& e : _routines->entries)
        if (e->id == handle.id) e->stopped = true;
}

void World::StopRoutines(const Component* owner) {
    for (auto& e : _routines->entries)
        if (e->owner.Get() == owner) e->stopped = true;
}

void World::StopRoutinesOfObject(const GameObject* go) {
    for (auto& e : _routines->entries)
        if (Component* c = e->owner.Get(); c && c->gameObject() == go) e->stopped = true;
}

std::size_t World::RoutineCount() const {
    std::size_t n = 0;
    for (auto& e : _routines->entries) n += (!e->done && !e->stopped) ? 1 : 0;
    return n;
}

// The mutex lets other threads add work; it runs at the start of the next RunRoutines.
void World::PostToMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(_mainThreadMutex);
    _mainThreadQueue.push_back(std::move(fn));
}

void World::RunRoutines() {
    std::vector<std::function<void()>> queued;
    {
        std::lock_guard<std::mutex> lock(_mainThreadMutex);
        // Swapped out so the functions run without the lock. One that posts again would otherwise
        // deadlock; its new work waits for the next call.
        queued.swap(_mainThreadQueue);
    }
    for (auto& fn : queued) fn();

    auto& v = _routines->entries;
    std::size_t n = v.size();  // routines started now wait for the next frame
    for (std::size_t i = 0; i < n && i < v.size(); ++i) {
        RoutineEntry* e = v[i].get();
        if (e->done || e->stopped) continue;
        Component* owner = e->owner.Get();
        // Hiding the owner ends the routine for good; showing it again doesn't resume it.
        if (!owner || !owner->gameObject()->ActiveInHierarchy()) {
            e->stopped = true;
            continue;
        }
        if (!WaitSatisfied(e->wait)) continue;
        // Cleared before resuming, because the routine sets its next wait while it runs and a
        // later reset would erase it.
        e->wait = Wait{};
        e->running = true;
        e->leaf.resume();
        e->running = false;
    }
    // Freed after the loop, so the indexes above stay valid during it.
    std::erase_if(v, [](const std::unique_ptr<RoutineEntry>& e) {
        if (e->running || !(e->done || e->stopped)) return false;
        e->root.destroy();
        return true;
    });
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(SceneInfo info) {
    // Registering a name again replaces the earlier scene.
    std::erase_if(_scenes, [&](const SceneInfo& s) { return s.name == info.name; });
    _scenes.push_back(std::move(info));
}

bool World::HasScene(const std::string& name) const {
    return std::any_of(_scenes.begin(), _scenes.end(), [&](const SceneInfo& s) { return s.name == name; });
}

// Takes effect near the end of a Frame; of several calls before then, the last one wins.
void World::LoadScene(const std::string& name) { _pendingScene = name; }

void World::LoadScene(int buildIndex) {
    for (const auto& s : _scenes)
        if (s.buildIndex == buildIndex) {
            LoadScene(s.name);
            return;
        }
    Log::Write(LogLevel::Error, "Scene with build index " + std::to_string(buildIndex) + " is not registered");
}

// One operation can be pending at a time, and a new call takes the slot. Nothing loads in the
// background: Frame does the work once allowSceneActivation is true.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    _pendingAsync = op;
    return op;
}

// Swaps scenes inside the call, so the caller's own object may be gone when it returns.
void World::LoadSceneNow(const std::string& name) { ReplaceScene(name); }

void World::ReplaceScene(const std::string& name) {
    std::vector<GameObject*> roots;
    for (GameObject* go : _objectList)
        if (!go->transform()->Parent() && !go->KeptOnLoad()) roots.push_back(go);
    // Refs rather than pointers, because an OnDestroy in one root may take another root with it.
    std::vector<Ref<GameObject>> refs(roots.begin(), roots.end());
    for (auto& r : refs)
        if (GameObject* go = r.Get()) DestroyNow(go);
    for (auto& s : std::vector<std::shared_ptr<System>>(_systems)) s->OnSceneUnloaded();
    // Set before the build, so Awake code sees the new name. The loaded event comes after the
    // batch has ended, when the new objects are awake.
    _activeScene = name;
    BuildScene(name);
    _sceneLoaded.Raise(name);
}

// Scenes registered in code come before the scene loader. One registered without a build function
// counts as built and is simply empty.
void World::BuildScene(const std::string& name) {
    BeginBatch();
    bool built = false;
    try {
        for (const auto& s : _scenes)
            if (s.name == name) {
                if (s.build) s.build();
                built = true;
                break;
            }
        if (!built && _sceneLoader) built = _sceneLoader(name);
    } catch (...) {
        // The batch must be closed on failure too, or the depth would stay above zero and objects
        // created later would never wake.
        EndBatch();
        throw;
    }
    EndBatch();
    if (!built) Log::Write(LogLevel::Error, "Scene not found: " + name);
}

}  // namespace engine
