/*
 * Runs the bullet-time sequence from shot to hit and checks the cameras, the time scale and the
 * clean-up. A fixture loads the controller and fires a bullet at a spawned enemy; the tests then
 * advance the world until the last camera is active and until the sequence has ended. Time
 * settings are shared by the whole program, so the tests note them first and expect the same
 * values back. The final tests cover the path check of the enemy rig and the two components that
 * change the time scale.
 */
#include "CombatFixture.hpp"

using namespace engine;
using namespace game;

namespace {
struct BulletTimeFixture : CombatFixture {
    BulletTimeController* bt = nullptr;
    GameObject* scope = nullptr;
    void SetUp() override {
        // The base fixture goes first, as the effects are instantiated into the world it prepares.
        CombatFixture::SetUp();
        GameObject* go = SceneLoader::Instantiate("Effects/BulletTime");
        ASSERT_NE(go, nullptr);
        bt = go->GetComponent<BulletTimeController>();
        scope = GameObject::Create("ScopeCanvas");
        // Stands in for the scope overlay, which the controller hides while a sequence runs and
        // shows again at its end.
        bt->scopeCanvas = scope;
    }
    // The character's part: a bullet from the gun towards the struck limb.
    Bullet* FireAt(EnemyController* e, Vec3 from, EnemyController* lookAt = nullptr) {
        auto* gun = GameObject::Create("Gun");
        Vec3 target = Aim(e, "chest");
        gun->transform()->SetPositionAndRotation(from, Math::LookRotation(glm::normalize(target - from)));
        // The cast uses the same line as the gun's aim, and its first hit is passed on as the
        // shot's target.
        auto hits = CastShot(from, target - from);
        EXPECT_FALSE(hits.empty());
        auto* s = BaseShootable::Find(hits[0].gameObject());
        s->StopAnimation();
        return bt->FireBullet(TemplateRef{"Effects/Bullet"}, gun->transform(), 15, hits[0], lookAt);
    }
};
}  // namespace

TEST_F(BulletTimeFixture, BossShotFliesSlowsAtTheTargetAndEndsAtNormalSpeed) {
    EnemyController* boss = SpawnEnemy("Characters/Enemy_Boss", Vec3(0, 0, 25));
    // Saved before the shot, since the sequence alters the time settings.
    const float fixedBefore = Time::fixedDeltaTime, maxBefore = Time::maximumDeltaTime;
    Bullet* bullet = FireAt(boss, Vec3(0, 1.5f, 0));
    ASSERT_NE(bullet, nullptr);
    ASSERT_TRUE(bt->IsRunning());
    EXPECT_TRUE(bt->cameraBrain->ActiveSelf());
    EXPECT_FALSE(scope->ActiveSelf());
    ASSERT_NE(bt->dollyInstance.Get(), nullptr);
    EXPECT_GT(bt->dollyInstance->cart->speed, 0.0f);

    // In flight: the visual spins, the cart rides the track that travels with the bullet.
    Quat spin0 = bullet->visualTransform->LocalRotation();
    float cart0 = bt->dollyInstance->cart->position;
    world.RunSeconds(0.5f);
    // For unit quaternions the absolute dot product is 1 when the orientation is unchanged, also
    // if the sign has flipped. Below 0.999 means a turn of more than about 5 degrees.
    EXPECT_LT(std::abs(glm::dot(spin0, bullet->visualTransform->LocalRotation())), 0.999f);
    EXPECT_GT(bt->dollyInstance->cart->position, cart0);
    EXPECT_FALSE(boss->IsDead());

    world.RunUntil([&] { return bt->isLastCameraActive; }, 10.0f);
    // The wait can end at its limit without the condition being met, so it is checked again before
    // the slow-motion values are read.
    ASSERT_TRUE(bt->isLastCameraActive);
    EXPECT_FLOAT_EQ(Time::timeScale, 0.25f);
    // The fixed step shrinks with the time scale, by the same factor of four.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, fixedBefore / 4);
    // Look target: the struck limb.
    ASSERT_NE(bt->dollyInstance.Get(), nullptr);
    EXPECT_EQ(bt->dollyInstance->virtualCamera->lookAt.Get(), bullet->hitTransform.Get());

    world.RunUntil([&] { return !bt->IsRunning(); }, 10.0f);
    EXPECT_TRUE(boss->IsDead());  // the bullet delivered the hit
    EXPECT_EQ(Time::timeScale, 1.0f);
    // Compared exactly: the end of the sequence has to give back the earlier value, not one that
    // is merely close after rounding.
    EXPECT_EQ(Time::fixedDeltaTime, fixedBefore);
    EXPECT_EQ(Time::maximumDeltaTime, maxBefore);
    EXPECT_FALSE(bt->cameraBrain->ActiveSelf());
    EXPECT_TRUE(scope->ActiveSelf());
    // One more frame runs before the search, after which no bullet may be left.
    world.Frame(1.0f / 60);
    EXPECT_TRUE(world.FindObjectsOfType<Bullet>(true).empty());
}

TEST_F(BulletTimeFixture, WithoutATargetSetupTimeIsNotSlowedAndTheStepDoesNotDrift) {
    // With no setups for the target, the sequence still reaches its last camera but must leave the
    // time scale alone.
    bt->enemyTrackingSetup.clear();
    const float fixedBefore = Time::fixedDeltaTime;
    // The same controller is used three times, so a small error in restoring the step would build
    // up from round to round.
    for (int round = 0; round < 3; ++round) {
        EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(round * 4.0f, 0, 20));
        // The enemy may be destroyed during the run, so it is held by a reference that can be
        // tested for that instead of the raw pointer.
        engine::Ref<EnemyController> enemy(e);
        FireAt(e, Vec3(round * 4.0f, 1.5f, 0));
        ASSERT_TRUE(bt->IsRunning());
        world.RunUntil([&] { return bt->isLastCameraActive; }, 10.0f);
        EXPECT_EQ(Time::timeScale, 1.0f);
        world.RunUntil([&] { return !bt->IsRunning(); }, 10.0f);
        EXPECT_EQ(Time::timeScale, 1.0f);
        EXPECT_EQ(Time::fixedDeltaTime, fixedBefore) << "round " << round;
        // A dead enemy's controller goes 1.25 s after the hit; either way it was killed.
        EXPECT_TRUE(!enemy || enemy->IsDead());
    }
}

TEST_F(BulletTimeFixture, SetupsAreChosenByDistanceWithStrictBounds) {
    EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 20));
    auto* bulletGo = SceneLoader::Instantiate("Effects/Bullet");
    Bullet* bullet = bulletGo->GetComponent<Bullet>();
    // Leaves one setup, so its bounds alone decide whether the sequence starts.
    bt->bulletTackingSetup.resize(1);
    auto& only = bt->bulletTackingSetup[0];
    Vec3 target(0, 0, 20);
    // The distance is 20. Both bounds are exclusive, so 20..30 and 10..20 refuse it while
    // 19.9..20.1 accepts it.
    for (auto [lo, hi, ok] : {std::tuple{20.0f, 30.0f, false}, std::tuple{10.0f, 20.0f, false},
                              std::tuple{19.9f, 20.1f, true}}) {
        only.minDistance = lo;
        only.maxDistance = hi;
        bool started = bt->StartSequence(bullet, target, false, nullptr);
        EXPECT_EQ(started, ok) << lo << ".." << hi;
        EXPECT_EQ(bt->activeBullet.Get() != nullptr, ok);
        // Drop what a started sequence built before the next case.
        if (started) {
            bt->ChangeCamera();
            world.RunUntil([&] { return !bt->IsRunning(); }, 10.0f);
            // The earlier bullet was used up by its sequence, so later cases need a new one.
            bulletGo = SceneLoader::Instantiate("Effects/Bullet");
            bullet = bulletGo->GetComponent<Bullet>();
        }
    }
    EXPECT_EQ(Time::timeScale, 1.0f);
    (void)e;
}

TEST_F(BulletTimeFixture, EnemyTrackRefusesARoomWithExcludedLayers) {
    auto* go = SceneLoader::Instantiate("Effects/TargetTrack_Front");
    auto* rig = go->GetComponent<RigcamEnemyPathController>();
    auto* target = GameObject::Create("Target");
    target->transform()->SetPosition(Vec3(50, 0, 50));
    // Quat takes w first, so this is the identity: no rotation. With nothing nearby the path is
    // clear.
    EXPECT_TRUE(rig->CheckIfPathISClear(target->transform(), 10, Quat(1, 0, 0, 0)));
    auto* wall = GameObject::Create("Wall");
    wall->layer = 9;
    wall->AddComponent<BoxCollider>();
    // Two units from the target. The wall is moved after its collider was added, so the check has
    // to use the current position.
    wall->transform()->SetPosition(Vec3(50, 1, 48));
    EXPECT_FALSE(rig->CheckIfPathISClear(target->transform(), 10, Quat(1, 0, 0, 0)));
    // The shift binds more tightly than the &, so this is 512 & 0 = 0.
    wall->layer = 1 << 9 & 0;  // layer 0 is not excluded
    EXPECT_TRUE(rig->CheckIfPathISClear(target->transform(), 10, Quat(1, 0, 0, 0)));
}

TEST_F(CombatFixture, TimeScalePairsAndTimeControllerClimbsBack) {
    auto* go = GameObject::Create("Time");
    auto* tsc = go->AddComponent<TimeScaleController>();
    EXPECT_FLOAT_EQ(tsc->newTimeScale, 0.25f);
    const float fixed = Time::fixedDeltaTime;
    tsc->SpeedUpTime();  // unpaired speed-up: no drift
    EXPECT_EQ(Time::fixedDeltaTime, fixed);
    tsc->SlowDownTime();
    tsc->SlowDownTime();
    // Two slow-downs in a row count as one: a quarter of the step, not a sixteenth. A single
    // speed-up then restores it.
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime, fixed / 4);
    tsc->SpeedUpTime();
    EXPECT_EQ(Time::fixedDeltaTime, fixed);

    auto* tc = GameObject::Create("TC")->AddComponent<TimeController>();
    world.Frame(1.0f / 60);
    EXPECT_EQ(TimeController::Instance(), tc);
    Time::timeScale = 0.25f;
    world.RunSeconds(1.0f, 0.05f);
    // The scale climbs by about 0.5 per second: 0.25 + 0.5 = 0.75. The tolerance covers one step
    // of 0.05 s, which is worth 0.025. After another second it would be 1.25, so it must be held
    // at 1.
    EXPECT_NEAR(Time::timeScale, 0.75f, 0.03f);
    world.RunSeconds(1.0f, 0.05f);
    EXPECT_EQ(Time::timeScale, 1.0f);
    tc->StopGame();
    world.RunSeconds(0.5f);
    // The climb must not lift the scale while the game is stopped.
    EXPECT_EQ(Time::timeScale, 0.0f);
    tc->ResumeGame();
    // Resuming sets the full scale at once; no frame runs in between.
    EXPECT_EQ(Time::timeScale, 1.0f);
}
