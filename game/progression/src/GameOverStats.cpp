/*
 * Turns the level's statistics into the rows of the end screen. CreateStats copies the records,
 * adds a freshly computed accuracy record, writes the total while keeping it hidden, and starts
 * ShowRows. That routine builds one row per record other than kills and waits for its ShowStat to
 * finish before building the next. When the last row is through, the total becomes visible and
 * IsDone turns true.
 */
#include "game_progression/GameOverStats.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "game_flow/GameManager.hpp"

namespace game {

// The result indexes both sprites and texts, so the two lists must keep this order. With -1,
// ShowStat leaves the row's icon and name untouched.
int GameOverStatHolder::Slot(GameStatType type) {
    switch (type) {
        case GameStatType::AccuracyRate: return 0;
        case GameStatType::LongestDistance: return 1;
        case GameStatType::Headshot: return 2;
        case GameStatType::Explosion: return 3;
        case GameStatType::LevelCompletion: return 4;
        case GameStatType::KillCount: return -1;
    }
    return -1;
}

// The percent sign goes in front: accuracy 67 reads "%67", while distance 120 reads "120m".
std::string GameOverStatHolder::ValueText(const GameStatData& data) {
    switch (data.gameStatType) {
        case GameStatType::AccuracyRate: return "%" + std::to_string(data.value);
        case GameStatType::LongestDistance: return std::to_string(data.value) + "m";
        case GameStatType::LevelCompletion: return "";
        default: return std::to_string(data.value);
    }
}

engine::Routine GameOverStatHolder::ShowStat(GameStatData statData, engine::Component* /*gameOverPanel*/) {
    int money = GameStatController::MoneyOf(statData);
    int slot = Slot(statData.gameStatType);
    if (slot >= 0) {
        // The bounds check lets a row with a short or empty picture list keep the icon it already
        // has.
        if (engine::UiImage* img = icon.Get(); img && slot < static_cast<int>(sprites.size()))
            if (auto pic = engine::Assets::LoadImage(sprites[static_cast<std::size_t>(slot)])) img->sprite.image = pic;
        if (engine::UiText* name = statName.Get(); name && slot < static_cast<int>(texts.size()))
            name->SetText(texts[static_cast<std::size_t>(slot)]);
    }
    if (engine::UiText* value = statValue.Get()) {
        // The container is hidden only when it is not the row itself; otherwise the whole row
        // would vanish, money text included.
        if (statData.gameStatType == GameStatType::LevelCompletion) {
            // Completion has no value of its own: hide its container.
            if (engine::Transform* parent = value->transform()->Parent(); parent && parent != transform())
                parent->gameObject()->SetActive(false);
            else
                value->gameObject()->SetActive(false);
        } else {
            value->SetText(ValueText(statData));
        }
    }
    if (engine::UiText* m = moneyText.Get()) m->SetText("+" + std::to_string(money));
    engine::CanvasGroup* group = canvasGroup.Get();
    if (group) {
        group->alpha = 0;
        // Alpha grows by the frame's seconds, so at 0.25 s per frame the row is opaque after four
        // frames. Without a canvas group only the closing pause runs.
        while (group->alpha < 1) {
            co_await engine::NextFrame();
            group->alpha = std::min(1.0f, group->alpha + engine::Time::deltaTime);
        }
    }
    co_await engine::Seconds(0.15f);
    _shown = true;
}

void GameOverStatsController::CreateStats(engine::Component* gameOverPanel) {
    GameStatController* stats = nullptr;
    if (GameManager* gm = GameManager::Instance()) stats = gm->gameStatController.Get();
    if (!stats) stats = GameStatController::Instance();
    data = stats ? stats->gameStatData : std::vector<GameStatData>{};
    // Goes into this component's copy, so the controller's own records stay as they are. Without a
    // controller this is the sole record, and its 100 pays 25.
    data.push_back(stats ? stats->AccuracyRecord() : GameStatData{100, GameStatType::AccuracyRate});
    if (engine::UiText* total = totalMoneyTextMesh.Get()) {
        total->SetText("Total +" + std::to_string(GameStatController::TotalMoney(data)));
        total->gameObject()->SetActive(false);
    }
    _done = false;
    StartRoutine(ShowRows(gameOverPanel));
}

engine::Routine GameOverStatsController::ShowRows(engine::Component* gameOverPanel) {
    auto tmpl = rowTemplate.Get();
    // Walks a copy because the loop is suspended during each row, and a new CreateStats call may
    // reassign data meanwhile.
    for (const GameStatData& d : std::vector<GameStatData>(data)) {
        if (d.gameStatType == GameStatType::KillCount) continue;
        // Leaving the loop, rather than the routine, still reveals the total and sets _done.
        if (!tmpl) break;
        engine::GameObject* row = engine::SceneLoader::Instantiate(*tmpl, transform());
        auto* holder = row ? row->GetComponent<GameOverStatHolder>() : nullptr;
        if (!holder) continue;
        if (d.value != 0 && holder->moneyText) moneySpawnPoints.push_back(holder->moneyText);
        statHolders.emplace_back(holder);
        co_await holder->ShowStat(d, gameOverPanel);
    }
    if (engine::UiText* total = totalMoneyTextMesh.Get()) total->gameObject()->SetActive(true);
    _done = true;
}

}  // namespace game
