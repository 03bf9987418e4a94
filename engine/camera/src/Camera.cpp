/*
 * Keeps a process-wide list of enabled cameras and converts points between world, viewport, screen
 * pixels and rays. Cameras join the list in OnEnable and leave it in OnDisable or OnDestroy;
 * AllCameras and Main read it. The conversions cache nothing: they read the transform, field of
 * view, rect and screen size on each call. The screen versions go through viewport space, 0..1
 * across the camera's own rect.
 */
#include "engine_camera/Camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#ifdef LS_CAMERA_HAS_INPUT
#include "engine_input/Input.hpp"
#endif

namespace engine {

namespace {
// Holds raw pointers and owns no camera, so an entry has to be gone before its camera is freed;
// OnDestroy sees to that.
struct Registry {
    std::vector<std::pair<Camera*, std::uint64_t>> cameras;  // with enable order
    std::uint64_t counter = 0;
};
Registry& Reg() {
    static Registry r;
    return r;
}
#ifndef LS_CAMERA_HAS_INPUT
int g_screenWidth = 1280;
int g_screenHeight = 720;
#endif
}  // namespace

#ifdef LS_CAMERA_HAS_INPUT
void Camera::SetScreenSize(int width, int height) { Input::SetScreenSize(width, height); }
int Camera::ScreenWidth() { return Input::ScreenWidth(); }
int Camera::ScreenHeight() { return Input::ScreenHeight(); }
#else
void Camera::SetScreenSize(int width, int height) {
    g_screenWidth = std::max(1, width);
    g_screenHeight = std::max(1, height);
}
int Camera::ScreenWidth() { return g_screenWidth; }
int Camera::ScreenHeight() { return g_screenHeight; }
#endif

void Camera::OnEnable() {
    auto& r = Reg();
    // A repeated enable keeps the old entry and number. After a disable the camera gets a new,
    // higher number and so sorts behind others of equal depth.
    auto it = std::find_if(r.cameras.begin(), r.cameras.end(), [&](auto& e) { return e.first == this; });
    if (it == r.cameras.end()) r.cameras.emplace_back(this, ++r.counter);
}
void Camera::OnDisable() { std::erase_if(Reg().cameras, [&](auto& e) { return e.first == this; }); }
void Camera::OnDestroy() { OnDisable(); }

std::vector<Camera*> Camera::AllCameras() {
    // Sorts a copy, because Main depends on the registry staying in enable order.
    auto list = Reg().cameras;
    std::stable_sort(list.begin(), list.end(), [](auto& a, auto& b) {
        return a.first->depth != b.first->depth ? a.first->depth < b.first->depth : a.second < b.second;
    });
    std::vector<Camera*> out;
    for (auto& e : list)
        if (e.first->IsActiveAndEnabled()) out.push_back(e.first);
    return out;
}

// The first active camera tagged MainCamera wins; without one, the earliest enabled active camera
// stands in, and null means none is active.
Camera* Camera::Main() {
    Camera* first = nullptr;
    for (auto& e : Reg().cameras) {
        if (!e.first->IsActiveAndEnabled()) continue;
        if (e.first->gameObject()->CompareTag("MainCamera")) return e.first;
        if (!first) first = e.first;
    }
    return first;
}

Rect Camera::PixelRect() const {
    const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
    return Rect{rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::Aspect() const {
    Rect p = PixelRect();
    return p.height > 0 ? p.width / p.height : 1.0f;
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect > 0 ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

Mat4 Camera::ViewMatrix() const {
    const Transform* t = transform();
    Vec3 p = t->Position();
    Quat q = t->Rotation();
    return glm::lookAtLH(p, p + q * Axis::Forward, q * Axis::Up);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    Vec4 view = ViewMatrix() * Vec4(world, 1.0f);
    Vec4 clip = ProjectionMatrix() * view;
    // clip.w is the depth ahead of the camera. Its sign is kept, so a point behind comes out
    // mirrored with negative z; callers must check z.
    float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return Vec3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // At depth z the view's half height is tan(fov / 2) * z: with 90 degrees, v.y = 1 and z = 10,
    // local y is 10.
    Vec3 local((v.x * 2 - 1) * tanHalf * Aspect() * v.z, (v.y * 2 - 1) * tanHalf * v.z, v.z);
    return transform()->Position() + transform()->Rotation() * local;
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    Rect p = PixelRect();
    return Vec3(p.x + v.x * p.width, p.y + v.y * p.height, v.z);
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    Rect p = PixelRect();
    return Vec3(p.width != 0 ? (s.x - p.x) / p.width : 0, p.height != 0 ? (s.y - p.y) / p.height : 0, s.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const Vec3& v) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    // With local z at 1, scaling by nearClipPlane puts the origin on the near plane. v.z is
    // ignored.
    Vec3 local((v.x * 2 - 1) * tanHalf * Aspect(), (v.y * 2 - 1) * tanHalf, 1.0f);
    Ray r;
    r.origin = transform()->Position() + transform()->Rotation() * (local * nearClipPlane);
    r.direction = glm::normalize(transform()->Rotation() * local);
    return r;
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
