/*
 * Describes the statistics and tutorial types to the engine's type registry, naming the fields
 * that can be set from data. The lifecycle base comes first because both controllers name it as
 * their base. Fields filled while the game runs are left out.
 */
#include "engine_data/Register.hpp"
#include "game_progression/GameOverStats.hpp"
#include "game_progression/GameStatController.hpp"
#include "game_progression/Progression.hpp"
#include "game_player/Character.hpp"
#include "game_progression/TutorialController.hpp"

namespace game {

void RegisterProgressionTypes() {
    auto& r = engine::TypeRegistry::Get();
    // The lifecycle base may not be registered yet when this runs on its own.
    if (!r.Find<BaseController>())
        r.Component<BaseController>("BaseController")
            .Field("priority", &BaseController::priority)
            .Field("isEnabledOnGameOver", &BaseController::isEnabledOnGameOver);

    r.Record<GameStatData>("GameStatData").Field("value", &GameStatData::value).Field("gameStatType", &GameStatData::gameStatType);
    r.Record<TutorialEntry>("TutorialEntry")
        .Field("key", &TutorialEntry::key)
        .Field("title", &TutorialEntry::title)
        .Field("description", &TutorialEntry::description)
        .Field("slogan", &TutorialEntry::slogan)
        .Field("inputType", &TutorialEntry::inputType)
        .Validate([](const TutorialEntry& e) -> std::optional<std::string> {
            // An empty result means the entry is accepted; a returned text is the complaint. An
            // input type of 2, for example, gets the message below.
            if (e.inputType == TutorialInputType::Tap || e.inputType == TutorialInputType::Hold) return std::nullopt;
            return "must be 0 (tap) or 1 (hold)";
        });
    r.Asset<TutorialTexts>("TutorialTexts").Field("steps", &TutorialTexts::steps);

    // The collected records are not registered, as they build up from events during play.
    r.Component<GameStatController>("GameStatController").Base<BaseController>().Field("character", &GameStatController::character);
    // Only the asset name is registered; Init rebuilds the step map itself.
    r.Component<TutorialController>("TutorialController").Base<BaseController>().Field("textsAsset", &TutorialController::textsAsset);
    // The sprites and texts entered here must follow the order of Slot, or rows show the wrong
    // icon or name.
    r.Component<GameOverStatHolder>("GameOverStatHolder")
        .Field("canvasGroup", &GameOverStatHolder::canvasGroup)
        .Field("moneyText", &GameOverStatHolder::moneyText)
        .Field("icon", &GameOverStatHolder::icon)
        .Field("statName", &GameOverStatHolder::statName)
        .Field("statValue", &GameOverStatHolder::statValue)
        .Field("sprites", &GameOverStatHolder::sprites)
        .Field("texts", &GameOverStatHolder::texts);
    // The row and money text lists are left out because ShowRows fills them.
    r.Component<GameOverStatsController>("GameOverStatsController")
        .Field("rowTemplate", &GameOverStatsController::rowTemplate)
        .Field("totalMoneyTextMesh", &GameOverStatsController::totalMoneyTextMesh);
}

}  // namespace game
