/*
 * Loads one ad per consent answer from a local ad network and compares the raw request string the
 * network reports with the one that answer should give. The three cases share one world, one
 * consent object and one network, and time moves only when the test steps frames. The Unknown case
 * relies on running first, before an answer has been set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_platform/SettingsStore.h"
#include "engine_ui/Ui.hpp"
#include "game_services/LocalAdNetwork.hpp"
#include "modules_consent/Agreva.hpp"

using namespace game;

namespace {

// The local network asks for personalised ads only with the player's consent.
TEST(ConsentAds, LoadsArePersonalisedOnlyWithConsent) {
    engine::Prefs::Use(engine::SettingsStore::InMemory());
    engine::World world;
    engine::Input::Install(world);
    engine::Ui::Install(world);
    auto config = std::make_shared<LocalAdNetworkConfig>();
    config->ads.push_back({"Sprites/Ads/NightOps", "NIGHT OPS", "Every bullet counts.", "#E8484A"});
    // Equal minimum and maximum pin the load time at 0.1 s, well inside the 0.3 s that a case
    // runs.
    for (auto* f : {&config->banner, &config->interstitial, &config->rewarded}) f->minLoadSeconds = f->maxLoadSeconds = 0.1f;
    modules::Agreva consent;
    LocalAdNetwork network(config, 3);
    network.Initialize();
    auto run = [&](float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) world.Frame(1.0f / 60);
    };
    run(config->initializeSeconds + 0.1f);
    // One format per case: a loaded ad is not loaded again.
    struct Case {
        modules::UserConsent answer;
        const char* raw;
        void (LocalAdNetwork::*load)();
    } cases[] = {{modules::UserConsent::Unknown, "npa=1", &LocalAdNetwork::LoadInterstitial},
                 {modules::UserConsent::Yes, "personalised=1", &LocalAdNetwork::LoadRewardedVideo},
                 {modules::UserConsent::No, "npa=1", &LocalAdNetwork::LoadBanner}};
    for (const auto& c : cases) {
        if (c.answer != modules::UserConsent::Unknown) consent.SetUserConsent(c.answer);
        std::string raw;
        // The handler writes to this iteration's local string, so it has to be removed before the
        // string goes out of scope.
        engine::HandlerId id = network.AdDataInitialized.Add([&](const modules::AdData& d) { raw = d.RawData; });
        (network.*c.load)();
        run(0.3f);
        network.AdDataInitialized.Remove(id);
        EXPECT_EQ(raw, c.raw) << modules::ToString(c.answer);
    }
}

}  // namespace
