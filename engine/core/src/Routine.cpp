/*
 * Connects nested coroutines to the entry that tracks them. Awaiting a routine makes it the
 * entry's leaf, a wait is stored on that entry, and a finished child passes control back to its
 * parent or, without one, marks the entry done.
 */
#include "engine_core/Routine.hpp"

#include <exception>
#include <string>

#include "RoutineEntry.hpp"
#include "engine_core/Time.hpp"
#include "engine_platform/Log.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // An exception also ends in final suspend, with stopped already set; without this check the
    // parent would resume as if the child had succeeded.
    if (p.parent && p.entry && !p.entry->stopped) {
        p.entry->leaf = p.parent;
        return p.parent;
    }
    if (p.entry) p.entry->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Write(LogLevel::Error, "Routine stopped by an exception: " + what);
    if (entry) entry->stopped = true;
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    RoutineEntry* entry = parent.promise().entry;
    _h.promise().parent = parent;
    _h.promise().entry = entry;
    if (entry) entry->leaf = _h;
    // Returning the child's handle transfers control straight to it, so deep nesting does not grow
    // the stack.
    return _h;
}

void WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
    if (RoutineEntry* e = h.promise().entry) e->wait = std::move(wait);
}

WaitAwaiter NextFrame() {
    WaitAwaiter a;
    a.wait.kind = Wait::Kind::NextFrame;
    a.wait.frame = Time::frameCount;
    return a;
}
WaitAwaiter Seconds(float seconds) {
    WaitAwaiter a;
    a.wait.kind = Wait::Kind::Seconds;
    a.wait.frame = Time::frameCount;
    // The target is fixed when Seconds is called: at time 2.0, Seconds(0.5) is met on the first
    // later frame whose time is at least 2.5.
    a.wait.until = Time::time + seconds;
    return a;
}
WaitAwaiter RealSeconds(float seconds) {
    WaitAwaiter a;
    a.wait.kind = Wait::Kind::RealSeconds;
    a.wait.frame = Time::frameCount;
    a.wait.until = Time::realtimeSinceStartup + seconds;
    return a;
}
WaitAwaiter Until(std::function<bool()> predicate) {
    WaitAwaiter a;
    a.wait.kind = Wait::Kind::Until;
    a.wait.frame = Time::frameCount;
    a.wait.predicate = std::move(predicate);
    return a;
}

bool WaitSatisfied(const Wait& w) {
    // A wait set on frame 10 can first pass on frame 11, so even Seconds(0) or an already true
    // predicate costs one frame.
    if (Time::frameCount <= w.frame) return false;
    switch (w.kind) {
        case Wait::Kind::None:
        case Wait::Kind::NextFrame: return true;
        case Wait::Kind::Seconds: return Time::time >= w.until;
        case Wait::Kind::RealSeconds: return Time::realtimeSinceStartup >= w.until;
        case Wait::Kind::Until: return !w.predicate || w.predicate();
    }
    return true;
}

}  // namespace engine
