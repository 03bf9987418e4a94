/*
 * Exercises enemies and civilians built from content templates: their colliders and validation,
 * death by hit zone, firing rhythm, cover, weapon visibility and the look that sets the two groups
 * apart. Most tests follow one path: spawn, set public fields, call Init again where a field is
 * read there, then shoot or take cover and step the world. Outcomes are read from the figure
 * itself and from the fixture's recorders. Those recorders keep growing through a test, so loops
 * must either clear them or expect totals.
 */
#include "CombatFixture.hpp"

using namespace engine;
using namespace game;

namespace {
// Sets the burst rhythm that Init draws at random.
struct RhythmEnemy : EnemyController {
    // Call this after Init, whose own draw would otherwise replace the values.
    void Set(int shots, float rate, float delay) {
        _bulletCount = shots;
        _fireRate = rate;
        _delay = delay;
    }
};
}  // namespace

TEST_F(CombatFixture, EveryEnemyTemplateIsValidAndHasHeadBodyArmAndLegColliders) {
    for (const char* name : {"Characters/Enemy_Rifle", "Characters/Enemy_Pistol", "Characters/Enemy_Boss",
                             "Characters/Enemy_Swimmer"}) {
        EnemyController* e = SpawnEnemy(name, Vec3(0.0f));
        ASSERT_NE(e, nullptr);
        // Validate returns one text per problem, and an empty list means valid data. The first
        // problem is printed on failure.
        EXPECT_TRUE(e->Validate().empty()) << name << ": " << (e->Validate().empty() ? "" : e->Validate()[0]);
        EXPECT_EQ(e->gameObject()->tag, "Enemy");
        // A set merges repeated parts, such as two arms, so a size of 4 means four different parts
        // were found.
        std::set<BodyPart> parts;
        for (EnemyHit* h : e->gameObject()->GetComponentsInChildren<EnemyHit>()) {
            EXPECT_EQ(h->enemyController.Get(), e) << name;
            EXPECT_NE(h->GetComponent<Collider>(), nullptr) << name;
            // Forces do not move a kinematic body, so the limbs follow the pose while the enemy
            // lives.
            EXPECT_TRUE(h->GetComponent<Rigidbody>()->isKinematic) << name;
            parts.insert(h->bodyPart);
        }
        EXPECT_EQ(parts.size(), 4u) << name;
        EXPECT_NE(e->SelectedWeapon(), nullptr) << name;
        // Which idle pose is chosen is left open; one of these four flags has to be on.
        EXPECT_EQ(e->animationController->GetBool("Idle1") || e->animationController->GetBool("Idle2") ||
                      e->animationController->GetBool("Idle3") || e->animationController->GetBool("Swim"),
                  true)
            << name;
        // Removed at once, so the next template does not share the same spot.
        DestroyImmediate(e->gameObject());
    }
}

TEST_F(CombatFixture, ValidationNamesBrokenEnemyData) {
    EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0.0f));
    e->weapons.clear();
    e->outfitIndex = 5;
    Destroy(e->GetComponent<EnemyPatrolling>());
    // The frame lets the requested destruction happen; Validate must look after the component is
    // gone.
    world.Frame(1.0f / 60);
    auto problems = e->Validate();
    // A fatal check, because the lines below index three entries. They also fix the order of the
    // problems.
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("weapons"), std::string::npos);
    EXPECT_NE(problems[1].find("outfitIndex"), std::string::npos);
    EXPECT_NE(problems[2].find("EnemyPatrolling"), std::string::npos);
}

// One aimed shot and the headshot count it must raise. The rays run along +Z, so x and y of the
// start point choose the limb.
struct PartCase {
    const char* name;
    Vec3 from;
    int headshots;
};

TEST_F(CombatFixture, HeadShotRaisesKillAndHeadshotStatisticsOtherPartsOnlyKill) {
    const PartCase cases[] = {
        {"head", {0, 1.76f, 0}, 1},
        {"chest", {0, 1.43f, 0}, 0},
        {"arm", {0.21f, 1.4f, 0}, 0},
        {"leg", {0.13f, 0.6f, 0}, 0},
    };
    for (const auto& c : cases) {
        // Count sums everything recorded so far, so without this the second case would see 2 kills
        // instead of 1.
        stats.clear();
        EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
        auto shot = Shoot(c.from, Vec3(0, 0, 1));
        ASSERT_EQ(shot.enemies.size(), 1u) << c.name;
        EXPECT_TRUE(e->IsDead()) << c.name;
        EXPECT_EQ(Count(GameStatType::KillCount), 1) << c.name;
        EXPECT_EQ(Count(GameStatType::Headshot), c.headshots) << c.name;
        EXPECT_EQ(shot.isHeadShot, c.headshots == 1) << c.name;
        EXPECT_EQ(shot.Badge(), c.headshots ? KillTextType::HeadShot : KillTextType::None) << c.name;
        // A body left standing here would be in the way of the next case's ray.
        DestroyImmediate(e->gameObject());
    }
}

// Death has two stages. The hit itself starts the ragdoll, drops the weapon and stops the
// animator. The hub hears of it 1.25 s later, after which the controller goes and the body
// remains.
TEST_F(CombatFixture, DeathRagdollsDropsTheWeaponAndReportsAfterOnePointTwoFiveSeconds) {
    EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
    // The Ref turns false once the controller is destroyed, when e may no longer be used. The root
    // and weapon are fetched now for the same reason.
    Ref<EnemyController> ref(e);
    GameObject* root = e->gameObject();
    GameObject* weapon = e->SelectedWeapon();
    Shoot(Vec3(0, 1.43f, 0), Vec3(0, 0, 1));
    EXPECT_TRUE(Ragdoll::IsSimulated(root));
    EXPECT_EQ(weapon->transform()->Parent(), nullptr);
    EXPECT_NE(weapon->GetComponent<Rigidbody>(), nullptr);
    EXPECT_FALSE(e->animationController->animator->Enabled());
    // A second hit changes nothing.
    e->Hit(Vec3(0, 0, 1), RaycastHit{}, BodyPart::Head, false);
    EXPECT_EQ(Count(GameStatType::KillCount), 1);
    EXPECT_EQ(Count(GameStatType::Headshot), 0);
    // 1.2 s is just short of the 1.25 s delay; the 0.1 s added below makes 1.3 s and passes it.
    world.RunSeconds(1.2f);
    EXPECT_TRUE(deaths.empty());
    world.RunSeconds(0.1f);
    ASSERT_EQ(deaths.size(), 1u);
    // One more frame lets the controller's removal take effect after the report.
    world.Frame(1.0f / 60);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(root->GetComponentsInChildren<EnemyHit>().empty());
    EXPECT_TRUE(root->IsAlive());  // the body stays
    // The hips are measured because they are a limb that the ragdoll moves.
    float y0 = root->transform()->Find("hips")->Position().y;
    world.RunSeconds(1.0f);
    EXPECT_LT(root->transform()->Find("hips")->Position().y, y0);  // it falls
}

TEST_F(CombatFixture, WallSplatterSkipsEnemiesAndNeedsAWallWithinSevenUnits) {
    // The second enemy stands only 2 units behind the first, well within the splatter range, so
    // distance cannot be what rules it out.
    EnemyController* front = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
    EnemyController* behind = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 12));
    (void)behind;
    Shoot(Vec3(0, 1.43f, 0), Vec3(0, 0, 1));
    EXPECT_FALSE(front->IsSplatBlood());  // only another enemy behind

    auto* wall = GameObject::Create("Wall");
    wall->AddComponent<BoxCollider>()->size = Vec3(10, 10, 0.5f);
    // Centred at z = 16 and 0.5 thick, the wall has its near face at 15.75, which is 5.75 behind
    // the enemy at z = 10 and so inside 7. At x = 20 it lies clear of the first pair: it spans x
    // from 15 to 25.
    wall->transform()->SetPosition(Vec3(20, 0, 16));
    EnemyController* third = SpawnEnemy("Characters/Enemy_Rifle", Vec3(20, 0, 10));
    Shoot(Vec3(20, 1.43f, 0), Vec3(0, 0, 1));
    EXPECT_TRUE(third->IsSplatBlood());
}

TEST_F(CombatFixture, BurstsFollowRateAndDelayAndStopAfterGameOver) {
    GameObject* go = GameObject::Create("Enemy");
    // A bare controller without a template, so the test sets armed by hand instead of giving it a
    // weapon.
    auto* e = go->AddComponent<RhythmEnemy>();
    world.Frame(0.01f);
    e->Init();
    e->armed = true;
    e->CoverFacing(nullptr);
    // Three shots per burst, more than 0.2 s between shots, 0.5 s before each burst. This has to
    // follow Init.
    e->Set(3, 0.2f, 0.5f);
    // Delay 0.5 s, then a shot whenever more than 0.2 s have passed.
    world.RunSeconds(0.45f, 0.05f);
    EXPECT_EQ(shotsAtPlayer, 0);
    world.RunSeconds(0.3f, 0.05f);  // t = 0.75: the first shot (rate timer 0.25 > 0.2)
    EXPECT_EQ(shotsAtPlayer, 1);
    // t = 1.25. In steps of 0.05 s, the first time above 0.2 s is 0.25 s, so the second and third
    // shots fit at about 1.0 and 1.25.
    world.RunSeconds(0.5f, 0.05f);
    EXPECT_EQ(shotsAtPlayer, 3);  // burst done
    // t = 1.65, only 0.4 s into the 0.5 s delay.
    world.RunSeconds(0.4f, 0.05f);
    EXPECT_EQ(shotsAtPlayer, 3);  // waiting the delay again
    // t = 2.15. The delay ends near 1.75 and the next shot is due near 2.0, so at least one more
    // has been fired.
    world.RunSeconds(0.5f, 0.05f);
    EXPECT_GE(shotsAtPlayer, 4);

    gm->isGameOver = true;
    int before = shotsAtPlayer;
    // A delay and a burst take about 1.25 s together, so 5 s would hold several bursts if firing
    // went on.
    world.RunSeconds(5.0f, 0.05f);
    EXPECT_EQ(shotsAtPlayer, before);
}

TEST_F(CombatFixture, TemplatedEnemiesInCoverFireThenGoQuietAtGameOver) {
    std::vector<EnemyController*> enemies;
    for (int i = 0; i < 3; ++i) enemies.push_back(SpawnEnemy("Characters/Enemy_Pistol", Vec3(i * 2.0f, 0, 10)));
    Vec3 player(0, 0, 0);
    // The address of the player's position is passed, so each enemy turns to that point; other
    // tests pass null and have no point to face.
    for (auto* e : enemies) e->CoverFacing(&player);
    world.RunSeconds(4.0f);
    // This is a total over the three enemies, not proof that each one fired.
    EXPECT_GE(shotsAtPlayer, 3);
    for (auto* e : enemies) {
        EXPECT_TRUE(e->IsCover());
        // Strolling and path following must both be off, or they could carry the enemy out of
        // cover.
        EXPECT_FALSE(e->GetComponent<EnemyPatrolling>()->Enabled());
        EXPECT_FALSE(e->GetComponent<NavMeshAgent>()->Enabled());
        // Facing the player: forward points to -Z.
        EXPECT_LT(e->transform()->Forward().z, -0.9f);
    }
    // Ends the game through the manager's own call, where the burst test sets the flag directly.
    gm->GameOver(false, 1, 0, true, GameOverFailType::OutOfAmmo);
    int before = shotsAtPlayer;
    world.RunSeconds(3.0f);
    EXPECT_EQ(shotsAtPlayer, before);
    for (auto* e : enemies) EXPECT_FALSE(e->animationController->GetBool("Aiming"));
}

TEST_F(CombatFixture, UnarmedEnemyWithNoWeaponsCoversButNeverFires) {
    // Both values of firstArmedState are tried, since neither may make Init or cover reach for a
    // weapon that is not there.
    for (bool first : {true, false}) {
        EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
        for (auto& w : e->weapons) DestroyImmediate(w.Get());
        e->weapons.clear();
        e->armed = false;
        e->firstArmedState = first;
        // SpawnEnemy has already run Init with the weapons present, so it must run again to select
        // from the emptied list.
        e->Init();
        EXPECT_EQ(e->SelectedWeapon(), nullptr);
        Vec3 p(0.0f);
        e->CoverFacing(&p);
        world.RunSeconds(3.0f);
        // The counter is not reset between rounds, so zero in the second round also covers the
        // first.
        EXPECT_EQ(shotsAtPlayer, 0);
        EXPECT_TRUE(e->IsCover());
        e->Hit(Vec3(0, 0, 1), RaycastHit{}, BodyPart::Body, false);  // drops nothing, no crash
        EXPECT_TRUE(e->IsDead());
        DestroyImmediate(e->gameObject());
    }
}

TEST_F(CombatFixture, HiddenWeaponShowsOnlyWhenTakingCover) {
    EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
    e->firstArmedState = false;
    // SpawnEnemy ran Init before the flag was changed; this second call applies it.
    e->Init();
    // A hidden weapon is still selected: the pointer is set and only the object is inactive.
    ASSERT_NE(e->SelectedWeapon(), nullptr);
    EXPECT_FALSE(e->SelectedWeapon()->ActiveSelf());
    e->CoverFacing(nullptr);
    EXPECT_TRUE(e->SelectedWeapon()->ActiveSelf());
}

TEST_F(CombatFixture, FrozenEnemyDoesNotFireUntilStarted) {
    EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
    e->CoverFacing(nullptr);
    e->StopAnimation();
    // The same 3 s after StartAnimation are enough for shots, so silence here comes from the
    // freeze and not from a short wait.
    world.RunSeconds(3.0f);
    EXPECT_EQ(shotsAtPlayer, 0);
    e->StartAnimation();
    EXPECT_TRUE(e->animationController->animator->Enabled());
    world.RunSeconds(3.0f);
    EXPECT_GT(shotsAtPlayer, 0);
}

// Walks one civilian through dancing, fright, a blast and a shot. The blast and the shot both end
// in a ragdoll, but only the shot may count against the player.
TEST_F(CombatFixture, CivilianShotCollapsesAndLosesTheLevelExplosionOnlyThrows) {
    GameObject* go = SceneLoader::Instantiate("Characters/Civilian_Dancer");
    go->transform()->SetPosition(Vec3(0, 0, 10));
    auto* civ = go->GetComponent<CivilianController>();
    world.RunSeconds(2.0f);
    EXPECT_TRUE(go->GetComponent<Animator>()->GetBool("Dance1"));
    civ->Scary();
    EXPECT_TRUE(go->GetComponent<Animator>()->GetBool("Scary"));
    // The dance flag is checked two seconds after the scare, not directly after the call.
    world.RunSeconds(2.0f);
    EXPECT_FALSE(go->GetComponent<Animator>()->GetBool("Dance1"));

    // Thrown by a blast: ragdoll, no loss.
    civ->SetKinematic(false);
    EXPECT_FALSE(gm->isGameOver);
    EXPECT_TRUE(Ragdoll::IsSimulated(go));
    // Put back before the shot. No frame has run since the throw, so the limbs are still where the
    // ray expects them.
    civ->SetKinematic(true);

    int shotEvents = 0;
    // The handler refers to a local counter and the event is static, which is why it is cleared at
    // the end of the test.
    CivilianController::OnCivilianShot.Add([&](CivilianController*) { ++shotEvents; });
    auto hits = CastShot(Vec3(0, 1.43f, 0), Vec3(0, 0, 1));
    ASSERT_FALSE(hits.empty());
    auto* s = BaseShootable::Find(hits[0].gameObject());
    // The ray strikes a collider on the figure, and Find must lead from that object to the
    // civilian's controller.
    ASSERT_EQ(s, civ);
    s->OnEnemyShot(Vec3(0, 0, 1), hits[0]);
    // The loss is a step of its own, called here by hand after the shot.
    LoseForCivilian();
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_TRUE(Ragdoll::IsSimulated(go));
    EXPECT_FALSE(go->GetComponent<Animator>()->Enabled());
    // A second shot at the same civilian must not raise the event again.
    s->OnEnemyShot(Vec3(0, 0, 1), hits[0]);
    EXPECT_EQ(shotEvents, 1);
    CivilianController::OnCivilianShot.Clear();
}

TEST_F(CombatFixture, SwimmingCivilianKeepsSwimmingWhenScared) {
    GameObject* go = SceneLoader::Instantiate("Characters/Civilian_Swimmer");
    auto* civ = go->GetComponent<CivilianController>();
    world.RunSeconds(0.5f);
    civ->Scary();
    world.RunSeconds(0.5f);
    EXPECT_TRUE(go->GetComponent<Animator>()->GetBool("Swim"));
    // Both flags are on together: the scare is added to the swimming and does not replace it.
    EXPECT_TRUE(go->GetComponent<Animator>()->GetBool("Scary"));
}

namespace {

// Hue in degrees and saturation of a colour.
std::pair<float, float> HueSaturation(engine::Color c) {
    const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    // Black and grey have no hue, and returning here also avoids dividing by zero below.
    if (hi <= 0 || hi == lo) return {0.0f, 0.0f};
    const float d = hi - lo;
    // The strongest channel picks the sector: red starts at 0, green at 120, blue at 240 degrees.
    // For (1, 0.5, 0), d is 1 and h is 0.5, which becomes 30 degrees.
    float h = hi == c.r ? std::fmod((c.g - c.b) / d, 6.0f) : hi == c.g ? (c.b - c.r) / d + 2 : (c.r - c.g) / d + 4;
    h *= 60;
    // fmod keeps the sign of its first argument: (1, 0, 0.5) gives -0.5, then -30 degrees, and
    // wraps to 330.
    if (h < 0) h += 360;
    return {h, d / hi};
}
// A bright, strong red (a mouth or a dark brick is not).
bool MarkRed(engine::Color c) {
    auto [h, s] = HueSaturation(c);
    // Red lies where the hue wraps round, so the window has two halves. (0.9, 0.1, 0.1) passes
    // with hue 0 and saturation 0.89; (0.4, 0, 0) fails on brightness.
    return s > 0.55f && std::max({c.r, c.g, c.b}) > 0.6f && (h < 18 || h > 342);
}

// Enemies read apart from civilians at a glance: every enemy, in every look, shows the glowing red
// mark on both arms and round the chest; no civilian wears anything of that red.
TEST_F(CombatFixture, EveryEnemyWearsTheGlowingRedMarkAndNoCivilianWearsItsRed) {
    for (const char* figure : {"Characters/Enemy_Rifle", "Characters/Enemy_Pistol", "Characters/Enemy_Boss", "Characters/Enemy_Swimmer"}) {
        for (int outfit = 0; outfit < 6; ++outfit) {
            engine::GameObject* go = engine::SceneLoader::Instantiate(figure);
            ASSERT_NE(go, nullptr);
            auto* e = go->GetComponent<EnemyController>();
            // The number of outfits is known only from a spawned figure, so the first index past
            // the end removes its copy and moves on to the next figure.
            if (outfit >= static_cast<int>(e->outfits.size())) {
                engine::DestroyImmediate(go);
                break;
            }
            SCOPED_TRACE(std::string(figure) + " outfit " + std::to_string(outfit));
            // Set before Init, so that the figure is initialised with this look.
            e->outfitIndex = outfit;
            world.Frame(1.0f / 60);
            e->Init();
            int arms = 0, chest = 0;
            for (auto* mr : go->GetComponentsInChildren<engine::MeshRenderer>(false)) {
                if (!MarkRed(mr->material.color)) continue;
                EXPECT_GT(mr->material.emission.r, 0.2f) << mr->gameObject()->Name() << " does not glow";
                // The mark is a child of the limb it sits on, so the parent's name tells where it
                // is worn.
                const std::string limb = mr->transform()->Parent()->gameObject()->Name();
                // A prefix match takes both upper arms, whatever follows in their names; each
                // match adds 1.
                arms += limb.rfind("upperArm", 0) == 0;
                chest += limb == "chest";
            }
            EXPECT_EQ(arms, 2);
            EXPECT_EQ(chest, 1);
            engine::DestroyImmediate(go);
        }
    }
    for (const char* figure : {"Characters/Civilian_Walker", "Characters/Civilian_Dancer", "Characters/Civilian_Dancer2",
                               "Characters/Civilian_Swimmer"}) {
        SCOPED_TRACE(figure);
        engine::GameObject* go = engine::SceneLoader::Instantiate(figure);
        ASSERT_NE(go, nullptr);
        for (auto* mr : go->GetComponentsInChildren<engine::MeshRenderer>(true))
            EXPECT_FALSE(MarkRed(mr->material.color)) << mr->gameObject()->Name() << " wears the enemies' red";
        engine::DestroyImmediate(go);
    }
}

}  // namespace
