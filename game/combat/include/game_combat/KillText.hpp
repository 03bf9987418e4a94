#pragma once
// Kill badges and how one shot is classified (each shot on its own; no combos).
#include <cstdint>
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_render/Components.hpp"
#include "game_combat/BaseShootable.hpp"

namespace game {

class EnemyController;

enum class KillTextType : std::int32_t { None = 0, MultiKill = 1, HeadShot = 2 };

// The world-space badge: rises above the enemy, grows, fades, gone after 1.5 s.
class KillTextController : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    // Badge pictures by content path: [0] head shot, [1] multi kill.
    std::vector<std::string> sprites;

    // Throws std::out_of_range naming "killTextType" for values outside the enum.
    void SetKillSprite(KillTextType killTextType, engine::Vec3 position, engine::Transform* cameraTransform);
    KillTextType Shown() const { return _shown; }
    // Raised for every badge put on screen (run reports count them).
    static inline engine::Event<KillTextType> OnBadgeShown;
    const char* TypeName() const override { return "KillTextController"; }

private:
    KillTextType _shown = KillTextType::None;
};

// What one shot's hit list means, as the fire routine computes it.
struct ShotClassification {
    std::vector<engine::RaycastHit> filteredHits;  // hits to act on: one (the nearest) per enemy
    std::vector<EnemyController*> enemies;         // distinct enemies, nearest first
    std::vector<BodyPart> bodyParts;               // each enemy's nearest body part
    bool isMultiKill = false;
    bool isHeadShot = false;
    bool shootingEnemy = false;
    bool isSwatter = false;
    bool isBaseShootable = false;
    // The badge for a delayed kill of this shot.
    KillTextType Badge() const {
        return isMultiKill ? KillTextType::MultiKill : isHeadShot ? KillTextType::HeadShot : KillTextType::None;
    }
};

// hits must be nearest first (as CastShot returns them).
ShotClassification ClassifyShot(const std::vector<engine::RaycastHit>& hits);

// The shot ray: at most 20 hits up to 200 units on the default ray-cast layers, nearest first.
std::vector<engine::RaycastHit> CastShot(const engine::Vec3& origin, const engine::Vec3& direction);
// Whether that ray could strike one of these colliders: false only when each of them is out
// of the world, on a layer the ray skips or clear of the ray by its bounding sphere.
bool ShotMayStrike(const engine::Vec3& origin, const engine::Vec3& direction,
                   const std::vector<engine::Ref<engine::Collider>>& colliders);

// Spawns the badge template at position (enemy root) facing the camera; null for None or a missing template.
KillTextController* ShowKillText(const engine::TemplateRef& badgeTemplate, engine::Vec3 position, KillTextType kind,
                                 engine::Transform* cameraTransform);

}  // namespace game
