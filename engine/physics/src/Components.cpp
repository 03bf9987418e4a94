/*
 * Connects the collider, body and joint components to the Bullet scene of the current world.
 * Enabling a component registers it there and gives it a state pointer, and disabling or
 * destroying it takes that pointer away. Without a state, velocity and pose setters work on the
 * component's own fields or its transform; with one, they go to the Bullet body or wait in the
 * state for the next step. Shapes, attachments and constraints are not made on registration but by
 * the scene's sync, which several methods here run first so that they see current poses.
 */
#include <algorithm>
#include <cmath>

#include "Scene.hpp"
#include "engine_core/Transform.hpp"

namespace engine {

namespace {
detail::PhysicsScene* SceneOrNull() {
    PhysicsSystem* s = PhysicsSystem::Current();
    return s ? &s->Scene() : nullptr;
}
// Last result of Current(), valid only while g_cachedWorld is still the current world. It owns
// nothing, so the destructor must clear it or a dead system would be handed out.
PhysicsSystem* g_cached = nullptr;
World* g_cachedWorld = nullptr;
}  // namespace

// ---------------------------------------------------------------- system

PhysicsSystem::PhysicsSystem() : _scene(std::make_unique<detail::PhysicsScene>()) {}

PhysicsSystem::~PhysicsSystem() {
    if (g_cached == this) g_cached = nullptr, g_cachedWorld = nullptr;
}

// Null means that no world exists. Otherwise a missing system is added on first use, so Install
// need not have run before.
PhysicsSystem* PhysicsSystem::Current() {
    if (!World::Exists()) return nullptr;
    World& w = World::Current();
    if (g_cached && g_cachedWorld == &w) return g_cached;
    auto* s = w.GetSystem<PhysicsSystem>();
    if (!s) {
        w.AddSystem(std::make_shared<PhysicsSystem>());
        s = w.GetSystem<PhysicsSystem>();
    }
    g_cached = s;
    g_cachedWorld = &w;
    return s;
}

void PhysicsSystem::FixedStep(float dt) {
    // Counts calls, not simulated time: with dt at zero or below the scene returns without
    // stepping, yet the count still rises.
    ++_steps;
    _scene->Step(dt);
}

void PhysicsSystem::OnObjectDestroyed(GameObject* go) {
    // Components leave the world in OnDisable; this catches any that never
    // got one (destroyed while their object was being woken).
    for (const auto& c : go->Components()) {
        // The Remove calls return at once for a component without a state, so those already taken
        // out by OnDisable pass through here unchanged.
        if (auto* col = ComponentCastNotNull<Collider>(c.get())) _scene->RemoveCollider(col);
        else if (auto* rb = ComponentCastNotNull<Rigidbody>(c.get())) _scene->RemoveBody(rb);
        else if (auto* j = ComponentCastNotNull<Joint>(c.get())) _scene->RemoveJoint(j);
    }
}

// Clear forgets the remembered touching pairs only; components stay registered until they are
// disabled or destroyed.
void PhysicsSystem::OnSceneUnloaded() { _scene->Clear(); }

void Physics::Install(World& world) {
    if (!world.GetSystem<PhysicsSystem>()) world.AddSystem(std::make_shared<PhysicsSystem>());
}

void Physics::SyncTransforms() {
    if (auto* s = SceneOrNull()) s->Sync();
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Layers index 32-bit rows, and a shift by 32 or more is undefined.
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto& m = detail::PhysicsScene::layerMatrix;
    // Bit b of row a set means the two layers collide. Both rows are written because the pair
    // filter reads just the row of whichever object comes first: ignoring 3 and 5 clears bit 5 of
    // row 3 and bit 3 of row 5.
    if (ignore) {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    } else {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !(detail::PhysicsScene::layerMatrix[a] & (1u << b));
}

// ---------------------------------------------------------------- colliders

Collider::~Collider() {
    // Goes through the state's own scene, not Current(), since another world may be current by
    // now. RemoveCollider nulls _state, so after OnDisable this does nothing.
    if (_state) _state->scene->RemoveCollider(this);
}
void Collider::OnEnable() {
    if (auto* s = SceneOrNull()) s->AddCollider(this);
}
void Collider::OnDisable() {
    if (_state) _state->scene->RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A collider that is not built yet has no body worked out, so the sync has to run before the
    // state can answer.
    if (_state && !detail::PhysicsScene::StateOf(this)->built) Physics::SyncTransforms();
    if (_state) return _state->body ? _state->body->owner : nullptr;
    // Without a state there is no sync result to use, so the hierarchy is searched directly.
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

void MeshCollider::SetMesh(std::vector<Vec3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    indices = std::move(tris);
    // The version is part of the shape key, so that a new mesh with the same vertex and index
    // counts still counts as changed.
    ++_meshVersion;
}

// These are the names BuildShape knows for a collider without vertices; any other name ends as an
// empty shape.
bool MeshCollider::IsPrimitiveName(const std::string& name) {
    return name == "Cube" || name == "Sphere" || name == "Capsule" || name == "Cylinder" || name == "Plane" ||
           name == "Quad";
}

// ---------------------------------------------------------------- bodies

Rigidbody::~Rigidbody() {
    if (_state) _state->scene->RemoveBody(this);
}
void Rigidbody::OnEnable() {
    if (auto* s = SceneOrNull()) s->AddBody(this);
}
void Rigidbody::OnDisable() {
    // RemoveBody copies the velocities back to the component, and AddBody hands them to the next
    // Bullet body.
    if (_state) _state->scene->RemoveBody(this);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
    // Only the rotation bits are replaced, so position freezes survive. Bullet gets the new
    // factors when the next sync compares the constraints.
    int c = static_cast<int>(constraints) & ~static_cast<int>(RigidbodyConstraints::FreezeRotation);
    if (freeze) c |= static_cast<int>(RigidbodyConstraints::FreezeRotation);
    constraints = static_cast<RigidbodyConstraints>(c);
}

Vec3 Rigidbody::Velocity() const { return _state ? detail::ToVec(_state->body->getLinearVelocity()) : _velocity; }
void Rigidbody::SetVelocity(const Vec3& v) {
    if (!_state) {
        _velocity = v;
        return;
    }
    if (isKinematic) return;
    _state->body->setLinearVelocity(detail::ToBt(v));
    // Bullet does not integrate a sleeping body, so the new velocity would have no effect without
    // waking it.
    _state->body->activate(true);
}
Vec3 Rigidbody::AngularVelocity() const {
    return _state ? detail::ToVec(_state->body->getAngularVelocity()) : _angularVelocity;
}
void Rigidbody::SetAngularVelocity(const Vec3& w) {
    if (!_state) {
        _angularVelocity = w;
        return;
    }
    if (isKinematic) return;
    _state->body->setAngularVelocity(detail::ToBt(w));
    _state->body->activate(true);
}

Vec3 Rigidbody::Position() const { return transform()->Position(); }
Quat Rigidbody::Rotation() const { return transform()->Rotation(); }

Vec3 Rigidbody::WorldCenterOfMass() const {
    if (_state) {
        Physics::SyncTransforms();
        // The Bullet body's origin is the centre of mass, not the object's position.
        if (_state) return detail::ToVec(_state->body->getWorldTransform().getOrigin());
    }
    return transform()->Position();
}

namespace {
// Force-like modes act over the next step; impulse-like ones at once.
void Apply(btRigidBody* body, float mass, const btVector3& f, const btVector3* rel, ForceMode mode) {
    // Bullet takes only forces and impulses, so the two modes that ignore mass multiply by it and
    // Bullet divides it out again: acceleration 10 on mass 2 becomes force 20. A null rel acts
    // through the centre of mass and adds no spin.
    switch (mode) {
        case ForceMode::Force:
            rel ? body->applyForce(f, *rel) : body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            rel ? body->applyForce(f * mass, *rel) : body->applyCentralForce(f * mass);
            break;
        case ForceMode::Impulse:
            rel ? body->applyImpulse(f, *rel) : body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            rel ? body->applyImpulse(f * mass, *rel) : body->applyCentralImpulse(f * mass);
            break;
    }
    body->activate(true);
}
}  // namespace

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!_state || isKinematic) return;
    // Brings a freshly added or moved body to its real mass and pose before the force goes on.
    Physics::SyncTransforms();
    if (!_state) return;
    // The same floor as ApplyBodyFields uses, so the factor matches the mass Bullet holds.
    Apply(_state->body.get(), std::max(mass, 1e-7f), detail::ToBt(force), nullptr, mode);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode) {
    if (!_state || isKinematic) return;
    Physics::SyncTransforms();
    if (!_state) return;
    // Bullet wants the lever arm from the centre of mass: centre (0,1,0) and point (0,3,0) give
    // (0,2,0).
    btVector3 rel = detail::ToBt(position) - _state->body->getWorldTransform().getOrigin();
    Apply(_state->body.get(), std::max(mass, 1e-7f), detail::ToBt(force), &rel, mode);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!_state || isKinematic) return;
    btRigidBody* b = _state->body.get();
    btVector3 t = detail::ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        // Torque is inertia times angular acceleration, and Bullet keeps only the inverse world
        // tensor, hence the inversion.
        case ForceMode::Acceleration: b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        // Setting a velocity bypasses the angular factor, so it is multiplied in here to keep
        // frozen axes still.
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor()); break;
    }
    b->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!_state || isKinematic) return;
    Vec3 com = WorldCenterOfMass();
    if (!_state) return;
    float distance = glm::length(com - center);
    if (radius > 0 && distance > radius) return;
    // Falls off linearly from the true centre: distance 2 in radius 8 leaves 0.75 of the force. A
    // radius of zero or less means no limit and no falloff.
    float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    // The blast is seen from a point below the centre, which lifts what it throws.
    Vec3 dir = com - (center - Vec3(0, upwardsModifier, 0));
    float len = glm::length(dir);
    // When the body sits exactly at the blast point there is no direction to normalise, so it goes
    // straight up.
    dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    AddForce(dir * (force * falloff), mode);
}

void Rigidbody::MovePosition(const Vec3& position) {
    if (!_state) {
        transform()->SetPosition(position);
        return;
    }
    // Only stored here: the sync at the start of the next step places the body and clears the
    // flag, so a later call before then replaces the target. The position is the object's, and the
    // sync adds the centre of mass offset.
    _state->movePos = true;
    _state->targetPos = position;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    if (!_state) {
        transform()->SetRotation(rotation);
        return;
    }
    _state->moveRot = true;
    _state->targetRot = glm::normalize(rotation);
}

void Rigidbody::Sleep() {
    if (_state && !isKinematic) {
        // Velocities go to zero first, so a later wake starts from rest.
        _state->body->setLinearVelocity(btVector3(0, 0, 0));
        _state->body->setAngularVelocity(btVector3(0, 0, 0));
        _state->body->setActivationState(ISLAND_SLEEPING);
    }
}
void Rigidbody::WakeUp() {
    if (_state) _state->body->activate(true);
}
bool Rigidbody::IsSleeping() const {
    // Resting kinematic bodies are put in the same Bullet state by the scene, but they are not
    // reported as asleep.
    return _state && !isKinematic && _state->body->getActivationState() == ISLAND_SLEEPING;
}

// ---------------------------------------------------------------- joints

Joint::~Joint() {
    if (_state) _state->scene->RemoveJoint(this);
}
void Joint::OnEnable() {
    if (auto* s = SceneOrNull()) s->AddJoint(this);
}
void Joint::OnDisable() {
    if (_state) _state->scene->RemoveJoint(this);
}
// False until a sync finds the needed bodies in the world, and again after one of them is removed,
// since that destroys the constraint.
bool Joint::IsBuilt() const { return _state && _state->constraint; }

float HingeJoint::Angle() const {
    const detail::JointState* js = detail::PhysicsScene::StateOf(this);
    if (!js || !js->constraint) return 0;
    // The cast holds because BuildJoint makes a btHingeConstraint for each joint that is not of
    // the Character kind.
    return glm::degrees(static_cast<btHingeConstraint*>(js->constraint.get())->getHingeAngle());
}

std::vector<Rigidbody*> Ragdoll::Bodies(GameObject* root) {
    return root ? root->GetComponentsInChildren<Rigidbody>(true) : std::vector<Rigidbody*>{};
}

void Ragdoll::SetSimulated(GameObject* root, bool simulated) {
    for (Rigidbody* rb : Bodies(root)) {
        rb->isKinematic = !simulated;
        rb->interpolation = simulated ? RigidbodyInterpolation::Interpolate : RigidbodyInterpolation::None;
        rb->collisionDetectionMode = simulated ? CollisionDetectionMode::Continuous : CollisionDetectionMode::Discrete;
    }
    // Applies the switch now instead of at the next step. Changing kinematic either way zeroes the
    // Bullet velocities, so limbs start at rest in their animated pose.
    Physics::SyncTransforms();
}

bool Ragdoll::IsSimulated(GameObject* root) {
    for (Rigidbody* rb : Bodies(root))
        if (!rb->isKinematic) return true;
    // A single non-kinematic body is enough for true; a root without bodies counts as not
    // simulated.
    return false;
}

}  // namespace engine
