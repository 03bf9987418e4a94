#include "CombatFixture.hpp"

using namespace engine;
using namespace game;

TEST_F(CombatFixture, OneRayThroughTwoEnemiesKillsBothWithOneMultiKillBadge) {
    EnemyController* near = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
    EnemyController* far = SpawnEnemy("Characters/Enemy_Pistol", Vec3(0, 0, 14));
    // Through both heads: still a multi kill, not a head shot.
    auto hits = CastShot(Vec3(0, 1.76f, 0), Vec3(0, 0, 1));
    auto shot = ClassifyShot(hits);
    ASSERT_EQ(shot.enemies.size(), 2u);
    EXPECT_EQ(shot.enemies[0], near);
    EXPECT_EQ(shot.enemies[1], far);
    EXPECT_TRUE(shot.isMultiKill);
    EXPECT_FALSE(shot.isHeadShot);
    EXPECT_EQ(shot.Badge(), KillTextType::MultiKill);
    EXPECT_TRUE(shot.shootingEnemy);

    // The fire routine shows one badge per shot, over the first enemy processed.
    int badges = 0;
    KillTextController* badge = nullptr;
    for (const auto& h : shot.filteredHits) {
        auto* part = h.gameObject()->GetComponent<EnemyHit>();
        if (part && badges == 0) {
            badge = ShowKillText(TemplateRef{"Effects/KillText"}, part->enemyController->transform()->Position(),
                                 shot.Badge(), nullptr);
            ++badges;
        }
        BaseShootable::Find(h.gameObject())->OnEnemyShot(h.point, h);
    }
    EXPECT_TRUE(near->IsDead());
    EXPECT_TRUE(far->IsDead());
    EXPECT_EQ(Count(GameStatType::KillCount), 2);
    EXPECT_EQ(Count(GameStatType::Headshot), 2);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->Shown(), KillTextType::MultiKill);
    EXPECT_EQ(world.FindObjectsOfType<KillTextController>().size(), 1u);
    EXPECT_EQ(badge->spriteRenderer->spritePath, "Effects/Badges/MultiKill");
    EXPECT_NE(badge->spriteRenderer->sprite, nullptr);
}

TEST_F(CombatFixture, NearestBodyPartDecidesTheHeadShotAndDuplicateHitsAreDropped) {
    // Shooting across the enemy: arm first, then the chest behind it, never the head.
    EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
    auto side = ClassifyShot(CastShot(Vec3(-5, 1.4f, 10), Vec3(1, 0, 0)));
    ASSERT_EQ(side.enemies.size(), 1u);
    EXPECT_EQ(side.bodyParts[0], BodyPart::Arm);
    EXPECT_FALSE(side.isHeadShot);
    EXPECT_EQ(side.filteredHits.size(), 1u);  // the chest and the other arm are the same enemy
    EXPECT_GE(CastShot(Vec3(-5, 1.4f, 10), Vec3(1, 0, 0)).size(), 3u);
    (void)e;
}

TEST_F(CombatFixture, BadgeRisesGrowsFadesAndIsGoneAfterOneAndAHalfSeconds) {
    auto* cam = GameObject::Create("Cam");
    cam->transform()->SetPosition(Vec3(0, 2, -10));
    KillTextController* badge =
        ShowKillText(TemplateRef{"Effects/KillText"}, Vec3(0, 0, 0), KillTextType::HeadShot, cam->transform());
    ASSERT_NE(badge, nullptr);
    Ref<GameObject> go(badge->gameObject());
    EXPECT_NEAR(badge->transform()->Position().y, 2.15f, 1e-4f);
    EXPECT_NEAR(badge->transform()->LocalScale().x, 0.5f, 1e-4f);
    EXPECT_NEAR(glm::dot(badge->transform()->Forward(), -cam->transform()->Forward()), 1.0f, 1e-4f);
    EXPECT_EQ(badge->spriteRenderer->spritePath, "Effects/Badges/HeadShot");
    world.RunSeconds(0.5f);
    EXPECT_NEAR(badge->transform()->LocalScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(badge->transform()->Position().y, 3.0f, 1e-3f);
    EXPECT_NEAR(badge->spriteRenderer->color.a, 1.0f, 1e-3f);
    world.RunSeconds(0.45f);
    EXPECT_NEAR(badge->spriteRenderer->color.a, 0.0f, 1e-3f);
    world.RunSeconds(0.6f);
    EXPECT_FALSE(go);
    EXPECT_EQ(ShowKillText(TemplateRef{"Effects/KillText"}, Vec3(0.0f), KillTextType::None, nullptr), nullptr);
    EXPECT_THROW(badge = ShowKillText(TemplateRef{"Effects/KillText"}, Vec3(0.0f), static_cast<KillTextType>(7), nullptr),
                 std::out_of_range);
}

// The scope's civilian warning casts only when the shot ray passes near a civilian. The near
// test must never miss a civilian the cast would strike, whatever the pose: dancing, thrown
// as a ragdoll, a hidden part, or a collider added to the figure after the list was taken.
TEST_F(CombatFixture, ShotMayStrikeNeverMissesACivilianTheShotWouldStrike) {
    GameObject* go = SceneLoader::Instantiate("Characters/Civilian_Dancer");
    go->transform()->SetPosition(Vec3(0, 0, 10));
    auto* civ = go->GetComponent<CivilianController>();
    ASSERT_NE(civ, nullptr);
    ASSERT_FALSE(civ->Colliders().empty());
    world.RunSeconds(1.5f);
    auto struck = [&](const Vec3& from, const Vec3& dir) {
        for (const RaycastHit& h : CastShot(from, dir))
            if (BaseShootable::Find(h.gameObject()) == civ) return true;
        return false;
    };
    // Rays from a firing spot fanned across the figure and well wide of it.
    auto sweep = [&](const char* pose, int& struckCount, int& clearCount) {
        const Vec3 from(0.3f, 1.5f, -5);
        for (int i = -20; i <= 20; ++i)
            for (int j = -12; j <= 12; ++j) {
                const Vec3 target = Vec3(0.15f * static_cast<float>(i), 1.0f + 0.15f * static_cast<float>(j), 10);
                const Vec3 dir = glm::normalize(target - from);
                const bool may = ShotMayStrike(from, dir, civ->Colliders());
                if (struck(from, dir)) {
                    ++struckCount;
                    EXPECT_TRUE(may) << pose << ": a struck civilian was judged clear, ray " << i << "," << j;
                }
                clearCount += may ? 0 : 1;
            }
    };
    int struckCount = 0, clearCount = 0;
    sweep("dancing", struckCount, clearCount);
    EXPECT_GT(struckCount, 20);
    EXPECT_GT(clearCount, 500) << "the near test passes every ray";
    // Thrown by a blast: the limbs fly off the figure's root.
    civ->SetKinematic(false);
    for (auto* rb : go->GetComponentsInChildren<Rigidbody>()) rb->SetVelocity(Vec3(1.5f, 3, 0.5f));
    world.RunSeconds(0.4f);
    struckCount = 0;
    sweep("thrown", struckCount, clearCount);
    EXPECT_GT(struckCount, 5);
    // A hidden part is out of the world; a new part counts at once.
    auto* extra = GameObject::Create("Sign", go->transform());
    extra->transform()->SetPosition(Vec3(2.5f, 2.5f, 10));
    auto* box = extra->AddComponent<BoxCollider>();
    const Vec3 at = glm::normalize(Vec3(2.5f, 2.5f, 10) - Vec3(2.5f, 2.5f, 0));
    EXPECT_TRUE(ShotMayStrike(Vec3(2.5f, 2.5f, 0), at, civ->Colliders())) << "the new part was not seen";
    extra->SetActive(false);
    EXPECT_FALSE(ShotMayStrike(Vec3(2.5f, 2.5f, 0), at, civ->Colliders()));
    extra->SetActive(true);
    box->transform()->SetLocalScale(Vec3(1, 1, 1));
    extra->layer = kIgnoreRaycastLayer;  // the shot skips that layer
    EXPECT_FALSE(ShotMayStrike(Vec3(2.5f, 2.5f, 0), at, civ->Colliders()));
}
