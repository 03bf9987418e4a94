#pragma once
// The Bullet world behind the physics components. Private to engine_physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <memory_resource>
#include <unordered_map>
#include <vector>

#include "engine_physics/Physics.hpp"

namespace engine::detail {

inline btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 ToVec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeBt(const Vec3& p, const Quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// What a Bullet object stands for (its user index).
enum ObjectTag : int { kTagCollider = 1, kTagBody = 2 };
// Its second user index: whether the broadphase holds the bounds its pose and shape give.
enum BoundsMark : int { kBoundsAsAdded = 0, kBoundsFresh = 1 };

// Works out an object's bounds now (after a move); the step need not do it again. Bullet
// takes an object with absurd bounds out of the simulation and keeps its old ones.
inline void RefreshAabb(btCollisionWorld* world, btCollisionObject* o) {
    world->updateSingleAabb(o);
    o->setUserIndex2(o->getActivationState() == DISABLE_SIMULATION ? kBoundsAsAdded : kBoundsFresh);
}
// What working out an object's bounds again does when they are the ones it holds.
void SameBounds(btCollisionWorld* world, btCollisionObject* o);

struct BodyState;
class PhysicsScene;

// Everything the shape was built from; a difference means a rebuild.
struct ShapeKey {
    ColliderShape type = ColliderShape::Box;
    Vec3 center{0, 0, 0};
    Vec3 params{0, 0, 0};
    Vec3 scale{1, 1, 1};
    int direction = 1;
    bool trigger = false;
    bool convex = false;
    std::string primitive;
    std::uint64_t meshVersion = 0;
    std::size_t meshSize = 0;
    bool operator==(const ShapeKey&) const = default;
};

struct ColliderState {
    PhysicsScene* scene = nullptr;
    Transform* tr = nullptr;  // the owner's, cached: the hot loops read it
    Collider* owner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::vector<std::unique_ptr<btCollisionShape>> ownedParts;  // e.g. the mesh behind a scaled shape
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVerts;
    std::vector<int> meshIndices;
    ShapeKey key;
    bool built = false;
    // The bits of the owner's shape fields (centre, trigger and the box, sphere or capsule
    // fields) when the shape was last found unchanged: every query and step compares them
    // bit for bit first, and only a differing bit asks the full check. Not kept for meshes.
    const unsigned char* fieldsAt = nullptr;  // the owner's own size, radius or capsule fields
    bool threeWords = false;                  // twelve bytes there, or one float
    bool triggerBit = false;
    std::uint64_t centerBits = 0, fieldBits = 0;
    std::uint32_t centerZBits = 0, lastFieldBits = 0;
    float volume = 1;
    // Own Bullet object (static colliders and triggers).
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    // Attachment to a body (triggers keep their own object but report the body).
    BodyState* body = nullptr;
    Transform* parent = nullptr;  // parent when the attachment was worked out
    int childIndex = -1;
    std::uint64_t stamp = 0;
    // The newest local stamp between this collider and its body when last followed: the
    // same again, it sits where it sat on the body.
    std::uint64_t followedPlace = 0;
    Vec3 scale{1, 1, 1};
};

struct BodyState {
    PhysicsScene* scene = nullptr;
    Transform* tr = nullptr;
    std::uint64_t curStamp = 0;  // this sync's
    Rigidbody* owner = nullptr;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty;
    std::vector<ColliderState*> children;  // index = compound child index
    bool inWorld = false;
    bool structureDirty = true;
    Vec3 com{0, 0, 0};  // centre of mass in the object's unscaled, rotated frame
    std::uint64_t stamp = 0;
    int depth = 0;
    // Fields as last applied.
    float mass = -1;
    bool kinematic = false;
    bool gravity = true;
    int constraints = -1;
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    float drag = -1, angularDrag = -1, dampingDt = -1;
    // Pending MovePosition / MoveRotation.
    bool movePos = false, moveRot = false;
    Vec3 targetPos{0, 0, 0};
    Quat targetRot{1, 0, 0, 0};
    bool moved = false;  // a Move was applied this step
    bool kinematicPlaced = false;  // a kinematic body was teleported or moved since the last step
    bool boundsStale = false;  // a child collider moved on the body: its broadphase bounds are old
    btVector3 preVelocity{0, 0, 0};
    // Rest watch: where the current still spell began and how long it has lasted
    // (seconds; < 0 while asleep or not watched); settling: damped to rest.
    // restFrom: the count when restPos was last taken (a creeping body moves it on).
    btVector3 restPos{0, 0, 0};
    float restTime = -1;
    float restFrom = 0;
    bool settling = false;
};

struct JointState {
    PhysicsScene* scene = nullptr;
    Joint* owner = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyState* a = nullptr;
    BodyState* b = nullptr;
    bool framesCaptured = false;
    btTransform frameInA;       // in A's object frame (unscaled)
    btTransform frameInB;       // in B's object frame, or world when no body
    std::vector<float> params;  // limits as built
};

struct PairKey {
    std::uint64_t a = 0, b = 0;
    bool operator==(const PairKey&) const = default;
};
struct PairHash {
    std::size_t operator()(const PairKey& k) const { return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};
struct Pair {
    Ref<Collider> a, b;  // trigger pairs: a is a trigger
    Vec3 point{0, 0, 0}, normal{0, 0, 0};  // normal from b towards a
    Vec3 velA{0, 0, 0}, velB{0, 0, 0};
};
// A touching pair as the step found it: plain pointers, valid until the handlers run
// (a collider that leaves drops its pairs). Most pairs touched the step before too and
// call nothing, so the weak references are made only for the new ones.
struct Contact {
    Collider* a = nullptr;
    Collider* b = nullptr;
    Vec3 point{0, 0, 0}, normal{0, 0, 0};  // normal from b towards a
    Vec3 velA{0, 0, 0}, velB{0, 0, 0};
    std::uint64_t seenInStep = 0;  // the last step that found the pair still touching
};

class PhysicsScene {
public:
    PhysicsScene();
    ~PhysicsScene();

    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);

    void Sync(bool stepping = false, float dt = 0);
    // Before a query: follows what moved since the last sync and checks the
    // collider shapes; a full sync only when colliders, bodies or joints came or
    // went, or a collider changed its shape, parent or scale. Body and joint
    // fields are read at the next step (queries don't depend on them).
    void SyncForQuery();
    void Step(float dt);
    void Clear();

    btDiscreteDynamicsWorld* World() { return _world.get(); }
    ColliderState* Resolve(const btCollisionObject* o, int childIndex) const;
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
    // Whether a query could keep a hit on the object: a trigger it skips, or an object with no
    // collider in its layer mask, need not be tested at all.
    bool PassesQuery(const btCollisionObject* o, bool hitTriggers, int mask) const;
    static BodyState* StateOf(const Rigidbody* rb) { return rb->_state; }
    static ColliderState* StateOf(const Collider* c) { return c->_state; }
    static JointState* StateOf(const Joint* j) { return j->_state; }
    static Vec3& StoredVelocity(Rigidbody* rb) { return rb->_velocity; }
    static Vec3& StoredAngular(Rigidbody* rb) { return rb->_angularVelocity; }
    bool Syncing() const { return _syncing; }

    static inline std::uint64_t collidersAdded = 0;  // every scene's AddCollider calls
    static inline std::uint32_t layerMatrix[32] = {
        0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
        0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
        0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
        0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};

private:
    void ResolveAttachment(ColliderState* cs);
    void FollowChild(ColliderState* cs);
    void BuildShape(ColliderState* cs, const ShapeKey& key);
    ShapeKey KeyOf(const ColliderState* cs) const;
    bool SameShape(const ColliderState* cs) const;
    static bool FieldsAsSeen(const ColliderState* cs);
    static void NoteFields(ColliderState* cs);
    // SameShape, bits first.
    bool ShapeUnchanged(ColliderState* cs) const {
        if (FieldsAsSeen(cs)) return true;
        if (!SameShape(cs)) return false;
        NoteFields(cs);
        return true;
    }
    void PlaceOwnObject(ColliderState* cs);
    void RemoveOwnObject(ColliderState* cs);
    void EnsureOwnObject(ColliderState* cs);
    void DetachFromBody(ColliderState* cs);
    void RebuildBody(BodyState* bs);
    void ApplyBodyFields(BodyState* bs, float dt);
    bool BodyFieldsApplied(const BodyState* bs, float dt) const;
    void TeleportBody(BodyState* bs);
    void RefreshBounds(BodyState* bs);
    btTransform BodyFrame(BodyState* bs) const;  // Bullet pose from the object's transform
    void DropJointsOf(BodyState* bs);
    void BuildJoint(JointState* js);
    void DestroyJoint(JointState* js);
    void DropPairsOf(Collider* c);
    void WriteBack();
    void SettleBodies(float dt);
    void WorkOutFallFloor();
    bool FellOut(BodyState* bs);
    void RestKinematicBodies();
    static void WakeKinematic(BodyState* bs);
    void Dispatch();

    std::unique_ptr<btDefaultCollisionConfiguration> _config;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btOverlapFilterCallback> _filter;

    std::vector<std::unique_ptr<ColliderState>> _colliders;
    std::vector<std::unique_ptr<BodyState>> _bodies;
    std::vector<std::unique_ptr<JointState>> _joints;
    std::vector<std::unique_ptr<btCollisionShape>> _graveyard;  // freed after the next sync
    bool _attachDirty = true;
    bool _membersDirty = true;        // a collider, body or joint came or went since the last full sync
    std::uint64_t _syncedStamp = 0;   // Transform::LatestStamp() at the end of the last sync
    bool _syncing = false;
    Vec3 _gravity{0, 0, 0};
    bool _gravitySet = false;
    // Below this height a falling body has nothing left to land on (see FellOut); worked out
    // again when members came or went, and before a body is taken out on it.
    float _fallFloor = -std::numeric_limits<float>::infinity();
    bool _fallFloorStale = true;

    std::unordered_map<PairKey, Pair, PairHash> _triggerPairs;
    // The touching pairs of the last step. A fresh set each step, its nodes from an arena
    // (a hundred or so pairs a step on a busy level: no allocation each).
    struct ContactSet {
        std::pmr::monotonic_buffer_resource arena{16 * 1024};
        std::pmr::unordered_map<PairKey, Contact, PairHash> pairs{&arena};
    };
    std::unique_ptr<ContactSet> _contacts = std::make_unique<ContactSet>();
    // This step's touching pairs before they go into a set (kept for its capacity).
    struct Touch {
        PairKey key;
        ColliderState* c0;
        ColliderState* c1;
        const btManifoldPoint* point;
        bool swap;
    };
    std::vector<Touch> _touches;
    // The keys of the step before's touches in order, while the set holds just those.
    std::vector<PairKey> _lastTouches;
    bool _lastTouchesHeld = false;
    std::uint64_t _dispatchStep = 0;
};

inline bool PhysicsScene::FieldsAsSeen(const ColliderState* cs) {
    const unsigned char* f = cs->fieldsAt;
    if (!f) return false;
    const Collider* c = cs->owner;
    const auto* at = reinterpret_cast<const unsigned char*>(&c->center);
    std::uint64_t center, fields = 0;
    std::uint32_t centerZ, last = 0;
    std::memcpy(&center, at, 8);
    std::memcpy(&centerZ, at + 8, 4);
    if (cs->threeWords) {
        std::memcpy(&fields, f, 8);
        std::memcpy(&last, f + 8, 4);
    } else {
        std::memcpy(&last, f, 4);
    }
    return ((center ^ cs->centerBits) | (fields ^ cs->fieldBits) | (centerZ ^ cs->centerZBits) | (last ^ cs->lastFieldBits)) == 0 &&
           c->isTrigger == cs->triggerBit;
}

inline void PhysicsScene::NoteFields(ColliderState* cs) {
    const Collider* c = cs->owner;
    const unsigned char* f = nullptr;
    switch (cs->key.type) {
        case ColliderShape::Box: f = reinterpret_cast<const unsigned char*>(&static_cast<const BoxCollider*>(c)->size); break;
        case ColliderShape::Sphere: f = reinterpret_cast<const unsigned char*>(&static_cast<const SphereCollider*>(c)->radius); break;
        case ColliderShape::Capsule: {
            // radius, height and direction: one run of twelve bytes of the whole collider
            // where they lie one after another; otherwise the full check runs.
            const auto* cap = static_cast<const CapsuleCollider*>(c);
            const auto* whole = reinterpret_cast<const unsigned char*>(cap);
            auto at = [whole](const void* field) { return static_cast<std::size_t>(static_cast<const unsigned char*>(field) - whole); };
            const std::size_t r = at(&cap->radius);
            if (at(&cap->height) == r + 4 && at(&cap->direction) == r + 8 && r + 12 <= sizeof(CapsuleCollider)) f = whole + r;
            break;
        }
        case ColliderShape::Mesh: break;
    }
    static_assert(sizeof(Vec3) == 12 && sizeof(float) == 4 && sizeof(int) == 4);
    cs->fieldsAt = f;
    cs->threeWords = cs->key.type != ColliderShape::Sphere;
    cs->triggerBit = c->isTrigger;
    cs->fieldBits = 0;
    const auto* at = reinterpret_cast<const unsigned char*>(&c->center);
    std::memcpy(&cs->centerBits, at, 8);
    std::memcpy(&cs->centerZBits, at + 8, 4);
    if (!f) return;
    if (cs->threeWords) {
        std::memcpy(&cs->fieldBits, cs->fieldsAt, 8);
        std::memcpy(&cs->lastFieldBits, cs->fieldsAt + 8, 4);
    } else {
        std::memcpy(&cs->lastFieldBits, cs->fieldsAt, 4);
    }
}

// KeyOf's comparison without building a key: queries run it for every collider,
// so it is inline and skips the virtual shape call (a collider's kind never changes).
inline bool PhysicsScene::SameShape(const ColliderState* cs) const {
    const Collider* c = cs->owner;
    const ShapeKey& k = cs->key;
    if (c->isTrigger != k.trigger || !(c->center == k.center)) return false;
    switch (k.type) {
        case ColliderShape::Box: return static_cast<const BoxCollider*>(c)->size == k.params;
        case ColliderShape::Sphere: return static_cast<const SphereCollider*>(c)->radius == k.params.x;
        case ColliderShape::Capsule: {
            auto* cap = static_cast<const CapsuleCollider*>(c);
            int dir = cap->direction < 0 ? 0 : cap->direction > 2 ? 2 : cap->direction;
            return cap->radius == k.params.x && cap->height == k.params.y && dir == k.direction;
        }
        case ColliderShape::Mesh: {
            auto* m = static_cast<const MeshCollider*>(c);
            return (m->convex || cs->body != nullptr) == k.convex && m->MeshVersion() == k.meshVersion &&
                   m->vertices.size() * 7 + m->indices.size() == k.meshSize &&
                   (m->vertices.empty() ? m->shape == k.primitive : k.primitive.empty());
        }
    }
    return false;
}

}  // namespace engine::detail
