#pragma once
// Tutorial steps and chapter introductions under keys. Requests come from the
// tutorial triggers of the level (and Request()); the interface listens to
// OnOpenTutorial and shows the step.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine_core/Event.hpp"
#include "engine_core/Object.hpp"
#include "engine_math/Glm.hpp"
#include "game_flow/BaseController.hpp"
#include "game_player/TutorialTrigger.hpp"  // TutorialInputType

namespace game {

struct TutorialData {
    std::string title;
    std::string description;
    std::string slogan;  // always empty in the shipped steps
    TutorialInputType inputType = TutorialInputType::Tap;
};

// A step as authored in the texts asset.
struct TutorialEntry {
    std::string key;
    std::string title;
    std::string description;
    std::string slogan;
    TutorialInputType inputType = TutorialInputType::Tap;
};

// Asset "Configs/TutorialTexts": the steps designers can edit.
struct TutorialTexts {
    std::vector<TutorialEntry> steps;
};

class TutorialController : public BaseController {
public:
    static TutorialController* Instance() { return _instance.Get(); }

    std::map<std::string, TutorialData> TutorialDictionaryData;
    std::string textsAsset = "Configs/TutorialTexts";

    // A step to show, with the world position to focus on (if any).
    static inline engine::Event<const TutorialData&, const std::optional<engine::Vec3>&> OnOpenTutorial;

    void Awake() override;
    void OnDestroy() override;
    // Fills the map: the built-in steps, then the texts asset over them.
    void Init() override;
    void StartGame() override {}

    // The step of a key, or null.
    const TutorialData* GetTutorialData(const std::string& key) const;
    // Opens the step of a key through OnOpenTutorial; false (and a warning) when none.
    bool Request(const std::string& key, std::optional<engine::Vec3> focus = std::nullopt);

    static const std::vector<std::pair<std::string, TutorialData>>& BuiltInSteps();

    const char* TypeName() const override { return "TutorialController"; }

private:
    static inline engine::Ref<TutorialController> _instance;
};

}  // namespace game
