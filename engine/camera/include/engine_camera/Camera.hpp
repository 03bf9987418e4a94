#pragma once
// The camera's logic: projection, view and the conversions between world,
// viewport (0..1, origin bottom-left) and screen (pixels, origin bottom-left)
// space. Drawing is the renderer's job.
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_math/Color.hpp"
#include "engine_math/Math.hpp"
#include "engine_math/Rect.hpp"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0, 0, 1, 1};      // viewport part of the screen, 0..1, origin bottom-left
    float depth = 0;            // draw order: lower first
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int cullingMask = -1;       // layers drawn (bit per layer)

    // Screen size in pixels (the input system's when it is built, so both agree).
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    // The enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* Main();
    // Enabled cameras, by depth (ties in the order they were enabled).
    static std::vector<Camera*> AllCameras();

    Rect PixelRect() const;
    float Aspect() const;  // of the pixel rect
    // Left-handed, +Z forward; clip depth -1..1.
    Mat4 ProjectionMatrix(float aspect) const;
    Mat4 ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }
    Mat4 ViewMatrix() const;

    // z of the result (and of the input to the inverse calls) is the distance
    // in front of the camera along its forward axis, in world units.
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    // From the near plane through the point (z ignored).
    Ray ViewportPointToRay(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec3& screen) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    const char* TypeName() const override { return "Camera"; }
};

void RegisterCameraTypes();

}  // namespace engine
