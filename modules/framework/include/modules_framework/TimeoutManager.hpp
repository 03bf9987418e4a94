#pragma once
// Named timeout contexts and one-shot real-time timers, checked once a frame.
// A context expires a fixed time (10 s by default) of real time after its
// first listener; a listener added after that is called at once. Timers need a
// live engine world; the ticking object is created on demand and kept across loads.
#include <functional>
#include <string>

namespace modules {

class TimeoutManager {
public:
    using ListenerId = int;
    static constexpr float kDefaultContextSeconds = 10.0f;
    static constexpr const char* kInitializationContext = "InitializationContext";

    static ListenerId Listen(const std::string& context, std::function<void()> onTimeout);
    static void StopListening(ListenerId id);
    static bool IsExpired(const std::string& context);
    // Before the context's first listener.
    static void SetContextDuration(const std::string& context, float realSeconds);

    // Calls fn once after realSeconds; cancel with StopListening.
    static ListenerId After(float realSeconds, std::function<void()> fn);

    // Forgets every context and timer.
    static void Reset();
    // Fires what is due (the ticking object calls it each frame).
    static void Tick();
};

}  // namespace modules
