/*
 * Works out what a shot hits and shows the badge for it. ShotMayStrike is a cheap advance test,
 * CastShot performs the real ray cast and returns hits ordered by distance, and ClassifyShot
 * reduces hits to enemies, body parts and flags. ShowKillText spawns a badge from a template, and
 * SetKillSprite animates it and schedules its removal. Classification keeps the first hit per
 * enemy, so it depends on the order CastShot provides.
 */
#include "game_combat/KillText.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_physics/Collider.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_combat/EnemyParts.hpp"
#include "game_combat/Props.hpp"

namespace game {

using namespace engine;

void KillTextController::SetKillSprite(KillTextType killTextType, Vec3 position, Transform* cameraTransform) {
    int pick = -1;
    switch (killTextType) {
        case KillTextType::MultiKill: pick = 1; break;
        case KillTextType::HeadShot: pick = 0; break;
        case KillTextType::None: break;
        default: throw std::out_of_range("killTextType");
    }
    _shown = killTextType;
    SpriteRenderer* sr = spriteRenderer.Get();
    // With None, or a sprite list too short for the index, the template's own picture stays.
    if (pick >= 0 && sr && pick < static_cast<int>(sprites.size())) {
        sr->spritePath = sprites[pick];
        sr->sprite = Assets::LoadImage(sprites[pick]);
    }
    if (cameraTransform) transform()->SetRotation(Math::LookRotation(-cameraTransform->Forward()));
    transform()->SetPosition(position + Vec3(0, 2.15f, 0));
    transform()->SetLocalScale(Vec3(0.5f));

    Tween::Scale(transform(), Vec3(1.0f), 0.25f);
    Tween::Move(transform(), position + Vec3(0, 3.0f, 0), 0.45f);
    if (sr) {
        Ref<SpriteRenderer> r(sr);
        float startAlpha = sr->color.a;
        // The fade runs from 0.55 to 0.85 s, after the rise has ended at 0.45 s and before the
        // badge is destroyed at 1.5 s. The handle covers a renderer that disappears earlier.
        Tween::Value(startAlpha, 0.0f, 0.3f, [r](float a) {
            if (SpriteRenderer* s = r.Get()) s->color.a = a;
        }).SetDelay(0.55f).SetTarget(sr);
    }
    Destroy(gameObject(), 1.5f);
}

KillTextController* ShowKillText(const TemplateRef& badgeTemplate, Vec3 position, KillTextType kind, Transform* cameraTransform) {
    if (kind == KillTextType::None) return nullptr;
    GameObject* go = SpawnTemplate(badgeTemplate, position, Quat(1, 0, 0, 0));
    if (!go) return nullptr;
    auto* badge = go->GetComponent<KillTextController>();
    if (!badge) {
        Destroy(go);
        return nullptr;
    }
    badge->SetKillSprite(kind, position, cameraTransform);
    KillTextController::OnBadgeShown.Raise(kind);
    return badge;
}

ShotClassification ClassifyShot(const std::vector<RaycastHit>& hits) {
    ShotClassification out;
    out.filteredHits.reserve(hits.size());
    for (const RaycastHit& hit : hits) {
        GameObject* go = hit.gameObject();
        if (!go) continue;
        bool keep = true;
        if (auto* part = go->GetComponent<EnemyHit>()) {
            EnemyController* enemy = part->enemyController.Get();
            if (enemy) {
                // With sorted input the part kept for an enemy is the nearest one. Hits on A's
                // head, A's chest and B's body give two enemies, the parts Head and Body, and two
                // kept hits.
                if (std::find(out.enemies.begin(), out.enemies.end(), enemy) != out.enemies.end()) {
                    keep = false;
                } else {
                    out.enemies.push_back(enemy);
                    out.bodyParts.push_back(part->bodyPart);
                }
            }
        }
        if (go->GetComponentInParent<EnemyController>()) out.shootingEnemy = true;
        if (go->GetComponent<SwatterShootable>()) out.isSwatter = true;
        if (go->GetComponent<BaseShootable>()) out.isBaseShootable = true;
        if (keep) out.filteredHits.push_back(hit);
    }
    out.isMultiKill = out.enemies.size() > 1;
    // A multi-kill takes precedence, so a head among the parts of several enemies does not set
    // isHeadShot.
    if (!out.isMultiKill)
        out.isHeadShot = std::find(out.bodyParts.begin(), out.bodyParts.end(), BodyPart::Head) != out.bodyParts.end();
    return out;
}

namespace {
constexpr float kShotRange = 200.0f;
}  // namespace

std::vector<RaycastHit> CastShot(const Vec3& origin, const Vec3& direction) {
    std::vector<RaycastHit> hits;
    Physics::RaycastNonAlloc(origin, direction, hits, 20, kShotRange);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    hits.erase(std::remove_if(hits.begin(), hits.end(), [](const RaycastHit& h) { return h.collider == nullptr; }), hits.end());
    return hits;
}

// Tests a bounding sphere per collider against the ray. False rules the listed colliders out; true
// only means that one might be hit, so the real cast still has to decide.
bool ShotMayStrike(const Vec3& origin, const Vec3& direction, const std::vector<Ref<Collider>>& colliders) {
    const float len = glm::length(direction);
    // Written as a negation so that a NaN length is turned away as well.
    if (!(len > 1e-12f)) return false;  // no ray: the cast hits nothing either
    const Vec3 dir = direction / len;
    for (const Ref<Collider>& ref : colliders) {
        Collider* c = ref.Get();
        if (!c || !c->Enabled() || !c->gameObject()->ActiveInHierarchy()) continue;  // out of the world
        const int layer = c->gameObject()->layer;
        if (layer >= 0 && layer < 32 && !((static_cast<unsigned>(Physics::DefaultRaycastLayers) >> layer) & 1u)) continue;
        Transform* t = c->transform();
        const Vec3 s = glm::abs(t->LossyScale());
        const float grow = std::max({s.x, s.y, s.z});
        float r = 0;
        // The same sizes the physics world builds the shapes from.
        switch (c->Shape()) {
            // Half the diagonal reaches the corners in any rotation: a 2 by 1 by 2 box at scale 1
            // has a diagonal of 3, so r is 1.5.
            case ColliderShape::Box: r = 0.5f * glm::length(static_cast<BoxCollider*>(c)->size * s); break;
            case ColliderShape::Sphere: r = std::fabs(static_cast<SphereCollider*>(c)->radius) * grow; break;
            case ColliderShape::Capsule: {
                auto* cap = static_cast<CapsuleCollider*>(c);
                r = std::max(std::fabs(cap->radius), 0.5f * std::fabs(cap->height)) * grow;
                break;
            }
            case ColliderShape::Mesh: return true;  // no cheap bound
        }
        r = r * 1.01f + 0.05f;  // wide of rounding and margins
        const Vec3 at = t->TransformPoint(c->center);
        // Finds the closest point on the ray, held within its length: a collider behind the origin
        // is measured from the origin, and one beyond 200 units from the far end.
        const float along = std::clamp(glm::dot(at - origin, dir), 0.0f, kShotRange);
        const Vec3 off = at - (origin + dir * along);
        if (glm::dot(off, off) <= r * r) return true;
    }
    return false;
}

}  // namespace game
