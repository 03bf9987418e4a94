/*
 * Tests the things round a fight that move, react or explode: patrols, scripted walks bound in
 * content, the target arrow, water, the helicopter and a barrel. Each test builds its object, runs
 * a frame so that it can start, then steps the world for a time worked out from speed and
 * distance. Shots are mostly delivered by calling Hit or OnEnemyShot directly, and results come
 * from positions, from Refs that turn false on destruction and from the fixture's recorders. Some
 * scenes use shipped templates, others bare objects.
 */
#include "CombatFixture.hpp"

#include "TempContent.hpp"
#include "engine_physics/Joint.hpp"

using namespace engine;
using namespace game;

namespace {

// A flat floor with a navigation mesh, for enemies that walk.
void FloorWithNavMesh() {
    // The box is 1 high and centred at y = -0.5, so its top, the walking surface, is at y = 0.
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vec3(60, 1, 60);
    NavMeshBuilder geometry;
    // AddBox takes a centre and half extents, unlike the collider's full size: (30, 0.5, 30) here
    // matches (60, 1, 60) above.
    geometry.AddBox(Vec3(0, -0.5f, 0), Vec3(30, 0.5f, 30));
    // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void.
    ASSERT_TRUE(Nav::Bake(geometry));
}

}  // namespace

// ---- patrols

TEST_F(CombatFixture, PatrolWalksItsWaypointsInOrderAndDiesAtTheSecondDamage) {
    GameObject* go = GameObject::Create("Boat");
    auto* patrol = go->AddComponent<EnemyPatrol>();
    // The object starts at the origin, which is the last waypoint, so its first leg leads to (0,
    // 0, 1).
    patrol->positions = {Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, 0)};
    std::vector<int> visited;
    int last = -1;
    // 540 frames make 9 s. One round of the square takes 4 s, so the patrol goes round a little
    // more than twice.
    for (int i = 0; i < 60 * 9; ++i) {
        world.Frame(1.0f / 60);
        // Only changes of index are recorded, and the starting value of -1 makes the first index
        // count as one.
        if (patrol->CurrentIndex() != last) visited.push_back(last = patrol->CurrentIndex());
    }
    // 1 unit/s along a unit square from its corner: every waypoint in order, then round again.
    ASSERT_GE(visited.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(visited[i], static_cast<int>(i % 4)) << i;
    // Compares two unit vectors; a difference of 0.05 is about 3 degrees.
    EXPECT_NEAR(glm::length(go->transform()->Forward() - glm::normalize(patrol->positions[patrol->CurrentIndex()] -
                                                                          go->transform()->Position())),
                0.0f, 0.05f)
        << "faces the waypoint it walks to";

    Ref<EnemyPatrol> ref(patrol);
    // Damage returns true when the hit uses up the last health: the first call leaves 1 and
    // returns false, the second returns true.
    EXPECT_FALSE(patrol->Damage());
    EXPECT_EQ(patrol->Health(), 1);
    EXPECT_TRUE(patrol->Damage());
    world.Frame(1.0f / 60);
    EXPECT_FALSE(ref) << "the patrol goes, the object stays";
    EXPECT_TRUE(go->IsAlive());
}

TEST_F(CombatFixture, WanderingEnemyStrollsUntilTheFirstShotThenTakesCover) {
    FloorWithNavMesh();
    EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 0));
    auto* wander = e->GetComponent<EnemyPatrolling>();
    // A wait of 1 s leaves time within the 3 s below to set off on a stroll.
    wander->wanderTimer = 1;
    world.RunSeconds(3.0f);
    Vec3 before = e->transform()->Position();
    EXPECT_GT(glm::length(before - wander->initialPosition), 0.2f) << "wanders off its start";
    // The stroll is bounded round the start position; the extra 0.5 is tolerance.
    EXPECT_LE(glm::length(before - wander->initialPosition), wander->wanderRadius + 0.5f);

    e->Cover(nullptr);  // the player's first shot at the point
    EXPECT_FALSE(wander->Enabled());
    EXPECT_TRUE(e->IsCover());
    // A short settling time before the reference position is taken, so a last bit of motion does
    // not count.
    world.RunSeconds(0.1f);
    Vec3 atCover = e->transform()->Position();
    world.RunSeconds(3.0f);
    EXPECT_LT(glm::length(e->transform()->Position() - atCover), 1e-3f) << "stands still in cover";
}

// ---- scene events from content

TEST_F(CombatFixture, ContentBindsAScriptedWalkAndItsArrivalToAnArrow) {
    TempContentRoot content("ls_gadgets_");
    // Both roots are needed: the scene is written to the temporary one, while the templates it
    // names come from the shipped content.
    Paths::SetContentRoots({content.root, LS_CONTENT_DIR});
    // The trigger starts the walk; the arrival opens the arrow over the walker.
    content.Write("Scenes/Walk.json", R"({"objects": [
      {"name": "Goal", "id": "goal", "position": [3, 0, 0]},
      {"template": "Characters/Enemy_Rifle", "name": "Walker", "id": "walker",
       "overrides": {"EnemyPatrolling": {"isSpecialMove": true, "specialMoveSpeed": 1.5, "moveToPoint": "goal",
         "specialMoveReachEvent": [{"target": "arrow", "component": "ArrowTarget", "call": "OpenArrow"}]}}},
      {"template": "Props/TargetArrow", "name": "Arrow", "id": "arrow", "overrides": {"ArrowTarget": {"target": "walker"}}},
      {"name": "Door", "components": [{"type": "VehiclePartTrigger",
         "onShootTrigger": [{"target": "walker", "component": "EnemyPatrolling", "call": "GoToSpecialPoint"}]}]}
    ]})");
    // Loading turns the ids in the scene into live references, so the walker finds its goal, the
    // arrow its walker, and the two events their calls.
    SceneLoader::LoadSceneFile("Scenes/Walk");
    world.Frame(1.0f / 60);
    auto* walker = GameObject::Find("Walker")->GetComponent<EnemyController>();
    auto* arrow = world.FindObjectOfType<ArrowTarget>();
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->transform()->Parent(), walker->transform()) << "the arrow rides on its enemy";
    EXPECT_FALSE(arrow->IsActive());

    // Raises the trigger's event directly, without a shot, to test only the binding made in
    // content.
    GameObject::Find("Door")->GetComponent<VehiclePartTrigger>()->onShootTrigger.Raise();
    // 3 units at 1.5 units/s take 2 s. After 1 s the walker is near x = 1.5, past 1 but not yet at
    // the goal.
    world.RunSeconds(1.0f);
    EXPECT_GT(walker->transform()->Position().x, 1.0f);
    EXPECT_FALSE(arrow->IsActive()) << "opens on arrival only";
    // 2.2 s in all, just past the arrival.
    world.RunSeconds(1.2f);
    EXPECT_NEAR(walker->transform()->Position().x, 3.0f, 1e-3f);
    EXPECT_TRUE(arrow->IsActive());
    EXPECT_TRUE(arrow->arrowModel->ActiveInHierarchy());
}

// ---- target arrow

TEST_F(CombatFixture, ArrowGoesWithItsEnemysHitAndLaterHitsNeverReachIt) {
    struct Case {
        const char* name;
        bool opened;
    };
    // The clean-up must work for an arrow that was never opened as well as for an open one.
    for (Case c : {Case{"opened", true}, Case{"never opened", false}}) {
        EnemyController* mine = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
        EnemyController* other = SpawnEnemy("Characters/Enemy_Pistol", Vec3(4, 0, 10));
        // Taken afresh in each round, before the arrow exists, so the checks below see only this
        // arrow's handler.
        std::size_t handlersBefore = hub->OnArrowCloseEvent.Count();
        GameObject* go = SceneLoader::Instantiate("Props/TargetArrow");
        auto* arrow = go->GetComponent<ArrowTarget>();
        // The target has to be set before the first frame, in which the arrow subscribes to the
        // hub.
        arrow->target = Ref<GameObject>(mine->gameObject());
        world.Frame(1.0f / 60);
        EXPECT_EQ(hub->OnArrowCloseEvent.Count(), handlersBefore + 1) << c.name;
        // The enemy stands at y = 0, so the arrow hangs 3 units above it.
        EXPECT_NEAR(go->transform()->Position().y, 3.0f, 1e-4f) << c.name;
        EXPECT_FALSE(arrow->arrowModel->ActiveSelf()) << c.name << ": hidden until opened";
        if (c.opened) {
            arrow->OpenArrow();
            EXPECT_TRUE(arrow->arrowModel->ActiveSelf());
            world.RunSeconds(0.3f);
            EXPECT_TRUE(Tween::IsTweening(arrow->arrowModel.Get())) << "bounces";
        }
        Ref<GameObject> arrowRef(go);
        // The arrow listens on a hub shared by all enemies, so it must tell its own enemy's hit
        // from another's.
        other->Hit(Vec3(0.0f), RaycastHit{}, BodyPart::Body, false);
        world.Frame(1.0f / 60);
        EXPECT_TRUE(arrowRef) << c.name << ": another enemy's hit leaves it";
        mine->Hit(Vec3(0.0f), RaycastHit{}, BodyPart::Body, false);
        world.Frame(1.0f / 60);
        EXPECT_FALSE(arrowRef) << c.name;
        EXPECT_EQ(hub->OnArrowCloseEvent.Count(), handlersBefore) << c.name << ": its handler went with it";
        // Later hits are raised to the hub and must find nothing of the arrow.
        EnemyController* later = SpawnEnemy("Characters/Enemy_Rifle", Vec3(-4, 0, 10));
        later->Hit(Vec3(0.0f), RaycastHit{}, BodyPart::Body, false);
        // Longer than the 1.25 s until a death is reported, so the delayed reports run as well
        // with the arrow gone.
        world.RunSeconds(1.5f);
    }
}

TEST_F(CombatFixture, ArrowWithoutTargetLogsAndStaysInert) {
    // The capture has to exist before the frame in which the arrow finds no target and logs it.
    LogCapture log(LogCapture::Mode::Tap);
    GameObject* go = SceneLoader::Instantiate("Props/TargetArrow");
    std::size_t handlers = hub->OnArrowCloseEvent.Count();
    world.Frame(1.0f / 60);
    // Without a target the arrow neither subscribes to the hub nor attaches itself to a parent.
    EXPECT_EQ(hub->OnArrowCloseEvent.Count(), handlers);
    EXPECT_EQ(go->transform()->Parent(), nullptr);
    bool logged = false;
    for (auto& l : log.Lines()) logged = logged || l.find("Target not defined!") != std::string::npos;
    EXPECT_TRUE(logged);
}

// ---- water

TEST_F(CombatFixture, WaterLiftsEnemyBodiesAndLetsOthersSink) {
    GameObject* water = GameObject::Create("Water");
    // Centred at y = -2 and 4 high, the water reaches from -4 up to its surface at 0.
    water->transform()->SetPosition(Vec3(0, -2, 0));
    auto* volume = water->AddComponent<BoxCollider>();
    volume->isTrigger = true;
    volume->size = Vec3(10, 4, 10);
    water->AddComponent<WaterPhysics>()->force = 12;
    struct Case {
        const char* tag;
        bool floats;
    };
    std::vector<std::pair<Case, GameObject*>> bodies;
    float x = -3;
    for (Case c : {Case{"Enemy", true}, Case{"Untagged", false}}) {
        GameObject* b = GameObject::Create(c.tag);
        b->tag = c.tag;
        // x is raised before use, so the bodies start at x = 0 and x = 3, both inside the water
        // and clear of each other.
        b->transform()->SetPosition(Vec3(x += 3, -2, 0));
        b->AddComponent<SphereCollider>()->radius = 0.3f;
        b->AddComponent<Rigidbody>()->mass = 1;
        bodies.push_back({c, b});
    }
    // No drag: an enemy body bobs about the surface for ever, and never sinks out of the water.
    std::vector<float> low(bodies.size(), 1e9f), high(bodies.size(), -1e9f);
    // Both extremes are tracked over 5 s, because a bobbing body has no resting height to check at
    // the end.
    for (int i = 0; i < 60 * 5; ++i) {
        world.Frame(1.0f / 60);
        for (std::size_t k = 0; k < bodies.size(); ++k) {
            float y = bodies[k].second->transform()->Position().y;
            low[k] = std::min(low[k], y);
            high[k] = std::max(high[k], y);
        }
    }
    for (std::size_t k = 0; k < bodies.size(); ++k) {
        const Case& c = bodies[k].first;
        if (c.floats) {
            EXPECT_GT(high[k], -0.2f) << c.tag << ": reaches the surface";
            EXPECT_GT(low[k], -4.0f) << c.tag << ": never sinks through";
            EXPECT_LT(high[k], 2.0f) << c.tag;
        } else {
            // Far below the bottom of the water at -4: a trigger volume does not stop a body, so
            // it falls on through.
            EXPECT_LT(low[k], -20.0f) << c.tag << ": sinks";
        }
    }
}

// ---- helicopter

struct HelicopterFixture : CombatFixture {
    Helicopter* heli = nullptr;
    GameObject* root = nullptr;
    // The position is set before the first frame, so the helicopter does not spend a frame
    // elsewhere.
    void MakeHelicopter(Vec3 at) {
        root = SceneLoader::Instantiate("Props/Helicopter");
        root->transform()->SetPosition(at);
        heli = root->GetComponent<Helicopter>();
        world.Frame(1.0f / 60);
    }
    RaycastHit HitOnHull() {
        // The ray starts 20 units in front on the -Z side and 1.2 above the pivot, and runs along
        // +Z into the hull.
        auto hits = CastShot(heli->transform()->Position() + Vec3(0, 1.2f, -20), Vec3(0, 0, 1));
        EXPECT_FALSE(hits.empty());
        // EXPECT lets the function go on after a failure, so an empty list needs its own way out.
        // ASSERT cannot be used in a function that returns a value.
        if (hits.empty()) return {};
        EXPECT_EQ(BaseShootable::Find(hits[0].gameObject()), heli);
        return hits[0];
    }
};

TEST_F(HelicopterFixture, HoversWithSpinningRotorsAndPatrolsItsLoop) {
    MakeHelicopter(Vec3(0, 6, 20));
    Transform* rotor = heli->propellerData[0].propeller.Get();
    Quat start = rotor->LocalRotation();
    // 0.1 s at 720 degrees a second is 72 degrees, well above the 30 asked for. A longer run could
    // turn past 180, where the angle between two rotations shrinks again.
    world.RunSeconds(0.1f);
    EXPECT_GT(Math::Angle(start, rotor->LocalRotation()), 30.0f) << "720 degrees a second";
    EXPECT_LT(glm::length(root->transform()->Position() - Vec3(0, 6, 20)), 1e-4f) << "isMove off: hovers in place";

    heli->isMove = true;
    heli->moveSpeed = 5;
    // These are offsets from the helicopter's starting place, not world points: the loop runs
    // between x = 0 and x = 3.
    heli->positions = {Vec3(3, 0, 0), Vec3(0, 0, 0)};
    std::vector<int> visited{heli->CurrentIndex()};
    // 4 s at 5 units/s cover up to 20 units, or about six legs of 3, which leaves room above the
    // four indices expected.
    for (int i = 0; i < 60 * 4; ++i) {
        world.Frame(1.0f / 60);
        if (heli->CurrentIndex() != visited.back()) visited.push_back(heli->CurrentIndex());
    }
    EXPECT_GE(visited.size(), 4u) << "round the loop more than once";
    EXPECT_LT(root->transform()->Position().x, 3.1f);
}

// One shot at the hull must kill the listed enemies, throw the civilian without losing the level,
// and break the machine up. The enemies are then reported to the hub as one group, not one by one.
TEST_F(HelicopterFixture, ShotKillsItsEnemiesWithOneReportThrowsCiviliansAndBurns) {
    MakeHelicopter(Vec3(0, 4, 20));
    EnemyController* a = SpawnEnemy("Characters/Enemy_Rifle", Vec3(1, 0, 18));
    EnemyController* b = SpawnEnemy("Characters/Enemy_Pistol", Vec3(-1, 0, 18));
    GameObject* civ = SceneLoader::Instantiate("Characters/Civilian_Walker");
    civ->transform()->SetPosition(Vec3(3, 0, 22));
    // Only the characters in these lists belong to the helicopter; it is through them that its
    // destruction reaches them.
    heli->enemyControllers = {a, b};
    heli->civilianControllers = {civ->GetComponent<CivilianController>()};
    int destroyed = 0;
    heli->onDestroyEvent.Add([&] { ++destroyed; });
    world.Frame(1.0f / 60);
    GameObject* hull = heli->selfObjects[0].Get();
    float hullY = hull->transform()->Position().y;

    RaycastHit hit = HitOnHull();
    heli->OnEnemyShot(Vec3(0, 0, 1), hit);
    EXPECT_TRUE(a->IsDead());
    EXPECT_TRUE(b->IsDead());
    // Count adds amounts, so this is the total for both enemies however it was raised.
    EXPECT_EQ(Count(GameStatType::Explosion), 2);
    EXPECT_TRUE(Ragdoll::IsSimulated(civ)) << "thrown";
    EXPECT_FALSE(gm->isGameOver) << "a thrown civilian is not a shot civilian";
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(heli->IsEngineOn());
    EXPECT_EQ(hull->transform()->Parent(), nullptr) << "breaks off";
    heli->OnEnemyShot(Vec3(0, 0, 1), hit);  // a wreck ignores later shots
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Count(GameStatType::Explosion), 2);

    // Long enough to pass the 1.25 s of a single report, so an empty deaths list means none was
    // sent.
    world.RunSeconds(2.0f);
    EXPECT_TRUE(deaths.empty()) << "no single reports";
    ASSERT_EQ(groupDeaths.size(), 1u);
    EXPECT_EQ(groupDeaths[0].size(), 2u);
    EXPECT_LT(hull->transform()->Position().y, hullY - 1.0f) << "the pieces fall";
    EXPECT_FALSE(world.FindObjectsOfType<ParticleSystem>().empty()) << "burns";
}

TEST_F(HelicopterFixture, ShotWithNoLiveEnemyLeftStillReportsSoTheScopeIsReleased) {
    MakeHelicopter(Vec3(0, 4, 20));
    EnemyController* a = SpawnEnemy("Characters/Enemy_Rifle", Vec3(1, 0, 18));
    heli->enemyControllers = {a};
    a->Hit(Vec3(0.0f), RaycastHit{}, BodyPart::Body, false);
    // 1.4 s passes the 1.25 s delay, after which the controller is destroyed and the Ref in the
    // helicopter's list turns false.
    world.RunSeconds(1.4f);  // its controller is gone now
    ASSERT_FALSE(heli->enemyControllers[0]);
    // Clears earlier entries, so the one expected below can only come from the helicopter.
    groupDeaths.clear();
    heli->OnEnemyShot(Vec3(0, 0, 1), HitOnHull());
    world.RunSeconds(1.3f);
    ASSERT_EQ(groupDeaths.size(), 1u);
}

TEST_F(HelicopterFixture, ScriptedFlightShotMidwayStillCrashesAndTheFlightGoesOn) {
    MakeHelicopter(Vec3(0, 4, 20));
    heli->isSpecialMove = true;
    // An offset as well: from z = 20 the flight ends at z = 26.
    heli->specialPoint = Vec3(0, 0, 6);
    heli->specialMoveSpeed = 3;
    heli->StartSpecialMove();
    EXPECT_TRUE(heli->IsEngineOn());
    // 6 units at 3 units/s take 2 s, so the shot comes halfway, at z = 23.
    world.RunSeconds(1.0f);
    EXPECT_NEAR(root->transform()->Position().z, 23.0f, 0.2f);
    heli->OnEnemyShot(Vec3(0, 0, 1), RaycastHit{});
    EXPECT_TRUE(heli->IsTrigger());
    // 2.5 s in all, past the end of the flight, which must have been completed despite the crash.
    world.RunSeconds(1.5f);
    EXPECT_NEAR(root->transform()->Position().z, 26.0f, 1e-3f) << "the crash does not cancel the flight";
    EXPECT_FALSE(heli->IsEngineOn());
}

TEST_F(HelicopterFixture, ScriptedFlightMovesThePatrolToTheNewPlaceAndHighlightsTheRotors) {
    MakeHelicopter(Vec3(0, 4, 20));
    heli->isSpecialMove = true;
    heli->specialPoint = Vec3(6, 0, 0);
    heli->specialMoveSpeed = 6;
    heli->StartSpecialMove();
    // The rotors must not be on the highlight layer yet; they change to it by the end of the
    // flight.
    EXPECT_NE(heli->propellerData[0].propeller->gameObject()->layer, Helicopter::kHighlightLayer);
    // The flight takes 1 s for 6 units at 6 units/s.
    world.RunSeconds(1.2f);
    EXPECT_FALSE(heli->isSpecialMove);
    // The patrol's base has moved along, so its offsets now count from the new place.
    EXPECT_NEAR(heli->InitialPosition().x, 6.0f, 1e-4f);
    EXPECT_EQ(heli->propellerData[0].propeller->gameObject()->layer, Helicopter::kHighlightLayer);
}

TEST_F(CombatFixture, ABlastNeverKillsAHiddenEnemyOfALaterPoint) {
    // Shots go on past their target: a barrel of the next point may blow up early.
    EnemyController* later = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 30));
    // Switched off after spawning, as an enemy of a later point would be while it waits.
    later->gameObject()->SetActive(false);
    GameObject* barrel = SceneLoader::Instantiate("Props/ExplosiveBarrel");
    barrel->transform()->SetPosition(Vec3(1, 0, 30));
    // The enemy is put in the barrel's own list, so the blast does reach it and has to pass it
    // over because it is inactive.
    barrel->GetComponent<ExplosionTrigger>()->enemyControllers = {later};
    RaycastHit h;
    h.point = Vec3(1, 0.5f, 30);
    barrel->GetComponent<ExplosionTrigger>()->OnEnemyShot(Vec3(0, 0, 1), h);
    EXPECT_FALSE(later->IsDead());
    later->gameObject()->SetActive(true);  // its point comes
    world.Frame(1.0f / 60);
    // An ordinary hit must still kill it, which shows that the early blast left no trace on the
    // enemy.
    later->Hit(Vec3(0, 0, 1), h, BodyPart::Body, false);
    EXPECT_TRUE(later->IsDead());
    // Past the 1.25 s delay, and a count of exactly one also rules out a second report from the
    // blast.
    world.RunSeconds(1.4f);
    EXPECT_EQ(deaths.size(), 1u) << "its death is reported once it can be";
}
