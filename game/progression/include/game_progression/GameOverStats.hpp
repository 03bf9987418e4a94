#pragma once
// Statistics as animated rows with a total: one row per paying statistic,
// fading in one after another.
#include <string>
#include <vector>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_data/Assets.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"
#include "game_progression/GameStatController.hpp"

namespace game {

class GameOverStatHolder : public engine::Component {
public:
    engine::Ref<engine::CanvasGroup> canvasGroup;
    engine::Ref<engine::UiText> moneyText;
    engine::Ref<engine::UiImage> icon;
    engine::Ref<engine::UiText> statName;
    engine::Ref<engine::UiText> statValue;
    std::vector<std::string> sprites;  // five icon pictures: accuracy, distance, head shots, explosions, completion
    std::vector<std::string> texts;    // five names in the same order

    // Fills the row and fades it in over a second, then waits 0.15 s.
    engine::Routine ShowStat(GameStatData statData, engine::Component* gameOverPanel);
    bool IsShown() const { return _shown; }

    // Row slot of a type: 0 accuracy, 1 distance, 2 head shots, 3 explosions, 4 completion; -1 kills.
    static int Slot(GameStatType type);
    static std::string ValueText(const GameStatData& data);

    const char* TypeName() const override { return "GameOverStatHolder"; }

private:
    bool _shown = false;
};

class GameOverStatsController : public engine::Component {
public:
    engine::TemplateRef rowTemplate;
    std::vector<GameStatData> data;
    engine::Ref<engine::UiText> totalMoneyTextMesh;
    std::vector<engine::Ref<GameOverStatHolder>> statHolders;
    std::vector<engine::Ref<engine::UiText>> moneySpawnPoints;

    // Builds the rows from the statistics (plus accuracy) and shows them in turn.
    void CreateStats(engine::Component* gameOverPanel);
    bool IsDone() const { return _done; }

    const char* TypeName() const override { return "GameOverStatsController"; }

private:
    engine::Routine ShowRows(engine::Component* gameOverPanel);
    bool _done = false;
};

}  // namespace game
