/*
 * Simulates an ad network with house ads from a config, including load delays, missing fill,
 * failed shows and shows that never appear. Each format has a slot that goes from empty to loading
 * to loaded, and one shared record tracks the full-screen ad. Initialize creates a canvas whose
 * ticker calls Tick every frame; Tick finishes initialisation and loads, times out stuck shows and
 * advances the open card. Loads are ignored until the network is ready. Results reach the caller
 * through events, with the ad or error data raised before the matching load or failure event.
 */
#include "game_services/LocalAdNetwork.hpp"
#include "modules_consent/Agreva.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_ui/Layout.hpp"

namespace game {

using engine::Color;
using engine::GameObject;
using engine::UiButton;
using engine::UiImage;
using engine::UiRect;
using engine::UiText;
using engine::Vec2;

namespace {

LocalAdNetwork*& Current() {
    static LocalAdNetwork* current = nullptr;
    return current;
}

// Drives the network from the frame loop, on unscaled time.
class LocalAdTicker : public engine::Component {
public:
    // The network pointer is raw, so it is used only while this flag still exists and is true. The
    // network's destructor sets it to false.
    std::weak_ptr<bool> alive;
    LocalAdNetwork* network = nullptr;
    void Update() override {
        if (auto a = alive.lock(); a && *a && network) network->Tick(engine::Time::unscaledDeltaTime);
    }
    const char* TypeName() const override { return "LocalAdTicker"; }
};

Color Hex(const std::string& hex, Color fallback) {
    auto c = Color::FromHex(hex);
    return c ? *c : fallback;
}

GameObject* Box(const char* name, engine::Transform* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot = {0.5f, 0.5f},
                Vec2 position = {0, 0}, Vec2 size = {0, 0}) {
    GameObject* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return go;
}

// An image that can't be loaded leaves a plain coloured box. With blocks set to false the box
// takes no taps, so they can reach a button underneath.
UiImage* Fill(GameObject* go, Color color, bool blocks, const std::string& sprite = "") {
    auto* img = go->AddComponent<UiImage>();
    img->color = color;
    img->raycastTarget = blocks;
    if (!sprite.empty())
        if (auto image = engine::Assets::LoadImage(sprite)) {
            img->sprite.image = image;
            img->sprite.name = sprite;
        }
    return img;
}

UiText* Label(GameObject* go, const std::string& text, float size, Color color, engine::TextAnchor align, bool bold = false) {
    auto* t = go->AddComponent<UiText>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->bold = bold;
    t->bestFit = true;
    t->minFontSize = 12;
    return t;
}

// The label pointer may be null when the caller has no need to change the text later.
UiButton* MakeButton(GameObject* go, Color color, const std::string& text, float size, UiText** label) {
    UiImage* bg = Fill(go, color, true, "Sprites/Ui/Pill");
    auto* b = go->AddComponent<UiButton>();
    b->targetGraphic = engine::Ref<engine::UiGraphic>(bg);
    GameObject* l = Box("Label", go->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-24, -8});
    UiText* t = Label(l, text, size, Color{0.08f, 0.09f, 0.11f, 1}, engine::TextAnchor::MiddleCenter, true);
    if (label) *label = t;
    return b;
}

// Rounds up, so 2.3 shows as 3 and the count reaches 0 only at the end. The small subtraction
// keeps float noise such as 3.00005 from showing as 4.
std::string Seconds(float s) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, s) - 1e-4f))); }

}  // namespace

// The name goes into the ad data as its format and as the end of its id.
const char* LocalAdNetwork::FormatName(Kind kind) {
    switch (kind) {
        case Kind::Banner: return "BANNER";
        case Kind::Interstitial: return "INTER";
        case Kind::Rewarded: return "REWARDED";
        case Kind::AppOpen: break;
    }
    return "APPOPEN";
}

// A null config is replaced by a default one, so the other methods can use _config without a
// check. The newest network becomes the current instance.
LocalAdNetwork::LocalAdNetwork(std::shared_ptr<LocalAdNetworkConfig> config, unsigned seed)
    : _config(config ? std::move(config) : std::make_shared<LocalAdNetworkConfig>()),
      _random(seed ^ 0xad5eedu),
      _alive(std::make_shared<bool>(true)) {
    Current() = this;
}

LocalAdNetwork::~LocalAdNetwork() {
    *_alive = false;
    // At shutdown the world may already be gone, and then there is no root object to destroy.
    if (engine::World::Exists())
        if (GameObject* root = _root.Get()) engine::Destroy(root);
    // A newer network may have taken over as current, and it must stay registered.
    if (Current() == this) Current() = nullptr;
}

LocalAdNetwork* LocalAdNetwork::Instance() { return Current(); }

const LocalAdFormat& LocalAdNetwork::FormatOf(Kind kind) const {
    switch (kind) {
        case Kind::Banner: return _config->banner;
        case Kind::Interstitial: return _config->interstitial;
        case Kind::Rewarded: return _config->rewarded;
        case Kind::AppOpen: break;
    }
    return _config->appOpen;
}

// ---- lifecycle

void LocalAdNetwork::Initialize() {
    // Repeated calls must not push the ready time back.
    if (_ready || _initializing) return;
    _initializing = true;
    // Even with a delay of zero the network becomes ready in the next Tick, not inside this call.
    _readyAt = _now + std::max(0.0f, _config->initializeSeconds);
    EnsureCanvas();
}

// Runs the callback at once if the network is ready; otherwise it waits for the Tick that
// completes initialisation. It may be called before Initialize.
void LocalAdNetwork::WhenReady(std::function<void(modules::InitializationResult)> callback) {
    if (!callback) return;
    if (_ready) {
        callback(modules::InitializationResult::Initialized);
        return;
    }
    _waits.push_back(std::move(callback));
}

// A negative dt is treated as zero, so the network's clock never runs backwards.
void LocalAdNetwork::Tick(float dt) {
    _now += std::max(0.0f, dt);
    if (_initializing && _now >= _readyAt) {
        _initializing = false;
        // Set before the callbacks run, so one of them can call Load or WhenReady and be served
        // straight away.
        _ready = true;
        // The list is moved out first, so the loop does not walk a member that a callback could
        // change.
        auto waits = std::move(_waits);
        _waits.clear();
        for (auto& w : waits) w(modules::InitializationResult::Initialized);
    }
    // The slots are indexed by the numeric value of Kind: banner 0, interstitial 1, rewarded 2,
    // app open 3.
    for (int i = 0; i < 4; ++i)
        if (_slot[i].loading && _now >= _slot[i].dueAt) FinishLoad(static_cast<Kind>(i));
    if (_full.pending && _now - _full.pendingSince >= _config->showTimeoutSeconds) {
        // Cleared before the failure is raised; otherwise a handler that shows another ad at once
        // would be turned away.
        _full.pending = false;
        FailShow(_full.kind, "Timed out");
    }
    if (_full.open) {
        _full.elapsed += std::max(0.0f, dt);
        UpdateCard();
    }
    if (DebugMenuOpen()) RefreshDebugMenu();
}

// ---- loading

void LocalAdNetwork::Load(Kind kind) {
    // One load per format at a time, and none while an ad is waiting to be shown. The call only
    // sets a due time; FinishLoad decides the result.
    Slot& s = _slot[static_cast<int>(kind)];
    if (!_ready || s.loading || s.loaded) return;
    const LocalAdFormat& f = FormatOf(kind);
    s.loading = true;
    // Taking min and max of both limits lets them be given in either order: 3 and 1 still draw
    // from 1 to 3.
    s.dueAt = _now + _random.Range(std::min(f.minLoadSeconds, f.maxLoadSeconds), std::max(f.minLoadSeconds, f.maxLoadSeconds));
    s.data = modules::AdData{};
    // The end time is provisional; FinishLoad overwrites it.
    if (_clock) s.data.StartLoadingTime = s.data.EndLoadingTime = _clock();
    s.data.Id = std::string("longshot-house-") + FormatName(kind);
    s.data.Format = FormatName(kind);
    s.data.MediationSource = kMediationSource;
    s.data.Source = kSource;
    s.data.Country = "ZZ";
}

// Fails when there are no ads or when the draw against fillRate is lost. The slot is then empty
// again and nothing here retries, so the caller has to call Load once more.
void LocalAdNetwork::FinishLoad(Kind kind) {
    Slot& s = _slot[static_cast<int>(kind)];
    s.loading = false;
    s.data.EndLoadingTime = _clock ? _clock() : engine::Clock::UtcNow();
    if (_config->ads.empty() || !_random.Chance(FormatOf(kind).fillRate)) {
        s.error = {"No fill", modules::AdOpError::Load};
        AdErrorDataInitialized.Raise(s.data, s.error);
        RaiseFailedToLoad(kind);
        return;
    }
    s.adIndex = _random.Range(0, static_cast<int>(_config->ads.size()));
    const HouseAd& ad = _config->ads[static_cast<std::size_t>(s.adIndex)];
    // The part of the picture path after the last slash: "Ads/House/forest" gives "forest". A path
    // without a slash is used whole.
    s.data.CreativeId = ad.picture.substr(ad.picture.rfind('/') == std::string::npos ? 0 : ad.picture.rfind('/') + 1);
    // Personalised only with the player's consent; refused or unanswered asks for non-personalised ads.
    const modules::Agreva* consent = modules::Agreva::Instance();
    // A missing consent module also gives non-personalised ads.
    s.data.RawData = consent && consent->PersonalisedAdsAllowed() ? "personalised=1" : "npa=1";
    // Set before the events, so a handler can show the ad right away.
    s.loaded = true;
    AdDataInitialized.Raise(s.data);
    RaiseLoaded(kind);
}

// ---- showing

void LocalAdNetwork::Revenue(Kind kind, const std::string& adTag) {
    Slot& s = _slot[static_cast<int>(kind)];
    const LocalAdFormat& f = FormatOf(kind);
    s.data.Tag = adTag;
    s.data.Ecpm = std::round(_random.Range(std::min(f.minEcpm, f.maxEcpm), std::max(f.minEcpm, f.maxEcpm)));
    s.data.Revenue = s.data.EcpmInDollar() / 1000.0;  // one impression
    RevenueDataObtained.Raise(s.data);
}

void LocalAdNetwork::ShowFull(Kind kind, const std::string& adTag) {
    Slot& s = _slot[static_cast<int>(kind)];
    // A stuck show also blocks others until it times out. The refused format keeps its loaded ad,
    // because loaded is not cleared until further down.
    if (_full.open || _full.pending) {
        FailShow(kind, "Another ad is on screen");
        return;
    }
    if (!s.loaded) {
        FailShow(kind, "Not loaded");
        return;
    }
    s.loaded = false;  // a loaded ad shows once
    const LocalAdFormat& f = FormatOf(kind);
    // From here on the ad is used up, even when the show fails or gets stuck, and the format needs
    // a new Load.
    if (f.showFailRate > 0 && _random.Chance(f.showFailRate)) {
        FailShow(kind, "Show failed");
        return;
    }
    _full.kind = kind;
    _full.elapsed = 0;
    if (f.stuckRate > 0 && _random.Chance(f.stuckRate)) {
        _full.pending = true;  // never comes up: the timeout reports it
        _full.pendingSince = _now;
        return;
    }
    // The kind and the open flag must be set before BuildCard, which reads the kind and ends with
    // UpdateCard, and that returns early when nothing is open.
    _full.open = true;
    // The index was drawn at load time. The remainder keeps it within a list that has become
    // shorter since: index 4 with three ads gives 1.
    BuildCard(_config->ads[static_cast<std::size_t>(s.adIndex) % _config->ads.size()]);
    RaiseShown(kind);
    Revenue(kind, adTag);
}

// Reports against the data of the format's slot, so the error carries the details of its latest
// load.
void LocalAdNetwork::FailShow(Kind kind, const std::string& reason) {
    Slot& s = _slot[static_cast<int>(kind)];
    s.error = {reason, modules::AdOpError::Display};
    AdErrorDataInitialized.Raise(s.data, s.error);
    RaiseFailedToShow(kind);
}

// Does nothing if no banner is loaded or one is already showing. Unlike a full-screen ad, the
// banner stays loaded, so it can be hidden and shown again; each new showing raises revenue again.
void LocalAdNetwork::ShowBanner(const std::string& adTag) {
    Slot& s = _slot[0];
    if (!s.loaded || _bannerShowing) return;
    _bannerShowing = true;
    // A hidden banner is reactivated with the ad it was built with. A new one is built only if
    // none exists.
    if (GameObject* b = _banner.Get())
        b->SetActive(true);
    else
        BuildBanner(_config->ads[static_cast<std::size_t>(s.adIndex) % _config->ads.size()]);
    BannerShown.Raise();
    Revenue(Kind::Banner, adTag);
}

// Only deactivates the strip; the object and the loaded flag stay for the next ShowBanner.
void LocalAdNetwork::HideBanner() {
    if (!_bannerShowing) return;
    _bannerShowing = false;
    if (GameObject* b = _banner.Get()) b->SetActive(false);
    BannerHidden.Raise();
}

void LocalAdNetwork::DestroyBanner() {
    if (GameObject* b = _banner.Get()) engine::Destroy(b);
    _banner = {};
    // Noted before the flags are cleared, so the event is raised only if there was a banner loaded
    // or showing.
    const bool had = _slot[0].loaded || _bannerShowing;
    _bannerShowing = false;
    _slot[0].loaded = false;
    if (had) BannerDestroyed.Raise();
}

// Interstitials and app open ads share one countdown. With a total of 5 seconds and 3.2 elapsed it
// returns 1.8, and it never goes below zero.
float LocalAdNetwork::SecondsLeft() const {
    if (!_full.open) return 0;
    float total = _full.kind == Kind::Rewarded ? _config->rewardedSeconds : _config->interstitialCloseSeconds;
    return std::max(0.0f, total - _full.elapsed);
}

UiButton* LocalAdNetwork::CloseButton() const { return _full.open ? _closeButton.Get() : nullptr; }

// During an interstitial's countdown the button exists but is inactive, so CloseButton returns it
// while this returns false.
bool LocalAdNetwork::CloseButtonVisible() const {
    UiButton* b = CloseButton();
    return b && b->gameObject()->ActiveInHierarchy();
}

// Null unless the banner is really on screen, which also covers a strip that is active itself
// under an inactive parent.
UiRect* LocalAdNetwork::BannerRect() const {
    GameObject* b = _banner.Get();
    return b && _bannerShowing && b->ActiveInHierarchy() ? b->GetComponent<UiRect>() : nullptr;
}

// A rewarded video may be closed early, at the cost of the reward. Other kinds ignore the call
// until their countdown has run out.
void LocalAdNetwork::Close() {
    if (!_full.open) return;
    if (_full.kind != Kind::Rewarded && SecondsLeft() > 0) return;  // the countdown runs first
    OnCardClosed();
}

void LocalAdNetwork::OnCardClosed() {
    const Kind kind = _full.kind;
    // With rewardedSeconds at 15, closing after 14.9 seconds reports false and closing after 15
    // reports true.
    const bool watched = _full.elapsed >= _config->rewardedSeconds;
    _full.open = false;
    if (GameObject* c = _card.Get()) engine::Destroy(c);
    _card = {};
    _closeButton = {};
    // The event comes last, when the card is gone and open is false, so a handler can show the
    // next ad immediately.
    switch (kind) {
        case Kind::Interstitial: InterstitialClosed.Raise(); break;
        case Kind::Rewarded: RewardedVideoClosed.Raise(watched); break;
        case Kind::AppOpen: AppOpenClosed.Raise(); break;
        case Kind::Banner: break;
    }
}

// ---- events by kind

void LocalAdNetwork::RaiseLoaded(Kind kind) {
    switch (kind) {
        case Kind::Banner: BannerLoaded.Raise(); BannerLoadedStatusChanged.Raise(); break;
        case Kind::Interstitial: InterstitialLoaded.Raise(); InterstitialLoadedStatusChanged.Raise(); break;
        case Kind::Rewarded: RewardedVideoLoaded.Raise(); RewardedVideoLoadedStatusChanged.Raise(); break;
        case Kind::AppOpen: AppOpenLoaded.Raise(); AppOpenLoadedStatusChanged.Raise(); break;
    }
}
void LocalAdNetwork::RaiseFailedToLoad(Kind kind) {
    switch (kind) {
        case Kind::Banner: BannerFailedToLoad.Raise(); break;
        case Kind::Interstitial: InterstitialFailedToLoad.Raise(); break;
        case Kind::Rewarded: RewardedVideoFailedToLoad.Raise(); break;
        case Kind::AppOpen: AppOpenFailedToLoad.Raise(); break;
    }
}
// Showing a full-screen ad uses it up, so its loaded status changes too. A banner stays loaded and
// raises no such event.
void LocalAdNetwork::RaiseShown(Kind kind) {
    switch (kind) {
        case Kind::Banner: BannerShown.Raise(); break;
        case Kind::Interstitial: InterstitialShown.Raise(); InterstitialLoadedStatusChanged.Raise(); break;
        case Kind::Rewarded: RewardedVideoShown.Raise(); RewardedVideoLoadedStatusChanged.Raise(); break;
        case Kind::AppOpen: AppOpenShown.Raise(); AppOpenLoadedStatusChanged.Raise(); break;
    }
}
void LocalAdNetwork::RaiseFailedToShow(Kind kind) {
    switch (kind) {
        case Kind::Banner: break;
        case Kind::Interstitial: InterstitialFailedToShow.Raise(); break;
        case Kind::Rewarded: RewardedVideoFailedToShow.Raise(); break;
        case Kind::AppOpen: AppOpenFailedToShow.Raise(); break;
    }
}
// A click is only reported; the ad stays open.
void LocalAdNetwork::RaiseClicked(Kind kind) {
    switch (kind) {
        case Kind::Banner: BannerClicked.Raise(); break;
        case Kind::Interstitial: InterstitialClicked.Raise(); break;
        case Kind::Rewarded: RewardedVideoClicked.Raise(); break;
        case Kind::AppOpen: AppOpenClicked.Raise(); break;
    }
}

// ---- drawing

void LocalAdNetwork::EnsureCanvas() {
    if (_root || !engine::World::Exists()) return;
    GameObject* root = GameObject::Create("Local Ad Network");
    // The canvas carries the ticker, so it has to outlive scene changes for loads and countdowns
    // to go on.
    root->DontDestroyOnLoad();
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->referenceResolution = Vec2(1080, 1920);
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortOrder = 900;  // over the game's panels, under the debug view
    auto* ticker = root->AddComponent<LocalAdTicker>();
    ticker->alive = _alive;
    ticker->network = this;
    _root = engine::Ref<GameObject>(root);
}

void LocalAdNetwork::BuildCard(const HouseAd& ad) {
    EnsureCanvas();
    GameObject* root = _root.Get();
    if (!root) return;
    if (GameObject* old = _card.Get()) engine::Destroy(old);
    const Color accent = Hex(ad.accent, Color{0.95f, 0.55f, 0.16f, 1});
    const Color ink{0.95f, 0.92f, 0.86f, 1};
    const bool rewarded = _full.kind == Kind::Rewarded;

    GameObject* card = Box("AdCard", root->transform(), {0, 0}, {1, 1});
    Fill(card, Color{0.02f, 0.03f, 0.04f, 0.98f}, true);  // the whole screen: the game below takes no taps
    GameObject* panel = Box("Panel", card->transform(), {0.05f, 0.05f}, {0.95f, 0.79f});
    Fill(panel, Color{0.11f, 0.13f, 0.17f, 1}, false, "Sprites/Ui/Card");
    GameObject* pic = Box("Picture", panel->transform(), {0.04f, 0.36f}, {0.96f, 0.96f});
    // The picture blocks taps because it is itself the button that reports a click.
    UiImage* picture = Fill(pic, Color::White, true, ad.picture);
    picture->preserveAspect = true;
    if (auto* click = pic->AddComponent<UiButton>()) {
        // Copied into the handler, so the click is reported for the ad this card was built for,
        // whatever _full holds later.
        const Kind kind = _full.kind;
        click->pressedScale = 1.0f;
        click->onClick.Add([this, kind] { RaiseClicked(kind); });
    }
    Label(Box("Title", panel->transform(), {0.05f, 0.22f}, {0.95f, 0.34f}), "<b>" + ad.title + "</b>", 76, accent,
          engine::TextAnchor::MiddleCenter);
    Label(Box("Text", panel->transform(), {0.07f, 0.13f}, {0.93f, 0.22f}), ad.text, 44, ink, engine::TextAnchor::MiddleCenter);
    Label(Box("Sponsored", card->transform(), {0, 1}, {0, 1}, {0, 1}, {36, -28}, {420, 70}),
          rewarded ? "REWARDED VIDEO" : "HOUSE AD", 34, Color{0.6f, 0.64f, 0.7f, 1}, engine::TextAnchor::MiddleLeft, true);
    UiText* cta = nullptr;
    MakeButton(Box("Install", panel->transform(), {0.22f, 0.025f}, {0.78f, 0.11f}), accent, "PLAY NOW", 48, &cta);

    // Countdown at the top, with a bar that drains for a rewarded video.
    GameObject* count = Box("Countdown", card->transform(), {0.5f, 0.85f}, {0.5f, 0.85f}, {0.5f, 0.5f}, {0, 0}, {700, 80});
    _countdown = engine::Ref<UiText>(Label(count, "", 40, ink, engine::TextAnchor::MiddleCenter, true));
    if (rewarded) {
        GameObject* barBack = Box("Bar", card->transform(), {0.05f, 0.81f}, {0.95f, 0.81f}, {0.5f, 0.5f}, {0, 0}, {0, 16});
        Fill(barBack, Color{0.25f, 0.28f, 0.33f, 1}, false, "Sprites/Ui/Bar");
        GameObject* barFill = Box("Fill", barBack->transform(), {0, 0}, {1, 1});
        UiImage* fill = Fill(barFill, accent, false, "Sprites/Ui/Bar");
        fill->imageType = engine::UiImageType::Filled;
        fill->fillMethod = engine::UiFillMethod::Horizontal;
        // Starts empty; UpdateCard raises it towards 1 as the video runs.
        fill->fillAmount = 0;
        _progress = engine::Ref<UiImage>(fill);
    } else {
        _progress = {};
    }
    UiText* closeLabel = nullptr;
    // The rewarded button is wider because its label starts as the longer "SKIP (NO REWARD)".
    GameObject* close = Box("Close", card->transform(), {1, 1}, {1, 1}, {1, 1}, {-30, -24}, {rewarded ? 430.0f : 250.0f, 96});
    _closeButton = engine::Ref<UiButton>(MakeButton(close, Color{0.92f, 0.9f, 0.86f, 1}, "", 38, &closeLabel));
    _closeLabel = engine::Ref<UiText>(closeLabel);
    _closeButton->onClick.Add([this] { Close(); });
    close->SetActive(rewarded);  // an interstitial shows its close button after the countdown
    _card = engine::Ref<GameObject>(card);
    // Fills in the countdown and the close label at once, without waiting for the next Tick.
    UpdateCard();
}

// Derives every text from the time left, so it can run any number of times. For a 15-second video
// with 6 seconds elapsed it shows "Reward in 9 s" and a bar at 0.4.
void LocalAdNetwork::UpdateCard() {
    if (!_full.open) return;
    const float left = SecondsLeft();
    UiText* count = _countdown.Get();
    UiButton* close = _closeButton.Get();
    if (_full.kind == Kind::Rewarded) {
        if (count) count->text = left > 0 ? "Reward in " + Seconds(left) + " s" : "Reward earned!";
        if (UiText* l = _closeLabel.Get()) l->text = left > 0 ? "SKIP (NO REWARD)" : "CLOSE  \u2715";
        // A video length of zero or less shows a full bar and avoids the division.
        if (UiImage* p = _progress.Get())
            p->fillAmount = _config->rewardedSeconds > 0 ? std::clamp(_full.elapsed / _config->rewardedSeconds, 0.0f, 1.0f) : 1.0f;
    } else {
        if (count) count->text = left > 0 ? "Close in " + Seconds(left) : "";
        // The check on ActiveSelf makes this happen once, in the first update after the countdown
        // ends.
        if (close && left <= 0 && !close->gameObject()->ActiveSelf()) close->gameObject()->SetActive(true);
        if (UiText* l = _closeLabel.Get()) l->text = "CLOSE  \u2715";
    }
}

// Builds a strip along the bottom edge of the canvas. The picture, text and button sizes follow
// from the configured height.
void LocalAdNetwork::BuildBanner(const HouseAd& ad) {
    EnsureCanvas();
    GameObject* root = _root.Get();
    if (!root) return;
    const Color accent = Hex(ad.accent, Color{0.95f, 0.55f, 0.16f, 1});
    const float h = _config->bannerHeight;
    GameObject* strip = Box("Banner", root->transform(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, h});
    Fill(strip, Color{0.07f, 0.08f, 0.1f, 1.0f}, true);
    auto* click = strip->AddComponent<UiButton>();
    click->pressedScale = 1.0f;
    // The whole strip is the button; the edge and the picture don't block taps, so those reach it.
    click->onClick.Add([this] { RaiseClicked(Kind::Banner); });
    GameObject* edge = Box("Edge", strip->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 4});
    Fill(edge, accent, false);
    GameObject* pic = Box("Picture", strip->transform(), {0, 0}, {0, 1}, {0, 0.5f}, {12, 0}, {h * 1.78f, -20});
    Fill(pic, Color::White, false, ad.picture)->preserveAspect = true;
    // With a height of 180 the picture is 320.4 wide and the words start at 356.4. The width is
    // reduced by that plus 300, which leaves room for the 250-wide button and its margin on the
    // right.
    GameObject* words = Box("Words", strip->transform(), {0, 0}, {1, 1}, {0, 0.5f}, {h * 1.78f + 36, 0}, {-(h * 1.78f + 36 + 300), -16});
    Label(Box("Title", words->transform(), {0, 0.5f}, {1, 1}), "<b>" + ad.title + "</b>", 44, accent, engine::TextAnchor::LowerLeft);
    Label(Box("Text", words->transform(), {0, 0}, {1, 0.5f}), ad.text, 30, Color{0.85f, 0.84f, 0.8f, 1}, engine::TextAnchor::UpperLeft);
    Label(Box("Tag", strip->transform(), {1, 1}, {1, 1}, {1, 1}, {-12, -10}, {60, 34}), "AD", 24, Color{0.55f, 0.58f, 0.64f, 1},
          engine::TextAnchor::MiddleCenter, true);
    MakeButton(Box("Open", strip->transform(), {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-24, -6}, {250, h * 0.56f}), accent, "OPEN", 38, nullptr);
    _banner = engine::Ref<GameObject>(strip);
}

bool LocalAdNetwork::DebugMenuOpen() const {
    GameObject* d = _debug.Get();
    return d && d->ActiveSelf();
}

void LocalAdNetwork::OpenDebugMenu() {
    EnsureCanvas();
    GameObject* root = _root.Get();
    if (!root) return;
    // Built on the first call, then only shown and hidden. Opening it again refreshes the text
    // before the next Tick.
    if (GameObject* d = _debug.Get()) {
        d->SetActive(!d->ActiveSelf());  // the key toggles it
        if (d->ActiveSelf()) RefreshDebugMenu();
        return;
    }
    GameObject* menu = Box("AdsDebugMenu", root->transform(), {0.08f, 0.2f}, {0.92f, 0.8f});
    Fill(menu, Color{0.04f, 0.06f, 0.08f, 0.92f}, true);
    GameObject* text = Box("Status", menu->transform(), {0, 0.2f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-48, -40});
    _debugText = engine::Ref<UiText>(Label(text, "", 34, Color{0.9f, 0.92f, 0.88f, 1}, engine::TextAnchor::UpperLeft));
    struct Action {
        const char* label;
        std::function<void()> run;
    };
    std::vector<Action> actions = {
        {"INTER", [this] { ShowInterstitial("debug"); }},
        {"REWARDED", [this] { ShowRewardedVideo("debug"); }},
        {"BANNER", [this] { _bannerShowing ? HideBanner() : ShowBanner("debug"); }},
        {"CLOSE", [this] { if (GameObject* d = _debug.Get()) d->SetActive(false); }},
    };
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Four columns, each 0.22 wide with a gap of 0.02: the first spans 0.03 to 0.25, the last
        // 0.75 to 0.97.
        float x0 = 0.03f + 0.24f * static_cast<float>(i);
        GameObject* b = Box(actions[i].label, menu->transform(), {x0, 0.04f}, {x0 + 0.22f, 0.16f});
        // The handler keeps its own copy, because the actions list is gone when this method
        // returns.
        auto run = actions[i].run;
        MakeButton(b, Color{0.95f, 0.55f, 0.16f, 1}, actions[i].label, 34, nullptr)->onClick.Add([run] { run(); });
    }
    _debug = engine::Ref<GameObject>(menu);
    RefreshDebugMenu();
}

// Runs on every Tick while the menu is open, so loads and shows appear as they happen.
void LocalAdNetwork::RefreshDebugMenu() {
    UiText* t = _debugText.Get();
    if (!t) return;
    auto state = [this](int i, bool showing) {
        // A full-screen ad on display reads "empty, showing", since its slot was emptied when it
        // was shown; a banner reads "loaded, showing".
        return std::string(_slot[i].loaded ? "loaded" : _slot[i].loading ? "loading" : "empty") + (showing ? ", showing" : "");
    };
    std::string s = "<b>ADS DEBUG</b>  (" + std::string(_ready ? "ready" : "not ready") + ")\n";
    s += "banner " + state(0, _bannerShowing) + "\n";
    s += "interstitial " + state(1, IsInterstitialShowing()) + "\n";
    s += "rewarded " + state(2, IsRewardedVideoShowing()) + "\n";
    s += "app open " + state(3, IsAppOpenShowing()) + "\n";
    if (_debugStatus) s += _debugStatus();
    t->text = s;
}

}  // namespace game
