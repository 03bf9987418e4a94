/*
 * Checks where the tutorial steps come from and how the controller serves them by key. The
 * controller starts from built-in steps and lays the steps of Configs/TutorialTexts.json over
 * them, so the tests point the content roots either at the shipped content or at a temporary
 * directory holding a file of their own. Content is cached, so the cache has to be cleared after
 * the roots change and before Init reads the texts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_data/Types.hpp"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsStore.h"
#include "game_flow/Flow.hpp"
#include "game_progression/Progression.hpp"
#include "game_progression/TutorialController.hpp"

using namespace game;

namespace {
struct TutorialSetup : ::testing::Test {
    engine::World world;
    void SetUp() override {
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        engine::Paths::SetContentRoots({LS_CONTENT_DIR});
        // Drops what an earlier test loaded; otherwise its texts could be served in place of those
        // under the new roots.
        engine::Assets::ClearCache();
        RegisterFlowTypes();
        RegisterProgressionTypes();
    }
};
}  // namespace

TEST_F(TutorialSetup, ShippedStepsCoverEveryChapterAndTip) {
    auto* c = engine::GameObject::Create("Tutorial")->AddComponent<TutorialController>();
    c->Init();
    // Eight chapter keys, four cities and four tips: the 16 entries expected in the dictionary
    // below.
    const char* keys[] = {"Italy", "America", "Tropic", "Siberia", "Italy2", "America2", "Tropic2", "Siberia2",
                          "City1", "City2", "City3", "City4", "Input", "Run", "DoubleKill", "CreativeKill"};
    for (const char* k : keys) {
        const TutorialData* d = c->GetTutorialData(k);
        ASSERT_NE(d, nullptr) << k;
        EXPECT_FALSE(d->description.empty()) << k;
        EXPECT_EQ(d->inputType, TutorialInputType::Tap) << k;
        EXPECT_TRUE(d->slogan.empty());
    }
    EXPECT_EQ(c->GetTutorialData("Italy")->title, "Take Your Revenge");
    EXPECT_EQ(c->GetTutorialData("Input")->title, "Basic Control");
    // The shipped texts file matches the built-in steps.
    for (const auto& [key, data] : TutorialController::BuiltInSteps()) {
        // Keeps the file and the built-in steps in step: a title or description edited in one
        // place alone fails here.
        EXPECT_EQ(c->GetTutorialData(key)->title, data.title) << key;
        EXPECT_EQ(c->GetTutorialData(key)->description, data.description) << key;
    }
    EXPECT_EQ(c->TutorialDictionaryData.size(), 16u);
    // An unknown key gives null, so callers have to check the pointer before they use it.
    EXPECT_EQ(c->GetTutorialData("Unknown"), nullptr);
}

TEST_F(TutorialSetup, EditedTextsReplaceBuiltInOnes) {
    auto dir = std::filesystem::temp_directory_path() / "ls_tutorial_texts";
    std::filesystem::create_directories(dir / "Configs");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(dir / "Configs" / "TutorialTexts.json")
        << R"({"type": "TutorialTexts", "steps": [{"key": "Run", "title": "Sprint", "description": "Hold to sprint.", "inputType": 1}]})";
    engine::Paths::SetContentRoots({dir});
    engine::Assets::ClearCache();
    auto* c = engine::GameObject::Create("Tutorial")->AddComponent<TutorialController>();
    c->Init();
    // The file holds one step, and steps are merged by key: Run takes its new title and input type
    // 1, which is Hold, while Input keeps its built-in text.
    EXPECT_EQ(c->GetTutorialData("Run")->title, "Sprint");
    EXPECT_EQ(c->GetTutorialData("Run")->inputType, TutorialInputType::Hold);
    EXPECT_EQ(c->GetTutorialData("Input")->title, "Basic Control");  // the rest stay
    std::filesystem::remove_all(dir);
}

TEST_F(TutorialSetup, SecondControllerRemovesItself) {
    auto* first = engine::GameObject::Create("A")->AddComponent<TutorialController>();
    engine::GameObject::Create("B")->AddComponent<TutorialController>();
    // The second controller is gone after one frame, and the instance is still the first one.
    world.Frame(1.0f / 60);
    EXPECT_EQ(TutorialController::Instance(), first);
    EXPECT_EQ(world.FindObjectsOfType<TutorialController>().size(), 1u);
}

TEST_F(TutorialSetup, ABadInputTypeInTheTextsIsRefusedNamingFileAndFieldAndTheBuiltInStepsStay) {
    // The process id in the name keeps test runs at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("ls_tutorial_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Configs");
    std::ofstream(dir / "Configs/TutorialTexts.json")
        << R"({"type": "TutorialTexts", "steps": [{"key": "Run", "title": "T", "description": "D", "inputType": 7}]})";
    // The temporary directory comes first, so its file hides the shipped one of the same name.
    engine::Paths::SetContentRoots({dir, LS_CONTENT_DIR});
    try {
        // Loaded directly, the bad file throws, and the error names the file and the exact
        // element, steps[0].inputType, since 7 is no known input type.
        engine::Assets::LoadConfig<TutorialTexts>("Configs/TutorialTexts");
        ADD_FAILURE() << "no error";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(e.File(), "Configs/TutorialTexts.json");
        EXPECT_EQ(e.FieldName(), "steps[0].inputType") << e.what();
    }
    engine::Assets::ClearCache();
    auto* c = engine::GameObject::Create("Tutorial")->AddComponent<TutorialController>();
    // Init meets the same bad file but does not pass the error on. The step keeps its built-in
    // description and Tap, so nothing of the refused entry is taken over.
    EXPECT_NO_THROW(c->Init());
    const TutorialData* d = c->GetTutorialData("Run");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->inputType, TutorialInputType::Tap);
    EXPECT_NE(d->description, "D");
    std::filesystem::remove_all(dir);
}
