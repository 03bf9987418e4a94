/*
 * Keeps a node's local position, rotation and scale as the source values and derives world values
 * from them on demand through the parent chain. Setters that take world values convert them into
 * the parent's frame, store local ones and go through MarkMoved, which drops cached results down
 * the subtree. The matrix, rotation and scale caches refill separately, each pulling the parent's
 * value first, so a fresh cache here means fresh ones of that kind above. The same links serve
 * reparenting, path lookup and sibling order.
 */
#include "engine_core/Transform.hpp"

#include <algorithm>

#include "engine_core/GameObject.hpp"

namespace engine {

Transform::Transform() = default;

Transform::~Transform() = default;

void Transform::MarkDirty() {
    // The whole subtree moves: every descendant gets a new stamp and its cached matrix
    // is dropped. An animator sets every bone of a rig parent first, so without the
    // early out each bone walked the whole limb below it again.
    _stamp = ++s_epoch;
    // Filling a child's cache also fills its ancestors', so a stale cache here means stale ones
    // below and the walk can stop. Two SetLocalPosition calls in a row walk the children once; a
    // LocalToWorldMatrix call between them clears _dirty, and the second call walks them again.
    const bool subtreeMarked = _dirty && _rotDirty && _scaleDirty && !_stampSeen;
    _dirty = true;
    _rotDirty = true;
    _scaleDirty = true;
    _stampSeen = false;
    if (subtreeMarked) return;
    for (Transform* c : _children) c->MarkDirty();
}

// Marks this node and its ancestors, stopping at the first one already marked because those above
// it are marked too. MarkDirty relies on this: an unseen stamp here means no stamp below was seen
// either, so the old ones may stay.
void Transform::NoteStampSeen() const {
    for (const Transform* t = this; t && !t->_stampSeen; t = t->_parent) t->_stampSeen = true;
}


// For changes to this node's own local values: _localStamp catches up with _stamp. A move
// inherited from an ancestor goes through MarkDirty alone and leaves _localStamp behind.
void Transform::MarkMoved() {
    MarkDirty();
    _localStamp = _stamp;
}

const Mat4& Transform::LocalToWorldMatrix() const {
    if (_dirty) {
        Mat4 local = Math::TRS(_localPosition, _localRotation, _localScale);
        _world = _parent ? _parent->LocalToWorldMatrix() * local : local;
        _dirty = false;
    }
    return _world;
}

Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::Position() const { return Vec3(LocalToWorldMatrix()[3]); }

void Transform::SetPosition(const Vec3& p) {
    _localPosition = _parent ? Vec3(_parent->WorldToLocalMatrix() * Vec4(p, 1.0f)) : p;
    MarkMoved();
}

// World rotation and scale are kept like the matrix: worked out once after a change, the same
// product as before (parent's world value times this one's local value), so they are bit-exact.
Quat Transform::Rotation() const {
    if (_rotDirty) {
        _worldRotation = _parent ? _parent->Rotation() * _localRotation : _localRotation;
        _rotDirty = false;
    }
    return _worldRotation;
}

void Transform::SetRotation(const Quat& q) {
    // Solves parent * local = q for the local part. Normalizing keeps rounding errors from
    // building up over repeated turns.
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * q : q);
    MarkMoved();
}

Vec3 Transform::EulerAngles() const { return Math::EulerAngles(Rotation()); }
void Transform::SetEulerAngles(const Vec3& degrees) { SetRotation(Math::Euler(degrees)); }

Vec3 Transform::LossyScale() const {
    if (_scaleDirty) {
        // Multiplies axis by axis, without regard to rotation: a parent scale of (2, 1, 1) and a
        // local one of (3, 1, 1) give (6, 1, 1).
        _worldScale = _parent ? _parent->LossyScale() * _localScale : _localScale;
        _scaleDirty = false;
    }
    return _worldScale;
}

void Transform::SetLocalPosition(const Vec3& p) {
    _localPosition = p;
    MarkMoved();
}
void Transform::SetLocalRotation(const Quat& q) {
    _localRotation = glm::normalize(q);
    MarkMoved();
}
Vec3 Transform::LocalEulerAngles() const { return Math::EulerAngles(_localRotation); }
void Transform::SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Math::Euler(degrees)); }
void Transform::SetLocalScale(const Vec3& s) {
    _localScale = s;
    MarkMoved();
}
void Transform::SetLocalPositionAndRotation(const Vec3& p, const Quat& q) {
    _localPosition = p;
    _localRotation = glm::normalize(q);
    MarkMoved();
}
// Nothing reads this transform between the two calls, so the second MarkDirty takes its early out
// and the subtree is walked at most once.
void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::Forward() const { return Rotation() * Vec3(0, 0, 1); }
Vec3 Transform::Right() const { return Rotation() * Vec3(1, 0, 0); }
Vec3 Transform::Up() const { return Rotation() * Vec3(0, 1, 0); }
void Transform::SetForward(const Vec3& forward) { SetRotation(Math::LookRotation(forward, Vec3(0, 1, 0))); }

Vec3 Transform::TransformPoint(const Vec3& p) const { return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(const Vec3& p) const { return Vec3(WorldToLocalMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::TransformDirection(const Vec3& d) const { return Rotation() * d; }
Vec3 Transform::InverseTransformDirection(const Vec3& d) const { return glm::inverse(Rotation()) * d; }
// With w = 0 translation drops out but scale still applies, whereas TransformDirection only
// rotates.
Vec3 Transform::TransformVector(const Vec3& v) const { return Vec3(LocalToWorldMatrix() * Vec4(v, 0.0f)); }

void Transform::Translate(const Vec3& delta, Space space) {
    if (space == Space::World)
        SetPosition(Position() + delta);
    else
        SetPosition(Position() + TransformDirection(delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
    Quat q = Math::Euler(eulerDegrees);
    // Multiplying on the right turns about the node's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * Rotation());
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = Math::AngleAxis(degrees, axis);
    // Swings the offset from the point, then turns the node by the same amount. With point (1, 0,
    // 0), position (3, 0, 0) and 180 degrees about Y, the offset (2, 0, 0) becomes (-2, 0, 0) and
    // the node lands at (-1, 0, 0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
    Vec3 dir = target - Position();
    // Closer than about 0.000001 units there is no usable direction, so the rotation stays as it
    // was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(Math::LookRotation(dir, up));
}

// Unlinks without touching caches, stamps or s_hierarchy; SetParent handles those itself.
void Transform::DetachFromParent() {
    if (!_parent) return;
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // no cycles
    ++s_hierarchy;
    // Read before the links change, since these values are computed through the old parent.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    DetachFromParent();
    _parent = parent;
    if (parent) parent->_children.push_back(this);
    if (worldPositionStays) {
        Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
        // Reverses LossyScale's product per axis: world 6 under a parent of 2 stores 3. A zero
        // parent axis can't be divided out, so the world value is stored unchanged.
        _localScale = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
        _dirty = false;  // force the propagation below
        MarkMoved();
        SetRotation(wr);
        SetPosition(wp);
    } else {
        // Local values stay, so the world pose follows the new parent. Clearing _dirty rules out
        // MarkDirty's early out.
        _dirty = false;
        MarkMoved();
    }
    if (gameObject()) gameObject()->RefreshActive(parent ? parent->gameObject()->ActiveInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

// Each segment is matched against direct children, and the first one with that name wins. There is
// no backtracking: with two children named "A", "A/B" looks for B under the first one only.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    std::size_t start = 0;
    while (cur && start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->_children)
            if (c->gameObject()->Name() == part) {
                next = c;
                break;
            }
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->_parent) t = t->_parent;
    return t;
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& s = _parent->_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& s = _parent->_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so the index counts the other siblings: with three children, 1 <<
    // 30 becomes 2, the end.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

}  // namespace engine
