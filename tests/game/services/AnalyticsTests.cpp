/*
 * Checks that game events reach the event services and end up as JSON lines in events.jsonl, and
 * optionally at a collector over HTTP. A test installs the services, sends events through the
 * controller and reads the file back with Lines. An event with a token gives two lines, one for
 * attribution and one for analytics, and an event can lose either of them without harming the
 * other. The fixture gives every test a data directory of its own and shuts the services down
 * before removing it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "game_flow/Attribution.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_services/Analytics.hpp"

using namespace game;
namespace fs = std::filesystem;

namespace {

struct AnalyticsTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests from reading
        // each other's events.
        dir = fs::temp_directory_path() / ("ls_analytics_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        engine::Paths::SetDataDirectory(dir);
    }
    void TearDown() override {
        // The services stop first, so nothing is still writing when the directory is changed and
        // deleted.
        EventServices::Shutdown();
        engine::Paths::SetDataDirectory("");
        fs::remove_all(dir);
    }
    // Parses the file line by line. A file that does not exist gives an empty list, and a line
    // that is not valid JSON throws and fails the test.
    std::vector<nlohmann::json> Lines() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "events.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(AnalyticsTest, SendEventGoesToBothServicesAndTheLog) {
    EventServices::Install();
    engine::LogCapture capture(engine::LogCapture::Mode::Tap);
    AnalyticEventController::SendEvent("ab12cd", "shop_open");
    auto lines = Lines();
    // The attribution line is written before the analytics line, and the checks below rely on that
    // order.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["service"], "attribution");
    EXPECT_EQ(lines[0]["token"], "ab12cd");
    EXPECT_EQ(lines[1]["service"], "analytics");
    EXPECT_EQ(lines[1]["name"], "shop_open");
    EXPECT_TRUE(lines[1].contains("time"));
    EXPECT_TRUE(capture.Contains("[EVENT]</b></size></color> : shop_open"));
}

TEST_F(AnalyticsTest, EmptyTokenSkipsOnlyAttributionAndLoggingOffStillSends) {
    EventServices::Install();
    GameLogger::isLogging = false;
    AnalyticEventController::SendEvent("", "levelcomplete_2xreward_clicked");
    // The flag is static, so it is restored before the first ASSERT, which could leave the test
    // early.
    GameLogger::isLogging = true;
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["service"], "analytics");
}

// A name may not start with a digit or an underscore, nor hold spaces or dashes, nor be empty, and
// 40 characters is the limit: the last two cases have 40 and 41. A refused name stops the
// analytics line alone.
TEST_F(AnalyticsTest, BadNamesAreLoggedAsErrorsAndNotSent) {
    EventServices::Install();
    engine::LogCapture capture(engine::LogCapture::Mode::Tap);
    AnalyticEventController::SendEvent("ab12cd", "9lives");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u) << "the attribution event still goes";
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "9lives"));
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"w3_upgrade2", true}, {"explosive_kill_level12", true}, {"", false}, {"has space", false},
                 {"_lead", false}, {"a-b", false}, {"abcdefghijabcdefghijabcdefghijabcdefghij", true},
                 {"abcdefghijabcdefghijabcdefghijabcdefghijk", false}};
    for (auto c : cases) EXPECT_EQ(IsValidAnalyticsName(c.name), c.ok) << c.name;
}

// A milestone has a token but no analytics name, so it gives a single line.
TEST_F(AnalyticsTest, MilestonesReachTheAttributionStandIn) {
    EventServices::Install();
    Attribution::TrackEvent("zz9abc");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["token"], "zz9abc");
}

TEST_F(AnalyticsTest, BatchesArePostedToTheCollector) {
    httplib::Server server;
    // The handler runs on the server's threads, so the list needs a lock there. The test reads it
    // after the join, when no handler is left, and takes none.
    std::mutex m;
    std::vector<nlohmann::json> received;
    server.Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(m);
        received.push_back(nlohmann::json::parse(req.body));
        res.set_content("{}", "application/json");
    });
    // The system picks a free port, so runs at the same time do not collide.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EventServices::Options options;
    options.collectorUrl = "http://127.0.0.1:" + std::to_string(port) + "/collect";
    options.batchSize = 2;
    EventServices::Install(options);
    AnalyticEventController::SendEvent("ab12cd", "shop_open");  // two lines: one batch
    EventServices::Shutdown();                                  // flushes what is left
    server.stop();
    t.join();
    ASSERT_FALSE(received.empty());
    std::size_t total = 0;
    // Each body is an array of events. Summing the sizes checks that both arrived without fixing
    // how many posts carried them.
    for (auto& b : received) total += b.size();
    EXPECT_EQ(total, 2u);
}

}  // namespace
