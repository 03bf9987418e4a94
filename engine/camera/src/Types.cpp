/*
 * Registers the camera components with the type registry, tying each field name to a member so
 * that data can be loaded into it and saved from it. Validators return a message for a bad value
 * and nullopt for a good one. Runtime state, such as damping velocity, activation numbers and
 * blend progress, is not registered.
 */
#include "engine_camera/Camera.hpp"
#include "engine_camera/Rig.hpp"
#include "engine_core/Transform.hpp"
#include "engine_data/Register.hpp"

namespace engine {

void RegisterCameraTypes() {
    auto& reg = TypeRegistry::Get();
    reg.Component<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Validate([](const Camera& c) -> std::optional<std::string> {
            // Both limits are excluded: the projection divides by tan(fov / 2), which is 0 at 0
            // degrees and has no finite value at 180.
            if (c.fieldOfView > 0 && c.fieldOfView < 180) return std::nullopt;
            return "must be between 0 and 180 degrees";
        })
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Validate([](const Camera& c) -> std::optional<std::string> {
            // At a near distance of 0 the perspective matrix would map all depths to the same
            // value.
            if (c.nearClipPlane > 0) return std::nullopt;
            return "must be positive";
        })
        .Field("farClipPlane", &Camera::farClipPlane)
        // Viewport part of the screen: [x, y, width, height] in 0..1.
        .Custom(
            "rect",
            [](Camera& c, const Json& j, LoadContext& ctx) {
                Vec4 v;
                // Writes four floats starting at v.x, relying on Vec4 keeping its components side
                // by side; z and w then become width and height.
                detail::LoadFloats<4>(&v.x, j, ctx);
                c.rect = Rect{v.x, v.y, v.z, v.w};
            },
            [](const Camera& c, Json& j, SaveContext&) { j = Json::array({c.rect.x, c.rect.y, c.rect.width, c.rect.height}); })
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask);

    // Waypoint is a plain struct and not a component, so it is registered as a record, for use as
    // the element of waypoints below.
    reg.Record<SmoothPath::Waypoint>("SmoothPathWaypoint")
        .Field("position", &SmoothPath::Waypoint::position)
        .Field("roll", &SmoothPath::Waypoint::roll);
    reg.Component<SmoothPath>("SmoothPath")
        .Field("waypoints", &SmoothPath::waypoints)
        .Field("looped", &SmoothPath::looped)
        .Field("resolution", &SmoothPath::resolution);

    reg.Component<DollyCart>("DollyCart")
        .Field("path", &DollyCart::path)
        .Field("speed", &DollyCart::speed)
        .Field("position", &DollyCart::position)
        .Field("positionUnits", &DollyCart::positionUnits)
        .Field("updateMethod", &DollyCart::updateMethod);

    reg.Component<VirtualCamera>("VirtualCamera")
        .Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("fieldOfView", &VirtualCamera::fieldOfView)
        .Validate([](const VirtualCamera& c) -> std::optional<std::string> {
            // Same limits as Camera, since CameraBrain copies this value into the Camera it
            // drives.
            if (c.fieldOfView > 0 && c.fieldOfView < 180) return std::nullopt;
            return "must be between 0 and 180 degrees";
        })
        .Field("bodyOffset", &VirtualCamera::bodyOffset)
        .Field("positionDamping", &VirtualCamera::positionDamping)
        .Field("lookAtDamping", &VirtualCamera::lookAtDamping);

    reg.Component<CameraBrain>("CameraBrain")
        .Field("defaultBlend", &CameraBrain::defaultBlend)
        .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

}  // namespace engine
