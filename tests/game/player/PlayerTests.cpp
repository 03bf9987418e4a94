/*
 * Plays the player's side of the game in a small world built by hand and checks what comes out:
 * states, bullet counts, events, positions and timings. Most tests go through PlayerFixture, whose
 * Build makes a yard, a character, cameras, points and enemies and starts the level. Tests then
 * inject pointer input and step the world in frames of 1/60 s until the state machine reaches the
 * state they want. Build has to come before any use of the fixture's pointers, and OpenScope
 * before a shot. The remaining tests call static rules directly with plain numbers, or load the
 * ready-made player scene part instead of calling Build.
 */
#include <gtest/gtest.h>

#include "PlayerWorld.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_core/Time.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_ui/Ui.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_tween/Tween.hpp"
#include "game_combat/Combat.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"
#include "game_flow/Utils.hpp"
#include "game_player/Player.hpp"

using namespace engine;
using namespace game;

namespace {

// Records the game-over broadcast as every controller receives it.
struct GameOverProbe : BaseController {
    // The defaults stand for "not told yet": over is false, and multiple and score hold -1, which
    // no test expects, so a field the broadcast did not fill cannot pass for a real result.
    bool over = false, success = false;
    int multiple = -1, score = -1;
    GameOverFailType fail = GameOverFailType::None;
    void Init() override {}
    void StartGame() override {}
    void GameOver(bool s, int m, int sc, GameOverFailType f) override {
        over = true;
        success = s;
        multiple = m;
        score = sc;
        fail = f;
    }
};

// Plain pointers that own nothing. Both stay null in a default Target, which the badge test uses
// to tell whether a second enemy was made.
struct Target {
    EnemyController* enemy = nullptr;
    EnemyHit* part = nullptr;
};

// Holds one world per test with the level built in it, plus lists that record hub events in the
// order they arrive. Tests clear a list when they care only about what follows.
struct PlayerFixture : ::testing::Test {
    World world;
    // Null until Build has run. The tests that load the scene part skip Build and must use the
    // Character found in that part instead of these pointers.
    GameManager* gm = nullptr;
    Character* character = nullptr;
    LevelProperty* level = nullptr;
    GameOverProbe* probe = nullptr;
    FirstPersonCameraController* scope = nullptr;
    std::vector<PointController*> pointList;
    // Runs parallel to pointList: targets[i] is the enemy Build gave to pointList[i]. Enemies a
    // test adds later through MakeEnemy are not listed here.
    std::vector<Target> targets;
    std::vector<std::pair<int, int>> bulletEvents;
    std::vector<bool> tapToRun;
    std::vector<float> reloads;

    void SetUp() override {
        PreparePlayerWorld(world);
        // The aim depends on the screen's size in pixels, so tests that work out a drag repeat
        // this 1280. Change both together.
        Input::SetScreenSize(1280, 720);
    }
    void TearDown() override {
        // The time scale and the log switch are global and outlive the world. The tutorial trigger
        // stops time and the game manager turns the log off, so both are put back for the next
        // test.
        Time::timeScale = 1;
        Log::SetEnabled(true);
    }

    // The body box is centred 1 above the root, so it spans heights 0 to 2, is 1.6 wide, and its
    // front face lies 0.5 nearer than the root. The enemy belongs to no point yet: the caller has
    // to add it to a point's enemyControllers.
    Target MakeEnemy(Vec3 at, bool boss = false) {
        GameObject* root = GameObject::Create("Enemy");
        root->tag = "Enemy";
        root->transform()->SetPosition(at);
        auto* e = root->AddComponent<EnemyController>();
        e->armed = false;
        e->firstArmedState = false;
        e->isBoss = boss;
        GameObject* body = GameObject::Create("Body", root->transform());
        body->transform()->SetLocalPosition(Vec3(0, 1.0f, 0));
        body->AddComponent<BoxCollider>()->size = Vec3(1.6f, 2.0f, 1.0f);
        auto* hit = body->AddComponent<EnemyHit>();
        hit->enemyController = Ref<EnemyController>(e);
        hit->bodyPart = BodyPart::Body;
        return {e, hit};
    }

    // A flat 80 x 80 yard, the character at the origin facing +Z, one point per
    // entry of pointsZ (on the z axis, facing +Z) with an enemy 20 units beyond
    // it (the first one offset sideways by enemyX).
    void Build(std::vector<float> pointsZ, int bullets, float enemyX = 0, bool lastIsBoss = false) {
        GameObject* managers = GameObject::Create("Managers");
        managers->AddComponent<EventController>();
        managers->AddComponent<LevelController>()->priority = 1;
        probe = managers->AddComponent<GameOverProbe>();
        probe->priority = 50;
        gm = GameObject::Create("GameManager")->AddComponent<GameManager>();

        GameObject* ground = GameObject::Create("Ground");
        ground->transform()->SetPosition(Vec3(0, -0.5f, 0));
        // The collider takes full sizes and the nav box takes half sizes: 80 by 1 by 80 here is
        // 40, 0.5, 40 below. Both are centred at height -0.5, which puts the walkable top at
        // exactly 0.
        ground->AddComponent<BoxCollider>()->size = Vec3(80, 1, 80);
        NavMeshBuilder geometry;
        geometry.AddBox(Vec3(0, -0.5f, 0), Vec3(40, 0.5f, 40));
        // A failed ASSERT leaves only the function it stands in, which must return void. The
        // calling test would carry on after Build.
        ASSERT_TRUE(Nav::Bake(geometry));

        // The character.
        GameObject* player = GameObject::Create("Character");
        player->tag = "Player";
        // The scope camera sits at height 1.6, inside the capsule that reaches up to 1.8. On this
        // layer the character's own collider stays out of the way of rays that start there.
        player->layer = kIgnoreRaycastLayer;
        auto* body = player->AddComponent<Rigidbody>();
        body->isKinematic = true;
        auto* capsule = player->AddComponent<CapsuleCollider>();
        // Half of the height 1.8, so the foot of the capsule rests at the character's origin on
        // the ground.
        capsule->center = Vec3(0, 0.9f, 0);
        capsule->height = 1.8f;
        capsule->radius = 0.3f;
        player->AddComponent<NavMeshAgent>();
        character = player->AddComponent<Character>();
        character->priority = 10;
        character->characterModelPath = "Characters/MAIN_CHAR_FULL";
        GameObject* tpParent = GameObject::Create("ThirdPersonParent", player->transform());
        GameObject* rig = GameObject::Create("CameraRig");
        auto* follow = rig->AddComponent<ThirdPersonCamera>();
        GameObject* pivot = GameObject::Create("Pivot", rig->transform());
        GameObject* mainCam = GameObject::Create("Main Camera", pivot->transform());
        mainCam->tag = "MainCamera";
        // The shoulder offset other tests count on: 0.6 to the right is the side distance the
        // crawling test measures, and the height and distance are what the camera trigger doubles.
        mainCam->transform()->SetLocalPosition(Vec3(0.6f, 2.2f, -3.5f));
        mainCam->AddComponent<Camera>();
        follow->target = Ref<Character>(character);
        follow->playerControlPivot = Ref<Transform>(pivot->transform());
        GameObject* transition = GameObject::Create("Transition", player->transform());
        transition->transform()->SetLocalPosition(Vec3(0, 1.6f, 0.2f));

        GameObject* fpParent = GameObject::Create("FirstPersonParent", player->transform());
        fpParent->transform()->SetLocalPosition(Vec3(0, 1.6f, 0));
        scope = fpParent->AddComponent<FirstPersonCameraController>();
        // The camera hangs below two nested transforms, so the sway and the recoil parent can each
        // be moved without overwriting the other or the camera's own local pose.
        GameObject* sway = GameObject::Create("Sway", fpParent->transform());
        GameObject* recoil = GameObject::Create("Recoil", sway->transform());
        GameObject* scopeCam = GameObject::Create("Scope Camera", recoil->transform());
        auto* cam = scopeCam->AddComponent<Camera>();
        cam->depth = 1;
        scope->firstPersonCamera = Ref<Camera>(cam);
        scope->firstPersonCameraParent = Ref<Transform>(recoil->transform());
        scope->firstPersonSwayTransform = Ref<Transform>(sway->transform());

        // References that a scene would carry are filled in by hand here. They have to be in place
        // before the first frame and before the level starts below.
        character->m_Rigidbody = Ref<Rigidbody>(body);
        character->m_Capsule = Ref<CapsuleCollider>(capsule);
        character->thirdPersonParent = Ref<GameObject>(tpParent);
        character->thirdPersonCameraObject = Ref<GameObject>(mainCam);
        character->thirdPersonStateCamera = Ref<ThirdPersonCamera>(follow);
        character->firstPersonParent = Ref<GameObject>(fpParent);
        character->firstPersonCamera = Ref<Camera>(cam);
        character->firstPersonThirdPersonTransitionPoint = Ref<Transform>(transition->transform());
        // Shots leave from the scope camera itself, so the centre of the view and the line of fire
        // are the same ray.
        character->bulletSpawnTransform = Ref<Transform>(scopeCam->transform());
        character->FirstPersonState.firstPersonCameraController = Ref<FirstPersonCameraController>(scope);

        // The level.
        GameObject* levelRoot = GameObject::Create("Created_Test");
        level = levelRoot->AddComponent<LevelProperty>();
        level->bulletCount = bullets;
        // The prize a won level pays. With a multiple of 1 the tests expect a score of exactly
        // 350.
        level->moneyValue = 350;
        GameObject* spawn = GameObject::Create("Spawn", levelRoot->transform());
        level->playerSpawnPoint = Ref<Transform>(spawn->transform());
        // For pointsZ {12, 30} and enemyX 3.5, the points stand at z 12 and 30 and their enemies
        // at (3.5, 0, 32) and (0, 0, 50). Only the first enemy can be off the axis, so later ones
        // are hit with the aim left at the centre.
        for (std::size_t i = 0; i < pointsZ.size(); ++i) {
            GameObject* p = GameObject::Create("Point" + std::to_string(i + 1), levelRoot->transform());
            p->transform()->SetPosition(Vec3(0, 0, pointsZ[i]));
            auto* pc = p->AddComponent<PointController>();
            bool boss = lastIsBoss && i + 1 == pointsZ.size();
            Target t = MakeEnemy(Vec3(i == 0 ? enemyX : 0.0f, 0, pointsZ[i] + 20), boss);
            pc->enemyControllers.emplace_back(t.enemy);
            targets.push_back(t);
            level->points.emplace_back(pc);
            pointList.push_back(pc);
        }

        // The listeners go in before the level starts, so the lists also hold the events sent
        // during the start, such as the first bullet count.
        EventController* hub = EventController::Instance();
        hub->OnBulletCountEvent.Add([this](int l, int t) { bulletEvents.emplace_back(l, t); });
        hub->OnShowTapToRun.Add([this](bool s) { tapToRun.push_back(s); });
        hub->OnReloadTimerEvent.Add([this](float v) { reloads.push_back(v); });

        // One frame runs first so the new components are live. Then the level is initialised, the
        // run state made current and the level handed to the character, all before StartGame sets
        // it going.
        world.RunFrames(1);
        gm->InitLevel();
        character->SetRunStateAsCurrent();
        character->SetLevel(level);
        gm->StartGame(true);
    }

    State* Current() const { return character->CharacterStateMachine->CurrentState; }
    // A fixed step of 1/60 s keeps timings repeatable: 15 frames are a quarter of a second.
    void Frames(int n) { world.RunFrames(n, 1.0f / 60.0f); }
    void Seconds(float s) { world.RunSeconds(s, 1.0f / 60.0f); }
    // The answer comes from asking done once more after the loop, so the predicate runs at least
    // one extra time. One that records something while it is asked has to tolerate that.
    bool RunUntil(const std::function<bool()>& done, float maxSeconds) {
        world.RunUntil(done, maxSeconds, 1.0f / 60.0f);
        return done();
    }
    // Being in the run state is not enough, since the character is also in it while on the way.
    // The state must have arrived and be waiting for the tap.
    bool WaitingForScope() const { return Current() == &character->ThirdPersonState && character->ThirdPersonState.WaitScope(); }

    // Tap, then wait for the scope view.
    void OpenScope() {
        ASSERT_TRUE(RunUntil([&] { return WaitingForScope(); }, 20)) << "never reached the point";
        Input::InjectPointerDownViewport(Vec2(0.5f, 0.5f));
        // The frame between keeps press and release apart. Injected together, they would both fall
        // into the same frame.
        Frames(1);
        Input::InjectPointerUpViewport(Vec2(0.5f, 0.5f));
        // The view opens about 0.6 s after the tap, so 2 s leaves ample room and still ends a run
        // that hangs.
        ASSERT_TRUE(RunUntil([&] { return Current() == &character->FirstPersonState; }, 2));
    }
    // Press, drag to `to` over a few frames, let the aim settle, release.
    void DragAndRelease(Vec2 to, float settle = 1.2f) {
        Input::InjectPointerDownViewport(Vec2(0.5f, 0.5f));
        Frames(1);
        // Ten equal steps from the centre, one per frame: a drag to x 0.6 passes 0.51, 0.52 and so
        // on. The aim follows the offset from the press, so the press has to be at the centre.
        for (int i = 1; i <= 10; ++i) {
            Input::InjectPointerMoveViewport(Vec2(0.5f, 0.5f) + (to - Vec2(0.5f, 0.5f)) * (i / 10.0f));
            Frames(1);
        }
        // The aim eases towards the dragged angle instead of jumping there. Releasing too early
        // would fire before it has arrived.
        Seconds(settle);
        // Letting go is what fires, provided the weapon is loaded and a bullet is left.
        Input::InjectPointerUpViewport(to);
        Frames(1);
    }
};

// ---- a whole level

TEST_F(PlayerFixture, TwoPointLevelIsWonWithThePrize) {
    // The first enemy stands off to the right: the shot needs a drag.
    Build({12.0f, 30.0f}, 5, 3.5f);
    ASSERT_EQ(Current(), &character->ThirdPersonState);
    EXPECT_EQ(character->leftBulletCount, 5);
    ASSERT_FALSE(bulletEvents.empty());
    // The pair is bullets left, then the total: a fresh level of 5 reports (5, 5).
    EXPECT_EQ(bulletEvents.front(), std::make_pair(5, 5));
    EXPECT_FALSE(targets[1].enemy->gameObject()->ActiveSelf()) << "later points' enemies stay hidden";
    EXPECT_TRUE(targets[0].enemy->gameObject()->ActiveSelf());

    // Holding the screen runs faster than the walking speed.
    Seconds(0.5f);
    Input::InjectPointerDownViewport(Vec2(0.2f, 0.2f));
    Seconds(1.5f);
    float held = character->Agent()->speed;
    // Walking speed is 3.5 and holding raises it to at most 4.5. The lower bound asks for at least
    // half of that gain after 1.5 s, so the exact shape of the speed-up is left open.
    EXPECT_GT(held, 3.5f + 0.5f);
    EXPECT_LE(held, 4.5f + 1e-4f);
    Input::InjectPointerUpViewport(Vec2(0.2f, 0.2f));
    Frames(1);
    // 12 units: the hint showed, and the held screen hid it.
    ASSERT_GE(tapToRun.size(), 2u);
    EXPECT_TRUE(tapToRun[0]);
    EXPECT_FALSE(tapToRun[1]);

    ASSERT_TRUE(RunUntil([&] { return WaitingForScope(); }, 20));
    EXPECT_NEAR(character->transform()->Position().z, 12.0f, 0.3f);
    EXPECT_TRUE(character->m_Animator && character->m_Animator->GetBool("Cover"));

    // A tap opens the scope about 0.6 s later.
    Input::InjectPointerDownViewport(Vec2(0.5f, 0.5f));
    Frames(1);
    Input::InjectPointerUpViewport(Vec2(0.5f, 0.5f));
    // The clock starts after the frame that saw the press. The tolerance of 0.06 s is between
    // three and four frames.
    float t0 = Time::time;
    ASSERT_TRUE(RunUntil([&] { return Current() == &character->FirstPersonState; }, 2));
    EXPECT_NEAR(Time::time - t0, 0.6f, 0.06f);
    EXPECT_TRUE(character->firstPersonParent->ActiveInHierarchy());
    EXPECT_FALSE(character->thirdPersonParent->ActiveSelf());

    // Drag right until the crosshair is on the enemy (atan(3.5 / 20) ~ 9.9 degrees), release: one shot.
    float wantYaw = std::atan2(3.5f, 20.0f) * 180.0f / 3.14159265f;
    // Solves the scope's yaw rule for the drag: degrees = drag * half the width * look speed 0.5 *
    // field of view 40 / 70. A whole screen width would be 182.9 degrees, so 9.93 degrees need
    // 0.054 and the drag ends near x 0.554.
    float dx = wantYaw / (1280 * 0.5f * 0.5f * 40 / 70.0f);
    DragAndRelease(Vec2(0.5f + dx, 0.5f));
    EXPECT_EQ(character->leftBulletCount, 4);
    // The hit may land some frames after the release, so the test waits briefly instead of asking
    // at once.
    ASSERT_TRUE(RunUntil([&] { return targets[0].enemy->IsDead(); }, 0.5f)) << "the shot missed";
    // Death is reported 1.25 s later; then the character moves on.
    ASSERT_TRUE(RunUntil([&] { return character->DestinationIndex() == 1; }, 4));
    EXPECT_TRUE(character->InLastPoint());
    EXPECT_TRUE(targets[1].enemy->gameObject()->ActiveSelf());
    EXPECT_FALSE(probe->over);

    OpenScope();
    DragAndRelease(Vec2(0.5f, 0.5f), 0.6f);
    EXPECT_EQ(character->leftBulletCount, 3);
    ASSERT_TRUE(RunUntil([&] { return targets[1].enemy->IsDead(); }, 0.5f)) << "the last shot missed";
    ASSERT_TRUE(RunUntil([&] { return probe->over; }, 5))
        << Current()->Name() << " showingBullet " << character->FirstPersonState.IsShowingBullet() << " empty "
        << character->FirstPersonState.IsEmpty() << " clear " << character->FirstPersonState.clearAllEnemies << " left "
        << character->EnemyList().size();
    EXPECT_TRUE(probe->success);
    EXPECT_EQ(probe->multiple, 1);
    EXPECT_EQ(probe->score, 350);
    EXPECT_EQ(probe->fail, GameOverFailType::None);
    EXPECT_EQ(BaseLevelController::Instance()->CurrentLevel(), 2) << "a won level raises the level number";
    // The finished level puts the path index back from 1 to 0 and stops the character's loop.
    EXPECT_EQ(character->DestinationIndex(), 0);
    EXPECT_FALSE(character->IsLooping());
}

TEST_F(PlayerFixture, MissingEveryBulletLosesWithOutOfAmmo) {
    Build({8.0f, 20.0f}, 2);
    OpenScope();
    // Aim at the sky: nothing on the ray.
    DragAndRelease(Vec2(0.5f, 0.95f), 0.8f);
    Frames(3);
    // One bullet of two is gone without a kill. The level goes on because another shot is still
    // possible.
    EXPECT_EQ(character->leftBulletCount, 1);
    EXPECT_FALSE(probe->over);
    EXPECT_TRUE(character->PointShootTrigger()) << "a miss alerts the point";
    // Has to outlast the reload, or the next release would find the weapon empty and the second
    // bullet would stay.
    Seconds(0.9f);  // reload
    DragAndRelease(Vec2(0.5f, 0.95f), 0.3f);
    Frames(3);
    ASSERT_TRUE(probe->over);
    EXPECT_FALSE(probe->success);
    EXPECT_EQ(probe->fail, GameOverFailType::OutOfAmmo);
    EXPECT_EQ(character->leftBulletCount, 0);
    EXPECT_FALSE(targets[0].enemy->IsDead());
    // The machine goes back to the run state and waits there.
    ASSERT_TRUE(RunUntil([&] { return Current() == &character->ThirdPersonState; }, 2));
    // Marks that an extra life taken now leads back to the scope once the way out of it is
    // finished. The next test sees it cleared after use.
    EXPECT_TRUE(character->extraLifeAfterTransition);
    EXPECT_FALSE(character->firstPersonParent->ActiveSelf());
}

TEST_F(PlayerFixture, ExtraLifeComesBackToTheScopeWithThreeBullets) {
    Build({8.0f, 20.0f}, 1);
    OpenScope();
    DragAndRelease(Vec2(0.5f, 0.95f), 0.5f);
    Frames(3);
    ASSERT_TRUE(probe->over);
    ASSERT_EQ(probe->fail, GameOverFailType::OutOfAmmo);
    // Gives the state machine time to go back to the run state, where it waits for the extra life.
    Seconds(1.0f);
    // Drops the counts of the lost round, so what the list holds next comes from the extra life.
    bulletEvents.clear();
    gm->ExtraLives();
    EXPECT_EQ(character->leftBulletCount, 3);
    ASSERT_FALSE(bulletEvents.empty());
    // The left count becomes 3 while the total stays at the level's own 1, so left may exceed
    // total after an extra life.
    EXPECT_EQ(bulletEvents.back(), std::make_pair(3, 1));
    ASSERT_TRUE(RunUntil([&] { return Current() == &character->FirstPersonState; }, 2));
    EXPECT_TRUE(character->IsLooping());
    EXPECT_FALSE(character->extraLifeAfterTransition);
    // Same point, weapon ready: the next release fires and kills.
    EXPECT_EQ(character->DestinationIndex(), 0);
    DragAndRelease(Vec2(0.5f, 0.5f), 0.5f);
    EXPECT_EQ(character->leftBulletCount, 2);
    EXPECT_TRUE(RunUntil([&] { return targets[0].enemy->IsDead(); }, 0.5f));
}

TEST_F(PlayerFixture, LastBulletClearingAPointRunsToTheNextAfterAnExtraLife) {
    Build({8.0f, 20.0f}, 1);
    OpenScope();
    DragAndRelease(Vec2(0.5f, 0.5f), 0.5f);
    EXPECT_EQ(character->leftBulletCount, 0);
    // The kill clears point 1; moving on to point 2 with no bullets loses.
    ASSERT_TRUE(RunUntil([&] { return probe->over; }, 5));
    EXPECT_EQ(probe->fail, GameOverFailType::OutOfAmmo);
    // The loss comes only after the path has moved on, so the destination is already the second
    // point although the character has hardly left the first.
    EXPECT_EQ(character->DestinationIndex(), 1);
    Seconds(0.5f);
    float zBefore = character->transform()->Position().z;
    // Still near the first point at z 8, which shows the character did not run on while the level
    // was lost.
    EXPECT_LT(zBefore, 10.0f);
    gm->ExtraLives();
    EXPECT_EQ(character->leftBulletCount, 3);
    // It runs to point 2 first instead of opening the scope where it stands.
    Seconds(0.5f);
    // Half a second would not cover the run, so the run state here means the scope was not opened
    // on the spot. A loss by a miss, by contrast, goes straight back to the scope.
    EXPECT_EQ(Current(), &character->ThirdPersonState);
    OpenScope();
    EXPECT_NEAR(character->transform()->Position().z, 20.0f, 0.3f);
    // Reaching the point and opening the scope must not cost a bullet.
    EXPECT_EQ(character->leftBulletCount, 3);
}

TEST_F(PlayerFixture, EmptyMagazineNeverFiresAndTheCountStaysAtZero) {
    Build({8.0f, 20.0f}, 1);
    OpenScope();
    // Kill nothing: a shootable-free miss would lose, so shoot the enemy with the last bullet
    // after making it a non-last point; then try again before its death is reported.
    DragAndRelease(Vec2(0.5f, 0.5f), 0.5f);
    ASSERT_EQ(character->leftBulletCount, 0);
    // The timing is tight. From the shot it takes 0.9 s here, 11 frames of drag (0.18 s) and 0.1 s
    // of settling, so the second release comes after about 1.2 s, just before the death is
    // reported at 1.25 s.
    Seconds(0.9f);  // reloaded, death still pending
    // The count of shots is compared as well as the bullets, since a count held at zero would hide
    // a shot fired with none left.
    int shots = character->FirstPersonState.ShotsFired();
    DragAndRelease(Vec2(0.5f, 0.5f), 0.1f);
    EXPECT_EQ(character->FirstPersonState.ShotsFired(), shots);
    EXPECT_EQ(character->leftBulletCount, 0);
    EXPECT_FALSE(probe->over) << "a kill still to be reported decides the level";
}

TEST_F(PlayerFixture, BossKillEndsTheLevelAtOnce) {
    Build({8.0f}, 3, 0, true);
    // A second enemy at the boss's point stays alive.
    Target extra = MakeEnemy(Vec3(6, 0, 40));
    // Joined to the point so that the point is not cleared by the boss alone. The win then has to
    // come from the boss rule, not from an empty enemy list.
    pointList[0]->enemyControllers.emplace_back(extra.enemy);
    OpenScope();
    DragAndRelease(Vec2(0.5f, 0.5f), 0.5f);
    ASSERT_TRUE(RunUntil([&] { return probe->over; }, 3));
    EXPECT_TRUE(probe->success);
    EXPECT_EQ(probe->score, 350);
    EXPECT_FALSE(extra.enemy->IsDead());
}

// Fired through the scope: which badge the shot shows. The point is not the last, so
// every kill is a delayed one with its badge.
struct BadgeCase {
    const char* name;
    bool headInFront;   // a head collider nearer than the body on the centre ray
    bool secondBehind;  // another enemy of the point behind the first on the ray
    // Expected badges in the order shown. Empty means the kill shows none at all.
    std::vector<KillTextType> badges;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const BadgeCase& c, std::ostream* os) { *os << c.name; }

// Only the parameter interface is added, because PlayerFixture already derives from Test.
// TestWithParam would bring in a second Test base.
struct ScopeBadgeTest : PlayerFixture, ::testing::WithParamInterface<BadgeCase> {};

TEST_P(ScopeBadgeTest, ShotShowsTheBadgeOfItsClassification) {
    const BadgeCase& c = GetParam();
    Build({8.0f, 20.0f}, 5);
    // Build leaves this template unset, and without it no badge would be shown.
    character->killTextController = TemplateRef{"Effects/KillText"};
    auto addHead = [](Target t) {
        GameObject* head = GameObject::Create("Head", t.enemy->transform());
        // The box spans 0.9 to 0.5 in front of the enemy, so its back touches the body's front
        // face. Its height runs from 1.4 to 1.8 around the eye height of 1.6, so the centre ray
        // meets the head before the body.
        head->transform()->SetLocalPosition(Vec3(0, 1.6f, -0.7f));
        head->AddComponent<BoxCollider>()->size = Vec3(0.4f, 0.4f, 0.4f);
        auto* hit = head->AddComponent<EnemyHit>();
        hit->enemyController = Ref<EnemyController>(t.enemy);
        hit->bodyPart = BodyPart::Head;
    };
    if (c.headInFront) addHead(targets[0]);
    Target second;
    if (c.secondBehind) {
        // Six units behind the first enemy at z 28 and on the same axis, so one straight shot
        // passes through both.
        second = MakeEnemy(Vec3(0, 0, 34));
        if (c.headInFront) addHead(second);
        pointList[0]->enemyControllers.emplace_back(second.enemy);
    }
    std::vector<KillTextType> shown;
    KillTextController::OnBadgeShown.Add(character, [&](KillTextType k) { shown.push_back(k); });
    OpenScope();
    DragAndRelease(Vec2(0.5f, 0.5f), 0.5f);
    Seconds(0.5f);
    EXPECT_TRUE(targets[0].enemy->IsDead());
    if (second.enemy) {
        EXPECT_TRUE(second.enemy->IsDead());
    }
    // The whole list is compared, so a badge too many or a repeated one fails as well as a missing
    // one.
    EXPECT_EQ(shown, c.badges);
}

// The last case fixes the precedence: two heads on one shot give a single MultiKill and no
// HeadShot. The lambda turns each name into part of the test's name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shots, ScopeBadgeTest,
                         ::testing::Values(BadgeCase{"BodyOnly", false, false, {}},
                                           BadgeCase{"HeadFirst", true, false, {KillTextType::HeadShot}},
                                           BadgeCase{"TwoBodies", false, true, {KillTextType::MultiKill}},
                                           BadgeCase{"TwoHeads", true, true, {KillTextType::MultiKill}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerFixture, ModelIsAJointedRigWithTheAnimatorContract) {
    Build({8.0f}, 3);
    ASSERT_TRUE(character->m_Animator);
    EXPECT_GE(character->m_Animator->Rig().BoundCount(), 17);
    auto ctrl = character->m_Animator->Controller();
    ASSERT_TRUE(ctrl);
    // These parameters are looked up by name, so renaming one in the controller breaks the link
    // without any compile error. This list catches it.
    for (const char* p : {"Forward", "Turn", "Cover", "Aiming", "Crawling", "Climbing", "ClimbingLanding",
                          "ClimbingTolerance", "JumpOnWall", "Sliding"})
        EXPECT_NE(ctrl->FindParameter(p), nullptr) << p;
    ASSERT_TRUE(character->characterCustomization);
    EXPECT_TRUE(character->thirdPersonWeaponHolder);
    EXPECT_EQ(character->characterCustomization->OpenedSkin(), 1) << "the level start applies the selected outfit";
    EXPECT_GT(character->thirdPersonWeaponHolder->ChildCount(), 0) << "the weapon model hangs in the hand";
}

TEST_F(PlayerFixture, CheckLastEnemyIsFalseAtTheFirstPoint) {
    Build({8.0f}, 3);
    ASSERT_EQ(character->EnemyList().size(), 1u);
    // One point with one enemy, so by number this enemy is the last. The answer is false all the
    // same while the character is at its first point.
    EXPECT_FALSE(character->CheckLastEnemy(nullptr));
}

TEST_F(PlayerFixture, ReloadGaugeEndsAtExactlyOne) {
    Build({8.0f, 20.0f}, 5);
    OpenScope();
    DragAndRelease(Vec2(0.5f, 0.95f), 0.1f);
    // Drops what was reported up to the shot, leaving the gauge's climb for the checks below.
    reloads.clear();
    Seconds(1.0f);
    ASSERT_GE(reloads.size(), 10u);
    // An exact comparison on purpose: the gauge has to finish on 1 itself, not on whatever
    // fraction the last frame reached.
    EXPECT_EQ(reloads.back(), 1.0f);
    // All values but the last must lie strictly between 0 and 1 and must not fall, so 1 is sent
    // once and at the end. Writing i + 1 < size avoids the unsigned wrap that size - 1 would give
    // for an empty list.
    for (std::size_t i = 0; i + 1 < reloads.size(); ++i) {
        EXPECT_GT(reloads[i], 0.0f);
        EXPECT_LT(reloads[i], 1.0f);
        EXPECT_GE(reloads[i + 1], reloads[i]);
    }
    EXPECT_FALSE(character->FirstPersonState.IsEmpty());
}

TEST_F(PlayerFixture, ShortPathShowsNoRunHint) {
    Build({9.5f}, 3);
    ASSERT_TRUE(RunUntil([&] { return WaitingForScope(); }, 10));
    // A path of 9.5 is under the 10 units the hint asks for. The 12 unit path of the first test
    // does show it.
    EXPECT_TRUE(tapToRun.empty());
}

// The run hint teaches holding to sprint; once the player has sprinted three
// times (in any runs, any levels) it stops showing.
TEST_F(PlayerFixture, RunHintStopsOnceThePlayerHasSprintedThreeTimes) {
    // A long path keeps the character running through all four sprints, about 2.7 s, with more
    // than 10 units still to go.
    Build({40.0f}, 3);
    Seconds(0.3f);
    ASSERT_EQ(tapToRun, (std::vector<bool>{true}));
    for (int sprint = 1; sprint <= 4; ++sprint) {
        Input::InjectPointerDownViewport(Vec2(0.2f, 0.2f));
        Seconds(0.3f);
        Input::InjectPointerUpViewport(Vec2(0.2f, 0.2f));
        Seconds(0.3f);
        // The stored number stops at 3: the fourth sprint leaves it there instead of making it 4.
        EXPECT_EQ(Prefs::GetInt(ThirdPersonState::SprintCountKey), std::min(sprint, 3)) << "sprint " << sprint;
    }
    // The first sprint hides the hint. The later ones send nothing more, as it is already hidden.
    EXPECT_EQ(tapToRun, (std::vector<bool>{true, false}));
    // Rules out the short path as the reason for silence, so what keeps the hint away below can
    // only be the sprint count.
    ASSERT_GT(character->ThirdPersonState.RemainingPathLength(), 10.0f);
    character->ThirdPersonState.ShowTapToRunText();  // as when the next path is ready
    EXPECT_EQ(tapToRun, (std::vector<bool>{true, false})) << "shown again to a player who knows";
}

TEST_F(PlayerFixture, RunHintShowsUntilTheStoredSprintsReachThree) {
    for (int stored : {0, 2, 3}) {
        SCOPED_TRACE(stored);
        tapToRun.clear();
        Prefs::SetInt(ThirdPersonState::SprintCountKey, stored);
        // Built once, on the first pass and after the stored value is set. Later passes reuse the
        // running level and change only the stored number.
        if (!character) Build({40.0f}, 3);
        Seconds(0.2f);
        // Puts the hint into the hidden state whatever the start of the level did, then drops the
        // events, so the call below is judged alone. Stored 0 and 2 give one true, stored 3 gives
        // nothing.
        character->ThirdPersonState.HideTapToRunText();
        tapToRun.clear();
        character->ThirdPersonState.ShowTapToRunText();
        EXPECT_EQ(tapToRun, stored < 3 ? std::vector<bool>{true} : std::vector<bool>{});
    }
}

TEST_F(PlayerFixture, TwoHitsStartOneOverlayTween) {
    Build({9.5f}, 3);
    character->OnHitPlayer();
    int id = character->BloodScreenTweenId();
    character->OnHitPlayer();
    // The same id means the second hit left the running tween in place. A fresh one per hit would
    // stack overlays during quick fire.
    EXPECT_EQ(character->BloodScreenTweenId(), id);
    EXPECT_GE(id, 0);
    EXPECT_TRUE(Tween::IsTweening(id));
}

TEST_F(PlayerFixture, ScenePartLoadsTheCharacterWithItsCameras) {
    GameObject* part = SceneLoader::Instantiate("Scenes/Parts/Player");
    ASSERT_NE(part, nullptr);
    // Lets the loaded components start up before their references are read.
    world.RunFrames(1);
    auto* c = part->GetComponentInChildren<Character>(true);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->firstPersonCamera);
    EXPECT_TRUE(c->thirdPersonStateCamera);
    EXPECT_TRUE(c->FirstPersonState.firstPersonCameraController);
    GameObject* main = GameObject::FindWithTag("MainCamera");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Name(), "Main Camera");
    EXPECT_FLOAT_EQ(c->FirstPersonState.data.fireRate, 0.75f);
    // Without these the slow-motion bullet and the kill badges never reach the screen.
    EXPECT_TRUE(c->bulletPrefab.Get()) << "bullet template";
    EXPECT_TRUE(c->muzzlePrefab.Get()) << "muzzle flash template";
    EXPECT_TRUE(c->killTextController.Get()) << "kill badge template";
}

// A shot goes through every body on its line, so the scope warns while a civilian
// stands anywhere on it within the shot's reach, behind a wall or a target too.
TEST_F(PlayerFixture, TheScopeWarnsWhileACivilianStandsOnTheLineOfFire) {
    GameObject* part = SceneLoader::Instantiate("Scenes/Parts/Player");
    ASSERT_NE(part, nullptr);
    world.RunFrames(1);
    auto* c = part->GetComponentInChildren<Character>(true);
    ASSERT_NE(c, nullptr);
    // No level is started here, so the first-person part is switched on by hand. The camera then
    // stays still, and the eye and direction read below hold for all the cases.
    c->firstPersonParent->SetActive(true);
    auto* overlay = part->GetComponentInChildren<ScopeOverlay>(true);
    ASSERT_NE(overlay, nullptr);
    const Vec3 eye = c->firstPersonCamera->transform()->Position();
    const Vec3 ahead = c->firstPersonCamera->transform()->Forward();
    auto* wall = GameObject::Create("Wall");
    // At 15 units the wall hides the civilian at 40 and 190 but not the one at 8. Both sides of it
    // must warn.
    wall->transform()->SetPosition(eye + ahead * 15.0f);
    wall->AddComponent<BoxCollider>()->size = Vec3(3, 3, 0.3f);
    auto* person = GameObject::Create("Civilian");
    person->tag = "Civilian";
    person->AddComponent<BoxCollider>()->size = Vec3(0.6f, 1.8f, 0.6f);
    auto* civilian = person->AddComponent<CivilianController>();
    struct Case {
        float distance, sideways;
        bool warned;
    };
    // The reach ends somewhere between 190 and 215. Two units to the side is a clear miss, since
    // the civilian's box is only 0.3 wide on each side of its centre.
    for (Case k : {Case{40, 0, true}, Case{40, 2, false}, Case{190, 0, true}, Case{215, 0, false}, Case{8, 0, true}}) {
        SCOPED_TRACE(k.distance);
        SCOPED_TRACE(k.sideways);
        person->transform()->SetPosition(eye + ahead * k.distance + c->firstPersonCamera->transform()->Right() * k.sideways);
        Frames(2);
        EXPECT_EQ(overlay->CivilianWarningShown(), k.warned);
        // The lens picture and the vignette are one picture but while the warning's plate reaches
        // under the vignette's dark edge.
        UiImage *picture = nullptr, *joined = nullptr;
        for (UiImage* img : part->GetComponentsInChildren<UiImage>(true)) {
            if (img->gameObject()->Name() == "ScopePicture") picture = img;
            if (img->gameObject()->Name() == "LensUnderVignette") joined = img;
        }
        ASSERT_TRUE(picture && joined);
        // Exactly one of the two pictures is on at a time. Both would draw the lens twice, and
        // neither would leave it out.
        EXPECT_EQ(picture->Enabled(), k.warned);
        EXPECT_EQ(joined->Enabled(), !k.warned);
    }
    // Once struck the level is lost already: no more warning.
    person->transform()->SetPosition(eye + ahead * 40.0f);
    // Called directly with an empty hit. The civilian is back at 40 units on the line, where it
    // did warn, so only being struck can have ended the warning.
    civilian->OnEnemyShot(ahead, RaycastHit{});
    Frames(2);
    EXPECT_FALSE(overlay->CivilianWarningShown());
}

TEST_F(PlayerFixture, TutorialTriggerOpensBelowLevelTwentyAndAlwaysGoes) {
    Build({9.5f}, 3);
    CapsuleCollider* body = character->m_Capsule.Get();
    std::vector<std::string> opened;
    TutorialTrigger::OnTutorialRequested.Add(character, [&](const std::string& k) { opened.push_back(k); });
    // Hands out a Ref and not a plain pointer because a trigger may destroy itself. The Ref then
    // tests false, while a pointer would dangle.
    auto makeTrigger = [](const std::string& key) {
        auto* t = GameObject::Create("Tutorial")->AddComponent<TutorialTrigger>();
        t->tutorialKey = key;
        return Ref<TutorialTrigger>(t);
    };
    // A static hook in place of the real tutorial data: only the key "Scope" has a step. It is
    // cleared at the end, so later tests do not inherit it.
    TutorialTrigger::HasTutorial = [](const std::string& k) { return k == "Scope"; };

    // No step for the key: a warning, the trigger stays.
    Log::SetEnabled(true);  // the game manager turns the platform log off
    LogCapture log;
    Ref<TutorialTrigger> unknown = makeTrigger("Nope");
    unknown->OnTriggerEnter(*body);
    Frames(1);
    EXPECT_TRUE(unknown);
    EXPECT_TRUE(log.Contains("Tutorial data not defined! : Nope"));

    Ref<TutorialTrigger> known = makeTrigger("Scope");
    known->OnTriggerEnter(*body);
    EXPECT_EQ(Time::timeScale, 0.0f);
    // Opening the tutorial has stopped the game time. It is set going again before the next frame,
    // in which the trigger's removal is checked.
    Time::timeScale = 1;
    Frames(1);
    EXPECT_FALSE(known);
    ASSERT_EQ(opened.size(), 1u);

    // The first level at which nothing opens any more. The trigger must still remove itself, as
    // the count of 1 and the empty Ref show.
    BaseLevelController::Instance()->SetCurrentLevel(20);
    Ref<TutorialTrigger> late = makeTrigger("Scope");
    late->OnTriggerEnter(*body);
    Frames(1);
    EXPECT_FALSE(late);
    EXPECT_EQ(opened.size(), 1u) << "never opens at level 20 and above";
    TutorialTrigger::HasTutorial = nullptr;
}

// Crawling, the run camera slides in right behind the figure (no shoulder offset) and goes
// back over the shoulder once the figure is out of the passage.
TEST_F(PlayerFixture, TheCameraComesInBehindACrawlingFigureAndBackAfter) {
    Build({30.0f}, 3);
    Seconds(0.5f);
    Transform* cam = character->thirdPersonCameraObject->transform();
    // The signed distance from the figure to the camera along the figure's own right: positive
    // over the right shoulder, 0 straight behind.
    auto side = [&] { return glm::dot(cam->Position() - character->transform()->Position(), character->transform()->Right()); };
    EXPECT_NEAR(side(), 0.6f, 0.05f) << "over the right shoulder while running";
    character->StartCrawling();
    Seconds(1.5f);
    EXPECT_NEAR(side(), 0.0f, 0.05f) << "right behind the crawling figure";
    character->EndCrawling();
    Seconds(1.5f);
    EXPECT_NEAR(side(), 0.6f, 0.05f);
}

TEST_F(PlayerFixture, CameraTriggerDoublesHeightAndDistanceAndBack) {
    Build({9.5f}, 3);
    Transform* cam = character->thirdPersonCameraObject->transform();
    // Taken before the trigger acts. From Build's offset (0.6, 2.2, -3.5) the camera should go to
    // (0.6, 4.4, -7), with the side offset unchanged.
    Vec3 start = cam->LocalPosition();
    auto* trigger = GameObject::Create("CameraTrigger")->AddComponent<CameraTrigger>();
    trigger->OnTriggerEnter(*character->m_Capsule.Get());
    // The move is spread over time, so the check waits a little more than a second for it to
    // finish.
    Seconds(1.1f);
    EXPECT_NEAR(cam->LocalPosition().y, start.y * 2, 1e-3f);
    EXPECT_NEAR(cam->LocalPosition().z, start.z * 2, 1e-3f);
    EXPECT_NEAR(cam->LocalPosition().x, start.x, 1e-3f);
    trigger->OnTriggerExit(*character->m_Capsule.Get());
    Seconds(1.1f);
    EXPECT_NEAR(cam->LocalPosition().y, start.y, 1e-3f);
    EXPECT_NEAR(cam->LocalPosition().z, start.z, 1e-3f);
}

TEST_F(PlayerFixture, MissingWeaponSkinLeavesTheHoldersEmptyAndLogs) {
    Build({9.5f}, 3);
    ASSERT_TRUE(character->thirdPersonWeaponHolder);
    // A weapon has to hang there first, or the empty holder below would prove nothing.
    ASSERT_GT(character->thirdPersonWeaponHolder->ChildCount(), 0);
    Character::SelectedVisual = [] { return Character::Visual{"NoSuchRifle", 2}; };
    // Starting the level turned the log off, and the capture would otherwise see no message.
    Log::SetEnabled(true);
    LogCapture log;
    character->UpdateVisual();
    // The old model is gone from the holder only after a frame has passed.
    Frames(1);
    // The hook is static, so leaving it set would hand the missing rifle to later tests.
    Character::SelectedVisual = nullptr;
    EXPECT_EQ(character->thirdPersonWeaponHolder->ChildCount(), 0);
    EXPECT_TRUE(log.Contains("Resource not found : Weapons/NoSuchRifle"));
    EXPECT_EQ(character->characterCustomization->OpenedSkin(), 2) << "the outfit still changes";
}

// ---- pure rules

TEST(TurnTime, ClampsTheAngleOverFifty) {
    struct Case { float angle, seconds; };
    // The time is the angle divided by 50, held between 0.001 and 0.25 s: 5 gives 0.1, 12.5 just
    // reaches 0.25, and 180 would give 3.6 but stays at 0.25. The lower end keeps a turn of 0 from
    // lasting no time at all.
    for (Case c : {Case{0, 0.001f}, Case{5, 0.1f}, Case{12.5f, 0.25f}, Case{180, 0.25f}})
        EXPECT_FLOAT_EQ(ThirdPersonState::TurnTime(c.angle), c.seconds) << c.angle;
}

TEST(ScopeAim, QuarterScreenDragAsksFor38DegreesAndIsClampedTo30) {
    // The last argument is the limit in degrees. At 180 it does not bite, so the unclamped angle
    // can be seen: 0.25 * 540 * 0.5 * 40 / 70 = 38.57.
    float raw = FirstPersonCameraController::TargetYaw(0.25f, 1080, 0.5f, 40, 0, 0, 180);
    EXPECT_NEAR(raw, 0.25f * 540 * 0.5f * 40 / 70, 1e-3f);
    EXPECT_NEAR(raw, 38.57f, 0.01f);
    EXPECT_FLOAT_EQ(FirstPersonCameraController::TargetYaw(0.25f, 1080, 0.5f, 40, 0, 0, 30), 30);
    EXPECT_FLOAT_EQ(FirstPersonCameraController::TargetYaw(-0.25f, 1080, 0.5f, 40, 0, 0, 30), -30);
    // A narrower scope turns less for the same drag.
    EXPECT_LT(FirstPersonCameraController::TargetYaw(0.05f, 1080, 0.5f, 10, 0, 0, 30),
              FirstPersonCameraController::TargetYaw(0.05f, 1080, 0.5f, 40, 0, 0, 30));
    // An upward drag looks up (negative pitch).
    EXPECT_LT(FirstPersonCameraController::TargetPitch(0.1f, 720, 0.5f, 40, 0, 0, 30), 0);
}

}  // namespace

TEST(AimSensitivity, StoredValueIsHeldToItsRange) {
    // A fresh store in memory, so nothing saved earlier can stand in for the default of 1.
    Prefs::Use(SettingsStore::InMemory());
    EXPECT_FLOAT_EQ(FirstPersonCameraController::StoredAimSensitivity(), 1.0f) << "nothing stored";
    // Pairs of stored and used value. The range is 0.25 to 2.5 with the lower end included, and a
    // value outside moves to the nearer end: 0.1 and -1 become 0.25, 9 becomes 2.5.
    const std::pair<float, float> cases[] = {{1.5f, 1.5f}, {0.1f, 0.25f}, {0.25f, 0.25f}, {9.0f, 2.5f}, {-1.0f, 0.25f}};
    for (auto [stored, used] : cases) {
        Prefs::SetFloat("AimSensitivity", stored);
        EXPECT_FLOAT_EQ(FirstPersonCameraController::StoredAimSensitivity(), used) << stored;
    }
}

TEST(AimSensitivity, AStoredNonFiniteValueReadsAsTheDefault) {
    // Holding to the range is not enough for these: infinity would come out as 2.5, and NaN
    // compares false with everything. All three must read as the default of 1.
    const float cases[] = {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    // Both kinds of store are tried, since a non-finite number may come back from a file
    // differently than from memory.
    for (const char* where : {"memory", "file"}) {
        // The process id keeps test runs going on at the same time from sharing one file.
        const auto file = std::filesystem::temp_directory_path() / ("ls_aim_" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(file);
        Prefs::Use(std::string(where) == "memory" ? SettingsStore::InMemory() : SettingsStore::OpenFile(file));
        for (float stored : cases) {
            Prefs::SetFloat("AimSensitivity", stored);
            EXPECT_FLOAT_EQ(FirstPersonCameraController::StoredAimSensitivity(), 1.0f) << stored << " in " << where;
        }
        // Prefs moves to another store before the file is removed, so it no longer points at a
        // store whose file is gone.
        Prefs::Use(SettingsStore::InMemory());
        std::filesystem::remove(file);
    }
}

TEST_F(PlayerFixture, AimSensitivityScalesTheScopeDrag) {
    Build({8.0f, 20.0f}, 5);
    // Set after Build, so the test also shows that a change during play counts without restarting
    // the level.
    Prefs::SetFloat("AimSensitivity", 2.0f);  // as the settings store it during play
    OpenScope();
    EXPECT_FLOAT_EQ(scope->EffectiveLookSpeed(), scope->lookSpeed * 2.0f);
    Input::InjectPointerDownViewport(Vec2(0.5f, 0.5f));
    Frames(1);
    Input::InjectPointerMoveViewport(Vec2(0.53f, 0.5f));
    Seconds(1.5f);
    // Euler angles may be given as 0 to 360. DeltaAngle folds them into a signed turn, so a small
    // left turn reads as -5 and not 355.
    float yaw = Math::DeltaAngle(0.0f, character->firstPersonCamera->transform()->LocalEulerAngles().y);
    float asked = FirstPersonCameraController::TargetYaw(0.03f, 1280, scope->lookSpeed * 2.0f, scope->BaseFov(), 0, 0, 30);
    EXPECT_NEAR(yaw, asked, 0.3f);
    // Twice the speed should give twice the angle. The factor 1.9 leaves room for rounding and
    // still fails if the 30 degree limit had cut the faster aim.
    EXPECT_GT(asked, 1.9f * FirstPersonCameraController::TargetYaw(0.03f, 1280, scope->lookSpeed, scope->BaseFov(), 0, 0, 30));
    Input::InjectPointerUpViewport(Vec2(0.53f, 0.5f));
    Frames(1);
}

// ---- jump, crawl and ladder between the first and the second point

namespace {
// A trigger volume across the path at z (the points lie on the z axis).
template <class T>
T* Volume(const char* name, float z, float depth) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(Vec3(0, 1, z));
    auto* box = go->AddComponent<BoxCollider>();
    // Must not block the way: the character has to walk into the volume for it to act.
    box->isTrigger = true;
    // Centred at height 1 and 2 high, the box stands on the ground. Along the path it covers half
    // the depth on each side of z, so z 14 with depth 4 runs from 12 to 16.
    box->size = Vec3(6, 2, depth);
    return go->AddComponent<T>();
}
// Without an animator the name is empty, so a comparison with a clip name fails cleanly instead of
// reading through a null reference.
std::string AnimState(Character* c) { return c->m_Animator ? c->m_Animator->GetCurrentStateInfo().name : ""; }
}  // namespace

// Adds the steps shared by the jump, crawl and ladder tests. They expect a level with points at z
// 8 and 24, and ExpectRunToTheSecondPoint has that 24 built in.
struct MovementFixture : PlayerFixture {
    // Clears the first point with one straight shot; returns once the character moves on.
    void ClearFirstPoint() {
        OpenScope();
        DragAndRelease(Vec2(0.5f, 0.5f), 0.6f);
        ASSERT_TRUE(RunUntil([&] { return character->DestinationIndex() == 1; }, 4));
    }
    void ExpectRunToTheSecondPoint() {
        ASSERT_TRUE(RunUntil([&] { return WaitingForScope(); }, 30)) << Current()->Name();
        EXPECT_NEAR(character->transform()->Position().z, 24.0f, 0.3f);
        // A movement that forgot to hand back control would leave this flag set even though the
        // character arrived.
        EXPECT_FALSE(character->characterStatusData.isAnimation);
        EXPECT_TRUE(character->m_Animator->GetBool("Cover"));
    }
};

// Leaves the first point as it asks; samples the state, the agent and the animator every frame of the way out.
struct JumpFixture : MovementFixture {
    bool jumped = false, sawJumpClip = false;
    // Stays at -1 unless a jump was both entered and left, so a jump that does not end cannot look
    // like a short one.
    float jumpTime = -1;
    std::vector<std::pair<float, float>> speeds;  // time into the jump, agent speed while the agent is on
    void LeaveFirstPoint(AnimationType leave) {
        Build({8.0f, 24.0f}, 5);
        pointList[0]->leaveAnimation = leave;
        ClearFirstPoint();
        float start = -1;
        // Ends at the scope when no jump came, or right after the jump is left. The limit of 60 s
        // of game time stops a run that hangs.
        while (Time::time < 60 && !WaitingForScope()) {
            Frames(1);
            if (Current() == &character->JumpState) {
                // Only the first jump frame sets the start, so later times are measured from the
                // moment the state was entered.
                if (!jumped) start = Time::time;
                jumped = true;
                sawJumpClip = sawJumpClip || AnimState(character) == "Jump";
                if (character->Agent()->Enabled()) speeds.push_back({Time::time - start, character->Agent()->speed});
            } else if (jumped) {
                jumpTime = Time::time - start;
                break;
            }
        }
    }
};

TEST_F(JumpFixture, LeavingAnOrdinaryPointNeverJumps) {
    LeaveFirstPoint(AnimationType::None);
    EXPECT_FALSE(jumped);
    ExpectRunToTheSecondPoint();
}

TEST_F(JumpFixture, JumpOnWallRunsAtTwoSpeedsAndHandsBackToTheRun) {
    LeaveFirstPoint(AnimationType::JumpOnWall);
    ASSERT_TRUE(jumped);
    EXPECT_TRUE(sawJumpClip);
    EXPECT_NEAR(jumpTime, 1.25f, 0.05f) << "the jump lasts 1.25 s";
    EXPECT_EQ(Current(), &character->ThirdPersonState);
    ASSERT_FALSE(speeds.empty());
    int slow = 0, fast = 0;
    for (auto [t, v] : speeds) {
        // The windows stay clear of the moments where the speed changes, since a frame may fall on
        // either side of them. The first should hold about 27 frames and the second about 12.
        if (t > 0.27f && t < 0.73f) {
            EXPECT_FLOAT_EQ(v, 1.0f) << t;
            ++slow;
        }
        if (t > 0.77f && t < 0.98f) {
            EXPECT_FLOAT_EQ(v, 2.5f) << t;
            ++fast;
        }
    }
    // Without a minimum count the loop above would also pass when no sample fell into its windows.
    EXPECT_GT(slow, 20);
    EXPECT_GT(fast, 8);
    EXPECT_FALSE(character->Agent()->updateRotation) << "the run state keeps turning the character itself";
    ExpectRunToTheSecondPoint();
}

TEST_F(MovementFixture, CrawlThroughALowPassageThenRunOn) {
    Build({8.0f, 24.0f}, 5);
    Volume<CrawlingTrigger>("Passage", 14, 4);
    ClearFirstPoint();
    ASSERT_TRUE(RunUntil([&] { return character->characterStatusData.isCrawling; }, 10));
    float start = Time::time;
    EXPECT_FALSE(character->Agent()->Enabled()) << "off the agent while getting down";
    EXPECT_TRUE(character->characterStatusData.isAnimation);
    // A quarter of a second lets the animator leave the running clip before its state is read.
    Frames(15);
    EXPECT_EQ(AnimState(character), "Crawl");
    ASSERT_TRUE(RunUntil([&] { return character->Agent()->Enabled(); }, 2));
    // The agent comes back about 1.1 s after the character begins to get down, and it moves by the
    // agent from then on.
    EXPECT_NEAR(Time::time - start, 1.1f, 0.05f);
    EXPECT_LT(character->Agent()->speed, 1.2f) << "crawls slowly at first";
    ASSERT_TRUE(RunUntil([&] { return !character->m_Animator->GetBool("Crawling"); }, 10)) << "out of the passage";
    // The passage ends at 14 + 4 / 2 = 16. The margin of 0.1 allows for the frame in which the
    // exit is noticed.
    EXPECT_GT(character->transform()->Position().z, 15.9f);
    ExpectRunToTheSecondPoint();
    EXPECT_EQ(Current(), &character->ThirdPersonState);
}

TEST_F(MovementFixture, LadderClimbsLandsStepsOffAndHandsBackToTheRun) {
    Build({8.0f, 24.0f}, 5);
    auto* ladder = Volume<LadderTrigger>("LadderFoot", 13, 1);
    auto node = [](const char* name, Vec3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(at);
        return Ref<Transform>(go->transform());
    };
    ladder->targetPoint = node("Top", Vec3(0, 2, 13.5f));
    // The landing point is one unit beyond the top at the same height, and the step-off point is
    // back on the ground another unit on.
    ladder->targetLandingPoint = node("Landing", Vec3(0, 2, 14.5f));
    ladder->targetTolerancePoint = node("StepOff", Vec3(0, 0, 15.5f));
    ClearFirstPoint();
    ASSERT_TRUE(RunUntil([&] { return character->characterStatusData.isClimbing; }, 10));
    float start = Time::time;
    // Measured at the moment the climb begins, because the character moves from then on. The climb
    // should take 1.25 s per unit of this length.
    float u = glm::length(ladder->targetPoint->Position() - character->transform()->Position());
    float v = glm::length(ladder->targetTolerancePoint->Position() - ladder->targetPoint->Position());
    EXPECT_FALSE(character->Agent()->Enabled());
    Frames(15);
    EXPECT_EQ(AnimState(character), "Climb");
    EXPECT_GT(glm::dot(character->transform()->Forward(), Vec3(0, 0, 1)), 0.99f) << "faces along the ladder";
    ASSERT_TRUE(RunUntil([&] { return character->m_Animator->GetBool("ClimbingLanding"); }, 10));
    EXPECT_NEAR(Time::time - start, u * 1.25f, 0.05f);
    EXPECT_NEAR(character->transform()->Position().y, 2.0f, 0.05f) << "at the top";
    Frames(15);
    EXPECT_EQ(AnimState(character), "ClimbLanding");
    ASSERT_TRUE(RunUntil([&] { return character->Agent()->Enabled(); }, 10));
    // The second leg is timed from the distance between the top and the step-off point: v is the
    // length of (0, -2, 2), 2.83, and 2.83 * 0.5 * 1.25 adds about 1.77 s to the climb.
    EXPECT_NEAR(Time::time - start, u * 1.25f + v * 0.5f * 1.25f, 0.06f) << "the hand-over does not wait for the tweens";
    ExpectRunToTheSecondPoint();
    EXPECT_EQ(Current(), &character->ThirdPersonState);
    EXPECT_FALSE(character->m_Animator->GetBool("Climbing"));
}

TEST_F(PlayerFixture, FigureIsHiddenWhileTheCameraPassesThroughIt) {
    Build({8.0f, 20.0f}, 5);
    auto* follow = character->thirdPersonStateCamera.Get();
    ASSERT_NE(follow, nullptr);
    // Returns how many renderers are on and how many there are. Equal numbers mean the whole
    // figure is visible, and inactive children are counted too.
    auto renderersShown = [&] {
        int shown = 0, total = 0;
        for (auto* r : character->characterCustomization->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
            ++total;
            shown += r->Enabled() ? 1 : 0;
        }
        return std::pair{shown, total};
    };
    ASSERT_TRUE(RunUntil([&] { return WaitingForScope(); }, 20));
    EXPECT_EQ(renderersShown().first, renderersShown().second) << "seen from behind while running";
    bool hiddenOnTheWayIn = false;
    Input::InjectPointerDownViewport(Vec2(0.5f, 0.5f));
    Frames(1);
    Input::InjectPointerUpViewport(Vec2(0.5f, 0.5f));
    RunUntil([&] {
        // The figure is hidden only for part of the way in, so it is sampled on each check and
        // remembered. Looking once at the end could miss it.
        hiddenOnTheWayIn = hiddenOnTheWayIn || follow->ModelHidden();
        return Current() == &character->FirstPersonState;
    }, 2);
    EXPECT_TRUE(hiddenOnTheWayIn);
    DragAndRelease(Vec2(0.5f, 0.5f), 0.5f);
    // The run state alone could still be the stop at the first point. Having left that point shows
    // the run has begun.
    ASSERT_TRUE(RunUntil([&] { return Current() == &character->ThirdPersonState && !character->AtCurrentPoint(); }, 6));
    Seconds(1.0f);
    EXPECT_FALSE(follow->ModelHidden());
    EXPECT_EQ(renderersShown().first, renderersShown().second) << "back in view on the run to the next point";
}

TEST_F(PlayerFixture, AShotIntoTheGroundRaisesDustWhereItStrikes) {
    Build({8.0f, 20.0f}, 5);
    // Build leaves this template unset, so without it there would be no puff to find.
    character->impactPrefab = TemplateRef{"Effects/ImpactPuff"};
    OpenScope();
    // The eye is at height 1.6 at z 8 and the aim goes down, so the ray meets the floor well
    // before the enemy at z 28.
    DragAndRelease(Vec2(0.5f, 0.15f), 0.8f);  // down at the yard's floor
    Frames(3);
    GameObject* puff = GameObject::Find("ImpactPuff");
    ASSERT_NE(puff, nullptr);
    EXPECT_NEAR(puff->transform()->Position().y, 0.0f, 0.1f) << "on the floor's top";
    EXPECT_GT(puff->transform()->Position().z, 8.0f) << "in front of the point";
    EXPECT_FALSE(targets[0].enemy->IsDead());
}

// The lens stays centred on the aim and its foot clears a banner along the bottom.
TEST(ScopeLens, FitsTheShortSideAndClearsTheBanner) {
    struct Case { Vec2 canvas; float banner; float diameter; };
    const Case cases[] = {
        {{1280, 720}, 0, 720},   // landscape, no banner: the short side
        {{1280, 720}, 90, 540},  // foot at 360 - 270 = 90, the banner's top
        {{540, 960}, 90, 540},   // portrait: room enough below
        {{1280, 720}, 400, 0},   // a banner taller than half the screen leaves no lens, not a negative one
    };
    for (const Case& c : cases) {
        // The diameter is the smaller of the short side and the height less twice the banner,
        // since the lens is centred. For 1280 x 720 with a banner of 90, 720 - 180 = 540 wins, and
        // with 400 the result would be -80 and becomes 0.
        float d = ScopeOverlay::LensDiameter(c.canvas, c.banner);
        EXPECT_FLOAT_EQ(d, c.diameter) << c.canvas.x << "x" << c.canvas.y << " banner " << c.banner;
        // A lens of size 0 has its foot at mid-screen, 360, which is below a banner of 400. The
        // check makes sense only when there is a lens.
        if (d > 0) {
            EXPECT_LE(c.banner, c.canvas.y * 0.5f - d * 0.5f + 1e-3f) << "the lens's foot is above the banner";
        }
    }
}
