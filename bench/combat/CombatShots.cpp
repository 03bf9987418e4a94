// Review shots of the combat moments: combat_shots <badge|ragdoll|explosion|bullettime|bulletcut> out.png
#include <cstdio>
#include <string>

#include "CombatScene.hpp"

using namespace engine;
using namespace game;

namespace {
GameObject* MainCamera(Vec3 pos, Vec3 euler, float fov = 50) {
    auto* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPositionAndRotation(pos, Math::Euler(euler));
    auto* cam = go->AddComponent<Camera>();
    cam->fieldOfView = fov;
    cam->nearClipPlane = 0.05f;
    cam->farClipPlane = 500;
    return go;
}
// World centre of a limb's hit collider (poses move them: cover crouches).
Vec3 Aim(EnemyController* e, const std::string& bone) {
    Transform* t = e->transform();
    for (auto* h : e->gameObject()->GetComponentsInChildren<EnemyHit>())
        if (h->gameObject()->Name() == bone) t = h->transform();
    Vec3 c(0.0f);
    if (auto* col = t->gameObject()->GetComponent<Collider>()) c = col->center;
    return t->TransformPoint(c);
}
// Runs a shot through the same cast and classification the benchmark times, then acts on the
// filtered hits. Hits without a shootable are skipped; the others get the reaction first and their
// decal second.
void Fire(Vec3 from, Vec3 at) {
    auto shot = ClassifyShot(CastShot(from, at - from));
    for (auto& h : shot.filteredHits)
        if (auto* s = BaseShootable::Find(h.gameObject())) {
            s->OnEnemyShot(h.point - from, h);
            s->SpawnDecal(h);
        }
}
void Cover(std::initializer_list<EnemyController*> enemies) {
    Vec3 p(0.0f);
    for (auto* e : enemies) {
        e->Init();
        e->CoverFacing(&p);
    }
}
}  // namespace

// Each mode stages its moment, steps the world to the instant worth showing and falls through to
// one shared screenshot. Returns 2 for bad arguments, 1 when there is no GL context, the bullet
// misses or the picture can't be written, and 0 on success.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: combat_shots <badge|ragdoll|explosion|bullettime|bulletcut> out.png\n");
        return 2;
    }
    std::string mode = argv[1], out = argv[2];
    World world;
    combat_scene::Setup(world);
    WindowOptions wo;
    wo.width = 1280;
    wo.height = 720;
    wo.vsync = false;
    // Comes back null without a GL context, so this is checked before the scene is built.
    RenderSystem* rs = Render::Install(world, wo);
    if (!rs) {
        std::fprintf(stderr, "combat_shots: no GL context\n");
        return 1;
    }
    combat_scene::Yard();
    // Two rows of three walls: x is -7, 0 or 7, and z is 16 or 28.
    for (int i = 0; i < 6; ++i)
        combat_scene::Box("Wall", Vec3((i % 3 - 1) * 7.0f, 1.5f, 16.0f + (i / 3) * 12.0f), {4, 3, 0.4f},
                          {0.72f, 0.7f, 0.66f, 1});
    const float dt = 1.0f / 60;
    // Steps by a fixed dt rather than the real clock, so a moment falls on the same simulated time
    // however slow the machine renders.
    auto run = [&](float seconds) { world.RunSeconds(seconds, dt); };

    if (mode == "badge") {
        GameObject* cam = MainCamera({0.4f, 1.9f, 3}, {6, 0, 0}, 40);
        EnemyController* e = combat_scene::Enemy("Characters/Enemy_Rifle", {0, 0, 10});
        EnemyController* f = combat_scene::Enemy("Characters/Enemy_Pistol", {3, 0, 12});
        // The new enemies get one frame in the world before Cover initialises them; the other
        // modes keep this order.
        world.Frame(dt);
        Cover({e, f});
        run(0.5f);
        Vec3 from(0, 1.6f, 0), at = Aim(e, "head");
        // Classified once here for the printout and the badge; Fire casts the same ray again. No
        // frame runs between the two, so both see the same pose.
        auto shot = ClassifyShot(CastShot(from, at - from));
        std::printf("enemies %zu headshot %d\n", shot.enemies.size(), shot.isHeadShot);
        ShowKillText(TemplateRef{"Effects/KillText"}, e->transform()->Position(), shot.Badge(), cam->transform());
        Fire(from, at);
        run(0.4f);
    } else if (mode == "ragdoll") {
        MainCamera({-4.5f, 1.6f, 5}, {8, 40, 0}, 45);
        EnemyController* e = combat_scene::Enemy("Characters/Enemy_Rifle", {0, 0, 9});
        EnemyController* f = combat_scene::Enemy("Characters/Enemy_Pistol", {2.5f, 0, 11}, 200);
        world.Frame(dt);
        Cover({e, f});
        run(0.8f);
        // The aim is read after the 0.8 seconds of cover, since the pose moves the chest. The 1.2
        // seconds that follow give the body time to fall.
        Fire(Vec3(0, 1.2f, 0), Aim(e, "chest"));
        run(1.2f);
    } else if (mode == "explosion") {
        MainCamera({0, 2.2f, 0}, {5, 0, 0}, 45);
        EnemyController* a = combat_scene::Enemy("Characters/Enemy_Rifle", {-1.5f, 0, 12});
        EnemyController* b = combat_scene::Enemy("Characters/Enemy_Pistol", {1.5f, 0, 12.5f});
        GameObject* barrel = SceneLoader::Instantiate("Props/ExplosiveBarrel");
        barrel->transform()->SetPosition({0, 0, 12});
        auto* ex = barrel->GetComponent<ExplosionTrigger>();
        // The barrel is told which enemies it concerns by hand, since both were created in code
        // here.
        ex->enemyControllers = {a, b};
        world.Frame(dt);
        Cover({a, b});
        run(0.5f);
        auto hits = CastShot(Vec3(0, 0.5f, 0), Vec3(0, 0, 1));
        // Only the first shootable in the list is hit: the break keeps one shot from setting off
        // several targets.
        for (auto& h : hits)
            if (auto* s = BaseShootable::Find(h.gameObject())) {
                s->OnEnemyShot(Vec3(0, 0, 1), h);
                break;
            }
        // Much shorter than the ragdoll's wait, to catch the blast while it is still under way.
        run(0.35f);
    } else if (mode == "bullettime" || mode == "bulletcut") {
        GameObject* cam = MainCamera({3.5f, 1.6f, -0.5f}, {0, 0, 0}, 40);
        // The boss stands at x = 3.5 because the walls, four units wide and centred at 0 and 7,
        // leave a gap from x = 2 to 5. The bullet's path runs through it.
        EnemyController* boss = combat_scene::Enemy("Characters/Enemy_Boss", {3.5f, 0, 34});
        GameObject* rig = SceneLoader::Instantiate("Effects/BulletTime");
        auto* bt = rig->GetComponent<BulletTimeController>();
        world.Frame(dt);
        Cover({boss});
        run(0.5f);
        auto* gun = GameObject::Create("Gun");
        Vec3 from(3.5f, 1.55f, 0), target = Aim(boss, "chest");
        // The gun is turned along the line to the target because FireBullet receives its transform
        // as the starting pose.
        gun->transform()->SetPositionAndRotation(from, Math::LookRotation(glm::normalize(target - from)));
        auto hits = CastShot(from, target - from);
        // Without a hit there is nothing to hand to FireBullet, so the program stops before
        // hits[0] is read.
        if (hits.empty()) {
            std::fprintf(stderr, "combat_shots: the shot missed\n");
            return 1;
        }
        BaseShootable::Find(hits[0].gameObject())->StopAnimation();
        cam->SetActive(false);  // the character hides its cameras during the shot
        bt->FireBullet(TemplateRef{"Effects/Bullet"}, gun->transform(), 15, hits[0], nullptr);
        boss->StopAnimation();
        if (mode == "bullettime")
            run(1.2f);
        else {
            // The cut to the last camera has no fixed moment here, so the world runs until the
            // flag is set, for at most 10 seconds, then half a second more to show the new view.
            world.RunUntil([&] { return bt->isLastCameraActive; }, 10.0f, dt);
            run(0.5f);
        }
        std::printf("timeScale %.3f fixedDeltaTime %.4f\n", Time::timeScale, Time::fixedDeltaTime);
    } else {
        std::fprintf(stderr, "combat_shots: unknown mode %s\n", mode.c_str());
        return 2;
    }
    // One more frame brings the picture up to date with the final state before it is saved.
    world.Frame(dt);
    bool ok = rs->Screenshot(out);
    std::printf("%s %s\n", ok ? "wrote" : "failed", out.c_str());
    return ok ? 0 : 1;
}
