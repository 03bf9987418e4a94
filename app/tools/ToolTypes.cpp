/*
 * Registers the component types of the engine, the modules and the game in one call, so a tool can
 * build level content from its assets. It has to run before any content is built, as
 * OpenShotWindow does. The game parts under an LS_HAS_ macro are optional: the same macro guards
 * both the header and the call, so a tool also builds without them.
 */
#include "ToolTypes.hpp"

#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_render/Renderer.hpp"
#include "engine_ui/Ui.hpp"
#include "game_combat/Combat.hpp"
#include "game_flow/Flow.hpp"
#include "game_levels/Levels.hpp"
#include "game_player/Player.hpp"
#include "game_services/Services.hpp"
#include "modules_consent/Agreva.hpp"
#include "modules_framework/ModuleConfig.hpp"
#include "modules_ratavo/Ratavo.hpp"
#include "modules_remote_settings/Confivo.hpp"
#include "modules_storage/StorvikSettingsStore.hpp"
#ifdef LS_HAS_GAME_UI
#include "game_ui/GameUi.hpp"
#endif
#ifdef LS_HAS_GAME_PROGRESSION
#include "game_progression/Progression.hpp"
#endif
#ifdef LS_HAS_GAME_ECONOMY
#include "game_economy/DatabaseConfig.hpp"
#endif
#ifdef LS_HAS_GAME_MISSIONS
#include "game_missions/Missions.hpp"
#endif
#ifdef LS_HAS_GAME_STORE
#include "game_store/StorePanel.hpp"
#endif

namespace longshot_tools {

void RegisterContentTypes() {
    engine::RegisterPhysicsTypes();
    engine::RegisterNavTypes();
    engine::RegisterAnimTypes();
    engine::RegisterCameraTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    engine::RegisterAudioTypes();
    modules::RegisterFrameworkTypes();
    modules::RegisterStorageTypes();
    modules::RegisterRemoteSettingsTypes();
    modules::RegisterConsentTypes();
    modules::RegisterRatavoTypes();
    game::RegisterFlowTypes();
    game::RegisterServicesTypes();
    game::RegisterPlayerTypes();
    game::RegisterCombatTypes();
#ifdef LS_HAS_GAME_PROGRESSION
    // Guarded like its include at the top; a new optional part needs both places under one macro.
    game::RegisterProgressionTypes();
#endif
#ifdef LS_HAS_GAME_UI
    game::RegisterUiGameTypes();
#endif
#ifdef LS_HAS_GAME_MISSIONS
    game::RegisterMissionTypes();
#endif
    // Outside the macros, because the level code is included without a condition.
    game::RegisterLevelTypes();
#ifdef LS_HAS_GAME_ECONOMY
    game::RegisterEconomyTypes();
#endif
#ifdef LS_HAS_GAME_STORE
    game::RegisterStoreTypes();
#endif
}

}  // namespace longshot_tools
