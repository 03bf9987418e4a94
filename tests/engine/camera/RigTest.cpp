/*
 * Tests camera movement: smooth paths, carts that ride them, and virtual cameras whose view a
 * CameraBrain copies to the real camera. In a frame the cart moves along its path, a virtual
 * camera takes its place from the cart, its own transform or a follow target, and the brain then
 * applies the highest-priority one, blending if told to. All of it advances through World frames,
 * in scaled time unless the brain ignores the scale. Time is global, so the fixture resets it
 * around each test.
 */
#include <gtest/gtest.h>

#include "engine_camera/Camera.hpp"
#include "engine_camera/Rig.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"

using namespace engine;

namespace {
// Time is reset on both sides because some tests leave timeScale changed when they finish.
class RigTest : public ::testing::Test {
protected:
    void SetUp() override { Time::Reset(); }
    void TearDown() override { Time::Reset(); }
    // Makes a 20-unit track along +Z from three evenly spaced waypoints. They are local to the
    // object, so the position passed in shifts the whole track.
    SmoothPath* StraightTrack(Vec3 at) {
        auto* p = GameObject::Create("track")->AddComponent<SmoothPath>();
        p->transform()->SetPosition(at);
        p->waypoints = {{{0, 0, 0}}, {{0, 0, 10}}, {{0, 0, 20}}};
        return p;
    }
    World world;
};
}  // namespace

TEST_F(RigTest, TrackLengthAndEvaluation) {
    SmoothPath* line = StraightTrack({5, 1, 0});
    EXPECT_NEAR(line->PathLength(), 20.0f, 1e-3f);
    EXPECT_NEAR(glm::length(line->EvaluatePosition(5) - Vec3(5, 1, 5)), 0, 1e-3f);
    // Three units for one spot: 0.75 of the length 20 is 15, and waypoint 1.5 is halfway between z
    // 10 and z 20.
    EXPECT_NEAR(glm::length(line->EvaluatePosition(0.75f, PathUnits::Normalized) - Vec3(5, 1, 15)), 0, 1e-3f);
    EXPECT_NEAR(glm::length(line->EvaluatePosition(1.5f, PathUnits::Waypoint) - Vec3(5, 1, 15)), 0, 1e-3f);
    EXPECT_NEAR(glm::length(line->EvaluatePosition(99) - Vec3(5, 1, 20)), 0, 1e-3f);  // clamped
    EXPECT_NEAR(Math::Angle(line->EvaluateOrientation(3), Quat(1, 0, 0, 0)), 0, 0.05f);

    // Scaling the object scales the track; edits are noticed.
    line->transform()->SetLocalScale({2, 2, 2});
    EXPECT_NEAR(line->PathLength(), 40.0f, 1e-2f);
    // The scale of 2 still applies, so an end at local z 30 makes the track about 60 long. A
    // length cached from before the edit would still read 40.
    line->waypoints[2].position = {0, 0, 30};
    EXPECT_GT(line->PathLength(), 55.0f);

    // A looped square of radius-5 corners approaches its circle's length and wraps.
    auto* ring = GameObject::Create("ring")->AddComponent<SmoothPath>();
    ring->looped = true;
    for (int i = 0; i < 8; ++i) {
        float a = glm::radians(45.0f * i);
        ring->waypoints.push_back({{5 * std::sin(a), 0, 5 * std::cos(a)}});
    }
    // The circle is about 31.42 long and the tolerance about 0.63. Straight lines between the
    // eight points would total only 30.61 and fail, so the path must really curve.
    EXPECT_NEAR(ring->PathLength(), 2 * Math::PI * 5, 0.02f * 2 * Math::PI * 5);
    // On a looped track, a distance past the end comes round to the start instead of being
    // clamped.
    EXPECT_NEAR(glm::length(ring->EvaluatePosition(ring->PathLength() + 1) - ring->EvaluatePosition(1)), 0, 1e-3f);
    // At the first waypoint the track heads to the right (+X), tangent to the circle.
    Vec3 fwd = Math::Forward(ring->EvaluateOrientation(0));
    EXPECT_NEAR(fwd.x, 1.0f, 1e-2f);
}

TEST_F(RigTest, DollyCartCoversTrackAtSpeedInScaledTime) {
    SmoothPath* line = StraightTrack({0, 0, 0});
    auto* cart = GameObject::Create("cart")->AddComponent<DollyCart>();
    cart->SetPath(line);
    cart->speed = 5;  // 20 units -> 4 s
    world.RunSeconds(2.0f, 0.02f);
    // 5 units per second for 2 s is 10; the tolerance allows for one step of 0.1 more or less.
    EXPECT_NEAR(cart->position, 10.0f, 0.11f);
    EXPECT_NEAR(cart->transform()->Position().z, cart->position, 1e-3f);
    // By now 4.1 s have passed, which would be 20.5 units on a track of 20.
    world.RunSeconds(2.1f, 0.02f);
    EXPECT_NEAR(cart->position, 20.0f, 1e-4f);  // held at the end
    EXPECT_NEAR(cart->transform()->Position().z, 20.0f, 1e-3f);

    // At a quarter time scale the same track takes four times longer.
    cart->position = 0;
    Time::timeScale = 0.25f;
    world.RunSeconds(8.0f, 0.02f);
    // 8 s at a quarter scale are 2 s of game time, so again 10 units.
    EXPECT_NEAR(cart->position, 10.0f, 0.11f);
}

TEST_F(RigTest, BrainShowsHighestPriorityVirtualCameraAndBlends) {
    GameObject* camObj = GameObject::Create("real");
    auto* cam = camObj->AddComponent<Camera>();
    auto* brain = camObj->AddComponent<CameraBrain>();
    auto* a = GameObject::Create("vcamA")->AddComponent<VirtualCamera>();
    a->transform()->SetPosition({0, 5, -10});
    a->fieldOfView = 40;
    auto* b = GameObject::Create("vcamB")->AddComponent<VirtualCamera>();
    b->transform()->SetPosition({20, 5, -10});
    b->priority = 5;
    b->fieldOfView = 70;
    world.Frame(0.02f);
    // Nothing sets a's priority, and it wins over 5, so the default is the higher of the two.
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_EQ(camObj->transform()->Position(), Vec3(0, 5, -10));
    EXPECT_EQ(cam->fieldOfView, 40);

    b->priority = 20;
    world.Frame(0.02f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    // No blend has been set yet, so the switch is a cut that is complete within one frame.
    EXPECT_EQ(camObj->transform()->Position(), Vec3(20, 5, -10));
    EXPECT_EQ(cam->fieldOfView, 70);

    // Blend back over one second; half way is half way (eased in and out).
    brain->defaultBlend = 1.0f;
    // Deactivating b leaves a as the best candidate, which starts a blend from b's view back to
    // a's.
    b->gameObject()->SetActive(false);
    world.Frame(0.02f);
    EXPECT_TRUE(brain->IsBlending());
    world.RunSeconds(0.5f, 0.02f);
    // Halfway between x 20 and 0 is 10, and between fields of view 70 and 40 is 55. The tolerances
    // absorb the frame that started the blend.
    EXPECT_NEAR(camObj->transform()->Position().x, 10.0f, 0.8f);
    EXPECT_NEAR(cam->fieldOfView, 55.0f, 1.5f);
    world.RunSeconds(0.6f, 0.02f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(camObj->transform()->Position().x, 0.0f, 1e-4f);

    // Unscaled time keeps blending while the game is slowed to a stop.
    brain->ignoreTimeScale = true;
    Time::timeScale = 0;
    b->gameObject()->SetActive(true);
    world.RunSeconds(1.1f, 0.02f);
    EXPECT_NEAR(camObj->transform()->Position().x, 20.0f, 1e-4f);
}

TEST_F(RigTest, VirtualCameraOnACartLooksAtItsTarget) {
    SmoothPath* line = StraightTrack({10, 2, 0});
    GameObject* cartObj = GameObject::Create("cart");
    auto* cart = cartObj->AddComponent<DollyCart>();
    cart->SetPath(line);
    cart->speed = 4;
    // The virtual camera is a child of the cart, so the cart's movement carries it along.
    auto* vcam = GameObject::Create("vcam", cartObj->transform())->AddComponent<VirtualCamera>();
    Transform* target = GameObject::Create("target")->transform();
    target->SetPosition({0, 0, 8});
    vcam->LookAt(target);
    GameObject* real = GameObject::Create("real");
    real->AddComponent<Camera>();
    real->AddComponent<CameraBrain>();
    for (int i = 0; i < 60; ++i) {
        world.Frame(1 / 30.0f);
        Vec3 toTarget = glm::normalize(target->Position() - real->transform()->Position());
        // Two unit vectors have a dot product of 1 only when they point the same way. Checking
        // after each frame shows that the aim uses the cart's position from that same frame, not
        // the one before.
        ASSERT_NEAR(glm::dot(real->transform()->Forward(), toTarget), 1.0f, 1e-4f) << "frame " << i;
    }
    EXPECT_NEAR(real->transform()->Position().z, cart->position, 1e-3f);
    EXPECT_NEAR(real->transform()->Position().x, 10.0f, 1e-3f);

    // Following with an offset in the target's frame.
    auto* chase = GameObject::Create("chase")->AddComponent<VirtualCamera>();
    // A priority of 50 takes over from the camera on the cart.
    chase->priority = 50;
    chase->Follow(target);
    chase->bodyOffset = {0, 2, -6};
    target->SetRotation(Math::Euler(0, 90, 0));  // target faces +X: behind it is -X
    world.Frame(1 / 30.0f);
    // A 90 degree yaw turns the offset (0, 2, -6) into (-6, 2, 0); adding the target's (0, 0, 8)
    // gives this point.
    EXPECT_NEAR(glm::length(real->transform()->Position() - Vec3(-6, 2, 8)), 0.0f, 1e-3f);
}
