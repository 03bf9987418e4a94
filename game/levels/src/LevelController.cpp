/*
 * Receives the level catalogue, picks the entry for the player's level number, builds that level
 * and starts the game on it. The catalogue comes through LevelLoadEvent or from Start, and the
 * first non-empty one is kept for the scene. A level can be built ahead by PreviewLevel or on play
 * by PlayStoryLevel; both go through BuildLevel, which sets _createdLevel at its end. A coroutine
 * waits for that flag before it starts the game, and _building, _createdLevel and _waiting
 * together keep a second build or a second start from happening.
 */
#include "game_levels/LevelController.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/Types.hpp"
#include "game_flow/EventController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_flow/GameManager.hpp"
#include "game_levels/LevelAssets.hpp"
#include "game_player/Character.hpp"
#include "game_player/LevelProperty.hpp"
#include "modules_remote_settings/Confivo.hpp"

namespace game::levels {

// Gives null both when there is no controller and when the current one is of another kind, so
// callers have to check.
LevelController* LevelController::Instance() { return dynamic_cast<LevelController*>(BaseLevelController::Instance()); }

LevelProperty* LevelController::CurrentLevelData() const { return _createdLevelData.Get(); }
engine::GameObject* LevelController::CreatedLevelObject() const { return _createdLevelObject.Get(); }

void LevelController::Awake() {
    BaseLevelController::Awake();
    if (BaseLevelController::Instance() != this) return;  // a duplicate removes itself
    _instance = engine::Ref<LevelController>(this);
    LevelLoadEvent.Add(this, [this](const LevelDataModelList& list) { FetchData(list); });
}

void LevelController::Start() {
    if (!LevelConfig::IsFirstSession()) return;
    // The module may call back after this controller is destroyed, so the callback holds a Ref and
    // does nothing once it yields null.
    engine::Ref<LevelController> self(this);
    auto deliver = [self] {
        if (LevelController* c = self.Get()) c->FetchData(LevelConfig::LevelDataModelListValue());
    };
    modules::Confivo* confivo = modules::Confivo::Instance();
    // Waits for the remote catalogue while the module starts; a module that
    // failed or will never start must not leave the level without one.
    if (confivo && (confivo->Initializing() || confivo->InitCompleted()))
        confivo->WhenReady([deliver](modules::InitializationResult) { deliver(); });
    else
        deliver();
}

void LevelController::OnCreateSpecialLevel(LevelProperty* levelProperty, engine::GameObject* createdLevel) {
    BaseLevelController::OnCreateSpecialLevel(levelProperty, createdLevel);
}

void LevelController::FetchData(const LevelDataModelList& list) {
    if (!levelDataModels.empty()) return;  // later deliveries in the same scene are ignored
    _levelDataModelList = list;
    levelDataModels = _levelDataModelList.levelDataList;
    // An empty delivery leaves levelDataModels empty, so a later one gets past the check above.
    // This flag then keeps the event handlers from being added twice and InitLevel from being
    // called again.
    if (_initialised) return;
    _initialised = true;
    if (EventController* hub = EventController::Instance()) {
        hub->OnStartStoryLevel.Add(this, [this] { PlayStoryLevel(); });
        hub->OnStartContractLevel.Add(this, [this] { PlayContractLevel(); });
    }
    // Comes last, so that whatever InitLevel sets off finds the catalogue stored and the handlers
    // in place.
    if (GameManager* gm = GameManager::Instance()) gm->InitLevel();
}

int LevelController::EntryIndexFor(int levelNumber, int count) {
    if (count <= 0) return -1;
    if (levelNumber < 1) levelNumber = 1;
    // Level numbers start at 1 and wrap round the catalogue. With 5 entries, level 5 gives index
    // 4, level 6 gives 0 and level 12 gives 1; level 0 or below is treated as level 1. An empty
    // catalogue has already returned -1.
    return (levelNumber - 1) % count;
}

LevelProperty* LevelController::GetCurrentLevelProperty() {
    ApplyDebugLevel();
    return GetLevelPropertyByLevelNumber(CurrentLevel());
}

LevelProperty* LevelController::GetLevelPropertyByLevelNumber(int levelNumber) {
    ApplyDebugLevel();
    int index = EntryIndexFor(levelNumber, static_cast<int>(levelDataModels.size()));
    if (index < 0) return nullptr;
    const LevelDataModel& chosen = levelDataModels[static_cast<std::size_t>(index)];
    const LevelDataModel* named = &chosen;
    // The asset name comes from the first entry that shares the chosen entry's levelIndex, while
    // bullets and prize stay those of the chosen entry. If entries 0 and 3 both have levelIndex 7,
    // choosing entry 3 loads entry 0's asset with entry 3's bulletCount and prizeMoney.
    for (const LevelDataModel& m : levelDataModels)
        if (m.levelIndex == chosen.levelIndex) {
            named = &m;
            break;
        }
    std::string error;
    auto asset = LevelAssets::Load(named->levelName, &error);
    if (!asset) {
        GameLogger::LogError("LevelController : level " + std::to_string(levelNumber) + ": " + error);
        return nullptr;
    }
    asset->property->bulletCount = chosen.bulletCount;
    asset->property->moneyValue = chosen.prizeMoney;
    // The result is a raw pointer and the local asset handle ends here, so it is usable just as
    // long as something else keeps the asset alive.
    return asset->property.get();
}

void LevelController::PreviewLevel() {
    // Builds without touching _waiting. A level that is created but not waited for is how
    // PlayStoryLevel recognises one that only needs starting.
    if (_building || _createdLevel || levelDataModels.empty()) return;
    ApplyDebugLevel();
    _currentLevelData = GetCurrentLevelProperty();
    if (_currentLevelData) BuildLevel(_currentLevelData);
}

void LevelController::PlayStoryLevel() {
    if (_createdLevel && !_waiting) {
        // Built behind the menu: start it.
        _waiting = true;
        StartRoutine(StartBuiltLevel());
        return;
    }
    if (_building || _createdLevel) {
        GameLogger::LogWarning("LevelController : the level is already built");
        return;
    }
    // The waiting routine starts before the build and stays pending if the catalogue is empty or
    // the build fails. A later call then builds without adding a second routine, which would start
    // the game twice.
    if (!_waiting) {
        _waiting = true;
        StartRoutine(WaitForLevelCreate());
    }
    if (levelDataModels.empty()) {
        GameLogger::LogWarning("Level Properties is empty");
        return;
    }
    ApplyDebugLevel();
    _currentLevelData = GetCurrentLevelProperty();
    if (!_currentLevelData) {
        GameLogger::LogError("currentLevelProperty not defined");
        return;
    }
    BuildLevel(_currentLevelData);
}

bool LevelController::BuildLevel(LevelProperty* assetProperty) {
    auto asset = LevelAssets::Of(assetProperty);
    if (!asset) {
        GameLogger::LogError("currentLevelProperty not defined");
        return false;
    }
    // Turns away calls that arrive while the content is being built. It is cleared on the failure
    // path too, otherwise one failed build would block later attempts.
    _building = true;
    _isNormalLevel = true;
    BuiltLevel built;
    try {
        built = BuildLevelContent(*asset);
    } catch (const std::exception& e) {
        _building = false;
        GameLogger::LogError(std::string("LevelController : level \"") + asset->name + "\" can't be built: " + e.what());
        return false;
    }
    _building = false;
    _createdLevelObject = engine::Ref<engine::GameObject>(built.root);
    _createdLevelData = engine::Ref<LevelProperty>(built.property);
    _buildMs = built.instantiateMilliseconds;
    _bakeMs = built.bake.milliseconds;
    // A missing navigation mesh is logged but does not fail the build; the level is still used.
    if (!built.navMesh)
        GameLogger::LogWarning("LevelController : no navigation mesh for " + built.root->Name() + ": " + built.bake.error);
    GameLogger::LogMessage("LevelController : " + built.root->Name() + " built in " + std::to_string(_buildMs) +
                           " ms, navigation " + std::to_string(_bakeMs) + " ms (" +
                           std::to_string(built.bake.polygonCount) + " polygons, " +
                           (built.navFromFile ? "from its bake" : "baked") + ")");
    if (!character) character = engine::Ref<Character>(engine::World::Current().FindObjectOfType<Character>(true));
    if (Character* c = character.Get()) c->SetLevel(built.property);
    if (BaseEventController* hub = BaseEventController::Instance()) hub->afterLevelCreateEvent.Raise();
    // Set after the character has its level and the event has been raised, because the waiting
    // routine starts the game as soon as it sees this flag.
    _createdLevel = true;
    return true;
}

engine::Routine LevelController::WaitForLevelCreate() {
    // The first check comes before the build, so the level starts on a later frame.
    while (!_createdLevel) co_await engine::NextFrame();
    // The character enters its run state before StartGame is called; a level without a character
    // still starts.
    if (Character* c = character.Get())
        if (c->CharacterStateMachine) c->SetRunStateAsCurrent();
    if (GameManager* gm = GameManager::Instance()) gm->StartGame(true);
}

engine::Routine LevelController::StartBuiltLevel() {
    // As after a build on play: the level starts on a later frame.
    co_await engine::NextFrame();
    // The level already exists here, so the wait loop ends at once and just the starting steps
    // run.
    co_await WaitForLevelCreate();
}

}  // namespace game::levels
