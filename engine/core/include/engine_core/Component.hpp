#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"

namespace engine {

class GameObject;
class Transform;
class Collider;   // engine/physics
struct Collision; // engine/physics

class Component;

namespace detail {
// True unless T provably keeps Component's own (empty) call; an inaccessible or
// odd declaration counts as overridden, so the loop still visits it.
template <class T, class = void>
struct OverridesUpdate : std::true_type {};
template <class T>
struct OverridesUpdate<T, std::void_t<decltype(&T::Update)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::Update), void (Component::*)()>> {};
template <class T, class = void>
struct OverridesFixedUpdate : std::true_type {};
template <class T>
struct OverridesFixedUpdate<T, std::void_t<decltype(&T::FixedUpdate)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>> {};
template <class T, class = void>
struct OverridesLateUpdate : std::true_type {};
template <class T>
struct OverridesLateUpdate<T, std::void_t<decltype(&T::LateUpdate)>>
    : std::bool_constant<!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>> {};
}  // namespace detail

// A behaviour attached to a GameObject. Lifecycle, in order: Awake (when the
// object first becomes active), OnEnable, Start (before the first Update),
// Update / FixedUpdate / LateUpdate while active and enabled, OnDisable,
// OnDestroy. Destroy is deferred to the end of the frame.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;

    bool Enabled() const { return _enabled; }
    bool DestroyQueued() const { return _destroyQueued; }  // Destroy() was called; gone at the frame's end
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Which per-frame calls a type overrides, so the world loop visits only those
    // components (bit flags; every call by default).
    enum FrameCall : unsigned char { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kEveryFrameCall = 7 };
    template <class T>
    static constexpr unsigned char FrameCallsOf() {
        return (detail::OverridesFixedUpdate<T>::value ? kFixedUpdate : 0) | (detail::OverridesUpdate<T>::value ? kUpdate : 0) |
               (detail::OverridesLateUpdate<T>::value ? kLateUpdate : 0);
    }
    // Set by whoever creates the component, before it is attached.
    void SetFrameCalls(unsigned char calls) { _frameCalls = calls; }
    unsigned char FrameCalls() const { return _frameCalls; }
    bool HasAwoken() const { return _awoken; }
    bool HasStarted() const { return _started; }

    // Lifecycle calls; all optional.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics calls, to components of both objects.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

    // Routines run on this component's object; they may be started while the
    // component is disabled but not while its object is hidden.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    // Calls fn after `seconds` of scaled time (on the main thread).
    RoutineHandle Invoke(std::function<void()> fn, float seconds);

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Registered type name (from the field table), or "" for code-only types.
    virtual const char* TypeName() const { return ""; }

protected:
    Component();

private:
    friend class GameObject;
    friend class World;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable delivered and not yet matched by OnDisable
    bool _destroyQueued = false;
    unsigned char _frameCalls = kEveryFrameCall;
};

}  // namespace engine
