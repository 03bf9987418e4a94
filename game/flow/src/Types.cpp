/*
 * Fills the engine's type registry with the flow components and the attribution token asset, so
 * that content can name them and set their fields by string. A component's Base call links it to
 * the type that holds its shared fields, which is why priority is listed once, under
 * BaseController.
 */
#include "engine_data/Register.hpp"
#include "game_flow/Boot.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/Flow.hpp"
#include "game_flow/GameManager.hpp"

namespace game {

// Must run before RegisterLevelTypes, which makes the content name "LevelController" mean
// game::levels::LevelController; the other way round, the registration of that name below would
// come last.
void RegisterFlowTypes() {
    auto& r = engine::TypeRegistry::Get();
    // The strings are the keys content is written with: a C++ member can be renamed freely, but
    // changing a string breaks the files that use it.
    r.Asset<AttributionTokens>("AttributionTokens")
        .Field("levelStart", &AttributionTokens::levelStart)
        .Field("levelSuccess", &AttributionTokens::levelSuccess)
        .Field("levelFail", &AttributionTokens::levelFail)
        .Field("levelRestart", &AttributionTokens::levelRestart);
    r.Component<BaseController>("BaseController")
        .Field("priority", &BaseController::priority)
        .Field("isEnabledOnGameOver", &BaseController::isEnabledOnGameOver);
    r.Component<BaseEventController>("BaseEventController").Base<BaseController>();
    r.Component<EventController>("EventController").Base<BaseController>();
    r.Component<FinishController>("FinishController").Base<BaseController>();
    r.Component<BaseLevelController>("BaseLevelController").Base<BaseController>().Field("debugLevel", &BaseLevelController::debugLevel);
    r.Component<LevelController>("LevelController").Base<BaseLevelController>();
    r.Component<GameManager>("GameManager")
        .Field("fpsLock", &GameManager::fpsLock)
        .Field("loadLevelIndex", &GameManager::loadLevelIndex)
        .Field("isLogging", &GameManager::isLogging)
        .Field("levelController", &GameManager::levelController)
        .Field("tokensAsset", &GameManager::tokensAsset);
    r.Component<MainLoader>("MainLoader").Field("loaderFillBar", &MainLoader::loaderFillBar).Field("sceneName", &MainLoader::sceneName).Field("barShare", &MainLoader::barShare);
    r.Component<AssetController>("AssetController")
        .Field("weaponsPath", &AssetController::weaponsPath)
        .Field("scopesPath", &AssetController::scopesPath);
    r.Component<SpriteAtlasController>("SpriteAtlasController").Field("spriteAtlas", &SpriteAtlasController::spriteAtlas);
    r.Component<SpriteAtlasHandler>("SpriteAtlasHandler")
        .Field("atlas", &SpriteAtlasHandler::atlas)
        .Field("spriteName", &SpriteAtlasHandler::spriteName);
}

}  // namespace game
