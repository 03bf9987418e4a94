#include "CombatFixture.hpp"

using namespace engine;
using namespace game;

namespace {

struct RagdollRest : CombatFixture {
    std::vector<Rigidbody*> ShotEnemy(EnemyController* e) {
        Shoot(Vec3(0, 1.43f, 0), Vec3(0, 0, 1));
        EXPECT_TRUE(e->IsDead());
        return e->gameObject()->GetComponentsInChildren<Rigidbody>(true);
    }
    // Ground: a slab `size` wide whose top is at y = 0 around `centre`.
    static void Floor(Vec3 centre, float size) {
        auto* floor = GameObject::Create("Floor");
        floor->transform()->SetPosition(centre + Vec3(0, -0.5f, 0));
        floor->AddComponent<BoxCollider>()->size = Vec3(size, 1, size);
    }
    // A block of cover, scaled from the unit box as the levels place them, top at y = 1.
    static void CoverBlock(Vec3 centre) {
        auto* cover = GameObject::Create("Cover");
        cover->transform()->SetPosition(centre + Vec3(0, 0.5f, 0));
        cover->transform()->SetLocalScale(Vec3(6.0f, 1.0f, 6.0f));
        cover->AddComponent<BoxCollider>();
    }
    // A figure in one of its looks at `at`, shot dead where it stands (a civilian as a stray
    // shot fells one); null for a template that is neither.
    GameObject* ShotDead(const char* figure, int outfit, Vec3 at) {
        GameObject* body = SceneLoader::Instantiate(figure);
        if (!body) return nullptr;
        body->transform()->SetPosition(at);
        if (auto* civilian = body->GetComponent<CivilianController>()) {
            civilian->outfitIndex = outfit;
            world.Frame(1.0f / 60);
            civilian->OnEnemyShot(Vec3(0), RaycastHit{});
        } else if (auto* enemy = body->GetComponent<EnemyController>()) {
            enemy->outfitIndex = outfit;
            world.Frame(1.0f / 60);
            enemy->Init();
            enemy->Hit(Vec3(0), RaycastHit{}, BodyPart::Body, true);
        } else {
            engine::Destroy(body);
            return nullptr;
        }
        return body;
    }
    static int Sleeping(const std::vector<Rigidbody*>& bodies) {
        int n = 0;
        for (Rigidbody* rb : bodies) n += rb->IsSleeping() ? 1 : 0;
        return n;
    }
};

TEST_F(RagdollRest, AShotEnemyFallsSettlesAndRestsAndAHitWakesIt) {
    Floor(Vec3(0, 0, 10), 30);
    EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 0, 10));
    std::vector<Rigidbody*> bodies = ShotEnemy(e);
    ASSERT_EQ(bodies.size(), 11u);
    Rigidbody* chest = nullptr;
    for (Rigidbody* rb : bodies)
        if (rb->gameObject()->Name() == "chest") chest = rb;
    ASSERT_NE(chest, nullptr);
    float standing = chest->transform()->Position().y;

    // Falling: awake, and it comes down as before.
    world.RunSeconds(0.5f);
    EXPECT_EQ(Sleeping(bodies), 0);
    world.RunSeconds(5.5f);
    EXPECT_LT(chest->transform()->Position().y, standing - 0.5f) << "lies on the floor";
    EXPECT_GT(chest->transform()->Position().y, 0.0f) << "not through it";
    EXPECT_EQ(Sleeping(bodies), 11) << "the whole ragdoll rests";
    Vec3 rest = chest->transform()->Position();
    world.RunSeconds(1.0f);
    EXPECT_EQ(chest->transform()->Position(), rest);

    // Hit again: it wakes and moves.
    chest->AddForce(Vec3(0, 0, 40), ForceMode::Impulse);
    EXPECT_FALSE(chest->IsSleeping());
    world.RunSeconds(0.2f);
    EXPECT_GT(glm::length(chest->transform()->Position() - rest), 0.1f);
}

TEST_F(RagdollRest, AWanderingEnemyStopsWalkingWhenItDies) {
    Floor(Vec3(0, 0, 10), 30);
    NavMeshBuilder ground;
    ground.AddBox(Vec3(0, -0.5f, 10), Vec3(15, 0.5f, 15));
    ASSERT_TRUE(Nav::Bake(ground));
    GameObject* go = SceneLoader::Instantiate("Characters/Enemy_Rifle");
    go->transform()->SetPositionAndRotation(Vec3(0, 0, 10), Math::Euler(0, 180, 0));
    world.Frame(1.0f / 60);  // not at its point yet: wandering
    auto* e = go->GetComponent<EnemyController>();
    auto* agent = go->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent && agent->Enabled());
    ShotEnemy(e);
    EXPECT_FALSE(agent->Enabled());
    EXPECT_FALSE(go->GetComponent<EnemyPatrolling>()->Enabled());
}

}  // namespace

namespace {

TEST_F(RagdollRest, ARagdollDroppedOntoACoverBlockRestsOnTopOfIt) {
    Floor(Vec3(0, 0, 10), 30);
    CoverBlock(Vec3(0, 0, 10));
    for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(yaw);
        EnemyController* e = SpawnEnemy("Characters/Enemy_Rifle", Vec3(0, 1.5f, 10), yaw);
        Shoot(Vec3(-10, 2.93f, 10), Vec3(1, 0, 0));
        ASSERT_TRUE(e->IsDead());
        // The controller goes 1.25 s after death; the figure stays.
        GameObject* body = e->gameObject();
        world.RunSeconds(6.0f);
        Transform* hips = body->transform()->Find("hips");
        ASSERT_NE(hips, nullptr);
        EXPECT_GT(hips->Position().y, 1.0f) << "lies on the block";
        // The box-shaped parts stay on its top face: every corner.
        Transform* neck = hips->Find("spine/chest/neck");
        ASSERT_NE(neck, nullptr);
        for (auto* mr : body->GetComponentsInChildren<MeshRenderer>(true)) {
            // The face and hat stand out of the head's sphere.
            if (mr->primitive != PrimitiveType::Box || mr->transform()->IsChildOf(neck)) continue;
            for (int c = 0; c < 8; ++c) {
                Vec3 w = mr->transform()->TransformPoint(
                    Vec3((c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f));
                EXPECT_GT(w.y, 0.97f) << mr->transform()->Parent()->gameObject()->Name() << " sinks into the block";
            }
        }
        engine::Destroy(body);
        world.Frame(1.0f / 60);
    }
}

}  // namespace

namespace {

// The lowest world height of a drawn primitive (box 1 across, sphere 1 across, cylinder 1 x 2 x 1).
float LowestPoint(const MeshRenderer& mr) {
    const Transform* t = mr.transform();
    const Vec3 c = t->TransformPoint(Vec3(0));
    const float ax = t->TransformVector(Vec3(1, 0, 0)).y, ay = t->TransformVector(Vec3(0, 1, 0)).y,
                az = t->TransformVector(Vec3(0, 0, 1)).y;
    switch (mr.primitive) {
        case PrimitiveType::Box: return c.y - 0.5f * (std::fabs(ax) + std::fabs(ay) + std::fabs(az));
        case PrimitiveType::Sphere: return c.y - 0.5f * std::sqrt(ax * ax + ay * ay + az * az);
        case PrimitiveType::Cylinder: return c.y - 0.5f * std::sqrt(ax * ax + az * az) - std::fabs(ay);
        case PrimitiveType::Capsule: return c.y - 0.5f * std::fabs(ay) - 0.5f * std::sqrt(ax * ax + ay * ay + az * az);
        default: return c.y;
    }
}

// Every figure, in every look it can wear, dropped face-first and on its back onto a block and
// onto the ground: no drawn part of its head (face, hair, hat, band) goes into what it lies on.
TEST_F(RagdollRest, AFallenFiguresHeadFaceAndHatRestOnWhatItFallsOnto) {
    Floor(Vec3(0, 0, 0), 60);
    CoverBlock(Vec3(0, 0, 10));
    struct Look {
        const char* figure;
        int outfit;
    };
    const Look looks[] = {{"Characters/Enemy_Rifle", 0},  {"Characters/Enemy_Rifle", 1},   {"Characters/Enemy_Pistol", 1},
                          {"Characters/Enemy_Boss", 0},   {"Characters/Enemy_Boss", 2},    {"Characters/Enemy_Boss", 3},
                          {"Characters/Enemy_Boss", 4},   {"Characters/Enemy_Boss", 5},    {"Characters/Enemy_Swimmer", 0},
                          {"Characters/Civilian_Walker", 0}, {"Characters/Civilian_Walker", 1}, {"Characters/Civilian_Dancer", 1}};
    for (const Look& look : looks)
        for (bool onBlock : {true, false})
            for (float fall : {1.0f, -1.0f}) {  // forwards onto the face, backwards onto the back
                SCOPED_TRACE(std::string(look.figure) + " outfit " + std::to_string(look.outfit) + (onBlock ? " on the block" : " on the ground") +
                             (fall > 0 ? " face-first" : " on its back"));
                const float top = onBlock ? 1.0f : 0.0f;
                GameObject* body = ShotDead(look.figure, look.outfit, Vec3(0, top, onBlock ? 10.0f : -10.0f));
                ASSERT_NE(body, nullptr);
                Transform* chest = body->transform()->Find("hips/spine/chest");
                ASSERT_NE(chest, nullptr);
                chest->GetComponent<Rigidbody>()->AddForce(Vec3(0, 0, 40 * fall), ForceMode::Impulse);
                world.RunSeconds(5.0f);
                const auto bodies = body->GetComponentsInChildren<Rigidbody>(true);
                EXPECT_EQ(Sleeping(bodies), static_cast<int>(bodies.size())) << "the figure has come to rest";
                world.RunSeconds(5.0f);
                Transform* head = chest->Find("neck/head");
                ASSERT_NE(head, nullptr);
                int parts = 0;
                for (MeshRenderer* mr : head->gameObject()->GetComponentsInChildren<MeshRenderer>(false)) {
                    ++parts;
                    EXPECT_GT(LowestPoint(*mr), top - 0.02f) << mr->gameObject()->Name() << " goes into what the figure lies on";
                }
                EXPECT_GE(parts, 10) << "the face and the look are drawn";
                EXPECT_EQ(Sleeping(bodies), static_cast<int>(bodies.size())) << "and stays at rest";
                engine::Destroy(body);
                world.Frame(1.0f / 60);
            }
}

}  // namespace

namespace {

// However a figure falls, some limbs land pressed into what they lie on (a hand or foot box in the
// ground, an arm bent against its joint's limit) and creep a few centimetres a second: the whole
// figure still comes to rest a couple of seconds after it lands, and a push wakes it again.
TEST_F(RagdollRest, AFigureComesToRestSoonAfterItLandsHoweverItFalls) {
    Floor(Vec3(0, 0, 0), 60);
    CoverBlock(Vec3(0, 0, 10));
    struct Fall {
        const char* figure;
        int outfit;
        float push;  // forwards; negative: backwards
        bool onBlock;
    };
    std::vector<Fall> falls;
    for (auto [figure, outfit] : {std::pair{"Characters/Enemy_Rifle", 1}, {"Characters/Enemy_Boss", 4}, {"Characters/Enemy_Swimmer", 0}})
        for (float push : {25.0f, 35.0f, 45.0f, 55.0f})
            for (bool onBlock : {true, false})
                for (float fall : {1.0f, -1.0f}) falls.push_back({figure, outfit, push * fall, onBlock});
    for (const Fall& f : falls) {
        SCOPED_TRACE(std::string(f.figure) + " outfit " + std::to_string(f.outfit) + " push " + std::to_string(f.push) +
                     (f.onBlock ? " on the block" : " on the ground"));
        GameObject* body = ShotDead(f.figure, f.outfit, Vec3(0, f.onBlock ? 1.0f : 0.0f, f.onBlock ? 10.0f : -10.0f));
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->GetComponent<EnemyController>(), nullptr);
        Rigidbody* chest = body->transform()->Find("hips/spine/chest")->GetComponent<Rigidbody>();
        chest->AddForce(Vec3(0, 0, f.push), ForceMode::Impulse);
        const auto bodies = body->GetComponentsInChildren<Rigidbody>(true);
        world.RunSeconds(0.5f);
        EXPECT_EQ(Sleeping(bodies), 0) << "still falling";
        world.RunSeconds(4.5f);
        EXPECT_EQ(Sleeping(bodies), static_cast<int>(bodies.size())) << "every body of the figure rests";
        const Vec3 rest = chest->transform()->Position();
        chest->AddForce(Vec3(0, 0, 40), ForceMode::Impulse);
        world.RunSeconds(0.2f);
        EXPECT_GT(glm::length(chest->transform()->Position() - rest), 0.1f) << "a push wakes it";
        engine::Destroy(body);
        world.Frame(1.0f / 60);
    }
}

}  // namespace
