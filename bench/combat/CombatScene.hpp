/*
 * Builds the common combat scene in steps that depend on each other. Setup comes first: it points
 * the content root at the shipped files, registers the component types and installs the systems
 * into the caller's world. Yard then adds light, ground and managers, and Box and Enemy fill the
 * scene with props and fighters. The helpers create objects without being handed a world, so the
 * caller's World must already exist and outlive them.
 */
#pragma once
// A small yard for the combat benchmark and the review shots: ground, walls,
// hub and game manager, enemies from the shipped templates.
#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_math/Random.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Components.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "game_combat/Combat.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"

namespace combat_scene {

// Call once per new world, before the other helpers: Enemy instantiates templates, which need the
// content root and the registered types.
inline void Setup(engine::World& world, bool audioNull = true) {
    using namespace engine;
    Prefs::Use(SettingsStore::InMemory());
    Paths::SetContentRoots({LS_CONTENT_DIR});
    // A fixed seed makes the random choices start from the same point in each run, so timings and
    // pictures can be compared.
    Random::InitState(3);
    RegisterPhysicsTypes();
    RegisterNavTypes();
    RegisterAnimTypes();
    RegisterCameraTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    game::RegisterFlowTypes();
    game::RegisterCombatTypes();
    Tweens::Install(world);
    Physics::Install(world);
    Nav::Install(world);
    Audio::Install(world, audioNull);
}

inline engine::GameObject* Box(const std::string& name, engine::Vec3 pos, engine::Vec3 size, engine::Color color, bool collider = true) {
    using namespace engine;
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    // Size is applied as scale on the box primitive, so the mesh and the collider on the same
    // object grow together.
    go->transform()->SetLocalScale(size);
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->primitive = PrimitiveType::Box;
    mr->material.color = color;
    if (collider) go->AddComponent<BoxCollider>();
    return go;
}

inline void Yard() {
    using namespace engine;
    RenderSettings::Reset();
    RenderSettings::ambientMode = AmbientMode::Trilight;
    RenderSettings::ambientLight = {0.5f, 0.55f, 0.65f, 1};
    RenderSettings::ambientEquatorColor = {0.38f, 0.36f, 0.33f, 1};
    RenderSettings::ambientGroundColor = {0.16f, 0.13f, 0.1f, 1};
    RenderSettings::fog = true;
    RenderSettings::fogColor = {0.75f, 0.8f, 0.86f, 1};
    RenderSettings::fogDensity = 0.012f;
    RenderSettings::skyColor = {0.38f, 0.56f, 0.82f, 1};
    // The horizon takes the fog's colour, so distant objects fade into the sky without a visible
    // edge. Change them together.
    RenderSettings::skyHorizonColor = RenderSettings::fogColor;
    auto* sun = GameObject::Create("Sun");
    sun->transform()->SetEulerAngles({50, 30, 0});
    sun->AddComponent<Light>()->intensity = 1.0f;
    // One unit thick and centred at y = -0.5, which puts the top at y = 0, where the enemies
    // stand. It spans z from -40 to 80.
    Box("Ground", {0, -0.5f, 20}, {80, 1, 120}, {0.45f, 0.5f, 0.36f, 1});
    auto* managers = GameObject::Create("Managers");
    managers->AddComponent<game::EventController>();
    GameObject::Create("GameManager")->AddComponent<game::GameManager>();
}

// The default yaw of 180 turns the enemy towards -z, facing a player at the origin when it stands
// at positive z. The controller is looked up on the template's root object, and callers use the
// result without a null check, so the template must carry it there.
inline game::EnemyController* Enemy(const std::string& tmpl, engine::Vec3 at, float yaw = 180) {
    engine::GameObject* go = engine::SceneLoader::Instantiate(tmpl);
    go->transform()->SetPositionAndRotation(at, engine::Math::Euler(0, yaw, 0));
    return go->GetComponent<game::EnemyController>();
}

}  // namespace combat_scene
