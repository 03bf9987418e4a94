#pragma once
// The common rule for manager-like components: the first live one is Instance;
// a later duplicate removes its own object when it is created; Instance reads
// as none once its object is destroyed.
#include "engine_core/GameObject.hpp"

namespace engine {

template <class T>
class Singleton {
public:
    static T* Instance() { return _instance.Get(); }

protected:
    // Call from Awake. Returns false when this one is a duplicate (its object is
    // then queued for destruction and the caller should stop its set-up).
    bool ClaimInstance(T* self) {
        T* live = _instance.Get();
        if (live && live != self) {
            Destroy(self->gameObject());
            return false;
        }
        _instance = Ref<T>(self);
        return true;
    }

private:
    static inline Ref<T> _instance;
};

}  // namespace engine
