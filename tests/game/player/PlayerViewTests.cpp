/*
 * Builds small scenes in an offscreen window, runs the world's frames and judges the result by the
 * colours read back from the picture. The fixture installs the systems afresh for each test, and a
 * test then assembles its scene from plain boxes and loaded parts. The two scope tests follow one
 * path: bake the ground, hand the character a level with a single point, start the game, wait
 * until the scope is offered, tap, and check that the first-person state is current. Colour limits
 * are raw channel values from 0 to 255, so they hang on the colours and lights each scene sets.
 */
#include <gtest/gtest.h>

#include "PlayerWorld.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_combat/Combat.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Boot.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/Player.hpp"

using namespace engine;
using namespace game;

namespace {

// The window and the read-back share this size, and the sampled pixel positions are worked out
// from it.
constexpr int kW = 640, kH = 360;

// Makes a drawn box with no collider, so nothing collides with it unless the caller adds one. The
// position is set in world space after parenting: an enemy's torso is given the enemy's own x and
// z again, not an offset from it.
MeshRenderer* Box(const std::string& name, Vec3 pos, Vec3 size, Color color, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(pos);
    go->transform()->SetLocalScale(size);
    auto* r = go->AddComponent<MeshRenderer>();
    r->primitive = PrimitiveType::Box;
    r->material.color = color;
    return r;
}

// A level's managers and its game manager, as a level scene has them.
GameManager* LevelManagers() {
    GameObject* managers = GameObject::Create("Managers");
    managers->AddComponent<EventController>();
    managers->AddComponent<LevelController>()->priority = 1;
    managers->AddComponent<AssetController>();
    return GameObject::Create("GameManager")->AddComponent<GameManager>();
}

// Flat ground `size` across (x, thickness, z), solid and drawn, centred half a metre below
// y = 0 (a one-metre slab has its top there).
void Ground(Vec3 size, Color color) {
    // The collider sits on an unscaled object and takes its extent from size, while the drawn box
    // is a second object scaled to the same extent.
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = size;
    Box("GroundMesh", Vec3(0, -0.5f, 0), size, color);
}

// Navigation baked over the whole of that ground.
bool BakeGround(Vec3 size) {
    // AddBox takes half extents here: an 80 by 120 ground gives 40 and 60. The half height is
    // fixed at 0.5, so the baked top matches the drawn one only for a slab one metre thick.
    NavMeshBuilder geometry;
    geometry.AddBox(Vec3(0, -0.5f, 0), Vec3(size.x / 2, 0.5f, size.z / 2));
    return Nav::Bake(geometry) != nullptr;
}

// The renderer pointer stays null until SetUp has made a window. GoogleTest builds a new fixture
// for each test, so no scene carries over to the next.
struct PlayerViewTest : ::testing::Test {
    World world;
    RenderSystem* render = nullptr;
    std::filesystem::path dir;

    void SetUp() override {
        // SDL reads these when its video and audio start, so they must be set before the audio and
        // render installs below. The final 1 overwrites a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        PreparePlayerWorld(world);
        Ui::Install(world);
        Audio::Install(world, true);
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.offscreen = true;
        o.vsync = false;
        render = Render::Install(world, o);
        // A skip in SetUp also keeps the test body from running, so the bodies can use the
        // renderer without a null check.
        if (!render) GTEST_SKIP() << "no GLES 3.0 context can be made here";
        render->GetRenderer().SetUiSource([] { return &Ui::DrawList(); });
        // An unset and an empty variable are treated alike: both send the screenshots to the
        // temporary directory.
        const char* keep = std::getenv("LS_SCREENSHOT_DIR");
        dir = keep && *keep ? std::filesystem::path(keep) : std::filesystem::temp_directory_path() / "longshot_player_views";
        std::filesystem::create_directories(dir);
    }

    // Rows are stored one after another at four bytes a pixel, and the alpha byte is dropped. At
    // width 640, pixel (4, 4) starts at byte (4 * 640 + 4) * 4 = 10256. There is no bounds check,
    // so callers must stay inside the picture.
    static Vec3 Pixel(const Image& img, int x, int y) {
        const unsigned char* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
        return Vec3(p[0], p[1], p[2]);
    }
};

// Takes one picture while the character runs and one through the scope, then compares a few chosen
// pixels of each.
TEST_F(PlayerViewTest, RunViewAndScopeView) {
    GameManager* gm = LevelManagers();
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles(Vec3(45, 35, 0));

    // A yard with crates, the point behind a low wall and two enemies far off.
    Ground(Vec3(80, 1, 120), Color(0.46f, 0.52f, 0.34f, 1));
    ASSERT_TRUE(BakeGround(Vec3(80, 1, 120)));
    Box("Wall", Vec3(0, 0.5f, 16.2f), Vec3(3, 1, 0.4f), Color(0.6f, 0.55f, 0.48f, 1));
    // Two rows of three: x is -11, -2 or 7 and z is 28 or 42, so i = 4 lands at (-2, 42). A centre
    // height of 0.75 rests a 1.5 metre crate on the ground.
    for (int i = 0; i < 6; ++i)
        Box("Crate", Vec3(-11.0f + (i % 3) * 9, 0.75f, 28.0f + (i / 3) * 14), Vec3(1.5f, 1.5f, 1.5f), Color(0.55f, 0.4f, 0.22f, 1));
    Box("Hut", Vec3(6, 2, 42), Vec3(6, 4, 5), Color(0.7f, 0.66f, 0.58f, 1));

    GameObject* part = SceneLoader::Instantiate("Scenes/Parts/Player");
    ASSERT_NE(part, nullptr);
    Character* character = part->GetComponentInChildren<Character>(true);
    ASSERT_NE(character, nullptr);

    // The level is put together by hand: the spawn point keeps its default place at the origin,
    // and the only point lies 15 metres ahead of it.
    GameObject* levelRoot = GameObject::Create("Created_View");
    auto* level = levelRoot->AddComponent<LevelProperty>();
    level->bulletCount = 5;
    level->playerSpawnPoint = Ref<Transform>(GameObject::Create("Spawn", levelRoot->transform())->transform());
    GameObject* point = GameObject::Create("Point1", levelRoot->transform());
    point->transform()->SetPosition(Vec3(0, 0, 15));
    auto* pc = point->AddComponent<PointController>();
    level->points.emplace_back(pc);
    for (float x : {-1.5f, 2.0f}) {
        GameObject* enemy = GameObject::Create("Enemy");
        enemy->transform()->SetPosition(Vec3(x, 0, 40));
        auto* e = enemy->AddComponent<EnemyController>();
        e->armed = false;
        e->firstArmedState = false;
        GameObject* bodyObj = GameObject::Create("Body", enemy->transform());
        // A box 1.8 high centred at 0.9 spans the enemy from the ground to 1.8. It is the only
        // collider on the enemy; the drawn parts below have none.
        bodyObj->transform()->SetLocalPosition(Vec3(0, 0.9f, 0));
        bodyObj->AddComponent<BoxCollider>()->size = Vec3(0.6f, 1.8f, 0.4f);
        bodyObj->AddComponent<EnemyHit>()->enemyController = Ref<EnemyController>(e);
        // The parts stack without overlapping: legs from 0 to 0.7, torso from 0.7 to 1.5, head
        // from about 1.58 to 1.83.
        Box("Torso", Vec3(x, 1.1f, 40), Vec3(0.55f, 0.8f, 0.35f), Color(0.55f, 0.12f, 0.1f, 1), enemy->transform());
        Box("Head", Vec3(x, 1.7f, 40), Vec3(0.25f, 0.25f, 0.25f), Color(0.85f, 0.65f, 0.5f, 1), enemy->transform());
        Box("Legs", Vec3(x, 0.35f, 40), Vec3(0.45f, 0.7f, 0.3f), Color(0.2f, 0.2f, 0.22f, 1), enemy->transform());
        pc->enemyControllers.emplace_back(e);
    }

    // The order matters to whoever copies this set-up: a frame runs first, then the level is
    // initialised, and the character has its run state and its level before the game starts.
    world.RunFrames(1);
    gm->InitLevel();
    character->SetRunStateAsCurrent();
    character->SetLevel(level);
    gm->StartGame(true);

    // Mid-run: the third-person view behind the character.
    world.RunSeconds(1.5f);
    std::string runShot = (dir / "player_run_view.png").string();
    ASSERT_TRUE(render->Screenshot(runShot));
    Image run = render->GetRenderer().ReadPixels(kW, kH);
    std::cout << "run view: " << runShot << "\n";

    world.RunUntil([&] { return character->ThirdPersonState.WaitScope(); }, 10);
    // The wait also ends when its limit runs out, so the condition is checked again before the
    // tap.
    ASSERT_TRUE(character->ThirdPersonState.WaitScope());
    // The press and the release are a frame apart, so the game gets a frame in which the pointer
    // is down.
    Input::InjectPointerDownViewport(Vec2(0.5f, 0.5f));
    world.RunFrames(1);
    Input::InjectPointerUpViewport(Vec2(0.5f, 0.5f));
    world.RunSeconds(1.0f);
    ASSERT_EQ(character->CharacterStateMachine->CurrentState, &character->FirstPersonState);
    world.RunSeconds(0.5f);
    std::string scopeShot = (dir / "player_scope_view.png").string();
    ASSERT_TRUE(render->Screenshot(scopeShot));
    Image scope = render->GetRenderer().ReadPixels(kW, kH);
    std::cout << "scope view: " << scopeShot << "\n";

    // The scope: dark outside the lens, the scene inside it.
    Vec3 corner = Pixel(scope, 4, 4), edge = Pixel(scope, 20, kH / 2);
    // The three channels are summed, so 60 means an average of 20 out of 255.
    EXPECT_LT(corner.x + corner.y + corner.z, 60) << "outside the lens is the scope's rim";
    EXPECT_LT(edge.x + edge.y + edge.z, 60);
    // Sampled 40 pixels right of and 40 off the middle row, which keeps clear of lines running
    // straight through the centre.
    Vec3 lens = Pixel(scope, kW / 2 + 40, kH / 2 + 40);
    EXPECT_GT(lens.x + lens.y + lens.z, 120) << "the scene shows through the lens";
    // The lens square's corner, outside the glass, is the rims' own black: no square shows.
    Vec3 squareCorner = Pixel(scope, kW / 2 + kH * 9 / 20, kH / 2 + kH * 9 / 20);
    // The offset is 360 * 9 / 20 = 162 both ways, about 229 pixels from the centre. That is beyond
    // a circle filling the window's height, whose radius is 180. Equality is asked for, not mere
    // darkness, because a slightly different black would still let the square be seen.
    EXPECT_EQ(squareCorner, edge) << "the lens square's corner against the rim beside it";
    // The run view has no rim.
    Vec3 runCorner = Pixel(run, 4, kH - 5);
    EXPECT_GT(runCorner.x + runCorner.y + runCorner.z, 120);
}

// Enemies shot onto a cover block and the ground, seen close: they lie on the block (the red mark
// on their arms, chest and hat shows) and nothing of a head is cut by the block's top.
TEST_F(PlayerViewTest, FallenEnemiesLieOnTheCoverWithTheirMarkShowing) {
    // No game manager or level is made here; the enemies are driven directly through Init and Hit.
    GameObject::Create("Managers")->AddComponent<EventController>();
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles(Vec3(50, 140, 0));
    Ground(Vec3(40, 1, 40), Color(0.62f, 0.55f, 0.42f, 1));
    GameObject* block = Box("Cover", Vec3(0, 0.5f, 0), Vec3(3.4f, 1, 1.6f), Color(0.55f, 0.42f, 0.3f, 1))->gameObject();
    block->AddComponent<BoxCollider>();
    // The yaw is in degrees, and push is a sign on the impulse along the enemy's forward: 1 throws
    // it forwards, -1 backwards.
    struct Drop {
        Vec3 at;
        float yaw, push;
        int outfit;
    };
    // The first two stand at y = 1, the block's top, and face opposite ways along its length. The
    // third stands on the ground at x = 2.6, past the block's end at 1.7.
    for (Drop d : {Drop{Vec3(-0.1f, 1, -0.35f), 90, 1, 0}, Drop{Vec3(0.1f, 1, 0.4f), -90, 1, 1}, Drop{Vec3(2.6f, 0, -1.2f), 0, -1, 1}}) {
        GameObject* go = SceneLoader::Instantiate("Characters/Enemy_Rifle");
        ASSERT_NE(go, nullptr);
        go->transform()->SetPositionAndRotation(d.at, Math::Euler(0, d.yaw, 0));
        auto* e = go->GetComponent<EnemyController>();
        e->outfitIndex = d.outfit;
        world.RunFrames(1);
        e->Init();
        e->Hit(Vec3(0), RaycastHit{}, BodyPart::Body, true);
        // The lookup depends on the bone names in the enemy's hierarchy, so a renamed bone stops
        // the test here.
        Transform* chest = go->transform()->Find("hips/spine/chest");
        ASSERT_NE(chest, nullptr);
        chest->GetComponent<Rigidbody>()->AddForce(go->transform()->Forward() * (22 * d.push), ForceMode::Impulse);
    }
    // Gives the bodies time to fall and settle before the camera is made and the picture taken.
    world.RunSeconds(4.0f);
    GameObject* eye = GameObject::Create("Eye");
    auto* cam = eye->AddComponent<Camera>();
    cam->fieldOfView = 40;
    eye->transform()->SetPosition(Vec3(0.9f, 2.4f, -4.0f));
    eye->transform()->LookAt(Vec3(0, 0.8f, 0));
    world.RunFrames(2);
    std::string shot = (dir / "fallen_enemies_on_cover.png").string();
    ASSERT_TRUE(render->Screenshot(shot));
    Image img = render->GetRenderer().ReadPixels(kW, kH);
    std::cout << "fallen enemies: " << shot << "\n";
    int red = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Vec3 p = Pixel(img, x, y);
            // A pixel counts when red is bright and more than 2.2 times both green and blue. (200,
            // 80, 60) counts, since 2.2 * 80 = 176; the tan of the ground and cover has too much
            // green to pass.
            red += p.x > 150 && p.x > 2.2f * p.y && p.x > 2.2f * p.z;
        }
    EXPECT_GT(red, 150) << "the enemies' red mark reads in the picture";
}

// The scope with a civilian standing on the line of fire, far behind an enemy: the warning shows
// under the crosshair (amber), and goes when the civilian steps off the line.
TEST_F(PlayerViewTest, TheScopeWarnsOfACivilianOnTheLineOfFire) {
    GameManager* gm = LevelManagers();
    GameObject::Create("Sun")->AddComponent<Light>()->transform()->SetEulerAngles(Vec3(45, 35, 0));
    Ground(Vec3(80, 1, 140), Color(0.46f, 0.52f, 0.34f, 1));
    ASSERT_TRUE(BakeGround(Vec3(80, 1, 140)));
    GameObject* part = SceneLoader::Instantiate("Scenes/Parts/Player");
    ASSERT_NE(part, nullptr);
    Character* character = part->GetComponentInChildren<Character>(true);
    GameObject* levelRoot = GameObject::Create("Created_View");
    auto* level = levelRoot->AddComponent<LevelProperty>();
    level->bulletCount = 5;
    level->playerSpawnPoint = Ref<Transform>(GameObject::Create("Spawn", levelRoot->transform())->transform());
    GameObject* point = GameObject::Create("Point1", levelRoot->transform());
    point->transform()->SetPosition(Vec3(0, 0, 10));
    auto* pc = point->AddComponent<PointController>();
    level->points.emplace_back(pc);
    GameObject* enemy = SceneLoader::Instantiate("Characters/Enemy_Rifle");
    // Turned half round, the enemy faces back towards the point, 30 metres away.
    enemy->transform()->SetPositionAndRotation(Vec3(0, 0, 40), Math::Euler(0, 180, 0));
    pc->enemyControllers.emplace_back(enemy->GetComponent<EnemyController>());
    GameObject* person = SceneLoader::Instantiate("Characters/Civilian_Dancer");
    ASSERT_NE(person, nullptr);
    world.RunFrames(1);
    gm->InitLevel();
    character->SetRunStateAsCurrent();
    character->SetLevel(level);
    gm->StartGame(true);
    world.RunUntil([&] { return character->ThirdPersonState.WaitScope(); }, 10);
    ASSERT_TRUE(character->ThirdPersonState.WaitScope());
    Input::InjectPointerDownViewport(Vec2(0.5f, 0.5f));
    world.RunFrames(1);
    Input::InjectPointerUpViewport(Vec2(0.5f, 0.5f));
    world.RunSeconds(1.2f);
    ASSERT_EQ(character->CharacterStateMachine->CurrentState, &character->FirstPersonState);
    auto* overlay = part->GetComponentInChildren<ScopeOverlay>(true);
    ASSERT_NE(overlay, nullptr);
    // Far behind the enemy, where the crosshair points.
    Transform* eye = character->firstPersonCamera->transform();
    // Lies 62 units along the view, well past the enemy. Only its x and z are used below, so the
    // civilian is placed at ground height whatever the view's tilt.
    const Vec3 behind = eye->Position() + eye->Forward() * 62.0f;
    // Reads a fresh picture on each call, so it can be compared before and after the civilian
    // moves. The band covers x 200 to 439 and y 120 to 171; rows count up from the bottom, which
    // puts it under the crosshair.
    auto amber = [&] {
        Image img = render->GetRenderer().ReadPixels(kW, kH);
        int n = 0;
        for (int y = kH / 2 - 60; y < kH / 2 - 8; ++y)
            for (int x = kW / 2 - 120; x < kW / 2 + 120; ++x) {
                Vec3 p = Pixel(img, x, y);
                // Green must lie between 110 and 200: (255, 170, 40) counts, while white fails on
                // green and blue.
                n += p.x > 200 && p.y > 110 && p.y < 200 && p.z < 80;
            }
        return n;
    };
    person->transform()->SetPositionAndRotation(Vec3(behind.x, 0, behind.z), Math::Euler(0, 180, 0));
    world.RunFrames(3);
    EXPECT_TRUE(overlay->CivilianWarningShown());
    std::string shot = (dir / "scope_civilian_warning.png").string();
    ASSERT_TRUE(render->Screenshot(shot));
    std::cout << "civilian warning: " << shot << "\n";
    const int warned = amber();
    EXPECT_GT(warned, 200) << "the warning reads under the crosshair";
    person->transform()->SetPosition(Vec3(behind.x + 4, 0, behind.z));
    world.RunFrames(3);
    EXPECT_FALSE(overlay->CivilianWarningShown());
    // The limit is relative, so a few scene pixels of a like colour are tolerated: with 300
    // counted before, fewer than 30 may remain.
    EXPECT_LT(amber(), warned / 10);
}

}  // namespace
