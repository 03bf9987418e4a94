#pragma once
// The level controller placed in the game scene: takes the catalogue when it
// is delivered, maps the current level to an entry (repeating the catalogue
// past its end), builds the level's content from its asset and starts the
// level on a later frame.
//
// It lives in game::levels because the flow library keeps a content-less
// game::LevelController for its own tests; in content both are
// "LevelController", and RegisterLevelTypes makes the name mean this one.
#include <memory>
#include <string>
#include <vector>

#include "engine_core/Event.hpp"
#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_levels/LevelConfig.hpp"

namespace engine {
class GameObject;
struct Template;
}  // namespace engine

namespace game {
class Character;
class LevelProperty;
}  // namespace game

namespace game::levels {

class LevelController : public BaseLevelController {
public:
    // The live level controller of this kind, or null.
    static LevelController* Instance();

    std::vector<LevelDataModel> levelDataModels;  // the catalogue in use
    engine::Ref<Character> character;
    engine::Event<const LevelDataModelList&> LevelLoadEvent;  // delivers the catalogue

    void Awake() override;
    void Start() override;
    void Init() override {}
    void StartGame() override {}
    void OnCreateSpecialLevel(LevelProperty* levelProperty, engine::GameObject* createdLevel) override;

    // Handler of LevelLoadEvent: takes the first non-empty catalogue of the
    // scene, then initialises the controllers once.
    void FetchData(const LevelDataModelList& list);
    // Handler of OnStartStoryLevel: builds the current level and starts it on a later frame.
    void PlayStoryLevel();
    void PlayContractLevel() {}
    void PreviewLevel() override;

    LevelProperty* GetCurrentLevelProperty() override;
    LevelProperty* GetLevelPropertyByLevelNumber(int levelNumber) override;
    LevelProperty* CurrentLevelData() const override;
    bool IsCreatedLevel() const { return _createdLevel; }
    engine::GameObject* CreatedLevelObject() const;
    // Milliseconds of the last build and of its navigation bake.
    double LastBuildMilliseconds() const { return _buildMs; }
    double LastBakeMilliseconds() const { return _bakeMs; }

    // Catalogue position of a level number: (n - 1) mod count, with levels
    // below 1 read as level 1. -1 for an empty catalogue.
    static int EntryIndexFor(int levelNumber, int count);

    const char* TypeName() const override { return "LevelController"; }

private:
    engine::Routine WaitForLevelCreate();
    engine::Routine StartBuiltLevel();
    bool BuildLevel(LevelProperty* asset);

    static inline engine::Ref<LevelController> _instance;
    LevelDataModelList _levelDataModelList;
    LevelProperty* _currentLevelData = nullptr;  // shared asset (lives in the level asset cache)
    engine::Ref<LevelProperty> _createdLevelData;
    engine::Ref<engine::GameObject> _createdLevelObject;
    bool _createdLevel = false;
    bool _initialised = false;
    bool _building = false;
    bool _waiting = false;
    double _buildMs = 0;
    double _bakeMs = 0;
};

}  // namespace game::levels
