#pragma once
// The scene-wide event hub. Every event object exists from construction, so
// any component may register in its own creation step whatever the creation
// order; the hub goes with the scene, so registrations never outlive it.
#include <vector>

#include "engine_core/Event.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Singleton.hpp"
#include "game_flow/BaseController.hpp"

namespace game {

class Database;
class DatabaseSerialize;
class MissionList;
class MissionSerializeList;
class Mission;
class EnemyController;

using HyperVoidEvent = engine::Event<>;

// Event classes, by the names the game uses.
using OnStoreChangeEvent = engine::Event<Database*, DatabaseSerialize*>;
using OnVisualChangeEvent = engine::Event<>;
using OnMissionChangeEvent = engine::Event<MissionList*, MissionSerializeList*>;
using OnEnemyDeadEvent = engine::Event<EnemyController*>;
// The enemies of a multiple kill; handles read none once an enemy is gone.
using OnMultipleEnemyDeadEvent = engine::Event<const std::vector<engine::Ref<EnemyController>>&>;
using OnBulletCountEvent = engine::Event<int, int>;  // (bullets left, bullets at level start)
using OnReloadTimerEvent = engine::Event<float>;
using OnStartStoryLevel = engine::Event<>;
using OnStartVehicleLevel = engine::Event<Mission*>;
using OnStartContractLevel = engine::Event<>;
using OnMoneyChangeEvent = engine::Event<int>;
using OnBossLevelEvent = engine::Event<>;
using OnShowTapToRun = engine::Event<bool>;
using OnChangeGameStatData = engine::Event<int, GameStatType>;
using OnChangeMusicEvent = engine::Event<bool>;
using OnChangeSfxEvent = engine::Event<bool>;
using OnChangeAimSensitivityEvent = engine::Event<float>;  // the stored "AimSensitivity", 0.25..2.5

class BaseEventController : public BaseController {
public:
    static BaseEventController* Instance() { return _instance.Get(); }

    HyperVoidEvent levelGenerateCompleteEvent;  // spare: never raised
    HyperVoidEvent beforeLevelCreateEvent;      // spare: never raised
    HyperVoidEvent afterLevelCreateEvent;

    void Awake() override;
    void Init() override {}
    void StartGame() override {}

    const char* TypeName() const override { return "BaseEventController"; }

private:
    static inline engine::Ref<BaseEventController> _instance;
};

class EventController : public BaseEventController {
public:
    // The hub as the game sees it.
    static EventController* Instance() { return static_cast<EventController*>(BaseEventController::Instance()); }

    game::OnStoreChangeEvent OnStoreChangedEvent;
    game::OnVisualChangeEvent OnVisualChangeEvent;
    game::OnMissionChangeEvent OnMissionChangeEvent;
    game::OnEnemyDeadEvent OnEnemyDeadEvent;
    game::OnEnemyDeadEvent OnArrowCloseEvent;
    game::OnMultipleEnemyDeadEvent OnMultipleEnemyDeadEvent;
    game::OnBulletCountEvent OnBulletCountEvent;
    game::OnReloadTimerEvent OnReloadTimerEvent;
    game::OnStartStoryLevel OnStartStoryLevel;
    game::OnStartVehicleLevel OnStartVehicleLevel;
    game::OnStartContractLevel OnStartContractLevel;
    game::OnMoneyChangeEvent OnMoneyChangeEvent;
    game::OnBossLevelEvent OnBossLevelEvent;
    game::OnShowTapToRun OnShowTapToRun;
    game::OnChangeGameStatData OnChangeGameStatData;
    game::OnChangeMusicEvent OnChangeMusicEvent;
    game::OnChangeSfxEvent OnChangeSfxEvent;
    game::OnChangeAimSensitivityEvent OnChangeAimSensitivityEvent;

    void Init() override { BaseEventController::Init(); }
    const char* TypeName() const override { return "EventController"; }
};

}  // namespace game
