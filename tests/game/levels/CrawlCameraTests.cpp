// The third-person camera while the character crawls through a shipped level's
// low passage: it stays under the passage's roof and looks along it, with the
// character in sight.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LevelFixture.hpp"
#include "game_player/Triggers.hpp"

namespace {

// Works out where the camera would stand from the shipped player data and the level's triggers,
// then tests that place with rays against the built level. No character or camera object is run.
struct CrawlCamera : ShippedLevelWorld {

    // The run camera's local place and pitch under the character, from the player's scene part.
    static bool RunCamera(engine::Vec3& position, float& pitch, float& fov) {
        // Parsing without exceptions turns a missing or broken file into a discarded value. That
        // is neither an object nor an array, so the search returns false and the caller's assert
        // stops the test.
        std::ifstream in(std::string(LS_CONTENT_DIR) + "/Scenes/Parts/Player.json");
        nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        // A std::function, because the lambda has to call itself. It goes depth first through
        // objects and arrays and stops at the first "Main Camera", whatever its depth in the scene
        // part.
        std::function<bool(const nlohmann::json&)> find = [&](const nlohmann::json& o) {
            if (o.is_object()) {
                if (o.value("name", "") == "Main Camera") {
                    auto p = o.at("position");
                    position = engine::Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
                    pitch = o.contains("rotation") ? o["rotation"][0].get<float>() : 0.0f;
                    // 60 stays in force if the object has no Camera component or the component
                    // names no field of view.
                    fov = 60;
                    for (auto& c : o.at("components"))
                        if (c.value("type", "") == "Camera") fov = c.value("fieldOfView", 60.0f);
                    return true;
                }
                for (auto& [k, v] : o.items())
                    if (find(v)) return true;
            } else if (o.is_array()) {
                for (auto& v : o)
                    if (find(v)) return true;
            }
            return false;
        };
        return find(j);
    }
};

TEST_F(CrawlCamera, InsideEveryCrawlPassageTheCameraLooksAlongItUnderTheRoof) {
    engine::Vec3 local;
    float pitch = 0, fov = 60;
    ASSERT_TRUE(RunCamera(local, pitch, fov));
    int passages = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::string(LS_CONTENT_DIR) + "/Levels")) {
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        // A text search on the raw file skips levels without a crawl trigger before the costly
        // build.
        if (text.str().find("CrawlingTrigger") == std::string::npos) continue;
        const std::string name = file.path().stem().string();
        SCOPED_TRACE(name);
        auto asset = game::LevelAssets::Load(name);
        ASSERT_TRUE(asset);
        game::BuiltLevel built = game::BuildLevelContent(*asset);
        ASSERT_NE(built.root, nullptr);
        world.Frame(1.0f / 60);
        auto cameraTriggers = built.root->GetComponentsInChildren<game::CameraTrigger>(true);
        for (game::CrawlingTrigger* crawl : built.root->GetComponentsInChildren<game::CrawlingTrigger>(true)) {
            ++passages;
            auto* box = crawl->GetComponent<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            engine::Transform* t = crawl->transform();
            const engine::Vec3 centre = t->TransformPoint(box->center);
            // The camera trigger over the passage sets the camera's height and distance.
            float multiple = 1;
            // The multiple stays 1 if no camera trigger covers the passage; if several do, the
            // last one walked wins.
            for (game::CameraTrigger* ct : cameraTriggers) {
                auto* cb = ct->GetComponent<engine::BoxCollider>();
                if (!cb) continue;
                // Brought into the trigger's own space, where its box is aligned with the axes, so
                // rotated and scaled triggers need no special case. The centre is inside when it
                // is within half the size on every axis.
                engine::Vec3 p = ct->transform()->InverseTransformPoint(centre) - cb->center;
                if (glm::all(glm::lessThanEqual(glm::abs(p), cb->size * 0.5f))) multiple = ct->multiple;
            }
            // The rig brings the camera in right behind a crawling figure (no shoulder offset).
            const engine::Vec3 cam(0, local.y * multiple, local.z * multiple);
            // Along the passage's long side, either way through.
            const engine::Vec3 size = box->size * t->LossyScale();
            // The longer side is chosen after scaling, because a cube-shaped box may be stretched
            // by its transform. A passage 1 wide in x and 6 long in z runs along z; equal sides
            // also take z.
            const engine::Vec3 along = glm::normalize(t->TransformDirection(
                std::fabs(size.x) > std::fabs(size.z) ? engine::Vec3(1, 0, 0) : engine::Vec3(0, 0, 1)));
            engine::RaycastHit ground;
            // Finds the floor under the passage, which is where the feet are. Triggers are ignored
            // in this and the later rays, as the passage is itself marked by trigger boxes and
            // they block no view.
            ASSERT_TRUE(engine::Physics::Raycast(centre, engine::Vec3(0, -1, 0), ground, 5.0f, engine::Physics::DefaultRaycastLayers,
                                                 engine::QueryTriggerInteraction::Ignore));
            // The camera stands off to one end of the figure, so crawling back the other way puts
            // it at another spot that needs its own check.
            for (float way : {1.0f, -1.0f}) {
                const engine::Vec3 forward = along * way;
                const engine::Quat facing = engine::Math::LookRotation(forward, engine::Vec3(0, 1, 0));
                const engine::Vec3 feet = ground.point;
                const engine::Vec3 eye = feet + facing * cam;
                const engine::Vec3 view = facing * (engine::Math::Euler(engine::Vec3(pitch, 0, 0)) * engine::Vec3(0, 0, 1));
                engine::RaycastHit hit;
                // This ray has to hit: something solid within 1.5 above the camera means that it
                // is under the roof. The rays after it have to stay free.
                EXPECT_TRUE(engine::Physics::Raycast(eye, engine::Vec3(0, 1, 0), hit, 1.5f, engine::Physics::DefaultRaycastLayers,
                                                     engine::QueryTriggerInteraction::Ignore))
                    << "the camera at height " << eye.y << " is above the passage's roof";
                const bool blocked = engine::Physics::Raycast(eye, view, hit, 3.0f, engine::Physics::DefaultRaycastLayers,
                                                              engine::QueryTriggerInteraction::Ignore);
                // The message reads hit.collider, which is filled in by a hit; it is evaluated
                // just on failure, when there was one.
                EXPECT_FALSE(blocked) << "the view ends " << hit.distance << " ahead, on " << hit.collider->gameObject()->Name();
                // The view's sides on a portrait phone (9:16) see along the passage, not into its walls.
                const float halfWidth = std::atan(std::tan(glm::radians(fov * 0.5f)) * 9.0f / 16.0f);
                // The field of view is vertical, so the width comes from scaling its tangent by
                // 9/16, not the angle: for 60 degrees, tan(30) * 9/16 is about 0.325, or 18
                // degrees to each side.
                for (float side : {-1.0f, 1.0f}) {
                    const engine::Vec3 edge = facing * (engine::Math::Euler(engine::Vec3(pitch, glm::degrees(halfWidth) * side, 0)) *
                                                        engine::Vec3(0, 0, 1));
                    const bool walled = engine::Physics::Raycast(eye, edge, hit, 2.5f, engine::Physics::DefaultRaycastLayers,
                                                                 engine::QueryTriggerInteraction::Ignore);
                    EXPECT_FALSE(walled) << "the view's " << (side < 0 ? "left" : "right") << " side ends " << hit.distance
                                         << " away, on " << hit.collider->gameObject()->Name();
                }
                const engine::Vec3 back = feet + engine::Vec3(0, 0.3f, 0);  // a crawling figure lies low
                // The ray ends 0.05 short of the point on the figure, so a surface right at that
                // point does not count as hiding it.
                EXPECT_FALSE(engine::Physics::Raycast(eye, back - eye, hit, glm::length(back - eye) - 0.05f,
                                                      engine::Physics::DefaultRaycastLayers, engine::QueryTriggerInteraction::Ignore))
                    << "the character is hidden behind " << hit.collider->gameObject()->Name();
            }
        }
        // Removed at once, or its colliders would be in the way of the rays in the next level.
        engine::DestroyImmediate(built.root);
    }
    // Without this the test would pass with nothing checked if the search found no trigger.
    EXPECT_GT(passages, 0) << "no shipped level crawls";
}

}  // namespace
