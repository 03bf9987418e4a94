#pragma once
// The shootable contract: every shot and every bullet delivers its hit to the
// first BaseShootable found on the struck collider's object or its parents.
#include "engine_core/Component.hpp"
#include "engine_math/Math.hpp"
#include "engine_physics/Physics.hpp"

namespace game {

enum class ShootableType { Enemy = 0, Props = 1 };
enum class BodyPart { Head = 0, Body = 1, Arm = 2, Leg = 3 };

class BaseShootable : public engine::Component {
public:
    ShootableType shootableType;

    // The thing was struck. shootDirection is not normalised and may be zero
    // (kills that are not bullets).
    virtual void OnEnemyShot(engine::Vec3 shootDirection, const engine::RaycastHit& hit) = 0;
    // Freeze before a slow-motion shot reaches it.
    virtual void StopAnimation() {}
    // A bullet mark at the hit point.
    virtual void SpawnDecal(const engine::RaycastHit& hit) = 0;

    // The first shootable on this object or its parents (how shots find what they hit).
    static BaseShootable* Find(engine::GameObject* struck);

protected:
    explicit BaseShootable(ShootableType type) : shootableType(type) {}
};

inline BaseShootable* BaseShootable::Find(engine::GameObject* struck) {
    return struck ? struck->GetComponentInParent<BaseShootable>() : nullptr;
}

}  // namespace game
