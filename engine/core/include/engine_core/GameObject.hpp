/*
 * Defines the object that owns components and finds them by type. Components come in through
 * AddComponent or AddComponentRaw, which both hand ownership to Attach and return a borrowed
 * pointer. The lookups scan the component list with a cached cast and pass over entries queued for
 * destroy; the child and parent versions repeat that scan along the Transform tree. Component's
 * own lookup templates are defined at the end and forward to its GameObject.
 */
#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/ComponentCast.hpp"
#include "engine_core/Object.hpp"

namespace engine {

// A forward declaration is enough for the class body. The full Transform header comes after the
// class, ahead of the templates that call its members.
class Transform;
class World;

// The "ignore ray casts" layer of the physics queries.
constexpr int kIgnoreRaycastLayer = 2;

class GameObject final : public Object {
public:
    ~GameObject() override;

    // Creates an object in the current world (active, at the origin).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    Transform* transform() const { return _transform; }

    // Builds the component first and attaches it afterwards, so T's constructor cannot reach its
    // GameObject yet; work that needs it belongs in Awake or later.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        // Needs the static type T. AddComponentRaw has only a Component, so there the flags stay
        // as the caller left them, every call by default.
        c->SetFrameCalls(Component::FrameCallsOf<T>());
        // Taken before the move, which leaves c empty.
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds an already built component (used by the data loader).
    Component* AddComponentRaw(std::unique_ptr<Component> c) {
        Component* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    // Returns the first match in list order, or null. T may also be a base class or interface,
    // since the test is a dynamic cast. A component stops being found as soon as it is queued for
    // destroy, though it still exists until the frame ends.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components)
            if (!c->_destroyQueued)
                if (auto* t = ComponentCastNotNull<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (!c->_destroyQueued)
                if (auto* t = ComponentCastNotNull<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    // The list itself, not a copy. Entries queued for destroy are still in it, so callers that
    // care must check DestroyQueued.
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    void SetActive(bool active);
    // This object's own switch. It can be true while ActiveInHierarchy is false, when a parent is
    // inactive.
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }

    std::string tag = "Untagged";
    int layer = 0;
    // Exact, case-sensitive match; Camera::Main uses it to look for "MainCamera".
    bool CompareTag(const std::string& t) const { return tag == t; }

    // Kept across scene loads (roots only, as mainstream engines do).
    void DontDestroyOnLoad() { _keepOnLoad = true; }
    bool KeptOnLoad() const { return _keepOnLoad; }

    static GameObject* Find(const std::string& name);  // active objects only
    static GameObject* FindWithTag(const std::string& tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);  // recomputes activeInHierarchy for this subtree
    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    // Sole owner of the components: raw pointers from the lookups dangle once an entry is removed.
    std::vector<std::unique_ptr<Component>> _components;
    Transform* _transform = nullptr;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _keepOnLoad = false;
    bool _destroyQueued = false;
};

// Deferred destroy: the object (with its children) or component goes at the end
// of the frame, after LateUpdate and tweens. Destroying twice is harmless.
void Destroy(GameObject* object);
void Destroy(Component* component);
void Destroy(GameObject* object, float delaySeconds);
// Immediate removal, for tools and tests.
void DestroyImmediate(GameObject* object);

}  // namespace engine

#include "engine_core/Transform.hpp"

namespace engine {

// Walks depth first, each object before its children, and adds matches to the one list shared by
// the whole recursion.
template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    // An inactive object ends the search for its whole subtree, and the starting object is tested
    // too.
    if (!includeInactive && !_activeInHierarchy) return;
    for (const auto& c : _components) {
        if (c->_destroyQueued) continue;
        if (auto* t = ComponentCastNotNull<T>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : _transform->Children()) {
        child->gameObject()->CollectInChildren(out, includeInactive, firstOnly);
        // Without this check the next siblings would go on searching after a match had been found
        // below.
        if (firstOnly && !out.empty()) return;
    }
}
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}
// Starts with this object, then climbs to the root, so the nearest match wins. Inactive objects
// are searched as well.
template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = _transform; t; t = t->Parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

// These are defined here because they need the complete GameObject. They use _gameObject
// unchecked, so the component must already be attached.
template <class T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return _gameObject->GetComponentInChildren<T>(inc); }
template <class T> T* Component::GetComponentInParent() const { return _gameObject->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return _gameObject->GetComponentsInChildren<T>(inc);
}

}  // namespace engine
