#pragma once
// An event that content can wire: code adds handlers as to any Event, and a
// scene description binds calls to named operations of components on other
// objects ({"target": id, "component": type, "call": operation}). A bound
// target that is gone is skipped.
#include <functional>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Event.hpp"

namespace engine {

class SceneEvent : public Event<> {
public:
    struct Call {
        Ref<Component> target;
        std::string component;  // registered type name, as authored
        std::string operation;
        std::function<void(Component*)> run;
    };
    std::vector<Call> calls;

    // Code handlers first, then the bound calls, in the order they were authored.
    void Raise() const {
        Event<>::Raise();
        auto snapshot = calls;
        for (const Call& c : snapshot)
            if (Component* t = c.target.Get())
                if (c.run) c.run(t);
    }
    void operator()() const { Raise(); }
};

}  // namespace engine
