/*
 * Fills the engine's type registry with what the game's services load and save: the local ad
 * network's config and its records, the ad controllers, and the audio and music components.
 * RegisterServicesTypes is the only entry point; it registers the types of other modules first,
 * then the ad types, then the audio ones. Each check stands right after the field or fields it
 * reads, and returns a message to refuse a value or nullopt to accept it. The two clip lists go
 * through one shared pair of load and save functions instead of plain fields.
 */
#include "engine_data/Assets.hpp"
#include "engine_data/Register.hpp"
#include "game_flow/Flow.hpp"
#include "game_services/AdsController.hpp"
#include "game_services/ClipList.hpp"
#include "game_services/Audio.hpp"
#include "game_services/Music.hpp"
#include "game_services/LocalAdNetwork.hpp"
#include "modules_ads/AdvaloConfig.hpp"
#include "game_services/Services.hpp"

namespace game {

namespace {

// Shared by the three rates of an ad format. Both ends are accepted: 0 and 1 pass, 1.01 gives the
// message.
std::optional<std::string> Fraction(float v) {
    if (v < 0 || v > 1) return std::string("must be from 0 to 1");
    return std::nullopt;
}

void RegisterAdTypes(engine::TypeRegistry& r) {
    using F = LocalAdFormat;
    r.Record<F>("LocalAdFormat")
        .Field("minLoadSeconds", &F::minLoadSeconds)
        .Field("maxLoadSeconds", &F::maxLoadSeconds)
        .Validate([](const F& f) -> std::optional<std::string> {
            // The two ends may come in either order: the load takes the smaller as its start.
            if (f.minLoadSeconds < 0 || f.maxLoadSeconds < 0) return "must not be negative";
            return std::nullopt;
        })
        .Field("fillRate", &F::fillRate)
        .Validate([](const F& f) { return Fraction(f.fillRate); })
        .Field("showFailRate", &F::showFailRate)
        .Validate([](const F& f) { return Fraction(f.showFailRate); })
        .Field("stuckRate", &F::stuckRate)
        .Validate([](const F& f) { return Fraction(f.stuckRate); })
        .Field("minEcpm", &F::minEcpm)
        .Field("maxEcpm", &F::maxEcpm)
        .Validate([](const F& f) -> std::optional<std::string> {
            // Only the sign is tested: 0 passes for either end, and the two are not compared with
            // each other.
            if (f.minEcpm < 0 || f.maxEcpm < 0) return "must not be negative";
            return std::nullopt;
        });
    r.Record<HouseAd>("HouseAd")
        .Field("picture", &HouseAd::picture)
        .Validate([](const HouseAd& a) -> std::optional<std::string> {
            // The path rule comes first and || stops there, so Exists is asked only about a path
            // that passed it. The extension is given separately, so the data names the picture
            // without ".png".
            if (!engine::Assets::IsSafePath(a.picture) || !engine::Assets::Exists(a.picture, ".png"))
                return "is not a picture of the content: \"" + a.picture + "\"";
            return std::nullopt;
        })
        .Field("title", &HouseAd::title)
        .Field("text", &HouseAd::text)
        .Field("accent", &HouseAd::accent)
        .Validate([](const HouseAd& a) -> std::optional<std::string> {
            // The parsed colour is used only as a yes or no; the field keeps its text.
            if (!engine::Color::FromHex(a.accent)) return "is not a colour (\"#RRGGBB\")";
            return std::nullopt;
        });
    using C = LocalAdNetworkConfig;
    r.Asset<C>("LocalAdNetworkConfig")
        .Field("initializeSeconds", &C::initializeSeconds)
        .Field("interstitialCloseSeconds", &C::interstitialCloseSeconds)
        .Field("rewardedSeconds", &C::rewardedSeconds)
        .Field("showTimeoutSeconds", &C::showTimeoutSeconds)
        .Validate([](const C& c) -> std::optional<std::string> {
            // Zero is refused as well as negative values.
            if (c.showTimeoutSeconds <= 0) return "must be above 0 seconds: a stuck ad has to time out";
            return std::nullopt;
        })
        .Field("bannerHeight", &C::bannerHeight)
        .Field("banner", &C::banner)
        .Field("interstitial", &C::interstitial)
        .Field("rewarded", &C::rewarded)
        .Field("appOpen", &C::appOpen)
        .Field("ads", &C::ads)
        .Validate([](const C& c) -> std::optional<std::string> {
            if (c.ads.empty()) return "needs at least one house ad";
            return std::nullopt;
        });
    // These two are registered by name alone, with no fields to load or save.
    r.Component<AdsController>("AdsController");
    r.Component<OrvManager>("OrvManager");
}

}  // namespace

void RegisterServicesTypes() {
    // Bases first (registering twice is harmless).
    RegisterFlowTypes();
    engine::RegisterAudioTypes();
    modules::RegisterAdsTypes();
    auto& r = engine::TypeRegistry::Get();
    RegisterAdTypes(r);
    r.Component<AudioController>("AudioController")
        .Base<BaseController>()
        .Field("musicSources", &AudioController::musicSources)
        .Field("sfxSources", &AudioController::sfxSources);
    r.Component<AudioChecker>("AudioChecker");
    // Two plain fields and one custom entry: chapterClips is read with LoadClipList and written
    // with SaveClipList, so a change to the form of a clip list has to be made in both functions,
    // and it reaches RandomAudioPlayer too.
    r.Component<MusicDirector>("MusicDirector")
        .Field("menuSource", &MusicDirector::menuSource)
        .Field("levelSource", &MusicDirector::levelSource)
        .Custom(
            "chapterClips",
            [](MusicDirector& m, const engine::Json& j, engine::LoadContext& ctx) { m.chapterClips = LoadClipList(j, ctx); },
            [](const MusicDirector& m, engine::Json& j, engine::SaveContext&) { SaveClipList(m.chapterClips, j); });
    r.Component<RandomAudioPlayer>("RandomAudioPlayer")
        .Custom(
            "audioClips",
            [](RandomAudioPlayer& p, const engine::Json& j, engine::LoadContext& ctx) { p.audioClips = LoadClipList(j, ctx); },
            [](const RandomAudioPlayer& p, engine::Json& j, engine::SaveContext&) { SaveClipList(p.audioClips, j); });
}

}  // namespace game
