#pragma once
// Multicast event. A raise walks a snapshot of the handler list, so a handler
// removed during a raise still runs in it and one added runs from the next raise.
// A handler registered with an owner never runs once that owner is destroyed.
#include <functional>
#include <memory>
#include <vector>

#include "engine_core/Object.hpp"

namespace engine {

using HandlerId = int;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    HandlerId Add(Fn fn) { return Insert(nullptr, std::move(fn)); }
    HandlerId Add(const Object* owner, Fn fn) { return Insert(owner ? owner->Cell() : nullptr, std::move(fn)); }

    // Removes the handler with this id; unknown ids are ignored.
    void Remove(HandlerId id) {
        if (!_list) return;
        auto next = std::make_shared<List>();
        next->reserve(_list->size());
        for (const auto& h : *_list)
            if (h.id != id) next->push_back(h);
        _list = std::move(next);
    }
    // Removes every handler registered by this owner.
    void RemoveAll(const Object* owner) {
        if (!_list || !owner) return;
        auto next = std::make_shared<List>();
        for (const auto& h : *_list)
            if (!h.owner || *h.owner != owner) next->push_back(h);
        _list = std::move(next);
    }
    void Clear() { _list.reset(); }

    void Raise(Args... args) const {
        auto snapshot = _list;  // copy-on-write: this keeps the raise's list alive
        if (!snapshot) return;
        for (const auto& h : *snapshot) {
            if (h.owner && *h.owner == nullptr) continue;
            h.fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    // Live handlers (dead owners are not counted).
    std::size_t Count() const {
        std::size_t n = 0;
        if (_list)
            for (const auto& h : *_list) n += (!h.owner || *h.owner) ? 1 : 0;
        return n;
    }

private:
    struct Handler {
        HandlerId id;
        std::shared_ptr<Object*> owner;
        Fn fn;
    };
    using List = std::vector<Handler>;

    HandlerId Insert(std::shared_ptr<Object*> owner, Fn fn) {
        auto next = std::make_shared<List>();
        if (_list) {
            next->reserve(_list->size() + 1);
            for (const auto& h : *_list)
                if (!h.owner || *h.owner) next->push_back(h);  // drop dead owners while copying
        }
        HandlerId id = ++_nextId;
        next->push_back(Handler{id, std::move(owner), std::move(fn)});
        _list = std::move(next);
        return id;
    }

    std::shared_ptr<const List> _list;
    HandlerId _nextId = 0;
};

using VoidEvent = Event<>;

}  // namespace engine
