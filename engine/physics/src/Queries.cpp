/*
 * Answers ray, sphere sweep and overlap queries against the Bullet scene. A query checks its
 * input, gets the scene through SyncedScene so that moved transforms count, runs a Bullet test
 * with a callback, and has Resolve turn the Bullet object into a collider. Filtering happens
 * twice: per Bullet object before the exact test, then per collider, because one body can carry
 * several. While a QueryBatch is open, only the first query on a scene syncs, so transforms moved
 * later in the batch can go unnoticed until it ends.
 */
#include <algorithm>
#include <cmath>

#include "Scene.hpp"
#include "engine_core/Transform.hpp"

namespace engine {

using detail::ColliderState;
using detail::PhysicsScene;
using detail::ToBt;
using detail::ToVec;

namespace {

// Number of open QueryBatch objects; they may nest.
int g_batchDepth = 0;
const PhysicsScene* g_batchSynced = nullptr;  // the scene synced in the open batch

PhysicsScene* SyncedScene() {
    PhysicsSystem* s = PhysicsSystem::Current();
    if (!s) return nullptr;
    // Outside a batch each query syncs. Inside one, the sync is repeated only when the current
    // scene is not the one already synced.
    if (g_batchDepth == 0 || g_batchSynced != &s->Scene()) s->Scene().SyncForQuery();
    if (g_batchDepth > 0) g_batchSynced = &s->Scene();
    return &s->Scene();
}

}  // namespace

// Inside a batch this also uses up the batch's one sync, so the queries after it run on the poses
// of this moment.
void Physics::SyncAsQueryWould() { SyncedScene(); }

std::uint64_t Physics::CollidersAdded() { return PhysicsScene::collidersAdded; }

namespace {

bool HitTriggers(QueryTriggerInteraction q) {
    // The global switch counts only for UseGlobal; a value other than these two leaves triggers
    // out.
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
}

bool InMask(const Collider* c, int mask) {
    int l = c->gameObject()->layer;
    // An out-of-range layer counts as layer 0, as in the scene's own filter.
    if (l < 0 || l > 31) l = 0;
    // The shift is done unsigned so that a negative mask brings in zeros. Mask 8 accepts layer 3
    // alone, and mask -1 accepts all 32.
    return (static_cast<unsigned>(mask) >> l) & 1u;
}

int ChildIndex(const btCollisionWorld::LocalShapeInfo* info) {
    // Bullet marks a compound child with shape part -1 and puts the child's index in
    // m_triangleIndex. For a mesh that field is a real triangle number and must not pick a child,
    // so everything else is child 0.
    return (info && info->m_shapePart == -1) ? info->m_triangleIndex : 0;
}

struct Found {
    ColliderState* cs;
    // Share of the ray's length, from 0 at the start to 1 at the end.
    float fraction;
    Vec3 point, normal;
};

// Works in two modes. With nearestOnly each hit shortens the ray, so Bullet can skip what lies
// beyond; otherwise the ray keeps its full length and one hit per collider is gathered, in no
// useful order.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsScene* scene;
    int mask;
    bool triggers;
    bool nearestOnly;
    btVector3 from, to;
    std::vector<Found> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // A coarse test: a body passes as soon as one of its colliders is in the mask, which is
        // why addSingleResult tests the resolved collider again.
        return scene->PassesQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), triggers, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        ColliderState* cs = scene->Resolve(r.m_collisionObject, ChildIndex(r.m_localShapeInfo));
        // Returning the old fraction leaves the ray as long as it was, so a rejected collider does
        // not hide what stands behind it.
        if (!cs || !InMask(cs->owner, mask) || (cs->key.trigger && !triggers)) return m_closestHitFraction;
        // Some shapes report the normal in the object's own space, and it has to be turned into
        // world space.
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        float f = r.m_hitFraction;
        Vec3 p = ToVec(from.lerp(to, f));
        if (nearestOnly) {
            if (found.empty() || f < found[0].fraction) found.assign(1, Found{cs, f, p, ToVec(n.normalized())});
            m_closestHitFraction = f;
            m_collisionObject = r.m_collisionObject;
            return f;
        }
        // One hit per collider (meshes report every crossed triangle): keep the nearest.
        for (Found& x : found)
            if (x.cs == cs) {
                if (f < x.fraction) x = Found{cs, f, p, ToVec(n.normalized())};
                return m_closestHitFraction;
            }
        found.push_back(Found{cs, f, p, ToVec(n.normalized())});
        m_collisionObject = r.m_collisionObject;
        // The fraction stays unchanged here, so Bullet goes on to report colliders farther along.
        return m_closestHitFraction;
    }
};

RaycastHit MakeHit(const Found& f, float length) {
    RaycastHit h;
    h.point = f.point;
    h.normal = f.normal;
    // The length must be the one the ray was really cast with, after the cap: fraction 0.25 of 40
    // is 10.
    h.distance = f.fraction * length;
    h.collider = f.cs->owner;
    h.transform = f.cs->owner->transform();
    // Also set for a trigger under a body, although a trigger is not part of that body's shape.
    h.rigidbody = f.cs->body ? f.cs->body->owner : nullptr;
    return h;
}

// Returns the hits sorted nearest first.
std::vector<RaycastHit> Cast(const Vec3& origin, const Vec3& direction, float maxDistance, int mask,
                             QueryTriggerInteraction q, bool nearestOnly) {
    std::vector<RaycastHit> out;
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN is turned away together with zero and negative
    // values.
    if (!(len > 1e-12f) || !(maxDistance > 0)) return out;
    PhysicsScene* scene = SyncedScene();
    if (!scene) return out;
    // An infinite distance would give an infinite or NaN end point, so it is cut to the query
    // limit.
    float dist = std::min(maxDistance, Physics::kMaxQueryDistance);
    Vec3 dir = direction / len;
    RayCallback cb;
    cb.scene = scene;
    cb.mask = mask;
    cb.triggers = HitTriggers(q);
    cb.nearestOnly = nearestOnly;
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + dir * dist);
    scene->World()->rayTest(cb.from, cb.to, cb);
    // Bullet reports hits in the order it visits objects, not by distance.
    std::sort(cb.found.begin(), cb.found.end(), [](const Found& a, const Found& b) { return a.fraction < b.fraction; });
    out.reserve(cb.found.size());
    for (const Found& f : cb.found) out.push_back(MakeHit(f, dist));
    return out;
}

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const PhysicsScene* scene;
    const btCollisionObject* probe;
    int mask;
    bool triggers;
    std::vector<ColliderState*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return scene->PassesQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), triggers, mask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points where the shapes are close but still apart; a gap above
        // 0.0001 is no overlap.
        if (cp.getDistance() > 1e-4f) return 0;
        // Bullet may pass the probe on either side, so the other side has to be picked out before
        // resolving.
        bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* w = firstIsProbe ? w1 : w0;
        int index = firstIsProbe ? index1 : index0;
        // When the point carries no index, the wrapper's is used; Resolve turns an index out of
        // range into child 0.
        if (index < 0) index = w->m_index;
        ColliderState* cs = scene->Resolve(w->getCollisionObject(), index);
        if (!cs || !InMask(cs->owner, mask) || (cs->key.trigger && !triggers)) return 0;
        // One collider can yield several contact points but is listed once.
        if (std::find(found.begin(), found.end(), cs) == found.end()) found.push_back(cs);
        return 0;
    }
};

std::vector<ColliderState*> Overlap(PhysicsScene* scene, btCollisionShape* shape, const btTransform& where, int mask,
                                    bool triggers) {
    // The probe is never added to the world, so other queries and the simulation do not see it.
    btCollisionObject probe;
    probe.setCollisionShape(shape);
    probe.setWorldTransform(where);
    OverlapCallback cb;
    cb.scene = scene;
    cb.probe = &probe;
    cb.mask = mask;
    cb.triggers = triggers;
    scene->World()->contactTest(&probe, cb);
    // A member of a local is not moved on return by itself; without the move the vector would be
    // copied.
    return std::move(cb.found);
}

std::vector<Collider*> Owners(const std::vector<ColliderState*>& v) {
    std::vector<Collider*> out;
    out.reserve(v.size());
    for (ColliderState* cs : v) out.push_back(cs->owner);
    return out;
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const PhysicsScene* scene;
    int mask;
    bool triggers;
    // Points at the caller's list, which must outlive the sweep.
    const std::vector<ColliderState*>* skip;
    ColliderState* best = nullptr;
    Vec3 point, normal;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return scene->PassesQuery(static_cast<const btCollisionObject*>(proxy->m_clientObject), triggers, mask);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        ColliderState* cs = scene->Resolve(r.m_hitCollisionObject, ChildIndex(r.m_localShapeInfo));
        if (!cs || !InMask(cs->owner, mask) || (cs->key.trigger && !triggers)) return m_closestHitFraction;
        // A collider overlapped at the start leaves the fraction alone, so the sweep still finds
        // what is behind it.
        if (std::find(skip->begin(), skip->end(), cs) != skip->end()) return m_closestHitFraction;
        // Later hits must be strictly nearer, so a tie keeps the first. Testing best as well lets
        // the first hit in even at fraction 1, the very end of the sweep.
        if (r.m_hitFraction >= m_closestHitFraction && best) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        best = cs;
        // Despite its name, Bullet gives this point in world space for convex sweeps.
        point = ToVec(r.m_hitPointLocal);
        normal = ToVec(n.normalized());
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

}  // namespace

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    auto hits = Cast(origin, direction, maxDistance, layerMask, q, true);
    if (hits.empty()) return false;
    // Written only on a hit; after a miss the caller's value is untouched.
    hit = hits.front();
    return true;
}

bool Physics::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    return !Cast(origin, direction, maxDistance, layerMask, q, true).empty();
}

std::vector<RaycastHit> Physics::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q) {
    return Cast(origin, direction, maxDistance, layerMask, q, false);
}

int Physics::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::span<RaycastHit> results,
                             float maxDistance, int layerMask, QueryTriggerInteraction q) {
    auto hits = Cast(origin, direction, maxDistance, layerMask, q, false);
    // Hits are gathered and sorted before the cut, so a short span keeps the nearest: five hits
    // into room for three store the first three and return 3. Elements past the returned count are
    // left as they were.
    std::size_t n = std::min(hits.size(), results.size());
    std::copy_n(hits.begin(), n, results.begin());
    return static_cast<int>(n);
}

int Physics::RaycastNonAlloc(const Vec3& origin, const Vec3& direction, std::vector<RaycastHit>& results, int limit,
                             float maxDistance, int layerMask, QueryTriggerInteraction q) {
    results = Cast(origin, direction, maxDistance, layerMask, q, false);
    // A negative limit would become a huge number in the cast below, so it counts as zero.
    if (limit < 0) limit = 0;
    if (results.size() > static_cast<std::size_t>(limit)) results.resize(limit);
    return static_cast<int>(results.size());
}

bool Physics::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !(radius > 0) || !(maxDistance > 0)) return false;
    PhysicsScene* scene = SyncedScene();
    if (!scene) return false;
    float dist = std::min(maxDistance, kMaxQueryDistance);
    Vec3 dir = direction / len;
    btSphereShape sphere(radius);
    bool triggers = HitTriggers(q);
    // What the sphere already overlaps at its start is not hit.
    auto skip = Overlap(scene, &sphere, detail::MakeBt(origin, Quat(1, 0, 0, 0)), layerMask, triggers);
    SweepCallback cb;
    cb.scene = scene;
    cb.mask = layerMask;
    cb.triggers = triggers;
    cb.skip = &skip;
    btTransform from = detail::MakeBt(origin, Quat(1, 0, 0, 0));
    btTransform to = detail::MakeBt(origin + dir * dist, Quat(1, 0, 0, 0));
    scene->World()->convexSweepTest(&sphere, from, to, cb, 0.0f);
    if (!cb.best) return false;
    // Cleared and filled only once something was hit, so a miss leaves the caller's value alone.
    hit = RaycastHit{};
    hit.point = cb.point;
    hit.normal = cb.normal;
    // How far the sphere's centre travelled, not the distance to the contact point: fraction 0.4
    // of 10 is 4, with the contact about a radius away from there.
    hit.distance = cb.m_closestHitFraction * dist;
    hit.collider = cb.best->owner;
    hit.transform = cb.best->owner->transform();
    hit.rigidbody = cb.best->body ? cb.best->body->owner : nullptr;
    return true;
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& center, float radius, int layerMask,
                                              QueryTriggerInteraction q) {
    if (!(radius > 0)) return {};
    PhysicsScene* scene = SyncedScene();
    if (!scene) return {};
    btSphereShape sphere(radius);
    return Owners(Overlap(scene, &sphere, detail::MakeBt(center, Quat(1, 0, 0, 0)), layerMask, HitTriggers(q)));
}

std::vector<Collider*> Physics::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                           int layerMask, QueryTriggerInteraction q) {
    // The sign of an extent does not matter, but a zero or NaN on one axis gives an empty result.
    Vec3 h = glm::abs(halfExtents);
    if (!(h.x > 0 && h.y > 0 && h.z > 0)) return {};
    PhysicsScene* scene = SyncedScene();
    if (!scene) return {};
    btBoxShape box(ToBt(h));
    // Bullet's usual margin of 0.04 would be thicker than a thin box, so it is held to half the
    // smallest half extent: 0.02 gives 0.01, while 1 keeps 0.04. Box colliders follow the same
    // rule.
    box.setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
    return Owners(Overlap(scene, &box, detail::MakeBt(center, glm::normalize(orientation)), layerMask, HitTriggers(q)));
}

Physics::QueryBatch::QueryBatch() {
    // Only the outermost batch resets the marker, so its first query syncs while nested batches
    // share the sync already done.
    if (g_batchDepth++ == 0) g_batchSynced = nullptr;
}
Physics::QueryBatch::~QueryBatch() {
    // Forgets the scene with the last batch, so the pointer is not kept beyond it.
    if (--g_batchDepth == 0) g_batchSynced = nullptr;
}

}  // namespace engine
