/*
 * Covers the driving levels from the parts up to the whole ride. The base scene registers the
 * component types, installs physics and lets tests spawn cars by hand; on top of it one scene
 * steps the gun's state directly, and another starts a contract through the hub and plays it to
 * the end. Lanes and car counts are static members of Spawner, shared by all spawners, and a new
 * spawner's start-up resets them. Cars report their end through a static event, so a test that
 * listens must remove its handler.
 */
#include "MissionsFixture.hpp"

#include "engine_camera/Camera.hpp"
#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_math/Random.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_physics/Collider.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_physics/Rigidbody.hpp"
#include "game_combat/Combat.hpp"
#include "TempContent.hpp"
#include "game_levels/ContentValidator.hpp"
#include "game_levels/Levels.hpp"
#include "game_missions/VehicleLevel.hpp"
#include "game_player/Character.hpp"
#include "game_player/Player.hpp"
#include "game_player/Vehicle.hpp"

using namespace game;

namespace {

struct VehicleScene : MissionsFixture {
    void SetUp() override {
        MissionsFixture::SetUp();
        // Templates and level files name their components by type, so the types have to be
        // registered before anything is spawned or loaded.
        engine::RegisterPhysicsTypes();
        engine::RegisterCameraTypes();
        engine::RegisterRenderTypes();
        engine::RegisterAudioTypes();
        engine::RegisterAnimTypes();
        engine::RegisterNavTypes();
        RegisterCombatTypes();
        RegisterPlayerTypes();
        RegisterLevelTypes();
        RegisterMissionTypes();
        engine::Physics::Install(world);
        // A fixed seed makes the draws from engine::Random repeat from run to run.
        engine::Random::InitState(7);
    }

    // A spawner over the shipped car templates that waits for the test to spawn.
    Spawner* MakeSpawner(int cars, int templates) {
        auto* go = engine::GameObject::Create("Spawner");
        auto* s = go->AddComponent<Spawner>();
        const char* names[] = {"Sedan_Black", "Sedan_Maroon", "Pickup_Olive", "Pickup_Sand", "Van_White", "Van_Blue", "Muscle_Red", "Jeep_Camo"};
        // The list above holds eight names, so templates must not exceed 8.
        for (int i = 0; i < templates; ++i) s->_carPrefabs.push_back(engine::TemplateRef{std::string("Vehicles/EnemyCar_") + names[i]});
        s->enemyCarCount = cars;
        // The tagged point is made before the first frame, so it exists when the spawner starts.
        auto* point = engine::GameObject::Create("SpawnPoint");
        point->tag = "EnemySpawnPoint";
        point->transform()->SetPosition({0, 0, 40});
        // The frame runs the spawner's start-up, which resets the lanes and counts and begins its
        // own spawning. Stopping the routines has to come after it, or there would be nothing to
        // stop yet.
        Frames(1);
        s->StopAllRoutines();  // the test spawns, turn by turn
        return s;
    }
    // Searches the world anew on each call. Cars that are dying or already destroyed may still be
    // in the result, so callers check for them.
    static std::vector<EnemyVehicleController*> Cars() {
        return engine::World::Current().FindObjectsOfType<EnemyVehicleController>();
    }
    static int FreeLanes() {
        int n = 0;
        // Adds each flag as 0 or 1: three lanes with one taken give 2.
        for (auto& l : Spawner::laneList) n += l.Available;
        return n;
    }
    // Hits the car directly, without gun or aim ray. A hit costs 50 of 1000 health, so 19 hits
    // leave 50 and the twentieth leaves 0.
    static void Shoot(EnemyVehicleController* car, int hits) {
        for (int i = 0; i < hits; ++i) car->TakeShot();
    }
};

TEST_F(VehicleScene, ThreeCarsAliveKeepAFourthAwayEvenWithALaneFree) {
    Spawner* s = MakeSpawner(8, 8);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(s->SpawnOne());
    EXPECT_EQ(Spawner::enemyCount, 3);
    EXPECT_EQ(FreeLanes(), 0);
    // Frees a lane by hand while its car lives on. With a lane open, only the limit of three
    // living cars can refuse the next spawn.
    Spawner::FreeLane("Mid");
    EXPECT_FALSE(s->SpawnOne()) << "three alive: no fourth";
    EXPECT_EQ(s->Spawned(), 3);
}

TEST_F(VehicleScene, ACarDiesOnItsTwentiethHitAndLaterHitsDoNothing) {
    Spawner* s = MakeSpawner(8, 8);
    ASSERT_TRUE(s->SpawnOne());
    Frames(1);
    EnemyVehicleController* car = Cars().at(0);
    int destroyed = 0;
    // The event is static and the handler refers to a local counter, so it must be removed before
    // the test returns.
    const engine::HandlerId id = EnemyVehicleController::OnDestroyed.Add([&](EnemyVehicleController*) { ++destroyed; });
    Shoot(car, 19);
    EXPECT_EQ(car->health, 50);
    EXPECT_FALSE(car->IsDying());
    Shoot(car, 1);
    EXPECT_EQ(car->health, 0);
    EXPECT_TRUE(car->IsDying());
    // These hits land on a car that is already dying; the counts below must still show one
    // destruction.
    Shoot(car, 5);
    Frames(120);  // a skid ends in 1.5 s
    EnemyVehicleController::OnDestroyed.Remove(id);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Spawner::enemyShot, 1);
    EXPECT_EQ(Spawner::enemyCount, 0);
}

TEST_F(VehicleScene, ALaneIsReusedOnlyAfterItsCarIsDestroyed) {
    Spawner* s = MakeSpawner(8, 8);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s->SpawnOne());
    Frames(1);
    EnemyVehicleController* car = Cars().at(0);
    const std::string lane = car->lane.LaneName;
    Shoot(car, 20);  // dying: a skid takes 1.5 s, an explosion is at once
    // A car may skid or explode, and the test accepts both. Only the skid leaves a stretch in
    // which the car is dying but still holds its lane; 120 frames are 2 s, enough for it to end.
    if (!car->IsDestroyed()) {
        EXPECT_EQ(FreeLanes(), 0) << "the lane stays taken while the car skids";
        Frames(120);
    }
    ASSERT_TRUE(car->IsDestroyed());
    EXPECT_EQ(FreeLanes(), 1);
    ASSERT_TRUE(s->SpawnOne());
    Frames(1);
    int inLane = 0;
    // The old car can still be found in the world with the same lane name, so destroyed cars are
    // left out of the count.
    for (auto* c : Cars())
        if (!c->IsDestroyed() && c->lane.LaneName == lane) ++inLane;
    EXPECT_EQ(inLane, 1) << "the new car takes the freed lane " << lane;
}

TEST_F(VehicleScene, ASecondSpawnerStartsItsCountsAfresh) {
    Spawner* first = MakeSpawner(8, 8);
    for (int i = 0; i < 2; ++i) first->SpawnOne();
    Frames(1);
    // One car shot and one left alive put the static counts in a state where a reset shows.
    Shoot(Cars().at(0), 20);
    Frames(120);
    EXPECT_EQ(Spawner::enemyShot, 1);
    MakeSpawner(8, 8);
    EXPECT_EQ(Spawner::enemyShot, 0);
    EXPECT_EQ(Spawner::enemyCount, 0);
    EXPECT_EQ(FreeLanes(), 3);
}

TEST_F(VehicleScene, MoreCarsThanTemplatesNeverReadsPastThem) {
    Spawner* s = MakeSpawner(5, 2);
    // The smaller number wins: five cars asked for, two templates given, so two are spawned.
    EXPECT_EQ(s->CarsToSpawn(), 2);
    EXPECT_TRUE(s->SpawnOne());
    EXPECT_TRUE(s->SpawnOne());
    // Only two cars are alive and a lane is free, so the lack of templates is what refuses this
    // spawn.
    EXPECT_FALSE(s->SpawnOne());
    EXPECT_EQ(s->TemplatesLeft(), 0);
}

TEST_F(VehicleScene, TheValidatorReportsMoreCarsThanTemplates) {
    TempContentRoot content("ls_vehicle_");
    // Two faults are planted: three cars are asked of a spawner that lists two templates, and one
    // of the two has no file.
    content.Write("VehicleLevels/Short.json", R"({"name": "Short", "components": [
        {"type": "VehicleLevelProperty", "levelId": 9, "enemyCarsCount": 3, "spawner": "spawner"}],
      "children": [{"name": "Spawner", "id": "spawner", "components": [
        {"type": "Spawner", "carPrefabs": ["Vehicles/EnemyCar_Sedan_Black", "Vehicles/NoSuchCar"], "enemyCarCount": 3}]}]})");
    // The shipped content is passed as well, so the sedan's template can be found there and only
    // the other path is reported.
    ContentReport report = ValidateContent(content.root, {LS_CONTENT_DIR});
    std::vector<std::string> fields;
    for (const auto& p : report.problems) fields.push_back(p.field);
    // Compares the whole list, so an extra problem or a different order fails too.
    EXPECT_EQ(fields, (std::vector<std::string>{"VehicleLevelProperty.enemyCarsCount", "Spawner.carPrefabs"}));
}

// The gun on a bare character: a camera looking down +z, a car or a wall ahead.
struct GunScene : VehicleScene {
    Character* character = nullptr;
    VehicleDrivingState* gun = nullptr;
    engine::GameObject* target = nullptr;

    void Build() {
        auto* player = engine::GameObject::Create("Player");
        character = player->AddComponent<Character>();
        auto* eye = engine::GameObject::Create("Eye");
        eye->transform()->SetPosition({0, 1, 0});
        character->vehicleCamera = engine::Ref<engine::Camera>(eye->AddComponent<engine::Camera>());
        gun = &character->VehicleDrivingState;
        gun->Init(character, nullptr);
        // Keeps the character in place, so the distances to the blocks don't change while the gun
        // fires.
        gun->data.moveSpeed = 0;
    }
    // The block stands at the eye's height, straight ahead. The eye is at z 0, so z is roughly the
    // distance to the block.
    engine::GameObject* Block(const char* tag, float z) {
        auto* go = engine::GameObject::Create(tag);
        go->tag = tag;
        go->transform()->SetPosition({0, 1, z});
        go->AddComponent<engine::BoxCollider>()->size = {2, 2, 0.5f};
        return go;
    }
    // Shots fired over `seconds` of frames.
    int Fire(float seconds) {
        const int before = gun->ShotsFired();
        // The small margin absorbs the rounding of repeated 0.05 additions; without it a run of
        // 2.5 s could take 51 steps instead of 50.
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            // Time moves on first, then the state reads its input and acts on it, in that order.
            world.Frame(0.05f);
            gun->HandleInput();
            gun->LogicUpdate();
        }
        return gun->ShotsFired() - before;
    }
};

TEST_F(GunScene, TheGunFiresOnACarAndBrieflyAfterLeavingIt) {
    Build();
    target = Block("EnemyVehicle", 10);
    // Disabled so that the car doesn't drive off by its own updates; it can still be hit and lose
    // health.
    target->AddComponent<EnemyVehicleController>()->SetEnabled(false);
    // 0.225 s is 4.5 frames, which rounds up to five, or 0.25 s a shot: ten shots in 2.5 s.
    EXPECT_EQ(Fire(2.5f), 10) << "one shot every 0.225 s, so every fifth frame of 0.05 s";
    EXPECT_EQ(target->GetComponent<EnemyVehicleController>()->health, 500);
    // The crosshair moves off the car onto a wall: the gun goes on for up to 0.75 s.
    engine::Destroy(target);
    Block("Wall", 12);
    // At 0.25 s a shot, 0.75 s allows about three more shots; the bounds accept one either way.
    const int after = Fire(2.0f);
    EXPECT_GE(after, 2);
    EXPECT_LE(after, 4);
    EXPECT_FALSE(gun->IsWeaponActive());
}

TEST_F(GunScene, NothingWithinReachStopsTheGunAtOnce) {
    Build();
    target = Block("EnemyVehicle", 10);
    target->AddComponent<EnemyVehicleController>()->SetEnabled(false);
    Fire(1.0f);
    engine::Destroy(target);
    // The wall in the previous test was within reach and the gun went on for a while. Here the ray
    // meets nothing, so not one more shot is allowed.
    Block("Wall", 16);  // beyond the 15 units the aim ray reaches
    EXPECT_EQ(Fire(1.0f), 0);
}

TEST_F(GunScene, TheCharactersOwnWeaponHidesWhileDrivingAndComesBack) {
    Build();
    auto* model = engine::GameObject::Create("Model", character->transform());
    auto* holder = engine::GameObject::Create("WeaponHolder", model->transform());
    auto* mount = engine::GameObject::Create("Mount");
    // Set away from the origin on purpose: a model that kept its world position under the mount
    // would have a local x of -3, so the check for 0 shows that it was moved to the seat.
    mount->transform()->SetPosition({3, 2, 1});
    auto* minigun = engine::GameObject::Create("Minigun", mount->transform());
    gun->characterModel = engine::Ref<engine::Transform>(model->transform());
    gun->characterWeaponHolder = engine::Ref<engine::GameObject>(holder);
    gun->minigunModel = engine::Ref<engine::Transform>(minigun->transform());
    gun->Enter();
    EXPECT_FALSE(holder->ActiveSelf());
    EXPECT_EQ(model->transform()->Parent(), mount->transform());
    EXPECT_FLOAT_EQ(model->transform()->LocalPosition().x, 0);
    // Leaving the state is a routine, so it needs a component to run on and a few frames to
    // finish.
    character->StartRoutine(gun->Exit());
    Frames(3);
    EXPECT_TRUE(holder->ActiveSelf());
    EXPECT_EQ(model->transform()->Parent(), character->transform());
}

// A contract through its shipped vehicle level.
struct ContractScene : VehicleScene {
    VehicleLevelController* levels = nullptr;
    Character* character = nullptr;
    void Build() {
        BuildScene(3);
        engine::Prefs::SetInt("LoadingPanel", 1);
        auto* player = engine::GameObject::Create("Player");
        player->tag = "Player";
        character = player->AddComponent<Character>();
        auto* go = engine::GameObject::Create("Vehicles");
        levels = go->AddComponent<VehicleLevelController>();
        levels->priority = 7;
        levels->vehicleLevels = {{1, "VehicleLevels/City_Downtown"}};
        gm->InitLevel();
        Frames(1);
    }
};

TEST_F(ContractScene, TheLastCarDestroyedWinsAndPaysThePriceOnce) {
    Build();
    Mission m{1, 1, {}, "MissionDowntown", "Downtown Drive-By", 1500, true, MissionLevelType::City, ""};
    // Taken before the ride, so the checks compare the gain and don't depend on the starting sum.
    const int money = gm->TotalMoney();
    int overs = 0;
    hub->OnStartVehicleLevel.Raise(&m);
    ASSERT_TRUE(levels->Playing());
    EXPECT_EQ(character->CharacterStateMachine->CurrentState, &character->VehicleDrivingState);
    EXPECT_EQ(Current(), "VehicleGame");
    EXPECT_FALSE(levels->StartVehicleLevel(m)) << "one ride at a time";
    // Every car is shot as soon as it appears.
    for (int frame = 0; frame < 60 * 60 && levels->Playing(); ++frame) {
        // Cars already dying are skipped. The loop around this stops after 3600 frames, one minute
        // of game time, so a ride that never ends fails in the checks below instead of hanging.
        for (auto* car : Cars())
            if (!car->IsDying()) Shoot(car, 20);
        Frames(1);
        if (gm->isGameOver) ++overs;
    }
    EXPECT_FALSE(levels->Playing());
    EXPECT_TRUE(gm->isGameOver);
    EXPECT_EQ(levels->CarsDestroyed(), 5);
    EXPECT_EQ(gm->TotalMoney(), money + 1500);
    EXPECT_TRUE(levels->Paid());
    // Another second of frames gives a repeated payment the chance to show.
    Frames(60);
    EXPECT_EQ(gm->TotalMoney(), money + 1500) << "paid once";
    EXPECT_EQ(Current(), "GameOver");
}

TEST_F(ContractScene, AMissionWithoutAVehicleLevelDoesNotStart) {
    Build();
    // The controller knows only level 1, and neither number of this mission is 1. The start is
    // refused before the game is marked as started.
    Mission m{9, 42, {}, "", "Nowhere", 100, true, MissionLevelType::Desert, ""};
    EXPECT_FALSE(levels->StartVehicleLevel(m));
    EXPECT_FALSE(gm->isGameStart);
}

}  // namespace
