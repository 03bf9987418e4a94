#pragma once
// The set-up both player suites share: a fresh store and content, every type the
// character and its level need, and the systems they run on.
#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_combat/Combat.hpp"
#include "game_player/Player.hpp"

inline void PreparePlayerWorld(engine::World& world) {
    using namespace engine;
    Prefs::Use(SettingsStore::InMemory());
    Paths::SetContentRoots({LS_CONTENT_DIR});
    Assets::ClearCache();
    Time::Reset();
    RegisterPhysicsTypes();
    RegisterNavTypes();
    RegisterAnimTypes();
    RegisterCameraTypes();
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
    game::RegisterCombatTypes();
    game::RegisterPlayerTypes();
    Input::Install(world);
    Tweens::Install(world);
    Physics::Install(world);
    Nav::Install(world);
}
