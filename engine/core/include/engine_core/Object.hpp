#pragma once
// Base of everything that lives in a scene, and the weak handle that points at it.
// A destroyed object or component reads as none through every Ref: the handle
// shares a cell with the object, which the object clears when it dies.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    std::uint64_t InstanceId() const { return _instanceId; }
    bool IsAlive() const { return *_cell != nullptr; }

    // The shared liveness cell; Ref and Event keep a copy of it.
    const std::shared_ptr<Object*>& Cell() const { return _cell; }

protected:
    Object();
    explicit Object(std::string name);
    void MarkDead() { *_cell = nullptr; }

private:
    std::shared_ptr<Object*> _cell;
    std::string _name;
    std::uint64_t _instanceId;
};

// Weak handle. T must derive from Object without virtual inheritance.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : _cell(p ? p->Cell() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return (_cell && *_cell) ? static_cast<T*>(*_cell) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { _cell.reset(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    std::shared_ptr<Object*> _cell;
};

}  // namespace engine
