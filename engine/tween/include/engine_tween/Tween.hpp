#pragma once
// The world's tween manager and its static facade.
//
//   int id = Tween::Move(t, {0, 3, 0}, 0.45f).SetEase(Ease::OutQuad).OnComplete([] { ... }).Id();
//   Tween::Cancel(id);
//
// Tweens advance once per frame after LateUpdate, in scaled time unless told to
// ignore the time scale. A tween tied to a target (the transform it moves, or
// the object given to Custom / SetTarget) is dropped silently once the target is
// destroyed. Cancelling never calls OnComplete. Callbacks may start and cancel
// tweens freely; tweens started from a callback begin advancing next frame.
#include <functional>
#include <memory>

#include "engine_core/World.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Glm.hpp"
#include "engine_tween/Ease.hpp"

namespace engine {

class Object;
class Transform;
class TweenSystem;

namespace detail {
struct TweenData;
}

// Restart: each cycle plays from start to end. PingPong: each cycle plays there
// and back, so a finished ping-pong tween rests on its start value.
enum class LoopType { Restart, PingPong };

// Builder and handle of one tween. Calls on a finished or cancelled tween (or on
// a default-constructed handle, Id() == -1) do nothing.
class TweenHandle {
public:
    TweenHandle() = default;

    int Id() const { return _id; }
    bool IsActive() const;  // still running (waiting out its delay counts)

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);  // before the first cycle only
    // cycles: how many times to play (see LoopType); -1 for ever; 0 is taken as 1.
    TweenHandle& SetLoops(int cycles, LoopType type = LoopType::Restart);
    TweenHandle& SetIgnoreTimeScale(bool ignore = true);
    // Ties the tween to an object: dropped when it dies, cancelled by CancelAll(target).
    TweenHandle& SetTarget(Object* target);
    // Called after each step with the eased progress (0..1, may overshoot).
    TweenHandle& OnUpdate(std::function<void(float)> fn);
    TweenHandle& OnUpdate(std::function<void()> fn);
    // Called once when the last cycle ends; never for endless loops or cancels.
    TweenHandle& OnComplete(std::function<void()> fn);
    void Cancel();

private:
    friend class TweenSystem;
    TweenHandle(std::weak_ptr<detail::TweenData> data, int id) : _data(std::move(data)), _id(id) {}
    std::weak_ptr<detail::TweenData> _data;
    int _id = -1;
};

// Static facade over the current world's TweenSystem (installed on first use).
// Durations are in seconds; a duration of 0 or less finishes on the next step.
class Tween {
public:
    // Transform tweens start from the transform's value when the delay ends.
    static TweenHandle Move(Transform* t, Vec3 to, float duration);
    static TweenHandle MoveLocal(Transform* t, Vec3 to, float duration);
    // Euler degrees; each axis turns the short way round to the target angle.
    static TweenHandle Rotate(Transform* t, Vec3 eulerTo, float duration);
    static TweenHandle RotateLocal(Transform* t, Vec3 eulerTo, float duration);
    static TweenHandle Scale(Transform* t, Vec3 to, float duration);  // local scale

    static TweenHandle Value(float from, float to, float duration, std::function<void(float)> onUpdate);
    static TweenHandle Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> onUpdate);
    static TweenHandle Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> onUpdate);
    static TweenHandle Value(Color from, Color to, float duration, std::function<void(Color)> onUpdate);
    // Generic tween owned by target (may be null): apply gets the eased
    // progress, exactly 0 at the start and 1 at the end of a forward cycle.
    static TweenHandle Custom(Object* target, float duration, std::function<void(float t)> apply);

    static void Cancel(int id);
    // Every tween whose target is this object or a component of this object.
    static void CancelAll(Object* target);
    static void CancelAll();
    static bool IsTweening(int id);
    static bool IsTweening(Object* target);
    static int Count();  // running tweens
};

// The manager: one per world, advancing in AfterLateUpdate.
class TweenSystem final : public System {
public:
    TweenSystem();
    ~TweenSystem() override;

    void AfterLateUpdate() override;
    // One step: scaled tweens advance by scaledDt, the others by unscaledDt.
    void Advance(float scaledDt, float unscaledDt);

    TweenHandle Add(std::shared_ptr<detail::TweenData> data);
    void Cancel(int id);
    void CancelAll(Object* target);
    void CancelAll();
    bool IsTweening(int id) const;
    bool IsTweening(Object* target) const;
    int Count() const;

private:
    struct Store;
    std::unique_ptr<Store> _store;
};

struct Tweens {
    // Adds the manager to the world once; returns the one it has.
    static TweenSystem& Install(World& world);
};

}  // namespace engine
