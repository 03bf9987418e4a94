// The two modules that talk to the player: data-usage consent and the rating
// prompt. Created with the other modules at start-up and kept for the run.
#include <memory>

#include "engine_data/Assets.hpp"
#include "engine_platform/Log.h"
#include "game_services/Analytics.hpp"
#include "game_services/Modules.hpp"
#include "modules_consent/Agreva.hpp"
#include "modules_framework/Kitmoor.hpp"
#include "modules_ratavo/Ratavo.hpp"

namespace game {

namespace {
std::unique_ptr<modules::Agreva> g_consent;
std::unique_ptr<modules::Ratavo> g_rating;

// Attribution tokens of the rating prompt's reports.
std::string TokenOf(const std::string& name) {
    if (name == modules::Ratavo::kShownEvent) return "r4tq1s";
    if (name == modules::Ratavo::kWantEvent) return "r4tw7y";
    return "r4tn2x";
}

template <class C, class M>
void Configure(M& module, const char* path) {
    try {
        if (auto config = engine::Assets::LoadConfig<C>(path)) module.SetConfig(config);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string(path) + ": " + e.what());
    }
}
}  // namespace

void Modules::CreatePlayerModules() {
    if (!g_consent) {
        modules::RegisterConsentTypes();
        g_consent = std::make_unique<modules::Agreva>();
        Configure<modules::AgrevaConfig>(*g_consent, modules::Agreva::kConfigPath);
        modules::Kitmoor::Register(g_consent.get());
    }
    if (!g_rating) {
        modules::RegisterRatavoTypes();
        g_rating = std::make_unique<modules::Ratavo>();
        Configure<modules::RatavoConfig>(*g_rating, modules::Ratavo::kConfigPath);
        g_rating->SetReporter([](const std::string& name) { AnalyticEventController::SendEvent(TokenOf(name), name); });
        modules::Kitmoor::Register(g_rating.get());
    }
}

void Modules::ShutdownPlayerModules() {
    g_rating.reset();  // unregisters itself
    g_consent.reset();
}

modules::Agreva* Modules::Consent() { return g_consent.get(); }
modules::Ratavo* Modules::Rating() { return g_rating.get(); }

}  // namespace game
