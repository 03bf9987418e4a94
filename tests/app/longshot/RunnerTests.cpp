/*
 * Checks script loading, recording and playback, the level report's JSON and the on-screen debug
 * panel, all inside the test process. The script tests write temporary files and expect LoadScript
 * to return nothing and fill in an error when a file is unusable. The recording test sends pointer
 * events through the input module to a file and back, and the panel test drives a small world
 * frame by frame, since input takes effect only when a frame runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runner.hpp"
#include "engine_input/Input.hpp"

using namespace longshot;
namespace fs = std::filesystem;

namespace {

// The process id keeps test processes running side by side off each other's files. The unnamed
// stream closes at the end of its statement, so the text is on disk before the path is returned.
fs::path WriteTemp(const std::string& name, const std::string& text) {
    fs::path p = fs::temp_directory_path() / ("ls_runner_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(p) << text;
    return p;
}

TEST(ScriptTest, BadScriptsNameTheFileAndTheEntry) {
    struct Case {
        const char* text;
        const char* expect;
    } cases[] = {
        {"{}", "a script is a JSON list"},
        {"[{\"t\": 0, \"type\": \"tap\", \"x\": 0.5, \"y\": 0.5}]", "event 0: \"type\" must be"},
        {"[{\"t\": 0, \"type\": \"down\", \"x\": 1.5, \"y\": 0.5}]", "event 0: \"x\" must be"},
        {"[{\"t\": 1, \"type\": \"down\", \"x\": 0.5, \"y\": 0.5}, {\"t\": 0.5, \"type\": \"up\", \"x\": 0.5, \"y\": 0.5}]",
         "event 1: times must not go backwards"},
        {"[{\"type\": \"down\", \"x\": 0.5, \"y\": 0.5}]", "event 0: needs \"t\""},
        {"[\n  {\"t\": 0, \"type\": \"down\", \"x\": 0.5, \"y\": 0.5},\n  {\"t\": 1 \"type\": \"up\"}\n]", "not valid JSON near line 3, column 16"},
        {"[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]", "nests deeper"},
        {"[{\"t\": 1e400, \"type\": \"down\", \"x\": 0.5, \"y\": 0.5}]", "not a usable script"},
    };
    int i = 0;
    for (const auto& c : cases) {
        fs::path p = WriteTemp("bad" + std::to_string(i++) + ".json", c.text);
        std::string error;
        EXPECT_FALSE(LoadScript(p.string(), error).has_value()) << c.text;
        EXPECT_NE(error.find(p.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        fs::remove(p);
    }
}

TEST(ScriptTest, AnEndlessScriptIsRefusedAtTheCap) {
    // A file past the cap, like an endless stream: refused, not read into memory.
    fs::path p = fs::temp_directory_path() / ("ls_runner_" + std::to_string(::getpid()) + "_huge.json");
    {
        // The inner block closes the stream, so the whole file is flushed before LoadScript opens
        // it.
        std::ofstream out(p);
        out << "[";
        const std::string event = "{\"t\": 0, \"type\": \"move\", \"x\": 0.5, \"y\": 0.5},";
        // The <= writes one event more than fits. With a cap of 100 bytes and events of 30, 100 /
        // 30 is 3, so four are written, 120 bytes.
        for (std::size_t n = 0; n <= kMaxScriptBytes / event.size(); ++n) out << event;
    }
    std::string error;
    EXPECT_FALSE(LoadScript(p.string(), error).has_value());
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    fs::remove(p);
    // The device never ends and has no meaningful file size, so the cap has to hold on the bytes
    // actually read.
    std::string devError;
    EXPECT_FALSE(LoadScript("/dev/zero", devError).has_value());
    EXPECT_NE(devError.find("larger than"), std::string::npos) << devError;
}

TEST(ScriptTest, RecordedEventsReplayThroughTheInputModule) {
    engine::World world;
    engine::Input::Install(world);
    engine::Input::SetScreenSize(1000, 2000);
    ScriptRecorder recorder;
    recorder.Start(0);
    engine::Input::InjectPointerDownViewport({0.25f, 0.5f});
    engine::Input::InjectPointerUpViewport({0.25f, 0.5f});
    recorder.Stop();
    ASSERT_EQ(recorder.Events().size(), 2u);
    EXPECT_EQ(recorder.Events()[0].type, ScriptEvent::Type::Down);
    EXPECT_NEAR(recorder.Events()[0].x, 0.25f, 1e-4f);

    fs::path p = fs::temp_directory_path() / ("ls_runner_" + std::to_string(::getpid()) + "_rec.json");
    std::string error;
    ASSERT_TRUE(SaveScript(p.string(), recorder.Events(), error)) << error;
    auto loaded = LoadScript(p.string(), error);
    fs::remove(p);
    ASSERT_TRUE(loaded.has_value()) << error;
    ASSERT_EQ(loaded->size(), 2u);

    // Without these frames the original press and release would still be queued and could pass for
    // the replayed ones.
    world.Frame(1.0f / 60.0f);  // drain the events injected above
    world.Frame(1.0f / 60.0f);
    ScriptPlayer player(*loaded);
    // Both events are due at once, yet the press shows in the next frame and the release in the
    // one after, so neither hides the other.
    player.Pump(0);
    world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(engine::Input::GetPointerDown());
    // 0.25 of the 1000-pixel width set above.
    EXPECT_NEAR(engine::Input::PointerPosition().x, 250.0f, 0.5f);
    world.Frame(1.0f / 60.0f);
    EXPECT_TRUE(engine::Input::GetPointerUp());
    EXPECT_TRUE(player.Finished());
}

TEST(ReportTest, JsonCarriesEveryFieldInOrder) {
    LevelReport r;
    r.level = 4;
    r.result = "lost";
    r.failType = game::GameOverFailType::CivilianKilled;
    r.bulletsFired = 2;
    std::string json = r.ToJson();
    // Searching backwards from position 0 can match only at the start, so this pins the first
    // fields and their order.
    EXPECT_EQ(json.rfind("{\"level\":4,\"result\":\"lost\",\"failType\":\"CivilianKilled\",\"bulletsFired\":2,", 0), 0u) << json;
    EXPECT_NE(json.find("\"storedLevel\":0,\"money\":0}"), std::string::npos) << json;
    r.earned = 225;
    EXPECT_NE(r.ToJson().find("\"earned\":225,\"storedLevel\""), std::string::npos) << r.ToJson();
}

}  // namespace

#include "DebugView.hpp"
#include "engine_ui/Ui.hpp"

namespace {

TEST(DebugViewTest, TheDebugKeyTogglesThePanelAcrossSceneLoads) {
    engine::World world;
    engine::Input::Install(world);
    engine::Ui::Install(world);
    // The test keeps its own reference, so it can still query the system after handing it to the
    // world.
    auto view = std::make_shared<longshot::DebugViewSystem>([] { return std::string("extra line"); });
    world.AddSystem(view);
    world.RegisterScene({"Empty", 0, [] {}});
    engine::Input::InjectKeyDown(engine::Input::kDebugKey);
    engine::Input::InjectKeyUp(engine::Input::kDebugKey);
    world.Frame(1.0f / 60);
    ASSERT_TRUE(view->Visible());
    EXPECT_NE(view->Text().find("fps"), std::string::npos) << view->Text();
    EXPECT_NE(view->Text().find("extra line"), std::string::npos);
    world.LoadSceneNow("Empty");
    EXPECT_NE(engine::GameObject::Find("DebugView"), nullptr) << "kept across loads";
    world.Frame(1.0f / 60);  // the key's release
    // The release has had its own frame by now, so this counts as a second press and hides the
    // panel.
    engine::Input::InjectKeyDown(engine::Input::kDebugKey);
    world.Frame(1.0f / 60);
    EXPECT_FALSE(view->Visible());
    EXPECT_EQ(engine::GameObject::Find("DebugView"), nullptr) << "hidden objects are not found by name";
}

}  // namespace
