#pragma once
// Bystanders: dance, walk or swim; cower at the point's first shot; collapse as
// ragdolls when shot or thrown. Shooting one loses the level (the fire routine does that).
#include <cstdint>
#include <vector>

#include "engine_anim/Animator.hpp"
#include "engine_physics/Physics.hpp"
#include "game_combat/BaseShootable.hpp"

namespace game {

class CivilianController : public BaseShootable {
public:
    enum class AnimationName : std::int32_t { None = 0, Dance1 = 1, Dance2 = 2, Walk = 3, Swim = 4 };

    CivilianController() : BaseShootable(ShootableType::Props) { s_all.push_back(this); }
    ~CivilianController() override;

    int outfitIndex = 0;
    std::vector<engine::Ref<engine::GameObject>> outfits;
    bool startAnimationDelay = false;
    engine::Ref<engine::CapsuleCollider> capsuleCollider;
    AnimationName animationName = AnimationName::None;

    void Scary();
    void SetKinematic(bool value);
    bool IsTrigger() const { return _isTrigger; }
    float StartDelay() const { return _startAnimationDelay; }

    void OnEnemyShot(engine::Vec3 shootDirection, const engine::RaycastHit& hit) override;
    void SpawnDecal(const engine::RaycastHit&) override {}

    void Awake() override;
    void Start() override;
    const char* TypeName() const override { return "CivilianController"; }

    // Raised when a civilian is struck (the fire routine ends the level; tests listen).
    static inline engine::Event<CivilianController*> OnCivilianShot;
    // Every civilian that exists (the scope's warning looks only near them).
    static const std::vector<CivilianController*>& All() { return s_all; }
    // The colliders below the civilian (hidden ones too), gathered again only when a
    // collider entered the world or an object changed parents since.
    const std::vector<engine::Ref<engine::Collider>>& Colliders();

private:
    engine::Routine Activity(bool value);
    engine::Ref<engine::Animator> _animator;
    float _startAnimationDelay = 0;
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
    bool _isTrigger = false;
    std::vector<engine::Ref<engine::Collider>> _colliders;
    std::uint64_t _collidersAt = 0, _hierarchyAt = 0;
    static inline std::vector<CivilianController*> s_all;
};

// Ends the level as lost because a civilian was struck (GameManager, when there is one).
void LoseForCivilian();

}  // namespace game
