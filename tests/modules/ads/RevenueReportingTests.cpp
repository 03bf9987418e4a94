/*
 * Checks which analytics events one ad's data produces, in what order and with which parameters.
 * Most tests fill an AdData, pass it to an AdRevenueReporting built on a config and a Recorder,
 * and compare the Recorder's whole call list, so an extra, missing or reordered event fails as
 * surely as a wrong one. The config switches and the eCPM value decide what is sent.
 * RevenueParameters needs no analytics object and is checked directly.
 */
#include <gtest/gtest.h>

#include "modules_ads/AdRevenueReporting.hpp"
#include "modules_ads/AdvaloConfig.hpp"
#include "modules_framework/ModuleLogger.hpp"

using namespace modules;

namespace {

// Records every analytics call as one short line.
struct Recorder : AdAnalytics {
    std::vector<std::string> calls;
    AnalyticsParameters lastParameters;
    // The amount is left out of the line; the parameter test below covers how revenue and eCPM are
    // written.
    void SendAdRevenue(double, const std::string& network, const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
        calls.push_back("adjust revenue " + network);
    }
    void SendECPMEvent(const std::string& name, double, const std::string&) override { calls.push_back("adjust " + name); }
    void SendAdImpression(double, const std::string&, const std::string&, const std::string& format, const std::string&,
                          const std::string&, const AnalyticsParameters&) override {
        calls.push_back("firebase impression " + format);
    }
    void SendCustom(const std::string& name, const AnalyticsParameters& p) override {
        calls.push_back("firebase " + name);
        // Each custom event overwrites this, so after several events it holds the parameters of
        // the last one.
        lastParameters = p;
    }
};

struct EcpmCase {
    double ecpmCents;
    bool cumulative;
    // Thresholds in dollars, in the order they must be sent. Each one stands for two calls, Adjust
    // first and then Firebase.
    std::vector<std::string> thresholdEvents;
};

class EcpmThresholdTest : public ::testing::TestWithParam<EcpmCase> {};

TEST_P(EcpmThresholdTest, ThresholdEventsFromTheLargestDownThenBothRevenueEvents) {
    const EcpmCase c = GetParam();
    AdvaloConfig config;
    config.cumulativeEcpmEvents = c.cumulative;
    // Must be set here: the switch test below leaves it at its default and expects no Adjust
    // revenue event.
    config.sendAdRevenueEventsToAdjust = true;
    Recorder rec;
    ModuleLogger logger("Advalo", LogFlags::All);
    AdData d;
    d.Format = "INTER";
    d.Source = "HouseAds";
    d.Ecpm = c.ecpmCents;
    d.Revenue = 0.5;
    AdRevenueReporting(&config, &rec, &logger).ProcessAndSendRevenueData(d);
    std::vector<std::string> want;
    // For {"500", "100"} this gives Adjust 500, Firebase 500, Adjust 100, Firebase 100, before the
    // two revenue lines.
    for (const auto& t : c.thresholdEvents) {
        want.push_back("adjust ecpmGreaterThan" + t);
        want.push_back("firebase ecpmGreaterThan" + t);
    }
    want.push_back("adjust revenue HouseAds");
    want.push_back("firebase impression INTER");
    EXPECT_EQ(rec.calls, want);
}

// 60000 cents passes both 500 and 100 dollars: cumulative mode sends both, the other mode just the
// largest one reached. At 250000 cents and above no threshold event goes out, yet the two revenue
// events still do.
INSTANTIATE_TEST_SUITE_P(Cases, EcpmThresholdTest,
                         ::testing::Values(EcpmCase{60000, true, {"500", "100"}},  // 600 dollars
                                           EcpmCase{60000, false, {"500"}},
                                           EcpmCase{50000, false, {"500"}},       // equal reaches it
                                           EcpmCase{9999, true, {}},              // below every threshold
                                           EcpmCase{250000, true, {}},            // equal to the maximum: none
                                           EcpmCase{400000, true, {}}));

TEST(RevenueReporting, SwitchesTurnOffTheirEventsOnly) {
    AdvaloConfig config;
    config.sendEcpmEventsToAdjust = false;
    config.sendAdRevenueEventsToFirebase = false;
    Recorder rec;
    AdData d;
    d.Format = "REWARDED";
    d.Source = "HouseAds";
    // 200 dollars reaches 100 but not 500, so the expected list is the same whether or not events
    // are cumulative.
    d.Ecpm = 20000;
    AdRevenueReporting(&config, &rec, nullptr).ProcessAndSendRevenueData(d);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"firebase ecpmGreaterThan100"}));
}

TEST(RevenueReporting, EcpmParametersCarryTruncatedEcpmAndTheRevenue) {
    AdData d;
    d.Ecpm = 1234.99;
    d.Revenue = 0.0123;
    auto p = AdRevenueReporting::RevenueParameters(d);
    // An ASSERT, because the lines below index up to p[3].
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].first, "currency");
    EXPECT_EQ(std::get<std::string>(p[0].second), "USD");
    EXPECT_EQ(p[1].first, "value");
    EXPECT_DOUBLE_EQ(std::get<double>(p[1].second), 0.0123);
    // The eCPM travels as text with its fraction cut, not rounded: 1234.99 gives "1234", not
    // "1235".
    EXPECT_EQ(std::get<std::string>(p[2].second), "1234");
    EXPECT_EQ(p[3].first, "ecpm_cumulative");
    EXPECT_DOUBLE_EQ(std::get<double>(p[3].second), 0.0123);
}

TEST(RevenueReporting, LoadedEventIsTheFormatInLowerCase) {
    AdvaloConfig config;
    Recorder rec;
    AdData d;
    d.Format = "ReWarded_Video";
    AdRevenueReporting(&config, &rec, nullptr).SendAdData(d);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"firebase rewarded_video_loaded"}));

    rec.calls.clear();
    AdRevenueReporting(&config, &rec, nullptr).SendAdErrorData(d, {"No fill", AdOpError::Load});
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"firebase ad_error_data"}));
    bool sawType = false;
    // Searched by key, so the test doesn't depend on where the parameter stands in the list.
    for (auto& [k, v] : rec.lastParameters)
        if (k == "ad_error_type") sawType = std::get<std::string>(v) == "Load";
    EXPECT_TRUE(sawType);
}

}  // namespace
