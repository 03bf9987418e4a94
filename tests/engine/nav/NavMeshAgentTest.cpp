/*
 * Drives NavMeshAgent over the walled test level and checks what it reports against where it
 * really goes. The fixture bakes through Nav::Bake, which makes the mesh current so that agents
 * can find it, and keeps the pointer for asking the same path questions directly. SetDestination
 * sets up the path at once when a mesh exists; the World frames then move the agent along it. One
 * test does without the fixture to cover an agent that exists before a mesh is baked.
 */
#include "NavFixture.hpp"

#include "engine_core/Transform.hpp"

using namespace engine;

namespace {
class AgentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        NavBakeSettings s;
        s.agentRadius = 0.4f;
        mesh = Nav::Bake(WallLevel(), s);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use mesh
        // without checking it.
        ASSERT_TRUE(mesh);
    }
    NavMeshAgent* MakeAgent(Vec3 at) {
        GameObject* go = GameObject::Create("walker");
        // The place is set before the component is added, so the agent starts out on the mesh at
        // that spot.
        go->transform()->SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    World world;
    std::shared_ptr<NavMesh> mesh;
};
}  // namespace

TEST_F(AgentTest, ReachesDestinationAroundWallWithMatchingCornersAndDistance) {
    NavMeshAgent* agent = MakeAgent({-5, 0, -5});
    EXPECT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({5, 0, -5}));
    EXPECT_FALSE(agent->pathPending());
    EXPECT_TRUE(agent->HasPath());
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);

    NavPath expected;
    ASSERT_TRUE(mesh->CalculatePath({-5, 0, -5}, {5, 0, -5}, expected));
    std::vector<Vec3> corners = agent->PathCorners();
    ASSERT_EQ(corners.size(), expected.corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) EXPECT_LT(glm::length(corners[i] - expected.corners[i]), 1e-3f);
    EXPECT_NEAR(agent->RemainingDistance(), expected.Length(), 1e-3f);

    // Partway: the remaining distance is the length of what is left of the path.
    world.RunSeconds(2.0f);
    corners = agent->PathCorners();
    float along = 0;
    // The first corner is the agent's own position, so this sum covers just the stretch still
    // ahead.
    for (std::size_t i = 1; i < corners.size(); ++i) along += glm::length(corners[i] - corners[i - 1]);
    EXPECT_NEAR(agent->RemainingDistance(), along, 1e-3f);
    EXPECT_LT(agent->RemainingDistance(), expected.Length() - 3.0f);
    EXPECT_LT(glm::length(corners.front() - agent->transform()->Position()), 1e-3f);
    EXPECT_GT(glm::length(agent->DesiredVelocity()), 0.0f);
    // Never inside the wall.
    Vec3 p = agent->transform()->Position();
    EXPECT_FALSE(std::abs(p.x) < 0.25f && p.z < 6.0f);

    world.RunUntil([&] { return agent->RemainingDistance() == 0.0f; }, 20.0f);
    Vec3 end = agent->transform()->Position();
    EXPECT_NEAR(end.x, 5, 0.05f);
    EXPECT_NEAR(end.z, -5, 0.05f);
    world.RunFrames(2);
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
}

TEST_F(AgentTest, SpeedAccelerationAndTurning) {
    NavMeshAgent* agent = MakeAgent({-8, 0, -8});
    agent->speed = 2.0f;
    agent->acceleration = 4.0f;
    agent->angularSpeed = 90.0f;
    agent->transform()->SetRotation(Math::Euler(0, 180, 0));  // facing away from the target
    ASSERT_TRUE(agent->SetDestination({-8, 0, 2}));  // straight ahead along +z
    world.Frame(0.25f);
    EXPECT_NEAR(glm::length(agent->Velocity()), 1.0f, 1e-3f);  // 4 units/s^2 for 0.25 s
    // 90 degrees per second for 0.25 s gives 22.5.
    EXPECT_NEAR(Math::Angle(agent->transform()->Rotation(), Math::Euler(0, 180, 0)), 22.5f, 0.1f);
    // Another second would give 4 * 1.25 = 5 without the cap. The turn has done at most 112.5 of
    // 180 degrees by then, yet the velocity already points along +z: moving does not wait for
    // turning.
    world.RunSeconds(1.0f, 0.05f);
    EXPECT_NEAR(glm::length(agent->Velocity()), 2.0f, 1e-3f);  // capped at speed
    EXPECT_NEAR(agent->Velocity().z, 2.0f, 1e-3f);
}

TEST_F(AgentTest, StopsAtStoppingDistance) {
    NavMeshAgent* agent = MakeAgent({-8, 0, -8});
    agent->stoppingDistance = 1.5f;
    ASSERT_TRUE(agent->SetDestination({-8, 0, 0}));
    world.RunSeconds(6.0f);
    EXPECT_NEAR(agent->RemainingDistance(), 1.5f, 0.02f);
    EXPECT_NEAR(agent->transform()->Position().z, -1.5f, 0.02f);
}

TEST_F(AgentTest, UnreachableTargetOnIslandIsPartial) {
    NavMeshAgent* agent = MakeAgent({-5, 0, 0});
    // A partial path still counts as success: the agent walks to where the floor lets it, short of
    // the edge at x = 10.
    EXPECT_TRUE(agent->SetDestination({30, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
    world.RunSeconds(8.0f);
    EXPECT_LT(agent->transform()->Position().x, 10.0f);

    // The island ends at x = 32, so nothing walkable lies near 60; the failed call also drops the
    // earlier partial path.
    EXPECT_FALSE(agent->SetDestination({60, 0, 0}));
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Invalid);
    EXPECT_FALSE(agent->HasPath());
}

TEST_F(AgentTest, DisableAndEnableKeepThePlace) {
    NavMeshAgent* agent = MakeAgent({-8, 0, -8});
    ASSERT_TRUE(agent->SetDestination({-8, 0, 5}));
    world.RunSeconds(1.0f);
    Vec3 before = agent->transform()->Position();
    agent->SetEnabled(false);
    EXPECT_EQ(agent->transform()->Position(), before);
    EXPECT_FALSE(agent->HasPath());
    world.RunSeconds(1.0f);
    EXPECT_EQ(agent->transform()->Position(), before);

    // Moved by a script while off: continues from there.
    agent->transform()->SetPosition({-6, 0, -2});
    agent->SetEnabled(true);
    EXPECT_EQ(agent->transform()->Position(), Vec3(-6, 0, -2));
    EXPECT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({-6, 0, 0}));
    // Measured from the new place: z = -2 to 0. The path from before the disable plays no part.
    EXPECT_NEAR(agent->RemainingDistance(), 2.0f, 1e-3f);
    world.RunSeconds(3.0f);
    EXPECT_NEAR(agent->transform()->Position().z, 0.0f, 0.02f);
}

TEST_F(AgentTest, UpdatePositionOffLeavesTransformAndBaseOffsetLifts) {
    NavMeshAgent* still = MakeAgent({-8, 0, -8});
    still->updatePosition = false;
    ASSERT_TRUE(still->SetDestination({-8, 0, -4}));
    NavMeshAgent* lifted = MakeAgent({-6, 1, -8});
    lifted->baseOffset = 1.0f;
    // The agent was already enabled when baseOffset changed; switching it off and on places it
    // again with the offset, so y = 1 matches the mesh at y = 0.
    lifted->SetEnabled(false);
    lifted->SetEnabled(true);
    ASSERT_TRUE(lifted->SetDestination({-6, 0, -4}));
    world.RunSeconds(1.0f);
    EXPECT_EQ(still->transform()->Position(), Vec3(-8, 0, -8));
    EXPECT_GT(still->NextPosition().z, -7.5f);
    EXPECT_NEAR(lifted->transform()->Position().y, 1.0f, 0.15f);
    EXPECT_GT(lifted->transform()->Position().z, -7.5f);
}

TEST_F(AgentTest, StoppedAgentHoldsAndResetPathClears) {
    NavMeshAgent* agent = MakeAgent({-8, 0, -8});
    ASSERT_TRUE(agent->SetDestination({-8, 0, 5}));
    agent->SetStopped(true);
    world.RunSeconds(1.0f);
    EXPECT_EQ(agent->transform()->Position(), Vec3(-8, 0, -8));
    // Stopping kept the path, so the walk resumes with no new SetDestination.
    agent->SetStopped(false);
    world.RunSeconds(0.5f);
    EXPECT_GT(agent->transform()->Position().z, -8.0f);
    agent->ResetPath();
    EXPECT_FALSE(agent->HasPath());
    EXPECT_EQ(agent->RemainingDistance(), 0.0f);
    Vec3 at = agent->transform()->Position();
    world.RunFrames(5);
    EXPECT_EQ(agent->transform()->Position(), at);
}

TEST(NavAgentNoMesh, DestinationWaitsForMesh) {
    World world;
    GameObject* go = GameObject::Create("early");
    go->transform()->SetPosition({-8, 0, -8});
    auto* agent = go->AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->isOnNavMesh());
    // With no mesh the request is accepted and kept, and the distance reads as infinity until a
    // path exists.
    EXPECT_TRUE(agent->SetDestination({-8, 0, -4}));
    EXPECT_TRUE(agent->pathPending());
    EXPECT_EQ(agent->RemainingDistance(), Math::Infinity);
    ASSERT_TRUE(Nav::Bake(WallLevel()));
    // No frame has run since the bake, so the waiting request is resolved without one.
    EXPECT_FALSE(agent->pathPending());
    EXPECT_NEAR(agent->RemainingDistance(), 4.0f, 1e-3f);
}

TEST_F(AgentTest, WorldSamplePositionUsesTheCurrentMesh) {
    NavMeshHit hit;
    EXPECT_TRUE(Nav::SamplePosition({-5, 0.5f, 3}, 1.0f, hit));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_FALSE(Nav::SamplePosition({-5, 0.5f, 3}, 1.0f, hit, 0));  // no area in the mask
    // The failed query clears the flag left by the successful one above.
    EXPECT_FALSE(hit.hit);
    NavPath path;
    EXPECT_TRUE(Nav::CalculatePath({-5, 0, -5}, {-5, 0, 5}, path));
    EXPECT_NEAR(path.Length(), 10.0f, 1e-2f);
}
