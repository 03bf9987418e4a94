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
