#include "Scene.hpp"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "engine_core/Transform.hpp"

namespace engine::detail {

namespace {

struct Filter : btOverlapFilterCallback {
    const PhysicsScene* scene;
    explicit Filter(const PhysicsScene* s) : scene(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return scene->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// Bullet's world, less one waste: it integrates every dynamic body before each step,
// sleeping ones too, only to write a predicted pose nothing reads while the body sleeps
// (a sleeping body has no velocity, and the pose is worked out again before any use
// once it wakes). Dead enemies lie asleep for the rest of a level, so skip them.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); i++) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
            body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }

    // No body has a motion state (poses are written back by the scene after the step): the
    // walk over every awake body looking for one does nothing.
    void synchronizeMotionStates() override {}

    // Bullet works out the bounds of every awake object again before each step. Static and
    // kinematic objects only move when the sync places them, and the sync refreshes their
    // bounds right there (marked fresh): the living figures' animated bones alone were
    // sixty a step. For those the broadphase is given the bounds it already holds, which
    // changes nothing but its bookkeeping, kept as it was (the steps after go exactly as
    // before). Freshly added objects are not marked: Bullet adds them without the contact
    // margin, so their first bounds are still worked out here.
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); i++) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!o->isActive()) continue;
            if (o->isStaticOrKinematicObject() && o->getUserIndex2() == kBoundsFresh) {
                SameBounds(this, o);
                continue;
            }
            if (o->isStaticOrKinematicObject())
                RefreshAabb(this, o);
            else
                updateSingleAabb(o);
        }
    }
};

// Most overlapping pairs on a busy level are two sleeping objects (a corpse at rest on
// the ground): Bullet's dispatcher turns them away only after a virtual call. Same test
// first, here.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!a->isActive() && !b->isActive()) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

// btDbvtBroadphase::setAabb with the bounds the proxy holds. When its leaf in the moving
// tree already holds them, that call only counts itself and moves the proxy to the head
// of the current stage's list (the order in which proxies later settle into the still
// tree); anything else goes through the call itself.
void SameBounds(btCollisionWorld* world, btCollisionObject* o) {
    auto* bp = static_cast<btDbvtBroadphase*>(world->getBroadphase());
    auto* proxy = static_cast<btDbvtProxy*>(o->getBroadphaseHandle());
    const btDbvtVolume box = btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax);
    if (proxy->stage == btDbvtBroadphase::STAGECOUNT || !proxy->leaf->volume.Contain(box)) {
        const btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
        bp->setAabb(proxy, lo, hi, world->getDispatcher());
        return;
    }
    ++bp->m_updates_call;
    btDbvtProxy*& from = bp->m_stageRoots[proxy->stage];
    if (proxy->links[0])
        proxy->links[0]->links[1] = proxy->links[1];
    else
        from = proxy->links[1];
    if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
    proxy->stage = bp->m_stageCurrent;
    btDbvtProxy*& to = bp->m_stageRoots[bp->m_stageCurrent];
    proxy->links[0] = nullptr;
    proxy->links[1] = to;
    if (to) to->links[0] = proxy;
    to = proxy;
}

namespace {

int LayerOf(const Component* c) {
    int l = c->gameObject()->layer;
    return (l >= 0 && l < 32) ? l : 0;
}

int Depth(Transform* t) {
    int d = 0;
    for (Transform* p = t->Parent(); p; p = p->Parent()) ++d;
    return d;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

template <class T>
void EraseOwned(std::vector<std::unique_ptr<T>>& v, const T* p) {
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& u) { return u.get() == p; });
    if (it != v.end()) v.erase(it);
}

// Triangles of the flat primitives (object space).
void FlatPrimitive(const std::string& name, std::vector<Vec3>& v, std::vector<int>& i) {
    if (name == "Plane")
        v = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    else
        v = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    i = {0, 2, 1, 0, 3, 2};
}

}  // namespace

PhysicsScene::PhysicsScene() {
    // Bullet's pools start with room for 4096 contact manifolds and 4096 pair algorithms
    // (about 4 MB, every page written at once: a thousand page faults per start). The busiest
    // shipped levels hold at most 360 manifolds and 620 algorithms at once (level 1: 49 and
    // 92); past the pools Bullet allocates each one as it comes, the same objects in the
    // same order.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 384;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 640;
    _config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
    _dispatcher->setNearCallback(NearCallback);
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<DynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _config.get());
    _filter = std::make_unique<Filter>(this);
    _world->getPairCache()->setOverlapFilterCallback(_filter.get());
    _world->setForceUpdateAllAabbs(false);  // moved objects update their own bounds
}

PhysicsScene::~PhysicsScene() {
    for (auto& js : _joints) {
        DestroyJoint(js.get());
        js->owner->_state = nullptr;
    }
    for (auto& cs : _colliders) {
        RemoveOwnObject(cs.get());
        cs->owner->_state = nullptr;
    }
    for (auto& bs : _bodies) {
        if (bs->inWorld) _world->removeRigidBody(bs->body.get());
        bs->owner->_state = nullptr;
    }
    _joints.clear();
    _bodies.clear();
    _colliders.clear();
    _world.reset();
}

// ---------------------------------------------------------------- registration

void PhysicsScene::AddCollider(Collider* c) {
    if (c->_state) return;
    ++collidersAdded;
    _membersDirty = true;
    auto cs = std::make_unique<ColliderState>();
    cs->owner = c;
    cs->scene = this;
    cs->tr = c->transform();
    c->_state = cs.get();
    _colliders.push_back(std::move(cs));
    // Only the new collider needs its body worked out (the sync does that for every collider
    // not built yet); the others' bodies change only when a body comes or goes.
}

void PhysicsScene::RemoveCollider(Collider* c) {
    ColliderState* cs = c->_state;
    if (!cs) return;
    _membersDirty = true;
    DropPairsOf(c);
    RemoveOwnObject(cs);
    DetachFromBody(cs);
    if (cs->shape) _graveyard.push_back(std::move(cs->shape));
    for (auto& p : cs->ownedParts) _graveyard.push_back(std::move(p));
    c->_state = nullptr;
    // The mesh array must outlive the shape: keep it until the graveyard empties.
    if (cs->meshArray) {
        struct Holder : btEmptyShape {
            std::unique_ptr<btTriangleIndexVertexArray> a;
            std::vector<btScalar> v;
            std::vector<int> i;
        };
        auto h = std::make_unique<Holder>();
        h->a = std::move(cs->meshArray);
        h->v = std::move(cs->meshVerts);
        h->i = std::move(cs->meshIndices);
        _graveyard.push_back(std::move(h));
    }
    EraseOwned(_colliders, cs);
}

void PhysicsScene::AddBody(Rigidbody* rb) {
    if (rb->_state) return;
    _membersDirty = true;
    auto bs = std::make_unique<BodyState>();
    bs->owner = rb;
    bs->scene = this;
    bs->tr = rb->transform();
    bs->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass, nullptr, bs->empty.get(), btVector3(1, 1, 1));
    bs->body = std::make_unique<btRigidBody>(info);
    bs->body->setUserIndex(kTagBody);
    bs->body->setUserPointer(bs.get());
    bs->body->setSleepingThresholds(0.1f, 0.1f);
    bs->body->setLinearVelocity(ToBt(rb->_velocity));
    bs->body->setAngularVelocity(ToBt(rb->_angularVelocity));
    rb->_state = bs.get();
    _bodies.push_back(std::move(bs));
    _attachDirty = true;
}

void PhysicsScene::RemoveBody(Rigidbody* rb) {
    BodyState* bs = rb->_state;
    if (!bs) return;
    _membersDirty = true;
    rb->_velocity = ToVec(bs->body->getLinearVelocity());
    rb->_angularVelocity = ToVec(bs->body->getAngularVelocity());
    DropJointsOf(bs);
    for (ColliderState* cs : bs->children) {
        cs->body = nullptr;
        cs->childIndex = -1;
    }
    for (auto& cs : _colliders)
        if (cs->body == bs) cs->body = nullptr;
    if (bs->inWorld) _world->removeRigidBody(bs->body.get());
    rb->_state = nullptr;
    EraseOwned(_bodies, bs);
    _attachDirty = true;
}

void PhysicsScene::AddJoint(Joint* j) {
    if (j->_state) return;
    _membersDirty = true;
    auto js = std::make_unique<JointState>();
    js->owner = j;
    js->scene = this;
    j->_state = js.get();
    _joints.push_back(std::move(js));
}

void PhysicsScene::RemoveJoint(Joint* j) {
    JointState* js = j->_state;
    if (!js) return;
    _membersDirty = true;
    DestroyJoint(js);
    j->_state = nullptr;
    EraseOwned(_joints, js);
}

void PhysicsScene::Clear() {
    _triggerPairs.clear();
    _contacts->pairs.clear();
    _lastTouchesHeld = false;
}

// ---------------------------------------------------------------- filtering

ColliderState* PhysicsScene::Resolve(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderState*>(o->getUserPointer());
    if (o->getUserIndex() == kTagBody) {
        auto* bs = static_cast<BodyState*>(o->getUserPointer());
        if (bs->children.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(bs->children.size())) childIndex = 0;
        return bs->children[childIndex];
    }
    return nullptr;
}

bool PhysicsScene::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    struct Info {
        int layer = 0;
        bool trigger = false, dynamic = false;
        const BodyState* body = nullptr;
    };
    auto info = [](const btCollisionObject* o, Info& out) {
        if (o->getUserIndex() == kTagCollider) {
            auto* cs = static_cast<const ColliderState*>(o->getUserPointer());
            out.layer = LayerOf(cs->owner);
            out.trigger = cs->key.trigger;
            out.body = cs->body;
            return true;
        }
        if (o->getUserIndex() == kTagBody) {
            auto* bs = static_cast<const BodyState*>(o->getUserPointer());
            if (bs->children.empty()) return false;
            out.layer = LayerOf(bs->owner);
            out.body = bs;
            out.dynamic = !bs->kinematic;
            return true;
        }
        return false;
    };
    Info ia, ib;
    if (!info(a, ia) || !info(b, ib)) return false;
    if (!(layerMatrix[ia.layer] & (1u << ib.layer))) return false;
    if (ia.trigger || ib.trigger) return !(ia.body && ia.body == ib.body);
    return ia.dynamic || ib.dynamic;
}

bool PhysicsScene::PassesQuery(const btCollisionObject* o, bool hitTriggers, int mask) const {
    auto inMask = [mask](const ColliderState* cs) { return (static_cast<unsigned>(mask) >> LayerOf(cs->owner)) & 1u; };
    if (o->getUserIndex() == kTagCollider) {
        auto* cs = static_cast<const ColliderState*>(o->getUserPointer());
        return (hitTriggers || !cs->key.trigger) && inMask(cs);
    }
    if (o->getUserIndex() == kTagBody) {
        auto* bs = static_cast<const BodyState*>(o->getUserPointer());
        return std::any_of(bs->children.begin(), bs->children.end(), inMask);
    }
    return false;
}

// ---------------------------------------------------------------- shapes

ShapeKey PhysicsScene::KeyOf(const ColliderState* cs) const {
    const Collider* c = cs->owner;
    ShapeKey k;
    k.type = c->Shape();
    k.center = c->center;
    k.scale = cs->scale;
    k.trigger = c->isTrigger;
    switch (k.type) {
        case ColliderShape::Box: k.params = static_cast<const BoxCollider*>(c)->size; break;
        case ColliderShape::Sphere: k.params.x = static_cast<const SphereCollider*>(c)->radius; break;
        case ColliderShape::Capsule: {
            auto* cap = static_cast<const CapsuleCollider*>(c);
            k.params = Vec3(cap->radius, cap->height, 0);
            k.direction = std::clamp(cap->direction, 0, 2);
            break;
        }
        case ColliderShape::Mesh: {
            auto* m = static_cast<const MeshCollider*>(c);
            // A body can only carry a hull.
            k.convex = m->convex || cs->body != nullptr;
            k.primitive = m->vertices.empty() ? m->shape : std::string();
            k.meshVersion = m->MeshVersion();
            k.meshSize = m->vertices.size() * 7 + m->indices.size();
            break;
        }
    }
    return k;
}

void PhysicsScene::BuildShape(ColliderState* cs, const ShapeKey& k) {
    if (cs->shape) _graveyard.push_back(std::move(cs->shape));
    for (auto& p : cs->ownedParts) _graveyard.push_back(std::move(p));
    cs->ownedParts.clear();
    cs->key = k;
    cs->built = true;
    NoteFields(cs);
    Vec3 s = glm::abs(k.scale);
    const float kMin = 1e-4f;
    switch (k.type) {
        case ColliderShape::Box: {
            Vec3 h = glm::max(glm::abs(k.params) * s * 0.5f, Vec3(kMin));
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            box->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.5f));
            cs->volume = 8 * h.x * h.y * h.z;
            cs->shape = std::move(box);
            return;
        }
        case ColliderShape::Sphere: {
            float r = std::max(std::fabs(k.params.x) * std::max({s.x, s.y, s.z}), kMin);
            cs->volume = 4.18879f * r * r * r;
            cs->shape = std::make_unique<btSphereShape>(r);
            return;
        }
        case ColliderShape::Capsule: {
            int d = k.direction;
            float axisScale = s[d];
            float radScale = d == 0 ? MaxAbs(s.y, s.z) : d == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
            float r = std::max(std::fabs(k.params.x) * radScale, kMin);
            float h = std::fabs(k.params.y) * axisScale;
            float cyl = std::max(h - 2 * r, 0.0f);
            cs->volume = 3.14159f * r * r * (cyl + 4.0f / 3.0f * r);
            if (cyl <= 0)
                cs->shape = std::make_unique<btSphereShape>(r);
            else if (d == 0)
                cs->shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (d == 1)
                cs->shape = std::make_unique<btCapsuleShape>(r, cyl);
            else
                cs->shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            return;
        }
        case ColliderShape::Mesh: break;
    }
    auto* m = static_cast<MeshCollider*>(cs->owner);
    std::vector<Vec3> verts;
    std::vector<int> tris;
    const std::string& prim = k.primitive;
    if (!m->vertices.empty()) {
        verts = m->vertices;
        tris = m->indices;
    } else if (prim == "Cube" || prim == "Sphere" || prim == "Capsule" || prim == "Cylinder") {
        // Exact shapes for the solid primitives.
        if (prim == "Cube") {
            Vec3 h = glm::max(s * 0.5f, Vec3(kMin));
            cs->shape = std::make_unique<btBoxShape>(ToBt(h));
            cs->volume = 8 * h.x * h.y * h.z;
        } else if (prim == "Sphere") {
            float r = std::max(0.5f * std::max({s.x, s.y, s.z}), kMin);
            cs->shape = std::make_unique<btSphereShape>(r);
            cs->volume = 4.18879f * r * r * r;
        } else if (prim == "Capsule") {
            float r = std::max(0.5f * MaxAbs(s.x, s.z), kMin);
            float cyl = std::max(2 * s.y - 2 * r, 0.0f);
            cs->shape = cyl > 0 ? std::unique_ptr<btCollisionShape>(std::make_unique<btCapsuleShape>(r, cyl))
                                : std::unique_ptr<btCollisionShape>(std::make_unique<btSphereShape>(r));
            cs->volume = 3.14159f * r * r * (cyl + 4.0f / 3.0f * r);
        } else {
            Vec3 h = glm::max(Vec3(0.5f * s.x, s.y, 0.5f * s.z), Vec3(kMin));
            cs->shape = std::make_unique<btCylinderShape>(ToBt(h));
            cs->volume = 3.14159f * h.x * h.z * 2 * h.y;
        }
        return;
    } else if (prim == "Plane" || prim == "Quad") {
        FlatPrimitive(prim, verts, tris);
    }
    for (Vec3& v : verts) v *= k.scale;
    Vec3 lo(1e30f), hi(-1e30f);
    for (const Vec3& v : verts) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    Vec3 ext = verts.empty() ? Vec3(0) : hi - lo;
    cs->volume = std::max(ext.x, 0.01f) * std::max(ext.y, 0.01f) * std::max(ext.z, 0.01f);
    std::size_t triCount = tris.size() / 3;
    bool validTris = triCount > 0 && std::all_of(tris.begin(), tris.begin() + triCount * 3, [&](int i) {
        return i >= 0 && i < static_cast<int>(verts.size());
    });
    if (verts.empty()) {
        cs->shape = std::make_unique<btEmptyShape>();
        return;
    }
    if (k.convex || !validTris) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (const Vec3& v : verts) hull->addPoint(ToBt(v), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f);
        cs->shape = std::move(hull);
        return;
    }
    cs->meshVerts.clear();
    for (const Vec3& v : verts) {
        cs->meshVerts.push_back(v.x);
        cs->meshVerts.push_back(v.y);
        cs->meshVerts.push_back(v.z);
    }
    cs->meshIndices.assign(tris.begin(), tris.begin() + triCount * 3);
    if (cs->meshArray) {
        // The old shape (in the graveyard) still points at the old array.
        struct Holder : btEmptyShape {
            std::unique_ptr<btTriangleIndexVertexArray> a;
        };
        auto h = std::make_unique<Holder>();
        h->a = std::move(cs->meshArray);
        _graveyard.push_back(std::move(h));
    }
    btIndexedMesh im;
    im.m_numTriangles = static_cast<int>(triCount);
    im.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(cs->meshIndices.data());
    im.m_triangleIndexStride = 3 * sizeof(int);
    im.m_numVertices = static_cast<int>(verts.size());
    im.m_vertexBase = reinterpret_cast<const unsigned char*>(cs->meshVerts.data());
    im.m_vertexStride = 3 * sizeof(btScalar);
    cs->meshArray = std::make_unique<btTriangleIndexVertexArray>();
    cs->meshArray->addIndexedMesh(im, PHY_INTEGER);
    auto bvh = std::make_unique<btBvhTriangleMeshShape>(cs->meshArray.get(), true);
    bvh->setMargin(0.0f);
    cs->shape = std::move(bvh);
}

// ---------------------------------------------------------------- own objects

void PhysicsScene::EnsureOwnObject(ColliderState* cs) {
    if (!cs->object) {
        cs->object = std::make_unique<btCollisionObject>();
        cs->object->setUserIndex(kTagCollider);
        cs->object->setUserPointer(cs);
    }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (cs->key.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    cs->object->setCollisionFlags(flags);
    // Solid static geometry counts as asleep, as Bullet's own static bodies do, so
    // resting bodies on it cost nothing; triggers stay awake to see everything.
    cs->object->forceActivationState(cs->key.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    RemoveOwnObject(cs);
    cs->object->setCollisionShape(cs->shape.get());
    PlaceOwnObject(cs);
    _world->addCollisionObject(cs->object.get(), btBroadphaseProxy::StaticFilter, btBroadphaseProxy::AllFilter);
    cs->object->setUserIndex2(kBoundsAsAdded);
    cs->inWorld = true;
}

void PhysicsScene::PlaceOwnObject(ColliderState* cs) {
    Transform* t = cs->owner->transform();
    Vec3 p = cs->key.type == ColliderShape::Mesh ? t->Position() : t->TransformPoint(cs->owner->center);
    btTransform bt = MakeBt(p, t->Rotation());
    cs->object->setWorldTransform(bt);
    cs->object->setInterpolationWorldTransform(bt);
    if (cs->inWorld) RefreshAabb(_world.get(), cs->object.get());
}

void PhysicsScene::RemoveOwnObject(ColliderState* cs) {
    if (cs->object && cs->inWorld) _world->removeCollisionObject(cs->object.get());
    cs->inWorld = false;
}

void PhysicsScene::DetachFromBody(ColliderState* cs) {
    if (cs->body && cs->childIndex >= 0) {
        auto& ch = cs->body->children;
        ch.erase(std::remove(ch.begin(), ch.end(), cs), ch.end());
        cs->body->structureDirty = true;
    }
    cs->body = nullptr;
    cs->childIndex = -1;
}

void PhysicsScene::ResolveAttachment(ColliderState* cs) {
    Transform* t = cs->owner->transform();
    BodyState* want = nullptr;
    for (Transform* p = t; p && !want; p = p->Parent())
        if (auto* rb = p->gameObject()->GetComponent<Rigidbody>()) want = rb->_state;
    cs->parent = t->Parent();
    bool asChild = want && !cs->owner->isTrigger;
    bool isChild = cs->body && cs->childIndex >= 0;
    if (want == cs->body && asChild == isChild) return;
    DetachFromBody(cs);
    cs->body = want;
    if (asChild) {
        RemoveOwnObject(cs);
        want->children.push_back(cs);
        cs->childIndex = 0;  // real index assigned by the rebuild
        want->structureDirty = true;
    }
    cs->built = false;  // the hull rule depends on the attachment
}

// ---------------------------------------------------------------- bodies

btTransform PhysicsScene::BodyFrame(BodyState* bs) const {
    Transform* t = bs->owner->transform();
    Quat r = t->Rotation();
    return MakeBt(t->Position() + r * bs->com, r);
}

void PhysicsScene::RebuildBody(BodyState* bs) {
    btRigidBody* body = bs->body.get();
    if (bs->inWorld) _world->removeRigidBody(body);
    bs->inWorld = false;
    Transform* t = bs->owner->transform();
    Vec3 pos = t->Position();
    Quat rot = t->Rotation();
    btTransform objInv = MakeBt(pos, rot).inverse();

    std::vector<btTransform> locals;
    Vec3 com(0);
    float vol = 0;
    for (ColliderState* cs : bs->children) {
        Transform* ct = cs->owner->transform();
        Vec3 p = cs->key.type == ColliderShape::Mesh ? ct->Position() : ct->TransformPoint(cs->owner->center);
        btTransform local = objInv * MakeBt(p, ct->Rotation());
        locals.push_back(local);
        com += ToVec(local.getOrigin()) * cs->volume;
        vol += cs->volume;
    }
    bs->com = vol > 0 ? com / vol : Vec3(0);

    auto old = std::move(bs->compound);
    if (!bs->children.empty()) {
        bs->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(bs->children.size()));
        for (std::size_t i = 0; i < bs->children.size(); ++i) {
            btTransform l = locals[i];
            l.setOrigin(l.getOrigin() - ToBt(bs->com));
            bs->compound->addChildShape(l, bs->children[i]->shape.get());
            bs->children[i]->childIndex = static_cast<int>(i);
            bs->children[i]->followedPlace = 0;  // placed afresh: the next follow works it out again
        }
        // One collider on the body's own object sits at the centre of mass: Bullet
        // gets its shape directly, so its pairs skip the compound algorithm. The
        // compound still gives mass properties and bounds, as before.
        bool single = bs->children.size() == 1 && bs->children[0]->tr == t;
        body->setCollisionShape(single ? bs->children[0]->shape.get() : bs->compound.get());
    } else {
        body->setCollisionShape(bs->empty.get());
    }
    if (old) _graveyard.push_back(std::move(old));
    bs->depth = Depth(t);
    bs->mass = -1;  // re-apply mass and inertia for the new shape
    ApplyBodyFields(bs, 0);
    btTransform frame = BodyFrame(bs);
    body->setWorldTransform(frame);
    body->setInterpolationWorldTransform(frame);
    _world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    body->setUserIndex2(kBoundsAsAdded);
    bs->inWorld = true;
    bs->structureDirty = false;
    bs->boundsStale = false;
    bs->stamp = t->ChangeStamp();
    DropJointsOf(bs);
}

// ApplyBodyFields' tests, nothing else: the step calls it for every body and nearly always
// finds nothing to do.
inline bool PhysicsScene::BodyFieldsApplied(const BodyState* bs, float dt) const {
    const Rigidbody* rb = bs->owner;
    return std::max(rb->mass, 1e-7f) == bs->mass && rb->isKinematic == bs->kinematic && rb->useGravity == bs->gravity &&
           _gravitySet && static_cast<int>(rb->constraints) == bs->constraints && rb->collisionDetectionMode == bs->ccd &&
           !(bs->mass < 0) &&
           !(dt > 0 && !bs->settling && (rb->drag != bs->drag || rb->angularDrag != bs->angularDrag || dt != bs->dampingDt));
}

void PhysicsScene::ApplyBodyFields(BodyState* bs, float dt) {
    Rigidbody* rb = bs->owner;
    btRigidBody* body = bs->body.get();
    float mass = std::max(rb->mass, 1e-7f);
    bool kin = rb->isKinematic;
    if (mass != bs->mass || kin != bs->kinematic) {
        bool readd = bs->inWorld && kin != bs->kinematic;
        if (readd) _world->removeRigidBody(body);
        bool wasKin = bs->kinematic;
        bs->kinematic = kin;
        bs->mass = mass;
        btVector3 inertia(0, 0, 0);
        if (!kin) {
            if (bs->compound)
                bs->compound->calculateLocalInertia(mass, inertia);
            else
                inertia = btVector3(1, 1, 1) * (mass * 0.1f);
        }
        body->setMassProps(kin ? 0 : mass, inertia);
        int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        if (kin) {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->forceActivationState(DISABLE_DEACTIVATION);
            bs->kinematicPlaced = true;
        } else {
            if (wasKin) {
                // Starts at rest where the animation left it.
                body->setLinearVelocity(btVector3(0, 0, 0));
                body->setAngularVelocity(btVector3(0, 0, 0));
            }
            body->forceActivationState(ACTIVE_TAG);
            body->activate(true);
        }
        body->updateInertiaTensor();
        bs->gravity = !rb->useGravity;  // force the gravity branch below
        if (readd) {
            _world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            body->setUserIndex2(kBoundsAsAdded);
            body->setInterpolationWorldTransform(body->getWorldTransform());
        }
    }
    if (rb->useGravity != bs->gravity || !_gravitySet) {
        bs->gravity = rb->useGravity;
        int f = body->getFlags();
        body->setFlags(rb->useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
        body->setGravity(rb->useGravity ? ToBt(Physics::gravity) : btVector3(0, 0, 0));
    }
    int cons = static_cast<int>(rb->constraints);
    if (cons != bs->constraints) {
        bs->constraints = cons;
        auto bit = [&](int b) { return (cons & b) ? 0.0f : 1.0f; };
        body->setLinearFactor(btVector3(bit(2), bit(4), bit(8)));
        body->setAngularFactor(btVector3(bit(16), bit(32), bit(64)));
    }
    if (rb->collisionDetectionMode != bs->ccd || bs->mass < 0) {
        bs->ccd = rb->collisionDetectionMode;
        if (bs->ccd == CollisionDetectionMode::Discrete || bs->children.empty()) {
            body->setCcdMotionThreshold(0);
            body->setCcdSweptSphereRadius(0);
        } else {
            btVector3 lo, hi;
            (bs->compound ? static_cast<btCollisionShape*>(bs->compound.get()) : body->getCollisionShape())
                ->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 e = hi - lo;
            float size = std::max(0.01f, std::min({e.x(), e.y(), e.z()}));
            body->setCcdMotionThreshold(size * 0.5f);
            body->setCcdSweptSphereRadius(size * 0.4f);
        }
    }
    if (dt > 0 && !bs->settling && (rb->drag != bs->drag || rb->angularDrag != bs->angularDrag || dt != bs->dampingDt)) {
        bs->drag = rb->drag;
        bs->angularDrag = rb->angularDrag;
        bs->dampingDt = dt;
        // Mainstream drag scales velocity by 1 / (1 + drag dt) per step; Bullet
        // by (1 - d)^dt.
        auto conv = [dt](float d) { return d <= 0 ? 0.0f : 1.0f - std::pow(1.0f + d * dt, -1.0f / dt); };
        body->setDamping(conv(rb->drag), conv(rb->angularDrag));
    }
}

namespace {
bool SameBits(const btTransform& a, const btTransform& b) {
    const btMatrix3x3 &p = a.getBasis(), &q = b.getBasis();
    for (int r = 0; r < 3; ++r)
        if (std::memcmp(&p[r], &q[r], 3 * sizeof(btScalar)) != 0) return false;
    return std::memcmp(&a.getOrigin(), &b.getOrigin(), 3 * sizeof(btScalar)) == 0;
}
}  // namespace

void PhysicsScene::TeleportBody(BodyState* bs) {
    btRigidBody* body = bs->body.get();
    btTransform frame = BodyFrame(bs);
    // Animators set most bones to the very values they held: the body stays where it is
    // and its bounds are the ones the broadphase holds.
    const bool samePlace = body->getUserIndex2() == kBoundsFresh && SameBits(frame, body->getWorldTransform());
    body->setWorldTransform(frame);
    if (!bs->kinematic) {
        // Kinematic bodies keep their previous pose so Bullet derives a velocity.
        body->setInterpolationWorldTransform(frame);
        body->activate(true);
    } else {
        WakeKinematic(bs);
    }
    if (bs->inWorld) {
        if (samePlace)
            SameBounds(_world.get(), body);
        else
            RefreshAabb(_world.get(), body);
    }
    bs->boundsStale = false;
}

// ---------------------------------------------------------------- joints

void PhysicsScene::DestroyJoint(JointState* js) {
    if (js->constraint) _world->removeConstraint(js->constraint.get());
    js->constraint.reset();
    js->a = js->b = nullptr;
}

void PhysicsScene::DropJointsOf(BodyState* bs) {
    for (auto& js : _joints)
        if (js->a == bs || js->b == bs) DestroyJoint(js.get());
}

void PhysicsScene::BuildJoint(JointState* js) {
    Joint* j = js->owner;
    auto* rbA = j->gameObject()->GetComponent<Rigidbody>();
    BodyState* a = rbA ? rbA->_state : nullptr;
    Rigidbody* rbB = j->connectedBody.Get();
    BodyState* b = rbB ? rbB->_state : nullptr;
    if (!a || !a->inWorld || (rbB && (!b || !b->inWorld)) || a == b) return;
    Transform* ta = rbA->transform();
    btTransform objA = MakeBt(ta->Position(), ta->Rotation());
    if (!js->framesCaptured) {
        // Joint basis in A's object space: X along the axis (twist), Y along the
        // swing axis; a hinge turns about Z, so its axis goes there.
        Vec3 x = glm::length(j->axis) > 1e-6f ? glm::normalize(j->axis) : Vec3(1, 0, 0);
        Vec3 hint = Vec3(0, 1, 0);
        if (j->Kind() == JointKind::Character) hint = static_cast<CharacterJoint*>(j)->swingAxis;
        if (glm::length(glm::cross(x, hint)) < 1e-4f) hint = std::fabs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
        Vec3 y = glm::normalize(hint - x * glm::dot(x, hint));
        Vec3 z = glm::cross(x, y);
        btMatrix3x3 basis;
        if (j->Kind() == JointKind::Hinge)
            basis.setValue(y.x, z.x, x.x, y.y, z.y, x.y, y.z, z.z, x.z);  // columns: y, z, axis
        else
            basis.setValue(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);  // columns: x, y, z
        Vec3 scaledAnchor = j->anchor * ta->LossyScale();
        js->frameInA = btTransform(basis, ToBt(scaledAnchor));
        btTransform world = objA * js->frameInA;
        if (rbB) {
            Transform* tb = rbB->transform();
            js->frameInB = MakeBt(tb->Position(), tb->Rotation()).inverse() * world;
        } else {
            js->frameInB = world;
        }
        js->framesCaptured = true;
    }
    // Frames relative to the centres of mass.
    btTransform comA = btTransform(btMatrix3x3::getIdentity(), ToBt(a->com));
    btTransform fa = comA.inverse() * js->frameInA;
    btTransform fb = js->frameInB;
    if (b) fb = btTransform(btMatrix3x3::getIdentity(), ToBt(b->com)).inverse() * js->frameInB;
    std::unique_ptr<btTypedConstraint> c;
    js->params.clear();
    if (j->Kind() == JointKind::Character) {
        auto* cj = static_cast<CharacterJoint*>(j);
        std::unique_ptr<btConeTwistConstraint> ct;
        if (b)
            ct = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, fa, fb);
        else
            ct = std::make_unique<btConeTwistConstraint>(*a->body, fa);
        float twist = std::max(std::fabs(cj->lowTwistLimit), std::fabs(cj->highTwistLimit));
        ct->setLimit(glm::radians(std::max(cj->swing1Limit, 0.0f)), glm::radians(std::max(cj->swing2Limit, 0.0f)),
                     glm::radians(twist));
        js->params = {cj->swing1Limit, cj->swing2Limit, cj->lowTwistLimit, cj->highTwistLimit};
        c = std::move(ct);
    } else {
        auto* hj = static_cast<HingeJoint*>(j);
        std::unique_ptr<btHingeConstraint> h;
        if (b)
            h = std::make_unique<btHingeConstraint>(*a->body, *b->body, fa, fb);
        else
            h = std::make_unique<btHingeConstraint>(*a->body, fa);
        if (hj->useLimits) h->setLimit(glm::radians(hj->limits.min), glm::radians(hj->limits.max));
        js->params = {hj->useLimits ? 1.0f : 0.0f, hj->limits.min, hj->limits.max};
        c = std::move(h);
    }
    js->params.push_back(j->enableCollision ? 1.0f : 0.0f);
    _world->addConstraint(c.get(), !j->enableCollision);
    js->constraint = std::move(c);
    js->a = a;
    js->b = b;
    a->body->activate(true);
    if (b) b->body->activate(true);
}

// ---------------------------------------------------------------- sync

void PhysicsScene::FollowChild(ColliderState* cs) {
    // A child collider moved against its body.
    Transform* t = cs->tr;
    if (t == cs->body->tr || cs->body->structureDirty || cs->childIndex < 0 || !cs->body->compound) return;
    Transform* bt = cs->body->tr;
    // Nothing between the collider and its body changed its local place: it sits where it
    // sat on the body, and the compound already has it there.
    std::uint64_t placed = 0;
    for (Transform* up = t; up && up != bt; up = up->Parent()) placed = std::max(placed, up->LocalChangeStamp());
    if (placed == cs->followedPlace) return;
    cs->followedPlace = placed;
    Vec3 p = cs->key.type == ColliderShape::Mesh ? t->Position() : t->TransformPoint(cs->owner->center);
    btTransform local = MakeBt(bt->Position(), bt->Rotation()).inverse() * MakeBt(p, t->Rotation());
    local.setOrigin(local.getOrigin() - ToBt(cs->body->com));
    const btTransform& cur = cs->body->compound->getChildTransform(cs->childIndex);
    if ((cur.getOrigin() - local.getOrigin()).length2() > 1e-10f ||
        (cur.getRotation() - local.getRotation()).length2() > 1e-10f)
    {
        cs->body->compound->updateChildTransform(cs->childIndex, local, true);
        cs->body->boundsStale = true;
    }
}

void PhysicsScene::RefreshBounds(BodyState* bs) {
    // A child collider moved while the body stood still: rays and pairs go by the
    // broadphase bounds, which only a move of the body itself refreshed.
    if (bs->boundsStale && bs->inWorld) RefreshAabb(_world.get(), bs->body.get());
    bs->boundsStale = false;
}

void PhysicsScene::SyncForQuery() {
    if (_syncing) return;
    if (_membersDirty || _attachDirty || !_gravitySet) {
        Sync();
        return;
    }
    // One walk: each collider is checked, then followed when it moved. Anything beyond a
    // plain move goes through the full sync, which skips the colliders already followed
    // (their stamps are up to date) and does the rest as it would have.
    const bool moved = Transform::LatestStamp() != _syncedStamp;
    if (moved)
        for (auto& bs : _bodies) bs->curStamp = bs->tr->ChangeStamp();
    for (auto& up : _colliders) {
        ColliderState* cs = up.get();
        if (!cs->built || !ShapeUnchanged(cs)) {
            Sync();
            return;
        }
        if (!moved) continue;
        Transform* t = cs->tr;
        const std::uint64_t stamp = (cs->body && cs->body->tr == t) ? cs->body->curStamp : t->ChangeStamp();
        if (stamp == cs->stamp) continue;
        if (t->Parent() != cs->parent || !(t->LossyScale() == cs->key.scale)) {
            Sync();
            return;
        }
        _syncing = true;
        if (cs->body && !cs->key.trigger)
            FollowChild(cs);
        else
            PlaceOwnObject(cs);
        _syncing = false;
        cs->stamp = stamp;
    }
    if (!moved) return;
    for (auto& up : _bodies) {
        BodyState* bs = up.get();
        if (bs->structureDirty || bs->curStamp == bs->stamp) {
            RefreshBounds(bs);
            continue;
        }
        TeleportBody(bs);
        bs->stamp = bs->curStamp;
    }
    _syncedStamp = Transform::LatestStamp();
}

void PhysicsScene::Sync(bool stepping, float dt) {
    if (_syncing) return;
    _syncing = true;
    if (_membersDirty) _fallFloorStale = true;
    if (Physics::gravity != _gravity || !_gravitySet) {
        _gravity = Physics::gravity;
        _world->setGravity(ToBt(_gravity));
        for (auto& bs : _bodies) bs->gravity = !bs->owner->useGravity;  // re-apply per body
    }

    // One stamp walk per transform: colliders on a body's own object share it.
    for (auto& bs : _bodies) bs->curStamp = bs->tr->ChangeStamp();
    bool attach = _attachDirty;
    _attachDirty = false;
    for (auto& up : _colliders) {
        ColliderState* cs = up.get();
        Transform* t = cs->tr;
        std::uint64_t stamp = (cs->body && cs->body->tr == t) ? cs->body->curStamp : t->ChangeStamp();
        bool moved = stamp != cs->stamp || !cs->built;
        if (moved) cs->scale = t->LossyScale();
        // A changed parent may mean another body.
        if (attach || !cs->built || (moved && t->Parent() != cs->parent)) ResolveAttachment(cs);
        // The common case (nothing about the shape changed) builds no key.
        bool rebuild = !cs->built || !ShapeUnchanged(cs) || !(cs->scale == cs->key.scale);
        if (rebuild) {
            ShapeKey key = KeyOf(cs);
            rebuild = !cs->built || !(key == cs->key);
            if (rebuild) {
                BuildShape(cs, key);
                if (cs->body && !key.trigger)
                    cs->body->structureDirty = true;
                else
                    EnsureOwnObject(cs);
                cs->stamp = stamp;
                continue;
            }
        }
        bool attached = cs->body && !cs->key.trigger;
        if (moved && !attached) {
            PlaceOwnObject(cs);
        } else if (moved && attached) {
            FollowChild(cs);
        }
        cs->stamp = stamp;
    }

    for (auto& up : _bodies) {
        BodyState* bs = up.get();
        if (bs->structureDirty) {
            RebuildBody(bs);
            if (dt > 0) ApplyBodyFields(bs, dt);
        } else {
            if (!BodyFieldsApplied(bs, dt)) ApplyBodyFields(bs, dt);
            std::uint64_t stamp = bs->curStamp;
            if (stamp != bs->stamp) {
                TeleportBody(bs);
                bs->stamp = stamp;
            }
            RefreshBounds(bs);
        }
        if (stepping && (bs->movePos || bs->moveRot)) {
            btRigidBody* body = bs->body.get();
            btTransform cur = body->getWorldTransform();
            Quat r = bs->moveRot ? bs->targetRot : ToQuat(cur.getRotation());
            Vec3 objPos = ToVec(cur.getOrigin()) - ToQuat(cur.getRotation()) * bs->com;
            Vec3 p = bs->movePos ? bs->targetPos : objPos;
            btTransform target = MakeBt(p + r * bs->com, r);
            body->setWorldTransform(target);
            if (!bs->kinematic) {
                body->setInterpolationWorldTransform(target);
                body->activate(true);
            } else {
                WakeKinematic(bs);
            }
            if (bs->inWorld) RefreshAabb(_world.get(), body);
            bs->movePos = bs->moveRot = false;
            bs->moved = true;
        }
    }

    for (auto& js : _joints) {
        Joint* j = js->owner;
        if (js->constraint) {
            // Rebuild on a changed body or limit.
            Rigidbody* rbB = j->connectedBody.Get();
            BodyState* b = rbB ? rbB->_state : nullptr;
            float now[5];
            std::size_t n = 0;
            if (j->Kind() == JointKind::Character) {
                auto* cj = static_cast<CharacterJoint*>(j);
                for (float v : {cj->swing1Limit, cj->swing2Limit, cj->lowTwistLimit, cj->highTwistLimit}) now[n++] = v;
            } else {
                auto* hj = static_cast<HingeJoint*>(j);
                for (float v : {hj->useLimits ? 1.0f : 0.0f, hj->limits.min, hj->limits.max}) now[n++] = v;
            }
            now[n++] = j->enableCollision ? 1.0f : 0.0f;
            if (b != js->b || !std::equal(now, now + n, js->params.begin(), js->params.end())) DestroyJoint(js.get());
        }
        if (!js->constraint) BuildJoint(js.get());
    }
    _graveyard.clear();
    _syncing = false;
    _gravitySet = true;
    _membersDirty = false;
    _syncedStamp = Transform::LatestStamp();
}

// ---------------------------------------------------------------- step

void PhysicsScene::Step(float dt) {
    if (dt <= 0) return;
    Sync(true, dt);
    for (auto& bs : _bodies) bs->preVelocity = bs->body->getLinearVelocity();
    _world->stepSimulation(dt, 0, dt);
    RestKinematicBodies();
    WriteBack();
    SettleBodies(dt);
    Dispatch();
}

namespace {
// Jointed ragdolls lying on the ground never meet Bullet's sleep rule: the
// solver keeps their limbs flickering (4-5 rad/s back and forth) while they stay
// put. A body whose centre keeps within kCalmDistance for kCalmSeconds is
// settling: it gets strong damping, which calms the limbs; kept up for
// kRestSeconds in all, it asks to sleep. Falling and tumbling bodies move far
// more than that, so they fall and settle as before; a hit, a push or a force
// moves the body out of its spell and gives its own damping back.
//
// A settling limb can still creep: a hand or foot box pressed into the ground,
// or a joint limit leaning on a contact, pushes it a few centimetres a second
// for as long as it is awake. Bullet sleeps a ragdoll only when all of its bodies
// agree, so one creeping limb restarting its count kept the whole figure awake
// for seconds, or for good. A settling body that drifts past kCalmDistance no
// slower than kCreepSpeed on average keeps its count; faster is a fall or a push.
//
// A body still within kCalmDistance after kRestSeconds lies where it will lie: the
// damped limbs only flicker in place, so resting it then looks the same as resting
// it later, and an awake corpse is most of a quiet level's step.
constexpr float kCalmDistance = 0.1f;  // units
constexpr float kCalmSeconds = 0.5f;
constexpr float kRestSeconds = 0.8f;
constexpr float kCreepSpeed = 0.3f;  // units per second
constexpr float kSettleDamping = 0.95f;  // Bullet's damping: velocity kept per second is 1 - this
}  // namespace

// A body that fell off the world (a weapon thrown over a level's edge) never lands, so its
// island never sleeps and Bullet integrates it and tests its bounds every step for the rest
// of the level. Well below the lowest non-dynamic object (static geometry, triggers such as
// a fall zone, kinematic bodies) and not rising, with gravity pulling it down, nothing can
// stop or touch it: it is put to sleep where it is, so queries find it where its object
// stands. Whatever wakes it (a force, a new velocity, a teleport) simulates it again, and
// it sleeps again on the next step only if it is still out there and not rising.
constexpr float kFallMargin = 100.0f;  // units below the lowest object

void PhysicsScene::WorkOutFallFloor() {
    float lowest = std::numeric_limits<float>::infinity();
    auto lower = [&](const btCollisionObject* o) {
        if (const btBroadphaseProxy* h = o->getBroadphaseHandle()) lowest = std::min(lowest, h->m_aabbMin.y());
    };
    for (auto& cs : _colliders)
        if (cs->object && cs->inWorld && !(cs->body && !cs->body->kinematic)) lower(cs->object.get());
    for (auto& bs : _bodies)
        if (bs->inWorld && bs->kinematic && !bs->children.empty()) lower(bs->body.get());
    // Nothing at all to land on: no body is ever out.
    _fallFloor = std::isinf(lowest) ? -std::numeric_limits<float>::infinity() : lowest - kFallMargin;
    _fallFloorStale = false;
}

bool PhysicsScene::FellOut(BodyState* bs) {
    btRigidBody* body = bs->body.get();
    if (!bs->gravity || !(_gravity.y < 0) || body->getLinearVelocity().y() > 0) return false;
    auto top = [body] {
        const btBroadphaseProxy* h = body->getBroadphaseHandle();
        return h ? h->m_aabbMax.y() : body->getWorldTransform().getOrigin().y();
    };
    if (_fallFloorStale) WorkOutFallFloor();
    if (!(top() < _fallFloor)) return false;
    WorkOutFallFloor();  // static objects may have moved since
    if (!(top() < _fallFloor)) return false;
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    body->setActivationState(ISLAND_SLEEPING);
    return true;
}

void PhysicsScene::SettleBodies(float dt) {
    for (auto& up : _bodies) {
        BodyState* bs = up.get();
        btRigidBody* body = bs->body.get();
        int state = body->getActivationState();
        bool watched = bs->inWorld && !bs->kinematic && state != ISLAND_SLEEPING && state != DISABLE_DEACTIVATION &&
                       state != DISABLE_SIMULATION;
        if (watched && FellOut(bs)) {
            if (bs->settling) {
                bs->settling = false;
                bs->dampingDt = -1;
            }
            bs->restTime = -1;
            continue;
        }
        const btVector3& at = body->getWorldTransform().getOrigin();
        bool counting = watched && bs->restTime >= 0;
        float drift = counting ? (at - bs->restPos).length() : 0.0f;
        if (counting && drift > kCalmDistance && bs->settling && drift <= kCreepSpeed * (bs->restTime - bs->restFrom)) {
            // Creeping, not moving: measure from here on, keep the count.
            bs->restPos = at;
            bs->restFrom = bs->restTime;
            drift = 0;
        }
        bool still = counting && drift <= kCalmDistance;
        if (!still) {
            if (bs->settling) {
                bs->settling = false;
                bs->dampingDt = -1;  // the body's own drag again at the next step
            }
            bs->restPos = at;
            bs->restFrom = 0;
            bs->restTime = watched ? 0.0f : -1.0f;
            continue;
        }
        bs->restTime += dt;
        if (bs->restTime >= kCalmSeconds && !bs->settling) {
            bs->settling = true;
            body->setDamping(kSettleDamping, kSettleDamping);
        }
        // Bullet puts an island to sleep only when every body in it agrees.
        if (bs->restTime >= kRestSeconds) body->setActivationState(WANTS_DEACTIVATION);
    }
}

// Bullet keeps kinematic bodies awake for good, and an awake kinematic body wakes
// everything it overlaps every step: a corpse lying against the player in cover or
// against a standing enemy never slept. A kinematic body that was not placed since
// the step before is at rest: it sleeps (it has just been given zero velocity, so it
// pushes nothing) until it is placed again, and then it is awake for the steps it
// moves in, exactly as before.
void PhysicsScene::WakeKinematic(BodyState* bs) {
    bs->kinematicPlaced = true;
    if (bs->body->getActivationState() != DISABLE_DEACTIVATION) bs->body->forceActivationState(DISABLE_DEACTIVATION);
}

void PhysicsScene::RestKinematicBodies() {
    for (auto& up : _bodies) {
        BodyState* bs = up.get();
        if (!bs->kinematic) continue;
        btRigidBody* body = bs->body.get();
        if (bs->kinematicPlaced)
            bs->kinematicPlaced = false;
        else if (body->getActivationState() != ISLAND_SLEEPING)
            body->forceActivationState(ISLAND_SLEEPING);
    }
}

void PhysicsScene::WriteBack() {
    std::vector<BodyState*> order;
    for (auto& up : _bodies) {
        BodyState* bs = up.get();
        if (!bs->inWorld) continue;
        if (bs->kinematic ? bs->moved : bs->body->isActive()) order.push_back(bs);
    }
    // Parents before children: a parent's move carries its children along.
    std::stable_sort(order.begin(), order.end(), [](BodyState* a, BodyState* b) { return a->depth < b->depth; });
    for (BodyState* bs : order) {
        const btTransform& w = bs->body->getWorldTransform();
        Quat r = ToQuat(w.getRotation());
        Vec3 p = ToVec(w.getOrigin()) - r * bs->com;
        bs->owner->transform()->SetPositionAndRotation(p, r);
        bs->moved = false;
    }
    for (BodyState* bs : order) {
        bs->stamp = bs->owner->transform()->ChangeStamp();
        for (ColliderState* cs : bs->children) {
            Transform* t = cs->owner->transform();
            if (t == bs->owner->transform()) cs->stamp = bs->stamp;
        }
    }
}

void PhysicsScene::DropPairsOf(Collider* c) {
    std::uint64_t id = c->InstanceId();
    auto mine = [&](const auto& kv) { return kv.first.a == id || kv.first.b == id; };
    std::erase_if(_triggerPairs, mine);
    std::erase_if(_contacts->pairs, mine);
    _lastTouchesHeld = false;
}

namespace {

std::vector<Ref<Component>> Receivers(Collider* c) {
    // The collider's object, and its body's object when that is another one.
    std::vector<Ref<Component>> out;
    GameObject* go = c->gameObject();
    for (const auto& comp : go->Components()) out.emplace_back(comp.get());
    if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != go)
        for (const auto& comp : rb->gameObject()->Components()) out.emplace_back(comp.get());
    return out;
}

Vec3 VelocityOf(const ColliderState* cs) {
    if (!cs || !cs->body || cs->body->kinematic) return Vec3(0);
    return ToVec(cs->body->preVelocity);
}

}  // namespace

void PhysicsScene::Dispatch() {
    std::unordered_map<PairKey, Pair, PairHash> triggers;
    // Most steps find the very pairs of the step before: then there is no enter call to
    // make and the set stays as it is. Only a step with a new pair, or one where a pair
    // parted, builds the set afresh, in manifold order, as every step did: the enter calls
    // come in the order of that set.
    ++_dispatchStep;
    _touches.clear();
    bool changed = false;
    std::size_t stillTouching = 0;
    int n = _dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btManifoldPoint* touching = nullptr;
        for (int k = 0; k < np; ++k)
            if (m->getContactPoint(k).getDistance() <= 1e-3f) {
                touching = &m->getContactPoint(k);
                break;
            }
        if (!touching) continue;
        ColliderState* c0 = Resolve(m->getBody0(), touching->m_index0);
        ColliderState* c1 = Resolve(m->getBody1(), touching->m_index1);
        if (!c0 || !c1 || c0 == c1) continue;
        if (c0->key.trigger || c1->key.trigger) {
            if (!c0->key.trigger || (c1->key.trigger && c1->owner->InstanceId() < c0->owner->InstanceId()))
                std::swap(c0, c1);
            PairKey key{c0->owner->InstanceId(), c1->owner->InstanceId()};
            triggers.try_emplace(key, Pair{Ref<Collider>(c0->owner), Ref<Collider>(c1->owner)});
        } else {
            bool swap = c1->owner->InstanceId() < c0->owner->InstanceId();
            PairKey key = swap ? PairKey{c1->owner->InstanceId(), c0->owner->InstanceId()}
                               : PairKey{c0->owner->InstanceId(), c1->owner->InstanceId()};
            _touches.push_back(Touch{key, c0, c1, touching, swap});
        }
    }
    // The set holds the pairs of the step before: the same pairs in the same order are the
    // same set. Otherwise each pair is looked up.
    bool same = _lastTouchesHeld && _touches.size() == _lastTouches.size();
    for (std::size_t i = 0; same && i < _touches.size(); ++i) same = _touches[i].key == _lastTouches[i];
    if (!same) {
        for (const Touch& t : _touches) {
            auto it = _contacts->pairs.find(t.key);
            if (it == _contacts->pairs.end()) {
                changed = true;
                break;
            }
            if (it->second.seenInStep != _dispatchStep) {
                it->second.seenInStep = _dispatchStep;
                ++stillTouching;
            }
        }
        if (stillTouching != _contacts->pairs.size()) changed = true;  // a pair parted
        _lastTouches.clear();
        for (const Touch& t : _touches) _lastTouches.push_back(t.key);
        _lastTouchesHeld = true;
    }
    std::unique_ptr<ContactSet> fresh;
    if (changed) {
        fresh = std::make_unique<ContactSet>();
        for (const Touch& t : _touches) {
            Contact p{t.c0->owner, t.c1->owner};
            p.point = ToVec(t.point->getPositionWorldOnB());
            p.normal = ToVec(t.point->m_normalWorldOnB);  // from body1 towards body0
            p.velA = VelocityOf(t.c0);
            p.velB = VelocityOf(t.c1);
            if (t.swap) {
                std::swap(p.a, p.b);
                std::swap(p.velA, p.velB);
                p.normal = -p.normal;
            }
            p.seenInStep = _dispatchStep;
            fresh->pairs.try_emplace(t.key, p);
        }
    }

    struct Call {
        bool enter;
        bool trigger;
        Pair pair;
    };
    std::vector<Call> calls;
    for (auto& [k, p] : triggers)
        if (!_triggerPairs.count(k)) calls.push_back({true, true, p});
    for (auto& [k, p] : _triggerPairs)
        if (!triggers.count(k)) calls.push_back({false, true, p});
    if (fresh) {
        for (auto& [k, p] : fresh->pairs)
            if (!_contacts->pairs.count(k))
                calls.push_back({true, false, Pair{Ref<Collider>(p.a), Ref<Collider>(p.b), p.point, p.normal, p.velA, p.velB}});
        _contacts = std::move(fresh);
    }
    _triggerPairs = std::move(triggers);

    for (Call& call : calls) {
        // Handlers may hide or destroy either side at once: look both up before every call.
        auto live = [&](const Ref<Collider>& r) {
            Collider* c = r.Get();
            return (c && c->_state) ? c : nullptr;
        };
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& selfRef = side == 0 ? call.pair.a : call.pair.b;
            const Ref<Collider>& otherRef = side == 0 ? call.pair.b : call.pair.a;
            Collider* self = live(selfRef);
            Collider* other = live(otherRef);
            if (!self || !other) break;
            if (call.trigger) {
                for (auto& r : Receivers(self)) {
                    Component* c = r.Get();
                    Collider* o = otherRef.Get();
                    if (!o) break;
                    if (c) call.enter ? c->OnTriggerEnter(*o) : c->OnTriggerExit(*o);
                }
            } else {
                Collision col;
                col.collider = other;
                col.rigidbody = other->attachedRigidbody();
                col.point = call.pair.point;
                col.normal = side == 0 ? call.pair.normal : -call.pair.normal;
                col.relativeVelocity = side == 0 ? call.pair.velA - call.pair.velB : call.pair.velB - call.pair.velA;
                Rigidbody* rb = self->attachedRigidbody();
                GameObject* target = rb ? rb->gameObject() : self->gameObject();
                std::vector<Ref<Component>> comps;
                for (const auto& comp : target->Components()) comps.emplace_back(comp.get());
                for (auto& r : comps) {
                    if (!otherRef.Get()) break;
                    if (Component* c = r.Get()) c->OnCollisionEnter(col);
                }
            }
        }
    }
}

}  // namespace engine::detail
