/*
 * Checks the order in which reachability is decided: a fake answer wins over the environment
 * variable, and without a fake the variable or a probe request decides. These settings are
 * process-wide, so the fixture clears them after each test.
 */
#include "engine_platform/Network.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

namespace {

class NetworkTest : public ::testing::Test {
protected:
    // Cleared beforehand too, so a value in the developer's own shell can't change the results.
    void SetUp() override { unsetenv("LONGSHOT_OFFLINE"); }
    void TearDown() override {
        unsetenv("LONGSHOT_OFFLINE");
        Network::UseReal();
        Network::SetProbeUrl("");
    }
};

TEST_F(NetworkTest, FakeOverridesTheRealCheck) {
    setenv("LONGSHOT_OFFLINE", "1", 1);
    Network::SetFake(true);
    EXPECT_TRUE(Network::IsReachable());
    unsetenv("LONGSHOT_OFFLINE");
    Network::SetFake(false);
    EXPECT_FALSE(Network::IsReachable());
    Network::UseReal();
    // With no fake, no variable and no probe address set, the network counts as reachable.
    EXPECT_TRUE(Network::IsReachable());
}

TEST_F(NetworkTest, OfflineEnvironmentMeansUnreachable) {
    // The variable being present isn't enough: of the values tried here, "1" alone means offline.
    for (const char* value : {"0", "", "yes"}) {
        setenv("LONGSHOT_OFFLINE", value, 1);
        EXPECT_TRUE(Network::IsReachable()) << value;
    }
    setenv("LONGSHOT_OFFLINE", "1", 1);
    EXPECT_FALSE(Network::IsReachable());
}

TEST_F(NetworkTest, ProbeDecidesWhenSet) {
    LoopbackServer loop;
    // Any answer counts, even a 404.
    Network::SetProbeUrl(loop.Url("/generate_204"), 1.0);
    EXPECT_EQ(Network::ProbeUrl(), loop.Url("/generate_204"));
    EXPECT_TRUE(Network::IsReachable());

    // A refused connection and, below, an answer later than the 0.3 second limit both count as
    // unreachable.
    Network::SetProbeUrl("http://127.0.0.1:1/", 0.3);
    EXPECT_FALSE(Network::IsReachable());

    Network::SetProbeUrl(loop.Url("/slow"), 0.3);
    EXPECT_FALSE(Network::IsReachable());
}

} // namespace
