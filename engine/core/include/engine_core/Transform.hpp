#pragma once
// Position, rotation and scale in a parent chain. Y up, +Z forward, +X right;
// Euler angles in degrees (pitch x, yaw y, roll z) applied Z, then X, then Y.
#include <cstdint>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_math/Math.hpp"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
public:
    Transform();
    ~Transform() override;

    // World space.
    Vec3 Position() const;
    void SetPosition(const Vec3& p);
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const;  // each in [0, 360)
    void SetEulerAngles(const Vec3& degrees);
    Vec3 LossyScale() const;

    // Parent space.
    const Vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& p);
    const Quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vec3& degrees);
    const Vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vec3& s);
    void SetLocalPositionAndRotation(const Vec3& p, const Quat& q);
    void SetPositionAndRotation(const Vec3& p, const Quat& q);

    Vec3 Forward() const;
    Vec3 Right() const;
    Vec3 Up() const;
    void SetForward(const Vec3& forward);

    const Mat4& LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 InverseTransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;  // rotation only
    Vec3 InverseTransformDirection(const Vec3& d) const;
    Vec3 TransformVector(const Vec3& v) const;     // rotation and scale

    void Translate(const Vec3& delta, Space space = Space::Self);
    void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void LookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    // Hierarchy.
    Transform* Parent() const { return _parent; }
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return _children; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    Transform* Find(const std::string& path) const;  // "a/b/c" by names below this one
    Transform* Root();
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();

    // Bumped whenever this transform's world placement changes (by itself or a
    // parent), so physics can follow bodies moved by code, tweens or agents.
    std::uint64_t ChangeStamp() const {
        if (!_stampSeen) NoteStampSeen();
        return _stamp;
    }
    // Bumped only when this transform's own place in its parent changes (or its parent):
    // unchanged, it sits where it sat in its parent however the parents moved.
    std::uint64_t LocalChangeStamp() const {
        if (!_stampSeen) NoteStampSeen();
        return _localStamp;
    }
    // The newest stamp given to any transform: unchanged means nothing has moved.
    static std::uint64_t LatestStamp() { return s_epoch; }
    // Bumped whenever any transform gets another parent.
    static std::uint64_t HierarchyStamp() { return s_hierarchy; }

    const char* TypeName() const override { return "Transform"; }

private:
    friend class GameObject;
    friend class World;
    void MarkDirty();
    void MarkMoved();  // this one's local values changed: MarkDirty, and a new local stamp
    void DetachFromParent();
    void NoteStampSeen() const;

    Vec3 _localPosition{0, 0, 0};
    Quat _localRotation{1, 0, 0, 0};
    Vec3 _localScale{1, 1, 1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable Mat4 _world{1.0f};
    mutable bool _dirty = true;
    mutable Quat _worldRotation{1, 0, 0, 0};
    mutable Vec3 _worldScale{1, 1, 1};
    mutable bool _rotDirty = true;
    mutable bool _scaleDirty = true;
    std::uint64_t _stamp = 1;
    std::uint64_t _localStamp = 1;
    // Someone read this stamp, or one below, since this transform was last marked; never
    // set below an unset one. Unset on a transform whose cached values are all dropped, the
    // subtree below it was marked with it and nobody has looked since: marking it again need
    // not walk down (every stamp there is already newer than anything a reader has seen).
    mutable bool _stampSeen = false;
    // One counter for every transform: a stamp is never reused, so a reparented
    // transform can't come back to a stamp physics has already seen.
    static inline std::uint64_t s_epoch = 1;
    static inline std::uint64_t s_hierarchy = 1;
};

}  // namespace engine
