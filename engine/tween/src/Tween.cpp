/*
 * Animates transform properties and caller-supplied values over time. The facade calls at the
 * bottom fill a TweenData and add it to the current world's single TweenSystem, which owns it; the
 * returned handle holds only a weak link for later settings. After each late update the system
 * steps its list: delay, capture of the start value, leg counting, easing, then writing the value
 * and running callbacks. Cancelling only marks a tween dead and drops its id; the list itself
 * shrinks solely at the end of a pass, so callbacks may start or cancel tweens freely.
 */
#include "engine_tween/Tween.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"

namespace engine {

namespace detail {

enum class TweenKind { Move, MoveLocal, Rotate, RotateLocal, Scale, Custom };

struct TweenData {
    TweenKind kind = TweenKind::Custom;
    int id = -1;
    // Liveness and cancel key; null cell = no target.
    std::shared_ptr<Object*> cell;
    // Dereferenced only after the cell shows the object still exists; see Matches.
    Object* target = nullptr;
    Ref<Transform> transform;  // transform kinds only
    // Filled by Begin, not at creation; unused by the Custom kind.
    Vec3 from{0, 0, 0};
    Vec3 to{0, 0, 0};
    std::function<void(float)> apply;  // Custom kind
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
    // Seconds for one leg; a ping-pong cycle takes two legs, out and back.
    float duration = 0;
    float delay = 0;
    // Time inside the current leg, not since the tween began.
    double elapsed = 0;
    Ease ease = Ease::Linear;
    int cycles = 1;  // -1 for ever
    LoopType loopType = LoopType::Restart;
    int legsDone = 0;
    bool backward = false;
    bool ignoreTimeScale = false;
    bool started = false;
    bool dead = false;

    bool TargetAlive() const {
        if (cell && !*cell) return false;
        // Checked apart from the cell because SetTarget can point the cell at another object,
        // while Begin and Apply use the transform without a null check.
        if (kind != TweenKind::Custom && !transform) return false;
        return true;
    }
    bool Running() const { return !dead && TargetAlive(); }
};

}  // namespace detail

using detail::TweenData;
using detail::TweenKind;

namespace {

// Time a leg may fall short of its duration and still count as ended, so a
// tween lands on its end value on the frame that adds up to its duration
// despite float frame times.
constexpr double kEndSlack = 1e-5;

// Weighting both ends makes t = 1 give b itself, with no rounding left over from a difference. A t
// outside 0..1 extrapolates.
Vec3 Mix(const Vec3& a, const Vec3& b, float t) { return a * (1.0f - t) + b * t; }

// to, moved by whole turns to the nearest equivalent of from.
float NearAngle(float from, float to) {
    // fmod keeps the sign of the difference, so d lies within -360..360 before folding. From 350
    // to 10: d is -340, becomes 20, and the result is 370, a short turn forwards instead of a long
    // one back.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return from + d;
}

// Runs once, after the delay, so the tween departs from wherever the object is by then rather than
// where it was when the tween was created.
void Begin(TweenData& t) {
    t.started = true;
    Transform* tr = t.transform.Get();
    switch (t.kind) {
        case TweenKind::Move: t.from = tr->Position(); break;
        case TweenKind::MoveLocal: t.from = tr->LocalPosition(); break;
        case TweenKind::Rotate:
        case TweenKind::RotateLocal:
            t.from = t.kind == TweenKind::Rotate ? tr->EulerAngles() : tr->LocalEulerAngles();
            // Each axis takes its shorter way round, so whole turns vanish: from 0 to 360 does not
            // move.
            t.to = Vec3(NearAngle(t.from.x, t.to.x), NearAngle(t.from.y, t.to.y), NearAngle(t.from.z, t.to.z));
            break;
        case TweenKind::Scale: t.from = tr->LocalScale(); break;
        case TweenKind::Custom: break;
    }
}

void Apply(TweenData& t, float e) {
    if (t.kind == TweenKind::Custom) {
        if (t.apply) t.apply(e);
        return;
    }
    Transform* tr = t.transform.Get();
    Vec3 v = Mix(t.from, t.to, e);
    switch (t.kind) {
        case TweenKind::Move: tr->SetPosition(v); break;
        case TweenKind::MoveLocal: tr->SetLocalPosition(v); break;
        case TweenKind::Rotate: tr->SetEulerAngles(v); break;
        case TweenKind::RotateLocal: tr->SetLocalEulerAngles(v); break;
        case TweenKind::Scale: tr->SetLocalScale(v); break;
        case TweenKind::Custom: break;
    }
}

// A tween aimed at a component also matches that component's game object, so cancelling by game
// object reaches the tweens of its components. The reverse does not hold: a component does not
// match a tween aimed at its game object.
bool Matches(const TweenData& t, Object* obj) {
    if (!obj || !t.cell || !*t.cell) return false;
    if (t.target == obj) return true;
    auto* c = CachedCastNotNull<Component>(t.target);
    return c && static_cast<Object*>(c->gameObject()) == obj;
}

// Shows the tween at its current time; false once it is gone (cancelled or
// its target died inside a callback).
bool Show(TweenData& t, float legT) {
    float e = Eases::Evaluate(t.ease, legT);
    Apply(t, e);
    // The setter or apply callback may have cancelled the tween or destroyed its target, in which
    // case onUpdate must not run.
    if (!t.Running()) return false;
    if (t.onUpdate) t.onUpdate(e);
    return t.Running();
}

}  // namespace

// ---------------------------------------------------------------- system

struct TweenSystem::Store {
    std::vector<std::shared_ptr<TweenData>> tweens;
    // Raw pointers into objects owned by the list above: an entry must be erased before its tween
    // leaves the list.
    std::unordered_map<int, TweenData*> byId;  // running tweens only
    int nextId = 1;
    bool inPass = false;
};

TweenSystem::TweenSystem() : _store(std::make_unique<Store>()) {}
TweenSystem::~TweenSystem() = default;

void TweenSystem::AfterLateUpdate() { Advance(Time::deltaTime, Time::unscaledDeltaTime); }

void TweenSystem::Advance(float scaledDt, float unscaledDt) {
    Store& s = *_store;
    s.inPass = true;
    const std::size_t n = s.tweens.size();  // tweens started during the pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        // Refers to the heap object, not the vector slot, so it stays valid when a callback starts
        // a tween and the vector reallocates.
        TweenData& t = *s.tweens[i];
        if (t.dead) continue;
        if (!t.TargetAlive()) {
            t.dead = true;
            s.byId.erase(t.id);
            continue;
        }
        double dt = std::max(0.0f, t.ignoreTimeScale ? unscaledDt : scaledDt);
        if (t.delay > 0) {
            t.delay -= static_cast<float>(dt);
            if (t.delay > 0) continue;
            // Time left over from the delay counts towards the first leg: a delay of 0.05 with a
            // step of 0.08 leaves 0.03.
            dt = -t.delay;
            t.delay = 0;
        }
        if (!t.started) Begin(t);
        t.elapsed += dt;

        const double d = std::max(0.0f, t.duration);
        // Three ping-pong cycles make 6 legs; -1 stands for endless.
        const int totalLegs = t.cycles < 0 ? -1 : t.cycles * (t.loopType == LoopType::PingPong ? 2 : 1);
        bool finished = false;
        if (totalLegs < 0 && d > 0 && t.elapsed >= 2 * d) {
            // Endless and far behind (a long frame): skip whole legs at once.
            auto skip = static_cast<long long>(t.elapsed / d) - 1;
            // Leaves one to two legs for the loop below. With d = 0.5 and elapsed = 5.2, skip is 9
            // and 0.7 remains; the loop takes one more leg and leaves 0.2.
            t.elapsed -= static_cast<double>(skip) * d;
            // Only parity matters: 9 skipped legs flip once here, the loop flips again, and the
            // ten legs end in the starting direction.
            if (t.loopType == LoopType::PingPong && (skip & 1)) t.backward = !t.backward;
        }
        while (t.elapsed + kEndSlack >= d) {
            ++t.legsDone;
            // Tested before the flip below, so backward still describes the last leg; a ping-pong
            // tween thus ends at progress 0, back at its start.
            if (totalLegs >= 0 && t.legsDone >= totalLegs) {
                finished = true;
                break;
            }
            // Endless tweens need no count, and resetting it keeps the int from overflowing.
            if (totalLegs < 0) t.legsDone = 0;
            // A leg accepted through the slack would otherwise leave a slightly negative time.
            t.elapsed = std::max(0.0, t.elapsed - d);
            if (t.loopType == LoopType::PingPong) t.backward = !t.backward;
            if (d <= 0) break;  // a zero-length endless tween flips once per step
        }
        if (finished) {
            // Shows the exact end, not a computed fraction. If that cancels the tween or kills its
            // target, onComplete is skipped.
            if (!Show(t, t.backward ? 0.0f : 1.0f)) continue;
            // Marked dead before onComplete, so queries made inside the callback no longer count
            // this tween.
            t.dead = true;
            s.byId.erase(t.id);
            if (t.onComplete) {
                // Moved out first, so the running function is not destroyed if the callback sets a
                // new onComplete through a handle.
                auto done = std::move(t.onComplete);
                done();
            }
            continue;
        }
        float p = d > 0 ? static_cast<float>(std::min(1.0, t.elapsed / d)) : 1.0f;
        // Easing is evaluated at the mirrored time, so the way back retraces the way out.
        Show(t, t.backward ? 1.0f - p : p);
    }
    s.inPass = false;
    // Catches targets that died after their tween was visited. Ids go first, because the erase
    // below may free the data they point to.
    for (auto& t : s.tweens)
        if (!t->dead && !t->TargetAlive()) {
            t->dead = true;
            s.byId.erase(t->id);
        }
    std::erase_if(s.tweens, [](const std::shared_ptr<TweenData>& t) { return t->dead; });
}

TweenHandle TweenSystem::Add(std::shared_ptr<TweenData> data) {
    Store& s = *_store;
    data->id = s.nextId++;
    if (s.nextId <= 0) s.nextId = 1;  // ids stay positive; -1 means none
    s.byId[data->id] = data.get();
    TweenHandle h(data, data->id);
    // Comes last because it empties data, which the id map and the handle needed. The tween shows
    // nothing until the next pass.
    s.tweens.push_back(std::move(data));
    return h;
}

// Leaves the object at its current value and does not call onComplete. An unknown or finished id
// is ignored.
void TweenSystem::Cancel(int id) {
    auto it = _store->byId.find(id);
    if (it == _store->byId.end()) return;
    it->second->dead = true;
    _store->byId.erase(it);
}

void TweenSystem::CancelAll(Object* target) {
    // Tweens without a target cannot be reached this way, only by id or by cancelling everything.
    if (!target) return;
    for (auto& t : _store->tweens)
        if (!t->dead && Matches(*t, target)) {
            t->dead = true;
            _store->byId.erase(t->id);
        }
}

void TweenSystem::CancelAll() {
    // The list is not cleared, since this may be called from a callback while Advance is walking
    // it.
    for (auto& t : _store->tweens) t->dead = true;
    _store->byId.clear();
}

bool TweenSystem::IsTweening(int id) const {
    auto it = _store->byId.find(id);
    // The id can outlive its target until the next pass, hence the extra check. A tween still in
    // its delay counts as running.
    return it != _store->byId.end() && it->second->Running();
}

bool TweenSystem::IsTweening(Object* target) const {
    if (!target) return false;
    for (auto& t : _store->tweens)
        if (t->Running() && Matches(*t, target)) return true;
    return false;
}

int TweenSystem::Count() const {
    int n = 0;
    for (auto& t : _store->tweens) n += t->Running() ? 1 : 0;
    return n;
}

TweenSystem& Tweens::Install(World& world) {
    if (auto* s = world.GetSystem<TweenSystem>()) return *s;
    auto s = std::make_shared<TweenSystem>();
    world.AddSystem(s);
    return *s;
}

// ---------------------------------------------------------------- handle

bool TweenHandle::IsActive() const {
    // The lock fails once the system has dropped the tween; the setters below rely on the same
    // test, so they do nothing on a stale or empty handle.
    auto d = _data.lock();
    return d && d->Running();
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (auto d = _data.lock()) d->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // Replaces whatever delay remains; ignored once the start value has been captured.
    if (auto d = _data.lock(); d && !d->started) d->delay = std::max(0.0f, seconds);
    return *this;
}

TweenHandle& TweenHandle::SetLoops(int cycles, LoopType type) {
    if (auto d = _data.lock()) {
        // Any negative count means endless, and 0 becomes 1.
        d->cycles = cycles < 0 ? -1 : std::max(1, cycles);
        d->loopType = type;
    }
    return *this;
}

TweenHandle& TweenHandle::SetIgnoreTimeScale(bool ignore) {
    if (auto d = _data.lock()) d->ignoreTimeScale = ignore;
    return *this;
}

// Changes only what the tween's life and cancellation depend on; a transform tween goes on moving
// its own transform. Null removes the tie.
TweenHandle& TweenHandle::SetTarget(Object* target) {
    if (auto d = _data.lock()) {
        d->target = target;
        d->cell = target ? target->Cell() : nullptr;
    }
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void(float)> fn) {
    if (auto d = _data.lock()) d->onUpdate = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
    // Wrapping an empty function would give a non-empty one that throws when called, so emptiness
    // is passed on as such.
    if (!fn) return OnUpdate(std::function<void(float)>());
    return OnUpdate(std::function<void(float)>([f = std::move(fn)](float) { f(); }));
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto d = _data.lock()) d->onComplete = std::move(fn);
    return *this;
}

void TweenHandle::Cancel() {
    // A handle may outlive the world, so its existence is checked first. Going through the system
    // also removes the id entry.
    if (auto d = _data.lock(); d && !d->dead && World::Exists())
        if (auto* s = World::Current().GetSystem<TweenSystem>()) s->Cancel(d->id);
}

// ---------------------------------------------------------------- facade

namespace {

// Installs the system on first use, even when that use is only a query.
TweenSystem& Sys() { return Tweens::Install(World::Current()); }

TweenHandle AddTransform(TweenKind kind, Transform* t, Vec3 to, float duration) {
    // The empty handle still accepts chained settings, which then do nothing.
    if (!t || !t->IsAlive()) return {};
    auto d = std::make_shared<TweenData>();
    d->kind = kind;
    d->transform = t;
    d->target = t;
    d->cell = t->Cell();
    d->to = to;
    d->duration = duration;
    return Sys().Add(std::move(d));
}

template <class V>
V MixValue(const V& a, const V& b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

TweenHandle Tween::Move(Transform* t, Vec3 to, float duration) { return AddTransform(TweenKind::Move, t, to, duration); }
TweenHandle Tween::MoveLocal(Transform* t, Vec3 to, float duration) {
    return AddTransform(TweenKind::MoveLocal, t, to, duration);
}
TweenHandle Tween::Rotate(Transform* t, Vec3 eulerTo, float duration) {
    return AddTransform(TweenKind::Rotate, t, eulerTo, duration);
}
TweenHandle Tween::RotateLocal(Transform* t, Vec3 eulerTo, float duration) {
    return AddTransform(TweenKind::RotateLocal, t, eulerTo, duration);
}
TweenHandle Tween::Scale(Transform* t, Vec3 to, float duration) { return AddTransform(TweenKind::Scale, t, to, duration); }

TweenHandle Tween::Custom(Object* target, float duration, std::function<void(float)> apply) {
    auto d = std::make_shared<TweenData>();
    d->kind = TweenKind::Custom;
    d->apply = std::move(apply);
    d->duration = duration;
    if (target) {
        // A dead target starts nothing, whereas a null one gives a tween that runs until it ends
        // or is cancelled.
        if (!target->IsAlive()) return {};
        d->target = target;
        d->cell = target->Cell();
    }
    return Sys().Add(std::move(d));
}

// The callback becomes the tween's apply function, leaving the handle's OnUpdate slot free. With
// no target, the tween is not tied to any object's life unless SetTarget is called.
TweenHandle Tween::Value(float from, float to, float duration, std::function<void(float)> onUpdate) {
    return Custom(nullptr, duration, [=, fn = std::move(onUpdate)](float e) {
        if (fn) fn(MixValue(from, to, e));
    });
}
TweenHandle Tween::Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> onUpdate) {
    return Custom(nullptr, duration, [=, fn = std::move(onUpdate)](float e) {
        if (fn) fn(MixValue(from, to, e));
    });
}
TweenHandle Tween::Value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> onUpdate) {
    return Custom(nullptr, duration, [=, fn = std::move(onUpdate)](float e) {
        if (fn) fn(MixValue(from, to, e));
    });
}
TweenHandle Tween::Value(Color from, Color to, float duration, std::function<void(Color)> onUpdate) {
    return Custom(nullptr, duration, [=, fn = std::move(onUpdate)](float e) {
        if (fn) fn(MixValue(from, to, e));
    });
}

void Tween::Cancel(int id) { Sys().Cancel(id); }
void Tween::CancelAll(Object* target) { Sys().CancelAll(target); }
void Tween::CancelAll() { Sys().CancelAll(); }
bool Tween::IsTweening(int id) { return Sys().IsTweening(id); }
bool Tween::IsTweening(Object* target) { return Sys().IsTweening(target); }
int Tween::Count() { return Sys().Count(); }

}  // namespace engine
