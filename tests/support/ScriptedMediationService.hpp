/*
 * Keeps loaded and showing flags and call counters per ad format, and raises the events of
 * IMediationService from them. A load is counted, then answered from autoAnswer; a format without
 * an entry there stays unanswered until the test calls Fill or Fail. A full-screen show uses up
 * the loaded ad and stays open until CloseFull, while a banner stays loaded until DestroyBanner.
 */
#pragma once
// A mediation service the test drives by hand: it counts calls, and the test
// decides when loads fill or fail and when shows open, close or fail.
#include <map>
#include <string>

#include "modules_ads/IMediationService.hpp"

namespace testing_ads {

class ScriptedMediationService : public modules::IMediationService {
public:
    // The values 0 to 3 index the arrays below and the rows of the table in Raise, so a new or
    // moved format must be changed in all of them.
    enum Format { Banner, Interstitial, Rewarded, AppOpen };

    // Answer of every load from now on: true fills at once, false fails at once.
    std::map<Format, bool> autoAnswer;
    bool ready = false;
    bool loaded[4] = {false, false, false, false};
    bool showing[4] = {false, false, false, false};
    int loads[4] = {0, 0, 0, 0};
    int shows[4] = {0, 0, 0, 0};
    int hides = 0;

    std::string TypeName() const override { return "ScriptedMediationService"; }
    bool Ready() const override { return ready; }
    bool IsBannerShowing() const override { return showing[Banner]; }
    bool IsInterstitialShowing() const override { return showing[Interstitial]; }
    bool IsRewardedVideoShowing() const override { return showing[Rewarded]; }
    bool IsAppOpenShowing() const override { return showing[AppOpen]; }
    bool IsBannerLoaded() const override { return loaded[Banner]; }
    bool IsInterstitialLoaded() const override { return loaded[Interstitial]; }
    bool IsRewardedVideoLoaded() const override { return loaded[Rewarded]; }
    bool IsAppOpenLoaded() const override { return loaded[AppOpen]; }
    // The loading queries answer false even while a load waits for Fill or Fail; use loads to see
    // that one was requested.
    bool IsBannerLoading() const override { return false; }
    bool IsInterstitialLoading() const override { return false; }
    bool IsRewardedVideoLoading() const override { return false; }
    bool IsAppOpenLoading() const override { return false; }

    void Initialize() override {}
    // When already ready, the callback runs inside this call. Otherwise it is kept for
    // BecomeReady, and a second call before then replaces the first callback.
    void WhenReady(std::function<void(modules::InitializationResult)> cb) override {
        if (ready) cb(modules::InitializationResult::Initialized);
        else pendingReady = std::move(cb);
    }
    void BecomeReady() {
        // Set before the callback runs, so code in it that asks Ready() gets true.
        ready = true;
        if (auto cb = std::move(pendingReady)) cb(modules::InitializationResult::Initialized);
    }

    void LoadBanner() override { Load(Banner); }
    void LoadInterstitial() override { Load(Interstitial); }
    void LoadRewardedVideo() override { Load(Rewarded); }
    void LoadAppOpen() override { Load(AppOpen); }
    void ShowBanner(const std::string&) override {
        ++shows[Banner];
        // Unlike the full-screen formats, a banner that isn't loaded raises no event; only the
        // count in shows records the attempt.
        if (!loaded[Banner]) return;
        showing[Banner] = true;
        BannerShown.Raise();
    }
    void HideBanner() override {
        ++hides;
        showing[Banner] = false;
        BannerHidden.Raise();
    }
    void DestroyBanner() override {
        loaded[Banner] = showing[Banner] = false;
        BannerDestroyed.Raise();
    }
    // Full-screen shows open at once when loaded, else fail to show.
    void ShowInterstitial(const std::string&) override { ShowFull(Interstitial); }
    void ShowRewardedVideo(const std::string&) override { ShowFull(Rewarded); }
    void ShowAppOpen(const std::string&) override { ShowFull(AppOpen); }
    void OpenDebugMenu() override { ++debugMenus; }
    int debugMenus = 0;

    void Fill(Format f) {
        // Set before the event, so a handler that shows the ad straight away finds it loaded.
        loaded[f] = true;
        Raise(f, 0);
    }
    // Leaves loaded as it was: failing a format that was filled earlier doesn't take that ad away.
    void Fail(Format f) { Raise(f, 1); }
    // watched reaches listeners only for Rewarded; the other formats ignore it. For Banner this
    // just clears the flag and raises nothing.
    void CloseFull(Format f, bool watched = true) {
        showing[f] = false;
        if (f == Interstitial) InterstitialClosed.Raise();
        if (f == Rewarded) RewardedVideoClosed.Raise(watched);
        if (f == AppOpen) AppOpenClosed.Raise();
    }
    void FailShow(Format f) {
        if (f == Interstitial) InterstitialFailedToShow.Raise();
        if (f == Rewarded) RewardedVideoFailedToShow.Raise();
        if (f == AppOpen) AppOpenFailedToShow.Raise();
    }

private:
    void Load(Format f) {
        ++loads[f];
        // find instead of operator[], which would insert false for a missing format and turn an
        // unanswered load into a failed one.
        auto it = autoAnswer.find(f);
        if (it == autoAnswer.end()) return;
        if (it->second) Fill(f);
        else Fail(f);
    }
    void ShowFull(Format f) {
        ++shows[f];
        if (!loaded[f]) {
            FailShow(f);
            return;
        }
        // One fill pays for one show: a second show without a new Fill goes to FailShow. Both
        // flags change before the event, so handlers see the ad as open.
        loaded[f] = false;
        showing[f] = true;
        if (f == Interstitial) InterstitialShown.Raise();
        if (f == Rewarded) RewardedVideoShown.Raise();
        if (f == AppOpen) AppOpenShown.Raise();
    }
    // 0 loaded, 1 failed to load.
    void Raise(Format f, int what) {
        // Rows follow the order of Format, and what picks the column: Raise(Rewarded, 1) raises
        // RewardedVideoFailedToLoad.
        engine::VoidEvent* table[4][2] = {{&BannerLoaded, &BannerFailedToLoad},
                                          {&InterstitialLoaded, &InterstitialFailedToLoad},
                                          {&RewardedVideoLoaded, &RewardedVideoFailedToLoad},
                                          {&AppOpenLoaded, &AppOpenFailedToLoad}};
        table[f][what]->Raise();
    }
    std::function<void(modules::InitializationResult)> pendingReady;
};

}  // namespace testing_ads
