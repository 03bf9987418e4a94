/*
 * Fills the current world with a fixed outdoor scene that shows fog, ambient light, a sky
 * gradient, primitive meshes, a sprite and particles. One builder sets the global render settings
 * first and then creates the objects, using a small helper for the primitive shapes. Nothing is
 * handed back to the caller, so a world must already be current. A second call in the same world
 * would set the same settings again but add a second copy of the objects.
 */
#include "DemoScene.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_render/Components.hpp"
#include "engine_render/ParticleSystem.hpp"

using namespace engine;

namespace demo {

namespace {
// Position and scale are relative to the parent, or to the world when there is none. The renderer
// is returned so that a caller can still set emission or turn the shape.
MeshRenderer* Shape(const char* name, PrimitiveType type, Vec3 pos, Vec3 scale, Color color, Transform* parent = nullptr) {
    auto* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(pos);
    go->transform()->SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->primitive = type;
    r->material.color = color;
    return r;
}
}  // namespace

void BuildScene() {
    // The settings are static and not tied to a world, so values left from earlier use are cleared
    // first. The assignments below have to follow it.
    RenderSettings::Reset();
    RenderSettings::ambientMode = AmbientMode::Trilight;
    RenderSettings::ambientLight = {0.45f, 0.5f, 0.6f, 1};
    RenderSettings::ambientEquatorColor = {0.35f, 0.33f, 0.3f, 1};
    RenderSettings::ambientGroundColor = {0.15f, 0.12f, 0.1f, 1};
    RenderSettings::fog = true;
    RenderSettings::fogColor = {0.72f, 0.78f, 0.85f, 1};
    RenderSettings::fogDensity = 0.025f;
    RenderSettings::skyColor = {0.38f, 0.56f, 0.82f, 1};
    // Copies the fog colour so that far objects fade into the horizon without an edge. It must
    // stay after the fogColor assignment.
    RenderSettings::skyHorizonColor = RenderSettings::fogColor;
    RenderSettings::skyGradient = true;

    auto* sunObj = GameObject::Create("Sun");
    sunObj->tag = "DirectionalLight";
    sunObj->transform()->SetEulerAngles({45, 35, 0});
    auto* sun = sunObj->AddComponent<Light>();
    sun->color = {1.0f, 0.95f, 0.85f, 1};
    sun->intensity = 1.0f;

    Shape("Ground", PrimitiveType::Plane, {0, 0, 20}, {8, 1, 8}, {0.42f, 0.5f, 0.33f, 1});
    // Crates and walls at increasing distances, so the fog shows.
    const Color crate{0.62f, 0.45f, 0.26f, 1};
    for (int i = 0; i < 12; ++i) {
        float z = 4.0f + static_cast<float>(i) * 5.0f;
        // Sides alternate and the distance cycles through 2.5, 3.5 and 4.5: i = 0, 1, 2 give x =
        // 2.5, -3.5, 4.5. The middle stays free for the target at x = 0.
        float x = (i % 2 ? -1.0f : 1.0f) * (2.5f + static_cast<float>(i % 3));
        Shape("Crate", PrimitiveType::Box, {x, 0.5f, z}, {1, 1, 1}, crate);
        // Stands on the side opposite its crate and two units further on: for i = 1 the crate is
        // at x = -3.5, z = 9 and the wall at x = 6.3, z = 11.
        Shape("Wall", PrimitiveType::Box, {-x * 1.8f, 1.5f, z + 2}, {3, 3, 0.4f}, {0.7f, 0.7f, 0.72f, 1});
    }
    Shape("Tower", PrimitiveType::Cylinder, {6, 3, 30}, {2, 3, 2}, {0.55f, 0.55f, 0.6f, 1});
    Shape("Ball", PrimitiveType::Sphere, {-2, 0.5f, 7}, {1, 1, 1}, {0.8f, 0.2f, 0.2f, 1});
    MeshRenderer* red = Shape("Target", PrimitiveType::Box, {0, 0.75f, 10}, {1.5f, 1.5f, 1.5f}, Color::Red);
    red->material.emission = {0.15f, 0, 0, 1};

    // A capsule figure: body, head, arms, legs.
    auto* figure = GameObject::Create("Figure");
    figure->transform()->SetPosition({1.2f, 0, 14});
    figure->transform()->SetEulerAngles({0, -30, 0});
    // The parts below are children of this transform, so their coordinates count from the figure's
    // feet and turn with it.
    Transform* f = figure->transform();
    const Color cloth{0.2f, 0.3f, 0.55f, 1}, skin{0.9f, 0.72f, 0.58f, 1};
    Shape("Body", PrimitiveType::Capsule, {0, 1.3f, 0}, {0.5f, 0.4f, 0.35f}, cloth, f);
    Shape("Head", PrimitiveType::Sphere, {0, 1.95f, 0}, {0.3f, 0.3f, 0.3f}, skin, f);
    Shape("LegL", PrimitiveType::Capsule, {-0.13f, 0.45f, 0}, {0.18f, 0.45f, 0.18f}, {0.2f, 0.2f, 0.25f, 1}, f);
    Shape("LegR", PrimitiveType::Capsule, {0.13f, 0.45f, 0}, {0.18f, 0.45f, 0.18f}, {0.2f, 0.2f, 0.25f, 1}, f);
    MeshRenderer* armL = Shape("ArmL", PrimitiveType::Capsule, {-0.33f, 1.3f, 0}, {0.14f, 0.35f, 0.14f}, cloth, f);
    armL->transform()->SetLocalEulerAngles({0, 0, -12});
    MeshRenderer* armR = Shape("ArmR", PrimitiveType::Capsule, {0.33f, 1.3f, 0}, {0.14f, 0.35f, 0.14f}, cloth, f);
    armR->transform()->SetLocalEulerAngles({0, 0, 12});

    // A kill badge over the figure, and smoke from the tower.
    auto* badge = GameObject::Create("Badge");
    // Not a child of the figure: x and z repeat its position, so moving one means moving both.
    badge->transform()->SetPosition({1.2f, 2.6f, 14});
    auto* sprite = badge->AddComponent<SpriteRenderer>();
    sprite->color = {1, 0.85f, 0.1f, 0.9f};
    sprite->size = {0.5f, 0.5f};

    auto* smoke = GameObject::Create("Smoke");
    // Kept inactive while the component is added and configured, so the system first becomes
    // active with the Smoke preset already chosen.
    smoke->SetActive(false);
    smoke->transform()->SetPosition({6, 6.2f, 30});
    // A positive pitch looks down, so -90 turns the forward axis straight up.
    smoke->transform()->SetEulerAngles({-90, 0, 0});
    auto* ps = smoke->AddComponent<ParticleSystem>();
    ps->preset = ParticlePreset::Smoke;
    smoke->SetActive(true);
    ps->Simulate(3.0f);  // already smoking on the first frame
}

}  // namespace demo
