/*
 * Checks how log messages reach registered sinks, including removal, the enabled switch, calls
 * from inside a sink and writes from several threads. The logger is process-wide, so the fixture
 * turns stderr output off and logging on before each test and restores both afterwards. LogCapture
 * registers for its own lifetime, which makes the order of declarations and scopes part of each
 * test.
 */
#include "engine_platform/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace engine;

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        _wasStderr = Log::IsStderr();
        Log::SetStderr(false);
        Log::SetEnabled(true);
    }
    void TearDown() override {
        Log::SetEnabled(true);
        Log::SetStderr(_wasStderr);
    }

private:
    bool _wasStderr = true;
};

TEST_F(LogTest, SinkReceivesLevelAndMessageUntilRemoved) {
    std::vector<std::pair<LogLevel, std::string>> seen;
    const int id = Log::AddSink([&](LogLevel level, std::string_view message) {
        // The view is copied into a string because the test reads it after the logging call has
        // returned.
        seen.emplace_back(level, std::string(message));
    });
    Log::Write(LogLevel::Warning, "low ammo");
    Log::Error("no target");
    Log::RemoveSink(id);
    Log::Info("after removal");

    // This stops the test on a wrong count, since the next lines index into the vector.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(LogLevel::Warning, std::string("low ammo")));
    EXPECT_EQ(seen[1], std::make_pair(LogLevel::Error, std::string("no target")));
}

TEST_F(LogTest, DisabledOutputReachesNoSinkButTapsSeeEverything) {
    LogCapture sink;
    // A tap differs from a plain capture in that it also receives what is written while logging is
    // disabled.
    LogCapture tap(LogCapture::Mode::Tap);
    Log::Info("before");
    Log::SetEnabled(false);
    EXPECT_FALSE(Log::IsEnabled());
    Log::Warning("while off");
    Log::SetEnabled(true);
    Log::Info("after");

    EXPECT_EQ(sink.Lines(), (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(tap.Lines(), (std::vector<std::string>{"before", "while off", "after"}));
    EXPECT_TRUE(tap.Contains(LogLevel::Warning, "off"));
    EXPECT_FALSE(tap.Contains(LogLevel::Error, "off"));
    EXPECT_FALSE(sink.Contains("while off"));
}

TEST_F(LogTest, CaptureStopsWhenDestroyed) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::Info("one");
        EXPECT_TRUE(inner.Contains("one"));
    }
    Log::Info("two");  // must not touch the destroyed capture
    EXPECT_EQ(outer.Lines(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(LogTest, SinkMayLogAndRemoveItselfWithoutDeadlock) {
    LogCapture capture;
    int id = 0;
    // The lambda takes id by reference because the number isn't known until AddSink returns; a
    // copy would hold 0 and remove nothing of its own.
    id = Log::AddSink([&](LogLevel, std::string_view message) {
        if (message == "trigger") {
            Log::RemoveSink(id);
            Log::Info("from sink");
        }
    });
    Log::Info("trigger");
    Log::Info("trigger");
    // "from sink" appears once: the sink removed itself during the first trigger, so the second
    // reaches the capture alone.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"trigger", "from sink", "trigger"}));
}

TEST_F(LogTest, WritesFromManyThreadsAllArrive) {
    LogCapture capture;
    std::atomic<int> counted{0};
    // The counter is atomic because the sink may run on several threads at once; 4 threads with
    // 250 messages each give 1000.
    const int id = Log::AddSink([&](LogLevel, std::string_view) { counted.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i) Log::Info("tick");
        });
    }
    // Joining first means no thread is still writing when the sink is removed and the counts are
    // read.
    for (auto& thread : threads) thread.join();
    Log::RemoveSink(id);
    EXPECT_EQ(counted.load(), 1000);
    EXPECT_EQ(capture.Lines().size(), 1000u);
}

} // namespace
