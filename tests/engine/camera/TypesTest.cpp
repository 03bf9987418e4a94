/*
 * Checks that camera components can be filled from JSON content by way of the type registry.
 * Registration comes first, then each component is created in a World, its type is looked up by
 * name, and LoadFields writes the values given.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine_camera/Camera.hpp"
#include "engine_camera/Rig.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Register.hpp"

using namespace engine;

TEST(CameraTypes, RigAndCameraFieldsLoadFromContent) {
    RegisterCameraTypes();
    World world;
    auto* cam = GameObject::Create("c")->AddComponent<Camera>();
    LoadContext ctx{"Scenes/Test.json", "c", "", nullptr};
    LoadFields(*TypeRegistry::Get().Find("Camera"), cam,
               Json::parse(R"({"fieldOfView": 35, "rect": [0, 0.5, 1, 0.5], "depth": 2, "cullingMask": 5})"), ctx);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 35.0f);
    EXPECT_EQ(cam->rect, (Rect{0, 0.5f, 1, 0.5f}));
    EXPECT_EQ(cam->cullingMask, 5);

    auto* path = GameObject::Create("p")->AddComponent<SmoothPath>();
    // The first waypoint leaves out its roll, so fields inside a list element are optional too.
    LoadFields(*TypeRegistry::Get().Find("SmoothPath"), path,
               Json::parse(R"({"looped": false, "waypoints": [{"position": [0, 0, 0]}, {"position": [0, 0, 8], "roll": 10}]})"),
               ctx);
    ASSERT_EQ(path->waypoints.size(), 2u);
    EXPECT_FLOAT_EQ(path->waypoints[1].roll, 10.0f);
    // The loaded points are 8 apart, and the path measures that without any further setup call.
    EXPECT_NEAR(path->PathLength(), 8.0f, 1e-3f);

    auto* vcam = GameObject::Create("v")->AddComponent<VirtualCamera>();
    LoadFields(*TypeRegistry::Get().Find("VirtualCamera"), vcam, Json::parse(R"({"priority": 30, "bodyOffset": [0, 1, -4]})"),
               ctx);
    EXPECT_EQ(vcam->priority, 30);
    EXPECT_EQ(vcam->bodyOffset, Vec3(0, 1, -4));
    // A rect needs four numbers; two must be refused with an error.
    EXPECT_THROW(LoadFields(*TypeRegistry::Get().Find("Camera"), cam, Json::parse(R"({"rect": [0, 1]})"), ctx), ContentError);
    // These two types are only checked for being registered; no fields are loaded into them.
    ASSERT_NE(TypeRegistry::Get().Find("DollyCart"), nullptr);
    ASSERT_NE(TypeRegistry::Get().Find("CameraBrain"), nullptr);
}
