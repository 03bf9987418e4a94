/*
 * Tests how Camera converts between world, viewport, screen and clip space, and how the main
 * camera is chosen. The conventions being pinned are +Z forward, +X right, positive pitch looking
 * down, and viewport coordinates running from 0 to 1 inside the camera's rect. The z of a viewport
 * or screen point is its distance in front of the camera. Screen size is static state shared by
 * all cameras, so the fixture sets it before each test.
 */
#include <gtest/gtest.h>

#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"

using namespace engine;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float tol, const std::string& what = "") {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Supplies one camera on a 1280 by 720 screen. As it is created first, it is also the fallback
// that Camera::Main returns when no camera is tagged.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        Camera::SetScreenSize(1280, 720);
        cam = GameObject::Create("cam")->AddComponent<Camera>();
    }
    World world;
    Camera* cam = nullptr;
};
}  // namespace

TEST_F(CameraTest, CentreRayIsForwardFromTheNearPlane) {
    const Vec3 rotations[] = {{0, 0, 0}, {30, 0, 0}, {0, 90, 0}, {-20, 135, 15}, {80, -40, 0}};
    for (const Vec3& e : rotations) {
        cam->transform()->SetPositionAndRotation({3, 2, -5}, Math::Euler(e));
        Ray r = cam->ViewportPointToRay({0.5f, 0.5f, 0});
        ExpectVec(r.direction, cam->transform()->Forward(), 1e-5f, "direction");
        // Rays start on the near plane, not at the camera's position.
        ExpectVec(r.origin, cam->transform()->Position() + cam->transform()->Forward() * cam->nearClipPlane, 1e-5f, "origin");
        Ray s = cam->ScreenPointToRay({640, 360, 0});
        ExpectVec(s.direction, r.direction, 1e-5f, "screen centre");
    }
}

TEST_F(CameraTest, ViewportEdgesFollowFieldOfViewAndHandedness) {
    cam->fieldOfView = 60;
    // Top edge at distance 10: y = 10 tan 30.
    Vec3 top = cam->WorldToViewportPoint({0, 10 * std::tan(glm::radians(30.0f)), 10});
    ExpectVec(top, {0.5f, 1.0f, 10.0f}, 1e-4f);
    // +X is right: the right edge at the aspect's width.
    Vec3 right = cam->WorldToViewportPoint({10 * std::tan(glm::radians(30.0f)) * 1280.0f / 720.0f, 0, 10});
    ExpectVec(right, {1.0f, 0.5f, 10.0f}, 1e-4f);
    // Positive pitch looks down: a point below the axis moves to the centre.
    cam->transform()->SetEulerAngles({45, 0, 0});
    // The point lies 45 degrees below the horizon, straight along the pitched view, so its depth
    // is its full distance: sqrt(25 + 25), about 7.07.
    ExpectVec(cam->WorldToViewportPoint({0, -5, 5}), {0.5f, 0.5f, std::sqrt(50.0f)}, 1e-4f);
}

TEST_F(CameraTest, WorldViewportScreenRoundTrips) {
    cam->transform()->SetPositionAndRotation({1, 5, -3}, Math::Euler(20, 30, 5));
    cam->rect = Rect{0.5f, 0.0f, 0.5f, 1.0f};  // right half of the screen
    // The last point lies outside the viewport; conversions must extend past the edges without
    // clamping.
    const Vec3 points[] = {{0.5f, 0.5f, 1}, {0, 0, 10}, {1, 1, 50}, {0.25f, 0.8f, 3}, {-0.2f, 1.3f, 7}};
    for (const Vec3& v : points) {
        Vec3 w = cam->ViewportToWorldPoint(v);
        ExpectVec(cam->WorldToViewportPoint(w), v, 1e-3f, "viewport");
        Vec3 s = cam->ViewportToScreenPoint(v);
        // The rect starts at pixel 640 and is 640 wide, so a viewport x of 0.25 maps to 800.
        EXPECT_NEAR(s.x, 640 + v.x * 640, 1e-3f);
        EXPECT_NEAR(s.y, v.y * 720, 1e-3f);
        ExpectVec(cam->WorldToScreenPoint(w), s, 2e-2f, "screen");
        ExpectVec(cam->ScreenToWorldPoint(s), w, 1e-3f, "world");
        // The ray through the point passes through its world position.
        Ray r = cam->ViewportPointToRay(v);
        Vec3 toW = w - r.origin;
        // With a unit direction, the cross product's length is the distance from the point to the
        // ray's line.
        EXPECT_NEAR(glm::length(glm::cross(toW, r.direction)), 0.0f, 1e-3f);
    }
}

TEST_F(CameraTest, ProjectionIsLeftHandedWithDepthFromNearToFar) {
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 100.0f;
    Mat4 vp = cam->ProjectionMatrix(16.0f / 9.0f) * cam->ViewMatrix();
    Vec4 n = vp * Vec4(0, 0, 0.5f, 1);
    Vec4 f = vp * Vec4(0, 0, 100.0f, 1);
    // After dividing by w, depth runs from -1 at the near plane to 1 at the far plane.
    EXPECT_NEAR(n.z / n.w, -1.0f, 1e-4f);
    EXPECT_NEAR(f.z / f.w, 1.0f, 1e-4f);
    Vec4 behind = vp * Vec4(0, 0, -5, 1);
    // A negative w is what marks a point as behind the camera.
    EXPECT_LT(behind.w, 0);
}

TEST_F(CameraTest, MainIsTheTaggedEnabledCameraElseTheFirst) {
    Camera* second = GameObject::Create("second")->AddComponent<Camera>();
    Camera* tagged = GameObject::Create("main")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), cam);
    tagged->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), cam);
    cam->gameObject()->SetActive(false);
    // The tagged camera is disabled and the first is inactive, so the remaining one is chosen.
    EXPECT_EQ(Camera::Main(), second);

    cam->gameObject()->SetActive(true);
    tagged->SetEnabled(true);
    cam->depth = 5;
    tagged->depth = -1;
    std::vector<Camera*> all = Camera::AllCameras();
    ASSERT_EQ(all.size(), 3u);
    // Cameras are listed by rising depth, not in order of creation: -1 first, 5 last.
    EXPECT_EQ(all[0], tagged);
    EXPECT_EQ(all[1], second);
    EXPECT_EQ(all[2], cam);
    DestroyImmediate(second->gameObject());
    EXPECT_EQ(Camera::AllCameras().size(), 2u);
}

TEST_F(CameraTest, ScreenSizeChangesPixelRectAndAspect) {
    Camera::SetScreenSize(1000, 500);
    EXPECT_EQ(Camera::ScreenWidth(), 1000);
    EXPECT_EQ(Camera::ScreenHeight(), 500);
    cam->rect = Rect{0, 0, 0.5f, 1};
    EXPECT_EQ(cam->PixelRect(), (Rect{0, 0, 500, 500}));
    // Half of a 1000-wide screen is 500 pixels, equal to its height, hence an aspect of 1.
    EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
    // The size is static and would otherwise carry over beyond this test.
    Camera::SetScreenSize(1280, 720);
}
