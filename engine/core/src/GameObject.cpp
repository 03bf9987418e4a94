/*
 * Creates objects, attaches their components and pushes activity down the transform tree, while
 * the current World owns the objects and wakes, deactivates and destroys what they hold. An
 * object's cached active state combines its own flag with its parent's, so a change is carried to
 * the children at once.
 */
#include "engine_core/GameObject.hpp"

#include "engine_core/World.hpp"

namespace engine {

GameObject::GameObject(std::string name) : Object(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    World& w = World::Current();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    auto t = std::make_unique<Transform>();
    go->_transform = t.get();
    t->_gameObject = go;
    // Added directly rather than through Attach, so the transform is the first component and
    // exists before Register hands the object to the world.
    go->_components.push_back(std::move(t));
    w.Register(go, std::move(owned));
    if (parent) go->_transform->SetParent(parent, false);
    return go;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    c->_gameObject = this;
    Component* raw = c.get();
    _components.push_back(std::move(c));
    World& w = World::Current();
    w.ListForFrames(raw);
    // Inside a batch or on a hidden object waking is put off, until EndBatch or until
    // RefreshActive shows the object.
    if (!w.InBatch() && _activeInHierarchy) w.WakeComponent(raw);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    Transform* p = _transform->Parent();
    RefreshActive(p ? p->gameObject()->ActiveInHierarchy() : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && _activeSelf;
    World& w = World::Current();
    if (now != _activeInHierarchy) {
        _activeInHierarchy = now;
        if (now) {
            ++w._startable;
            // Indexes and rereads the size each round, since waking can run code that attaches
            // components and reallocates the vector.
            if (!w.InBatch())
                for (std::size_t i = 0; i < _components.size(); ++i) w.WakeComponent(_components[i].get());
        } else {
            for (std::size_t i = 0; i < _components.size(); ++i) w.DeactivateComponent(_components[i].get());
            w.StopRoutinesOfObject(this);
        }
    }
    // Walks a copy because callbacks may change the child list. A child under a hidden parent
    // turns inactive but keeps its own flag, so it returns when the parent is shown.
    for (Transform* child : std::vector<Transform*>(_transform->Children())) child->gameObject()->RefreshActive(now);
}

GameObject* GameObject::Find(const std::string& name) {
    for (GameObject* go : World::Current().Objects())
        if (!go->_destroyQueued && go->ActiveInHierarchy() && go->Name() == name) return go;
    return nullptr;
}

GameObject* GameObject::FindWithTag(const std::string& t) {
    for (GameObject* go : World::Current().Objects())
        if (!go->_destroyQueued && go->ActiveInHierarchy() && go->tag == t) return go;
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(const std::string& t) {
    std::vector<GameObject*> out;
    for (GameObject* go : World::Current().Objects())
        if (!go->_destroyQueued && go->ActiveInHierarchy() && go->tag == t) out.push_back(go);
    return out;
}

void Destroy(GameObject* object) {
    if (object && object->IsAlive()) World::Current().QueueDestroy(object);
}
void Destroy(Component* component) {
    if (component && component->IsAlive()) World::Current().QueueDestroy(component);
}
void Destroy(GameObject* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    if (delaySeconds <= 0) {
        Destroy(object);
        return;
    }
    // The delay is a routine on the object's own transform, in scaled time, so hiding the object
    // cancels it. If the object dies first, the Ref yields null and Destroy does nothing.
    object->transform()->Invoke([ref = Ref<GameObject>(object)] { Destroy(ref.Get()); }, delaySeconds);
}
void DestroyImmediate(GameObject* object) {
    if (object && object->IsAlive()) World::Current().DestroyNow(object);
}

}  // namespace engine
