/*
 * Shootable props are set off by calling OnEnemyShot on them directly, after a test has filled
 * their lists of enemies, civilians or other props. What the hit does at once is checked right
 * after the call, and the later effects after the world has been run on. The fixture's shared
 * records carry the outcome: stats for counted kills, deaths for enemies that report themselves,
 * groupDeaths for one report covering a whole list. They keep growing until cleared, so a test
 * that stages an earlier death or loops over cases empties them before the shot it measures.
 */
#include "CombatFixture.hpp"

using namespace engine;
using namespace game;

TEST_F(CombatFixture, ExplosiveKillsItsListedEnemiesAsOneMultipleKill) {
    EnemyController* a = SpawnEnemy("Characters/Enemy_Rifle", Vec3(2, 0, 10));
    EnemyController* b = SpawnEnemy("Characters/Enemy_Pistol", Vec3(-2, 0, 10));
    EnemyController* gone = SpawnEnemy("Characters/Enemy_Rifle", Vec3(30, 0, 10));
    GameObject* barrel = SceneLoader::Instantiate("Props/ExplosiveBarrel");
    barrel->transform()->SetPosition(Vec3(0, 0, 10));
    auto* ex = barrel->GetComponent<ExplosionTrigger>();
    ex->enemyControllers = {a, b, gone};
    // One listed enemy died earlier and its controller is already removed.
    gone->Hit(Vec3(0.0f), RaycastHit{}, BodyPart::Body, false);
    // This outlasts the 1.25 s a dead enemy's controller stays, so the third list entry turns null
    // and that enemy's own report lands before the records are cleared.
    world.RunSeconds(1.4f);
    deaths.clear();
    stats.clear();
    ASSERT_FALSE(ex->enemyControllers[2]);
    world.Frame(1.0f / 60);

    float hipsY = a->transform()->Find("hips")->Position().y;
    // Taken now because the controller behind a is gone after the 2 s run below, while the figure
    // stays and its hips can still be read.
    Ref<GameObject> aRoot(a->gameObject());
    // At x = 0 the ray passes between the enemies at x = 2 and x = -2 and meets the barrel at z =
    // 10.
    auto hits = CastShot(Vec3(0, 0.5f, 0), Vec3(0, 0, 1));
    ASSERT_FALSE(hits.empty());
    auto* s = BaseShootable::Find(hits[0].gameObject());
    ASSERT_EQ(s, ex);
    s->OnEnemyShot(Vec3(0, 0, 1), hits[0]);
    EXPECT_TRUE(a->IsDead());
    EXPECT_TRUE(b->IsDead());
    // Three enemies are listed but two are counted: the entry that is already null adds no kill.
    EXPECT_EQ(Count(GameStatType::KillCount), 2);
    EXPECT_EQ(Count(GameStatType::Explosion), 2);
    s->OnEnemyShot(Vec3(0, 0, 1), hits[0]);  // once only
    EXPECT_EQ(Count(GameStatType::Explosion), 2);

    world.RunSeconds(2.0f);
    EXPECT_TRUE(deaths.empty());
    ASSERT_EQ(groupDeaths.size(), 1u);
    // The report keeps the length of the list, so the null entry makes it 3 although 2 died.
    EXPECT_EQ(groupDeaths[0].size(), 3u);
    EXPECT_LT(aRoot->transform()->Find("hips")->Position().y, hipsY);
}

TEST_F(CombatFixture, ExplosivesListingEachOtherGoOffOnceAndThrowCivilians) {
    GameObject* b1 = SceneLoader::Instantiate("Props/ExplosiveBarrel");
    GameObject* b2 = SceneLoader::Instantiate("Props/GasTank");
    b2->transform()->SetPosition(Vec3(3, 0, 0));
    auto* e1 = b1->GetComponent<ExplosionTrigger>();
    auto* e2 = b2->GetComponent<ExplosionTrigger>();
    // The lists form a loop, e1 to e2 and back to e1. The shot below returns only if a prop that
    // has gone off ignores being set off again.
    e1->otherShootables = {e2};
    e2->otherShootables = {e1};
    GameObject* civ = SceneLoader::Instantiate("Characters/Civilian_Walker");
    civ->transform()->SetPosition(Vec3(1, 0, 2));
    e1->civilianControllers = {civ->GetComponent<CivilianController>()};
    world.Frame(1.0f / 60);
    RaycastHit h;
    h.point = Vec3(0, 0.5f, 0);
    e1->OnEnemyShot(Vec3(0, 0, 1), h);
    EXPECT_TRUE(e1->IsTrigger());
    // No frame has run since the shot, so the second prop is set off within the same call.
    EXPECT_TRUE(e2->IsTrigger());
    EXPECT_TRUE(Ragdoll::IsSimulated(civ));
    EXPECT_FALSE(gm->isGameOver);
    world.RunSeconds(0.5f);
    EXPECT_FALSE(world.FindObjectsOfType<ParticleSystem>().empty());
}

TEST_F(CombatFixture, ContainerDropsAndEachEnemyReportsItsOwnDeath) {
    EnemyController* a = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 0));
    GameObject* go = SceneLoader::Instantiate("Props/Container");
    auto* c = go->GetComponent<Container>();
    c->enemyControllers = {a};
    c->OnEnemyShot(Vec3(0, 0, 1), RaycastHit{});
    // Unlike a blast, the container does not kill on the shot: the rope is hidden at once, and the
    // enemy dies some time in the next 0.3 s.
    EXPECT_FALSE(a->IsDead());
    EXPECT_FALSE(go->transform()->Find("RopeL")->gameObject()->ActiveSelf());
    world.RunSeconds(0.3f);
    EXPECT_TRUE(a->IsDead());
    EXPECT_EQ(Count(GameStatType::Explosion), 1);
    // Even a death at the very end of the 0.3 s has its 1.25 s delay covered by this run.
    world.RunSeconds(1.3f);
    EXPECT_EQ(deaths.size(), 1u);
    EXPECT_TRUE(groupDeaths.empty());
}

TEST_F(CombatFixture, SwatterOnDeadEnemiesStillReleasesTheShot) {
    EnemyController* a = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 0));
    GameObject* go = SceneLoader::Instantiate("Props/Swatter");
    auto* sw = go->GetComponent<SwatterShootable>();
    sw->affectedEnemies = {a};
    world.Frame(1.0f / 60);
    EXPECT_FALSE(go->transform()->Find("Sparks")->gameObject()->ActiveSelf());
    EXPECT_EQ(sw->FirstAffectedEnemy(), a);
    sw->OnEnemyShot(Vec3(0.0f), RaycastHit{});
    EXPECT_TRUE(go->transform()->Find("Sparks")->gameObject()->ActiveSelf());
    world.RunSeconds(1.3f);
    EXPECT_EQ(deaths.size(), 1u);  // a real death reports itself
    EXPECT_TRUE(groupDeaths.empty());

    // Hit again: nobody new dies, yet a report comes so the scope is released.
    sw->OnEnemyShot(Vec3(0.0f), RaycastHit{});
    // The count stays at 1 from the first hit, since the second finds a null entry in
    // affectedEnemies.
    EXPECT_EQ(Count(GameStatType::Explosion), 1);  // the controller is gone by now
    world.RunSeconds(1.3f);
    // With no enemy left to report its own death, the prop sends the group report itself. The
    // first hit sent none.
    EXPECT_EQ(groupDeaths.size(), 1u);
}

TEST_F(CombatFixture, PropAnalyticsNameCarriesTheLevel) {
    auto* lc = GameObject::Create("LC")->AddComponent<LevelController>();
    world.Frame(1.0f / 60);
    lc->SetCurrentLevel(7);
    std::vector<std::string> tracked;
    // The callback holds a reference to the local vector, so it must be taken out before the test
    // ends.
    Attribution::SetService([&](const std::string& t) { tracked.push_back(t); });
    GameObject* go = SceneLoader::Instantiate("Props/ExplosiveBarrel");
    auto* ex = go->GetComponent<ExplosionTrigger>();
    ex->adjustEventKey = "tok123";
    // The game manager mutes the log, and the capture below needs the lines to be written.
    Log::SetEnabled(true);
    LogCapture capture;
    ex->OnEnemyShot(Vec3(0, 0, 1), RaycastHit{});
    // Placed ahead of the ASSERT, which leaves the test on failure and would keep a callback to a
    // dead vector.
    Attribution::SetService(nullptr);
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0], "tok123");
    EXPECT_TRUE(capture.Contains("explosive_kill_level7"));
}

// A barrel counts its kills as explosion kills, a vehicle part does not; both report the
// group's death once, 1.25 s of game time after the blast.
TEST_F(CombatFixture, BlastCountsExplosionKillsByKindAndReportsTheGroupAfterOneAndAQuarterSeconds) {
    struct Case {
        const char* prop;
        int explosionKills;
    } cases[] = {{"Props/ExplosiveBarrel", 2}, {"Props/VehicleFuelTank", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        // The first case puts its enemies at x = 2 and -2, the second at 42 and 38.
        float x = c.explosionKills ? 0.0f : 40.0f;  // the second case stands apart from the first's debris
        EnemyController* a = SpawnEnemy("Characters/Enemy_Rifle", Vec3(x + 2, 0, 10));
        EnemyController* b = SpawnEnemy("Characters/Enemy_Pistol", Vec3(x - 2, 0, 10));
        GameObject* prop = SceneLoader::Instantiate(c.prop);
        prop->transform()->SetPosition(Vec3(x, 0, 10));
        world.Frame(1.0f / 60);
        auto* s = prop->GetComponent<BaseShootable>();
        ASSERT_NE(s, nullptr);
        // The enemy list belongs to the derived types and not to BaseShootable, so the cast that
        // fits the prop fills it and the other gives null.
        if (auto* ex = dynamic_cast<ExplosionTrigger*>(s)) ex->enemyControllers = {a, b};
        if (auto* vp = dynamic_cast<VehiclePartTrigger*>(s)) vp->enemyControllers = {a, b};
        // Without this the second case would also count the kills and the group report of the
        // first.
        stats.clear();
        deaths.clear();
        groupDeaths.clear();
        RaycastHit hit;
        hit.point = prop->transform()->Position();
        s->OnEnemyShot(Vec3(0, 0, 1), hit);
        EXPECT_TRUE(a->IsDead());
        EXPECT_TRUE(b->IsDead());
        EXPECT_EQ(Count(GameStatType::KillCount), 2);
        EXPECT_EQ(Count(GameStatType::Explosion), c.explosionKills);
        // Steps of 0.01 s put the two checks at 1.20 s and 1.30 s, one on either side of the 1.25
        // s delay.
        world.RunSeconds(1.2f, 1.0f / 100);
        EXPECT_TRUE(groupDeaths.empty()) << "reported before 1.25 s";
        world.RunSeconds(0.1f, 1.0f / 100);
        ASSERT_EQ(groupDeaths.size(), 1u);
        EXPECT_EQ(groupDeaths[0].size(), 2u);
        EXPECT_TRUE(deaths.empty()) << "a blast reports its enemies as one group";
    }
}
