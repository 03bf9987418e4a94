#pragma once
// Routines: C++20 coroutines that wait across frames.
//
//   Routine Blink() {
//       co_await Seconds(0.5f);      // scaled game time
//       co_await RealSeconds(0.2f);  // real time, ignores time scale
//       co_await NextFrame();
//       co_await Until([&] { return ready; });
//       co_await OtherRoutine();     // runs it to its end
//   }
//   StartRoutine(Blink());
//
// A routine belongs to a component; it stops when the component's object is
// destroyed or hidden, not when the component is disabled. Every wait is first
// checked on the next frame, after Update.
#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

struct RoutineEntry;

struct Wait {
    enum class Kind { None, NextFrame, Seconds, RealSeconds, Until };
    Kind kind = Kind::None;
    float until = 0;  // target time for the timed waits
    std::function<bool()> predicate;
    int frame = 0;  // frame on which the wait was set
};

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<promise_type> parent;
        RoutineEntry* entry = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Valid() const { return static_cast<bool>(_h); }
    Handle Release() { return std::exchange(_h, {}); }

    // Awaiting a routine runs it inside the awaiting one until it ends.
    bool await_ready() const noexcept { return !_h || _h.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}

private:
    void Destroy() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

// Awaitable waits. Each stores itself on the running routine's entry.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

WaitAwaiter NextFrame();
WaitAwaiter Seconds(float seconds);      // scaled time
WaitAwaiter RealSeconds(float seconds);  // unscaled real time
WaitAwaiter Until(std::function<bool()> predicate);

// Identifies a started routine, for stopping it.
struct RoutineHandle {
    unsigned long long id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace engine
