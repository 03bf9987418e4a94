#pragma once
// The world: every live object, the frame loop and the scene loads.
//
// Frame order: input -> fixed steps (FixedUpdate, physics step, trigger and
// contact calls) -> Update -> routines and main-thread work -> LateUpdate ->
// tweens -> deferred destroys -> scene load -> render.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine_core/GameObject.hpp"
#include "engine_core/Event.hpp"
#include "engine_core/Routine.hpp"

namespace engine {

// Engine services hook into the loop through systems (physics, navigation,
// tweens, input, audio, rendering). Lower order runs first within a phase.
class System {
public:
    virtual ~System() = default;
    virtual int Order() const { return 0; }
    virtual void BeginFrame() {}              // input
    virtual void FixedStep(float /*dt*/) {}   // after FixedUpdate calls
    virtual void BeforeUpdate() {}            // after the fixed steps
    virtual void AfterLateUpdate() {}         // tweens
    virtual void EndFrame() {}                // after destroys and scene loads
    virtual void Render() {}
    virtual void OnObjectDestroyed(GameObject*) {}
    virtual void OnSceneUnloaded() {}
};

// A scene load in progress. With allowSceneActivation false the new scene is
// held back; progress stops at 0.9 until activation is allowed.
struct AsyncOperation {
    std::string sceneName;
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
};

struct SceneInfo {
    std::string name;
    int buildIndex = -1;
    std::function<void()> build;  // creates the scene's objects
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world of this process (the one most recently created and alive).
    static World& Current();
    static bool Exists();

    // ---- loop
    void Frame(float realDeltaSeconds);
    void RunFrames(int frames, float realDeltaSeconds = 1.0f / 60.0f);
    void RunSeconds(float realSeconds, float realDeltaSeconds = 1.0f / 60.0f);
    void RunUntil(const std::function<bool()>& done, float maxRealSeconds, float realDeltaSeconds = 1.0f / 60.0f);

    // ---- systems
    void AddSystem(std::shared_ptr<System> system);
    void RemoveSystem(System* system);
    template <class T> T* GetSystem() const {
        for (const auto& s : _systems)
            if (auto* t = CachedCastNotNull<T>(s.get())) return t;
        return nullptr;
    }

    // ---- scenes
    void RegisterScene(SceneInfo info);
    bool HasScene(const std::string& name) const;
    // Fallback for names not registered in code (the data loader builds JSON scenes).
    void SetSceneLoader(std::function<bool(const std::string& name)> loader) { _sceneLoader = std::move(loader); }
    void LoadScene(const std::string& name);  // at the end of this frame
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    const std::string& ActiveSceneName() const { return _activeScene; }
    // Replaces the world's objects now (tools, tests, the first scene).
    void LoadSceneNow(const std::string& name);
    Event<const std::string&>& SceneLoaded() { return _sceneLoaded; }

    // ---- objects
    const std::vector<GameObject*>& Objects() const { return _objectList; }
    std::size_t ObjectCount() const { return _objectList.size(); }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* go : _objectList) {
            if (go->_destroyQueued || (!includeInactive && !go->ActiveInHierarchy())) continue;
            for (const auto& c : go->Components())
                if (!c->_destroyQueued)
                    if (auto* t = ComponentCastNotNull<T>(c.get())) out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* go : _objectList) {
            if (go->_destroyQueued || (!includeInactive && !go->ActiveInHierarchy())) continue;
            for (const auto& c : go->Components())
                if (!c->_destroyQueued)
                    if (auto* t = ComponentCastNotNull<T>(c.get())) return t;
        }
        return nullptr;
    }

    // While a batch is open, new components are not woken: a loader creates a
    // whole tree, sets its fields, then EndBatch wakes it (Awake, OnEnable).
    void BeginBatch();
    void EndBatch();
    bool InBatch() const { return _batchDepth > 0; }

    // ---- routines and main-thread work
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(const Component* owner);
    std::size_t RoutineCount() const;
    // Thread-safe: fn runs on the main thread during the next frame.
    void PostToMainThread(std::function<void()> fn);

    int FrameCount() const { return _frame; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);
    friend void DestroyImmediate(GameObject*);

    void Register(GameObject* go, std::unique_ptr<GameObject> owned);
    void Wake(GameObject* go);                  // Awake + OnEnable for the subtree as needed
    void WakeComponent(Component* c);
    void ActivateComponent(Component* c);       // OnEnable when it applies
    void DeactivateComponent(Component* c);     // OnDisable when it applies
    void QueueDestroy(GameObject* go);
    void QueueDestroy(Component* c);
    void FlushDestroys();
    void DestroyNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void RunRoutines();
    void ReplaceScene(const std::string& name);
    void BuildScene(const std::string& name);
    void StopRoutinesOfObject(const GameObject* go);

    std::vector<std::unique_ptr<GameObject>> _objects;  // owning, creation order
    std::vector<GameObject*> _objectList;              // same order, for iteration
    // Per-frame call lists, creation order: components not started yet, and the
    // started ones by the calls their type overrides (transforms, colliders and
    // other passive parts are in none once started). Gaps are null until compacted.
    std::vector<Component*> _toStart;
    // Components of hidden objects wait in _toStart for as long as they stay hidden (a level's
    // later points): the start pass runs only when something may have become startable since
    // the last one (a component added, enabled, or its object shown).
    std::uint64_t _startable = 1;
    bool _tearingDown = false;  // the world's own destructor is destroying everything
    std::uint64_t _startChecked = 0;
    std::vector<Component*> _fixedList, _updateList, _lateList;
    bool _frameComponentsDirty = false;
    void ListForFrames(Component* c);
    // A started component that is active and enabled: IsActiveAndEnabled, inline for the frame loops.
    static bool Runs(const Component* c);
    void UnlistFromFrames(Component* c);
    void CompactFrameLists();
    std::vector<Ref<GameObject>> _destroyObjects;
    std::vector<Ref<Component>> _destroyComponents;
    std::vector<std::shared_ptr<System>> _systems;
    std::vector<SceneInfo> _scenes;
    std::function<bool(const std::string&)> _sceneLoader;
    std::string _activeScene;
    std::string _pendingScene;
    std::shared_ptr<AsyncOperation> _pendingAsync;
    Event<const std::string&> _sceneLoaded;
    std::vector<Ref<GameObject>> _batchCreated;
    int _batchDepth = 0;
    int _frame = 0;
    float _fixedAccumulator = 0;

    struct RoutineStore;
    std::unique_ptr<RoutineStore> _routines;
    std::mutex _mainThreadMutex;
    std::vector<std::function<void()>> _mainThreadQueue;
};

}  // namespace engine
