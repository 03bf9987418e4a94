#pragma once
// The ads module of one run: the module with its shipped configuration, the
// local ad network as its mediation service, and the analytics stand-ins as
// the place its revenue events go (events.jsonl).
#include <string>

namespace modules {
class Advalo;
}

namespace game {

struct AdsOptions {
    unsigned seed = 1;       // the local network's random numbers
    bool noAds = false;      // NoAds from the start (rewarded videos still run)
    bool gameTime = false;   // caps count game time (headless runs), not the wall clock
};

struct AdsModule {
    // After Modules::Create (the remote-settings module must exist) and before Modules::Start.
    static void Create(const AdsOptions& options);
    static modules::Advalo* Ads();
    static void Shutdown();
    // The device's advertising id: $LONGSHOT_AD_ID, else an id made once and stored.
    static std::string AdvertisingId();
};

}  // namespace game
