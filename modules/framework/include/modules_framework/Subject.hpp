#pragma once
// An observable value. A new subscriber is called at once with init = true and
// the current value; setting an equal value does nothing; setting a different
// one stores it and calls every subscriber with init = false.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace modules {

template <class T>
class Subject {
public:
    using Fn = std::function<void(bool init, const T& value)>;
    using SubscriptionId = int;

    Subject() = default;
    explicit Subject(T value) : _value(std::move(value)) {}

    const T& Value() const { return _value; }

    void SetValue(T value) {
        if (value == _value) return;
        _value = std::move(value);
        auto snapshot = _subscribers;  // a subscriber may unsubscribe while we call
        if (!snapshot) return;
        for (const auto& s : *snapshot) s.second(false, _value);
    }

    SubscriptionId Subscribe(Fn fn) {
        auto next = std::make_shared<List>(_subscribers ? *_subscribers : List{});
        SubscriptionId id = ++_nextId;
        next->emplace_back(id, fn);
        _subscribers = std::move(next);
        fn(true, _value);
        return id;
    }

    void Unsubscribe(SubscriptionId id) {
        if (!_subscribers) return;
        auto next = std::make_shared<List>();
        for (const auto& s : *_subscribers)
            if (s.first != id) next->push_back(s);
        _subscribers = std::move(next);
    }

    std::size_t SubscriberCount() const { return _subscribers ? _subscribers->size() : 0; }

private:
    using List = std::vector<std::pair<SubscriptionId, Fn>>;
    T _value{};
    std::shared_ptr<const List> _subscribers;
    SubscriptionId _nextId = 0;
};

}  // namespace modules
