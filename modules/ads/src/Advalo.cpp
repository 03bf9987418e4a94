/*
 * Applies the ads policy between the game and one mediation service. Initialisation waits for
 * Confivo if there is one, subscribes to the service's events, starts the service and then does
 * the automatic loads. After that the service's events drive the work: a failed load uses up a try
 * and schedules a reload, and a closed ad can set the next show time and load its successor. Show
 * times and the first-session flag live in a settings store, while the try counters live in
 * memory. Delayed callbacks check _alive before they touch the module.
 */
#include "modules_ads/Advalo.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine_core/World.hpp"
#include "engine_core/Time.hpp"
#include "modules_framework/GlobalEventsManager.hpp"
#include "modules_framework/Kitmoor.hpp"
#include "modules_framework/TimeoutManager.hpp"
#include "modules_remote_settings/Confivo.hpp"

namespace modules {

namespace {

Advalo*& Current() {
    // A static inside the function is set up on first use, so it doesn't depend on the order in
    // which source files initialise their globals.
    static Advalo* current = nullptr;
    return current;
}

// Shortest text that reads back as the same double ("30", "29.5").
std::string DoubleText(double v) {
    char buf[64];
    // Nothing terminates the buffer, so the string is cut at r.ptr.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The invariant culture's general date-time form: "MM/dd/yyyy HH:mm:ss".
std::string InvariantTime(engine::Clock::TimePoint t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // Gives UTC, and fills a local tm instead of the static one that gmtime shares between
    // callers.
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// The newest module becomes the one Instance() returns. _alive is shared so that delayed callbacks
// can hold a weak reference to it and see that the module has gone.
Advalo::Advalo() : Module("Advalo"), _alive(std::make_shared<bool>(true)) { Current() = this; }

Advalo::~Advalo() {
    *_alive = false;
    // Must run while _service is still held, because the undo functions refer to the service's own
    // events.
    UnsubscribeService();
    if (_saveHandler) GlobalEventsManager::Save().Remove(_saveHandler);
    if (_networkHandler) InternetConnectionManager::NetworkReachabilityChanged().Remove(_networkHandler);
    // Blocks until the worker has its answer, so destruction can take as long as the platform
    // call.
    if (_adIdFetch && _adIdFetch->valid()) _adIdFetch->wait();
    // A newer module may have taken the place already; it must stay registered.
    if (Current() == this) Current() = nullptr;
}

Advalo* Advalo::Instance() { return Current(); }

void Advalo::SetConfig(std::shared_ptr<AdvaloConfig> config) {
    // Forced on here as well as in the config's constructor, since the field may have been changed
    // after construction.
    if (config) config->internetRequired = true;
    _adsConfig = config;
    Module::SetConfig(config);
}

void Advalo::RegisterService(std::shared_ptr<IMediationService> service) {
    // The first service wins: later ones and null are ignored. Register it before initialisation,
    // because OnInitialize reports failure when there is none.
    if (!service || _service) return;
    _service = std::move(service);
    LogInfo("Registering Service: " + _service->TypeName());
}

void Advalo::Inject() {
    if (!_adsConfig) return;
    // Comes before the Kitmoor registration so that Confivo knows the config by the time the
    // module starts. SetConfig must have run before Inject, which does nothing without a config.
    if (Confivo* confivo = Confivo::Instance()) confivo->RegisterConfig(_adsConfig);
    if (_adsConfig->autoInitialize) {
        LogInfo("Auto Initializing");
        Kitmoor::Register(this);  // initialised with the other modules at start-up
    }
}

void Advalo::LogInfo(const std::string& line) const { Logger().Info(line); }

// ---- time and store

engine::Clock::TimePoint Advalo::Now() const { return _clock ? _clock() : engine::Clock::UtcNow(); }

double Advalo::SecondsUntil(engine::Clock::TimePoint time) const {
    return std::chrono::duration<double>(time - Now()).count();
}

StorvikSettingsStore& Advalo::Store() {
    // Opened on first use and then kept; the show times and the first-session flag share this one
    // store.
    if (!_store) _store = StorvikSettingsStore::Open(kStoreId, {}, false);
    return *_store;
}

engine::Clock::TimePoint Advalo::StoredTime(const char* key) {
    try {
        // A missing time reads as the present moment, which leaves no cooldown: SecondsUntil takes
        // its own Now() afterwards, so the difference isn't above zero unless the clock steps
        // back.
        return Store().Get<engine::Clock::TimePoint>(key, Now());
    } catch (const StorvikCastError&) {
        return Now();  // a value of another kind counts as absent
    }
}

engine::Clock::TimePoint Advalo::NextInterstitialShowTime() { return StoredTime(kNextInterstitialShowTimeKey); }
void Advalo::SetNextInterstitialShowTime(engine::Clock::TimePoint t) { Store().Set(kNextInterstitialShowTimeKey, StorvikValue(t)); }
engine::Clock::TimePoint Advalo::NextAppOpenShowTime() { return StoredTime(kNextAppOpenShowTimeKey); }
void Advalo::SetNextAppOpenShowTime(engine::Clock::TimePoint t) { Store().Set(kNextAppOpenShowTimeKey, StorvikValue(t)); }

bool Advalo::FirstSession() {
    try {
        return Store().Get<bool>(kFirstSessionKey, true);
    } catch (const StorvikCastError&) {
        return true;
    }
}
void Advalo::SetFirstSession(bool first) { Store().Set(kFirstSessionKey, first); }

// Seconds left before the next show is allowed; zero or less means it may go ahead. Store 12:00:30
// and ask at 12:00:10, and the answer is 20.
double Advalo::InterstitialCooldown() { return SecondsUntil(NextInterstitialShowTime()); }
double Advalo::AppOpenCooldown() { return SecondsUntil(NextAppOpenShowTime()); }

// ---- initialisation

void Advalo::OnInitialize(CompleteFn complete) {
    // Kept as a member because the result may be known only much later, in OnServiceReady.
    _setResult = std::move(complete);
    if (!_service) {
        _setResult(InitializationResult::FailedToInitialize);
        Logger().Error("There isn't any advalo service registered. Please import a advalo service");
        return;
    }
    Confivo* confivo = Confivo::Instance();
    if (!confivo) {
        ContinueInitialize();
        return;
    }
    if (!confivo->InitCompleted())
        Logger().Warning("Confivo is required for Advalo. Will continue after Confivo initialization");
    std::weak_ptr<bool> alive = _alive;
    // Waiting lets remote values reach the config before ContinueInitialize copies the try counts.
    // The result is ignored, so ads go on with the values they have even if Confivo failed.
    confivo->WhenReady([this, alive](InitializationResult) {
        if (auto a = alive.lock(); a && *a) ContinueInitialize();
    });
}

void Advalo::ContinueInitialize() {
    // Subscribing comes before Initialize so that events the service raises while starting aren't
    // lost.
    SubscribeService();
    CheckTesterDevice();
    // The counters must be full before the first load, otherwise its failure would find no tries
    // left.
    for (Format f : {Format::Banner, Format::Interstitial, Format::RewardedVideo, Format::AppOpen}) Counter(f) = TryCount(f);
    LogInfo("Initializing Service: " + _service->TypeName());
    // The check keeps a repeated initialisation from adding a second handler, which would use up
    // two tries each time the device comes online.
    if (!_networkHandler)
        _networkHandler = InternetConnectionManager::NetworkReachabilityChanged().Add(
            [this](Reachability value) { OnReachabilityChanged(value); });
    _service->Initialize();
    std::weak_ptr<bool> alive = _alive;
    _service->WhenReady([this, alive](InitializationResult result) {
        if (auto a = alive.lock(); a && *a) OnServiceReady(result);
    });
}

void Advalo::SubscribeService() {
    // Drops earlier subscriptions first, so running this twice doesn't handle each event twice.
    UnsubscribeService();
    IMediationService& s = *_service;
    // Adds a handler and records how to remove it, so UnsubscribeService needs no list of events.
    // The undo function keeps a reference to the event, so the service must outlive it.
    auto on = [this](engine::VoidEvent& from, std::function<void()> fn) {
        engine::HandlerId id = from.Add(std::move(fn));
        _unsubscribe.push_back([&from, id] { from.Remove(id); });
    };
    // Passes an event on unchanged, for events that need no policy here.
    auto pass = [&on](engine::VoidEvent& from, engine::VoidEvent& to) { on(from, [&to] { to.Raise(); }); };

    on(s.BannerLoaded, [this] { OnLoaded(Format::Banner); });
    on(s.BannerFailedToLoad, [this] { OnFailedToLoad(Format::Banner); });
    pass(s.BannerShown, BannerShown);
    pass(s.BannerHidden, BannerHidden);
    pass(s.BannerClicked, BannerClicked);
    pass(s.BannerDestroyed, BannerDestroyed);
    pass(s.BannerLoadedStatusChanged, BannerLoadedStatusChanged);

    on(s.InterstitialLoaded, [this] { OnLoaded(Format::Interstitial); });
    on(s.InterstitialFailedToLoad, [this] { OnFailedToLoad(Format::Interstitial); });
    on(s.InterstitialShown, [this] { OnFullScreenShown(Format::Interstitial); });
    on(s.InterstitialFailedToShow, [this] { OnInterstitialFailedToShow(); });
    pass(s.InterstitialClicked, InterstitialClicked);
    on(s.InterstitialClosed, [this] { OnInterstitialClosed(); });
    pass(s.InterstitialLoadedStatusChanged, InterstitialLoadedStatusChanged);

    on(s.RewardedVideoLoaded, [this] { OnLoaded(Format::RewardedVideo); });
    on(s.RewardedVideoFailedToLoad, [this] { OnFailedToLoad(Format::RewardedVideo); });
    on(s.RewardedVideoShown, [this] { OnFullScreenShown(Format::RewardedVideo); });
    on(s.RewardedVideoFailedToShow, [this] { OnRewardedFailedToShow(); });
    pass(s.RewardedVideoClicked, RewardedVideoClicked);
    {
        engine::HandlerId id = s.RewardedVideoClosed.Add([this](bool watched) { OnRewardedClosed(watched); });
        _unsubscribe.push_back([&s, id] { s.RewardedVideoClosed.Remove(id); });
    }
    pass(s.RewardedVideoLoadedStatusChanged, RewardedVideoLoadedStatusChanged);

    on(s.AppOpenLoaded, [this] { OnLoaded(Format::AppOpen); });
    on(s.AppOpenFailedToLoad, [this] { OnFailedToLoad(Format::AppOpen); });
    // Only raises the event: app open ads leave the banner as it is, unlike interstitials and
    // rewarded videos, which go through OnFullScreenShown.
    on(s.AppOpenShown, [this] { AppOpenShown.Raise(); });
    on(s.AppOpenFailedToShow, [this] { OnAppOpenFailedToShow(); });
    pass(s.AppOpenClicked, AppOpenClicked);
    on(s.AppOpenClosed, [this] { OnAppOpenClosed(); });
    pass(s.AppOpenLoadedStatusChanged, AppOpenLoadedStatusChanged);

    {
        engine::HandlerId id = s.RevenueDataObtained.Add([this](const AdData& d) {
            // Listeners are told before the reporting, which stops early if there is no config.
            // The reporter is built for each event, so it works with the config and analytics set
            // at that time.
            AdDataObtained.Raise(d);
            AdRevenueReporting(_adsConfig.get(), _analytics, &Logger()).ProcessAndSendRevenueData(d);
        });
        _unsubscribe.push_back([&s, id] { s.RevenueDataObtained.Remove(id); });
    }
    {
        engine::HandlerId id = s.AdDataInitialized.Add(
            [this](const AdData& d) { AdRevenueReporting(_adsConfig.get(), _analytics, &Logger()).SendAdData(d); });
        _unsubscribe.push_back([&s, id] { s.AdDataInitialized.Remove(id); });
    }
    {
        engine::HandlerId id = s.AdErrorDataInitialized.Add([this](const AdData& d, const AdErrorData& e) {
            AdErrorDataObtained.Raise(d, e);
            AdRevenueReporting(_adsConfig.get(), _analytics, &Logger()).SendAdErrorData(d, e);
        });
        _unsubscribe.push_back([&s, id] { s.AdErrorDataInitialized.Remove(id); });
    }
}

void Advalo::UnsubscribeService() {
    // The list is emptied afterwards, so a second call has nothing to undo.
    for (auto& undo : _unsubscribe) undo();
    _unsubscribe.clear();
}

void Advalo::CheckTesterDevice() {
    // Without a provider there is no check at all, and TesterDeviceChecked isn't raised. While a
    // fetch is running, a second one isn't started.
    if (!_adIdProvider || _adIdFetch) return;
    // The id fetch may block (a platform call): a worker answers, the main thread applies.
    _adIdFetch = std::async(std::launch::async, _adIdProvider);
    PollAdvertisingId();
}

void Advalo::PollAdvertisingId() {
    if (!_adIdFetch) return;
    // A wait of zero seconds only asks whether the answer is there, so the main thread isn't held
    // up.
    if (_adIdFetch->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        std::weak_ptr<bool> alive = _alive;
        auto again = [this, alive] {
            if (auto a = alive.lock(); a && *a) PollAdvertisingId();
        };
        if (engine::World::Exists()) {
            TimeoutManager::After(0.0f, again);
        } else {
            // Without a World the zero-delay timeout isn't used, so this waits for the worker; the
            // call after it then finds the answer ready.
            _adIdFetch->wait();
            again();
        }
        return;
    }
    std::string id;
    try {
        // get() rethrows what the provider threw on the worker; that counts as an empty id, so a
        // failed fetch still ends in a finished check.
        id = _adIdFetch->get();
    } catch (...) {
        id.clear();
    }
    // The future can't be asked again after get(), and clearing it lets a later initialisation
    // start a new fetch.
    _adIdFetch.reset();
    _advertisingId = id;
    // Mixing the member with a temporary makes the expression a copy, whose life the reference
    // extends to the end of the function.
    const auto& testers = _adsConfig ? _adsConfig->testDeviceIds : std::vector<std::string>{};
    // The id itself never goes to the log.
    if (id.empty())
        LogInfo("Ad ID is invalid.");
    else if (std::find(testers.begin(), testers.end(), id) != testers.end()) {
        _isTesterDevice = true;
        LogInfo("Ad ID is in the testers list.");
    } else
        LogInfo("Ad ID isn't in the testers list.");
    // Both flags are set before the event, so a handler that reads them sees the final state.
    _testerChecked = true;
    TesterDeviceChecked.Raise(_isTesterDevice);
}

void Advalo::OnServiceReady(InitializationResult result) {
    if (result == InitializationResult::FailedToInitialize) {
        Logger().Error(_service->TypeName() + " Service initialization failed.");
    } else {
        LogInfo(std::string("NoAds Status: ") + (_noAds ? "True" : "False"));
        // Added once, and only after the service has started, so a failed start doesn't end the
        // first session through this handler.
        if (!_saveHandler) _saveHandler = GlobalEventsManager::Save().Add([this] { OnSave(); });
        const AdvaloConfig& c = *_adsConfig;
        if (!_noAds) {
            if (c.autoLoadBannerAfterInit) {
                LogInfo("AutoLoadBannerAfterInit is enabled. Loading banner automatically.");
                LoadBanner();
            }
            // The first-session caps count from this start and must be stored before the loads
            // below. With firstInterstitialShowCap at 60 and a start at 12:00:00, ShowInterstitial
            // refuses until 12:01:00. Later sessions keep the times already stored.
            if (FirstSession()) {
                SetNextInterstitialShowTime(Now() + std::chrono::seconds(c.firstInterstitialShowCap));
                SetNextAppOpenShowTime(Now() + std::chrono::seconds(c.firstAppOpenShowCap));
            }
            LogInfo("NextInterstitialShowTime is " + InvariantTime(NextInterstitialShowTime()));
            LogInfo("NextAppOpenShowTime is " + InvariantTime(NextAppOpenShowTime()));
            if (c.autoLoadInterstitialAfterInit) {
                LogInfo("AutoLoadInterstitialAfterInit is enabled. Loading interstitial automatically.");
                LoadInterstitial();
            }
            if (c.autoLoadAppOpenAfterInit) {
                LogInfo("AutoLoadAppOpenAfterInit is enabled. Loading app open automatically.");
                LoadAppOpen();
            }
        }
        // Outside the _noAds block: rewarded videos stay available when the other ads are switched
        // off.
        if (c.autoLoadRewardedVideoAfterInit) {
            LogInfo("AutoLoadRewardedVideoAfterInit is enabled. Loading rewarded video automatically.");
            LoadRewardedVideo();
        }
    }
    // Reported last, after the show times are stored and the automatic loads requested, and for
    // failure as well as success.
    if (_setResult) _setResult(result);
}

void Advalo::OnSave() {
    // The first session ends with the first save, not with the first start: until then each start
    // applies the first-session caps again.
    SetFirstSession(false);
    Store().Save();
}

// ---- forwarding

void Advalo::LoadBanner() {
    if (_noAds || !_service) return;
    _service->LoadBanner();
}
void Advalo::ShowBanner(const std::string& adTag) {
    if (_noAds || !_service) return;
    _service->ShowBanner(adTag);
}
void Advalo::HideBanner() {
    // Hiding and destroying ignore _noAds, so a banner already on screen can still be removed
    // after ads are switched off.
    if (_service) _service->HideBanner();
}
void Advalo::DestroyBanner() {
    if (_service) _service->DestroyBanner();
}
void Advalo::LoadInterstitial() {
    if (_noAds || !_service) return;
    _service->LoadInterstitial();
}
void Advalo::LoadRewardedVideo() {
    if (_service) _service->LoadRewardedVideo();
}
void Advalo::LoadAppOpen() {
    if (_noAds || !_service) return;
    _service->LoadAppOpen();
}
void Advalo::OpenDebugMenu() {
    if (_service) _service->OpenDebugMenu();
}

void Advalo::ShowInterstitial(const std::string& adTag) {
    if (_noAds) return;
    // During the cooldown the service isn't asked at all. The refusal takes the same path as a
    // failure reported by the service, so listeners get InterstitialFailedToShow either way.
    if (InterstitialCooldown() > 0) {
        OnInterstitialFailedToShow();
        return;
    }
    if (_service) _service->ShowInterstitial(adTag);
}

void Advalo::ShowAppOpen(const std::string& adTag) {
    if (_noAds) return;
    // Works as for interstitials, but with its own stored time, so showing one format doesn't
    // delay the other.
    if (AppOpenCooldown() > 0) {
        OnAppOpenFailedToShow();
        return;
    }
    if (_service) _service->ShowAppOpen(adTag);
}

void Advalo::ShowRewardedVideo(Callback onSuccess, Callback onFail, const std::string& adTag) {
    // Stored before the service is asked, since it may report a failure during the call. One pair
    // is kept, so a new request replaces the callbacks of the one before. _noAds isn't checked, as
    // players choose these videos.
    _onRewardedWatched = std::move(onSuccess);
    _onRewardedAborted = std::move(onFail);
    if (_service) _service->ShowRewardedVideo(adTag);
}

// ---- service events

int& Advalo::Counter(Format f) {
    // Returns a reference, so callers can both refill the counter and count it down.
    switch (f) {
        case Format::Banner: return _bannerReloadCount;
        case Format::Interstitial: return _interstitialReloadCount;
        case Format::RewardedVideo: return _rewardedVideoReloadCount;
        case Format::AppOpen: break;
    }
    return _appOpenReloadCount;
}

int Advalo::TryCount(Format f) const {
    // Without a config there are no tries, so a failed load isn't repeated.
    if (!_adsConfig) return 0;
    switch (f) {
        case Format::Banner: return _adsConfig->bannerReloadTryCount;
        case Format::Interstitial: return _adsConfig->interstitialReloadTryCount;
        case Format::RewardedVideo: return _adsConfig->rewardedVideoReloadTryCount;
        case Format::AppOpen: break;
    }
    return _adsConfig->appOpenReloadTryCount;
}

int Advalo::ReloadDelay(Format f) const {
    if (!_adsConfig) return 1;
    switch (f) {
        case Format::Banner: return _adsConfig->bannerReloadDelay;
        case Format::Interstitial: return _adsConfig->interstitialReloadDelay;
        case Format::RewardedVideo: return _adsConfig->rewardedVideoReloadDelay;
        case Format::AppOpen: break;
    }
    return _adsConfig->appOpenReloadDelay;
}

void Advalo::Load(Format f) {
    switch (f) {
        case Format::Banner: LoadBanner(); break;
        case Format::Interstitial: LoadInterstitial(); break;
        case Format::RewardedVideo: LoadRewardedVideo(); break;
        case Format::AppOpen: LoadAppOpen(); break;
    }
}

void Advalo::OnLoaded(Format f) {
    switch (f) {
        case Format::Banner: BannerLoaded.Raise(); break;
        case Format::Interstitial: InterstitialLoaded.Raise(); break;
        case Format::RewardedVideo: RewardedVideoLoaded.Raise(); break;
        case Format::AppOpen: AppOpenLoaded.Raise(); break;
    }
    // A successful load gives back the full number of tries, so only failures in a row use them
    // up.
    Counter(f) = TryCount(f);
    // Runs after BannerLoaded has been raised, so listeners hear of the load before the banner is
    // shown.
    if (f == Format::Banner && _adsConfig && _adsConfig->autoShowBannerAfterLoad) ShowBanner();
}

void Advalo::OnFailedToLoad(Format f) {
    // Both tables are indexed by the value of Format, so they must keep its order: banner,
    // interstitial, rewarded video, app open.
    static const char* const kNames[] = {"banner loading", "interstitial loading", "rewarded video loading", "open ads loading"};
    static const char* const kLeft[] = {"banner", "interstitial", "rewarded video", "open ads"};
    const int i = static_cast<int>(f);
    switch (f) {
        case Format::Banner: BannerFailedToLoad.Raise(); break;
        case Format::Interstitial: InterstitialFailedToLoad.Raise(); break;
        case Format::RewardedVideo: RewardedVideoFailedToLoad.Raise(); break;
        case Format::AppOpen: AppOpenFailedToLoad.Raise(); break;
    }
    if (!InternetConnectionManager::IsReachable()) return;  // offline failures use no tries
    int& counter = Counter(f);
    // Compares the value before the decrement. With 5 tries, failures one to five leave 4 down to
    // 0 and each schedules a reload; the sixth finds 0 and stops. The app open default of 0 stops
    // at the first failure.
    const int before = counter--;
    if (before <= 0) {
        Logger().Error("Tried " + std::to_string(TryCount(f)) + " times for " + kNames[i] + ". No more trying again.");
        return;
    }
    LogInfo(std::to_string(counter) + " times left for trying to load " + kLeft[i] + ".");
    std::weak_ptr<bool> alive = _alive;
    // Goes through Load, so for the formats that obey _noAds the switch is checked again when the
    // delay is over.
    auto reload = [this, alive, f] {
        if (auto a = alive.lock(); a && *a) Load(f);
    };
    const float delay = static_cast<float>(ReloadDelay(f));
    // A scheduler that has been set takes the place of TimeoutManager.
    if (_schedule)
        _schedule(delay, reload);
    else
        TimeoutManager::After(delay, reload);
}

void Advalo::OnFullScreenShown(Format f) {
    if (f == Format::Interstitial)
        InterstitialShown.Raise();
    else
        RewardedVideoShown.Raise();
    // Noted before hiding, since afterwards the answer would be no. It is written at each show, so
    // an old true can't bring back a banner that wasn't visible this time.
    _showBannerAfterFullScreen = IsBannerShowing();
    if (_showBannerAfterFullScreen) HideBanner();
}

void Advalo::OnInterstitialFailedToShow() {
    InterstitialFailedToShow.Raise();
    // Tells the two causes apart: time left means the cap refused the show, so the loaded ad is
    // still waiting and needs no reload. Otherwise the show itself failed and a new ad is loaded.
    const double wait = InterstitialCooldown();
    if (wait > 0)
        Logger().Error("Can't show interstitial. Wait " + DoubleText(wait) + " seconds...");
    else if (_adsConfig && _adsConfig->autoLoadInterstitialAfterClose)
        LoadInterstitial();
}

void Advalo::OnAppOpenFailedToShow() {
    AppOpenFailedToShow.Raise();
    // Read again here because the service's own failure event also leads to this method, without
    // passing the check in ShowAppOpen.
    const double wait = AppOpenCooldown();
    if (wait > 0)
        Logger().Error("Can't show open ads. Wait " + DoubleText(wait) + " seconds...");
    else if (_adsConfig && _adsConfig->autoLoadAppOpenAfterClose)
        LoadAppOpen();
}

void Advalo::OnInterstitialClosed() {
    const bool reload = _adsConfig && _adsConfig->autoLoadInterstitialAfterClose;
    if (reload) {
        // Stored before InterstitialClosed is raised, so a handler that asks for another
        // interstitial already meets the new cooldown. A cap of 30 and a close at 12:00:00 allow
        // the next one from 12:00:30.
        SetNextInterstitialShowTime(Now() + std::chrono::seconds(_adsConfig->interstitialShowCap));
        LogInfo("NextInterstitialShowTime is " + InvariantTime(NextInterstitialShowTime()));
    }
    InterstitialClosed.Raise();
    if (reload) {
        LogInfo("AutoLoadInterstitialAfterClose is enabled. Loading interstitial automatically.");
        LoadInterstitial();
    }
    if (_showBannerAfterFullScreen) ShowBanner();
}

void Advalo::OnAppOpenClosed() {
    const bool reload = _adsConfig && _adsConfig->autoLoadAppOpenAfterClose;
    if (reload) {
        // As with interstitials, the new time is in place before listeners hear of the close.
        SetNextAppOpenShowTime(Now() + std::chrono::seconds(_adsConfig->appOpenShowCap));
        LogInfo("NextAppOpenShowTime is " + InvariantTime(NextAppOpenShowTime()));
    }
    AppOpenClosed.Raise();
    if (reload) {
        LogInfo("AutoLoadAppOpenAfterClose is enabled. Loading open ads automatically.");
        LoadAppOpen();
    }
}

void Advalo::OnRewardedClosed(bool watched) {
    // Taken first: a callback may ask for the next video.
    Callback onWatched = std::move(_onRewardedWatched);
    Callback onAborted = std::move(_onRewardedAborted);
    // A moved-from std::function has no guaranteed content, so both are emptied explicitly. This
    // must happen before the callbacks run, or it would wipe the ones a new request has just
    // stored.
    _onRewardedWatched = nullptr;
    _onRewardedAborted = nullptr;
    if (watched) {
        if (onWatched) onWatched();
    } else if (onAborted) {
        onAborted();
    }
    // Comes after the request's own callback, so a reward is granted before general listeners hear
    // of the close.
    RewardedVideoClosed.Raise(watched);
    if (_adsConfig && _adsConfig->autoLoadRewardedVideoAfterClose) {
        LogInfo("AutoLoadRewardedVideoAfterClose is enabled. Loading rewarded video automatically.");
        LoadRewardedVideo();
    }
    if (_showBannerAfterFullScreen) ShowBanner();
}

void Advalo::OnRewardedFailedToShow() {
    Callback onAborted = std::move(_onRewardedAborted);
    // The success callback is dropped uncalled, so a later video can't pay out for this request.
    _onRewardedWatched = nullptr;
    _onRewardedAborted = nullptr;
    if (onAborted) onAborted();
    RewardedVideoFailedToShow.Raise();
    if (_adsConfig && _adsConfig->autoLoadRewardedVideoAfterClose) {
        LogInfo("AutoLoadRewardedVideoAfterClose is enabled. Loading rewarded video automatically.");
        LoadRewardedVideo();
    }
}

void Advalo::ReloadAfterOnline(Format f, const char* message) {
    // Uses the same counter as failed loads, and counts down even when it doesn't load. With
    // nothing left there is no reload, so app open ads with their default of 0 aren't fetched
    // here.
    const int before = Counter(f)--;
    if (before > 0) {
        LogInfo(message);
        Load(f);
    }
}

void Advalo::OnReachabilityChanged(Reachability value) {
    const bool online = value != Reachability::NotReachable;
    LogInfo(std::string("Game is ") + (online ? "ONLINE" : "OFFLINE"));
    // Before the service is ready there is nothing to repeat: OnServiceReady makes the first loads
    // itself.
    if (!online || !_service || !_service->Ready()) return;
    if (!_noAds) {
        if (!IsBannerLoaded()) ReloadAfterOnline(Format::Banner, "Reloading banner after being online");
        // An ad on screen is left alone, because its close handler can load the next one.
        if (!IsInterstitialShowing() && !IsInterstitialLoaded())
            ReloadAfterOnline(Format::Interstitial, "Reloading interstitial after being online");
        if (!IsAppOpenShowing() && !IsAppOpenLoaded()) ReloadAfterOnline(Format::AppOpen, "Reloading app open after being online");
    }
    // Checked even with _noAds set, in line with the other rewarded video paths.
    if (!IsRewardedVideoShowing() && !IsRewardedVideoLoaded())
        ReloadAfterOnline(Format::RewardedVideo, "Reloading rewarded video after being online");
}

}  // namespace modules
