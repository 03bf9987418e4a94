#pragma once
// Physics queries, layers and the fixed-step system. Y up; distances in world
// units; layer masks are bit sets of GameObject::layer (0..31).
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine_core/World.hpp"
#include "engine_math/Glm.hpp"
#include "engine_physics/Collider.hpp"
#include "engine_physics/Joint.hpp"
#include "engine_physics/Rigidbody.hpp"

namespace engine {

namespace detail {
class PhysicsScene;
}

enum class QueryTriggerInteraction {
    UseGlobal,  // Physics::queriesHitTriggers decides
    Ignore,
    Collide,
};

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Transform* transform = nullptr;   // the collider's transform
    Rigidbody* rigidbody = nullptr;   // the collider's body, if any
    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
};

class Physics {
public:
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayers = 1 << kIgnoreRaycastLayer;
    // Every layer but "ignore ray casts"; the default of every query.
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayers;
    static constexpr float kMaxQueryDistance = 100000.0f;  // stands in for "infinite"

    // Survive scene loads, like the time settings.
    static inline bool queriesHitTriggers = false;
    static inline Vec3 gravity{0, -9.81f, 0};

    // Collision matrix between layers (symmetric). Queries are not affected.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Nearest hit along the ray; `direction` need not be normalised.
    static bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vec3& origin, const Vec3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // One hit per collider, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                              float maxDistance = std::numeric_limits<float>::infinity(),
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Fills `results` with the nearest hits, nearest first; returns how many.
    static int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                               float maxDistance = std::numeric_limits<float>::infinity(),
                               int layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Same, into a vector holding at most `limit` hits (the vector is resized).
    static int RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& results,
                               int limit, float maxDistance = std::numeric_limits<float>::infinity(),
                               int layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sweeps a sphere; colliders the sphere overlaps at its start are not hit.
    static bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                           float maxDistance = std::numeric_limits<float>::infinity(),
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, int layerMask = DefaultRaycastLayers,
                                                QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                             const Quat& orientation = Quat(1, 0, 0, 0),
                                             int layerMask = DefaultRaycastLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Brings the world up to date with moved transforms and changed fields.
    // Queries and the fixed step do this themselves.
    static void SyncTransforms();
    // What a query does first, without the query: the world catches up with what moved
    // as it would for a ray here (a caller that skips a ray it no longer needs keeps the
    // world's state exactly as it was with the ray).
    static void SyncAsQueryWould();
    // Bumped whenever a collider enters a physics world (created, shown or enabled): a
    // list of the colliders below an object, taken when it last moved, is still whole.
    static std::uint64_t CollidersAdded();

    // While one is open, queries catch up with moved objects only at the first of
    // them: for a run of queries with nothing changed in between (an aim check
    // casting a ray at every limb). Batches nest; changes made meanwhile are seen
    // after the outermost one closes.
    class QueryBatch {
    public:
        QueryBatch();
        ~QueryBatch();
        QueryBatch(const QueryBatch&) = delete;
        QueryBatch& operator=(const QueryBatch&) = delete;
    };

    // Adds the physics system to a world (once). Colliders and bodies install it
    // on demand too.
    static void Install(World& world);
};

// Steps the physics world at every fixed step: sync moved transforms, step by
// Time::fixedDeltaTime, write simulated poses back, then trigger and collision calls.
class PhysicsSystem : public System {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The current world's system, installed if missing; null without a world.
    static PhysicsSystem* Current();

    void FixedStep(float dt) override;
    void OnObjectDestroyed(GameObject* go) override;
    void OnSceneUnloaded() override;

    detail::PhysicsScene& Scene() { return *_scene; }
    int StepCount() const { return _steps; }

private:
    std::unique_ptr<detail::PhysicsScene> _scene;
    int _steps = 0;
};

// Registers every physics component with its fields (content type names).
void RegisterPhysicsTypes();

}  // namespace engine
