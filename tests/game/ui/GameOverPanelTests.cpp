/*
 * Drives the shipped game-over screen through story wins, contract wins and losses, and checks the
 * money, buttons, progress bar and exits that follow. The fixture puts the shipped panel into the
 * scene and surrounds it with a scripted ad service, a fake progress track and a registered scene
 * that just counts its loads. A test feeds statistics, reports the end of the level through the UI
 * controller, advances time in fixed frames, then presses buttons or closes videos. It reads the
 * result from the panel, the game manager and the saved preferences. The statistics have to be in
 * place before the win is reported.
 */
#include "UiFixture.hpp"

#include "ScriptedMediationService.hpp"
#include "engine_platform/Network.h"
#include "game_flow/Utils.hpp"
#include "game_player/Character.hpp"
#include "game_services/AdsController.hpp"
#include "game_ui/GameOverPanel.hpp"
#include "modules_ads/Advalo.hpp"
#include "modules_framework/Kitmoor.hpp"
#include "modules_framework/TimeoutManager.hpp"

using game::GameOverFailType;
using game::GameOverPanel;
using game::GameStatType;
using testing_ads::ScriptedMediationService;
using F = ScriptedMediationService::Format;

namespace {

// A progress track with the store's rules: each win adds 100 / count, a bar
// above 90 is full and is not stored until the player's choice.
struct FakeTrack {
    // `stored` is the percentage below full and `pending` the full value held back. With a count
    // of 3 the wins give 33, 66 and then 99, which goes to `pending` while `stored` stays at 66.
    int count = 3;
    int stored = 0;
    int pending = 0;
    int unlocks = 0, halfUnlocks = 0;
    bool exists = true;
    // The closures capture this object's address, so the track must outlive the panel's use of it.
    // Tests can change `count` or `exists` after installing it, because the fields are read at the
    // time of the call.
    game::GameOverProgressTrack Track() {
        game::GameOverProgressTrack t;
        t.current = [this]() -> std::optional<game::GameOverProgressItem> {
            if (!exists) return std::nullopt;
            return game::GameOverProgressItem{"Sprites/Ads/GoldenScope", 0, "Falcon", count};
        };
        t.value = [this] { return stored; };
        t.increase = [this] {
            // Integer division drops the remainder: seven wins of 14 end at 98, not 100. A count
            // of zero or less adds nothing instead of dividing by zero.
            int v = stored + (count > 0 ? 100 / count : 0);
            if (v > 90) pending = v;
            else stored = v;
        };
        t.unlock = [this] { ++unlocks, stored = 0; };
        t.halfUnlock = [this] { ++halfUnlocks, stored = 0; };
        t.isFull = [](int percent) { return percent > 90; };
        return t;
    }
};

struct GameOverFixture : UiFixture {
    GameOverPanel* over = nullptr;
    game::GameStatController* stats = nullptr;
    std::shared_ptr<ScriptedMediationService> service = std::make_shared<ScriptedMediationService>();
    std::unique_ptr<modules::Advalo> ads;
    FakeTrack track;
    int reloads = 0;

    void SetUp() override {
        UiFixture::SetUp();
        modules::RegisterAdsTypes();
        modules::Storvik::Configure({"game over test key"});
        modules::TimeoutManager::Reset();
        engine::Network::SetFake(true);
        modules::Kitmoor::CreateManagers();
        BuildScene(5);
        // Both a restart and a return to the menu load this scene, so `reloads` alone does not
        // tell them apart; the AutoStart preference does.
        world.RegisterScene({"GameScene", 1, [this] { ++reloads; }});
        stats = engine::GameObject::Create("Stats")->AddComponent<game::GameStatController>();
        gm->gameStatController = engine::Ref<game::GameStatController>(stats);
        // The shipped screen in place of the stand-in panel.
        auto* stand = ui->GetPanel("GameOver");
        std::erase_if(ui->panels, [&](const auto& r) { return r.Get() == stand; });
        engine::Destroy(stand->gameObject());
        engine::GameObject* go = engine::SceneLoader::Instantiate("Scenes/Parts/GameOverPanel", ui->transform());
        ASSERT_NE(go, nullptr);
        over = go->GetComponent<GameOverPanel>();
        ASSERT_NE(over, nullptr);
        ui->panels.emplace_back(over);
        auto config = std::make_shared<modules::AdvaloConfig>();
        // With automatic loading off, no rewarded video is there until a test supplies one, which
        // the tests of a missing video rely on.
        config->autoLoadBannerAfterInit = config->autoLoadInterstitialAfterInit = config->autoLoadRewardedVideoAfterInit = false;
        ads = std::make_unique<modules::Advalo>();
        ads->SetConfig(config);
        ads->RegisterService(service);
        ads->Initialize();
        service->BecomeReady();
        game::AdsController::Create();
        GameOverPanel::SetProgressTrack(track.Track());
        over->Init();
        gm->SetAllControllers();
        ui->isNormalLevel = true;  // a story level unless a test plays a contract
        // The screen's reloads are only counted: the scene stays for the next step.
        for (engine::Transform* t : world.FindObjectsOfType<engine::Transform>(true))
            if (!t->Parent()) t->gameObject()->DontDestroyOnLoad();
        Frames(2);
    }
    // The track is removed first because its closures point into this fixture. The controller's
    // object is destroyed and a frame is run while `ads` still exists; the network, key and scene
    // setup are undone after that.
    void TearDown() override {
        GameOverPanel::SetProgressTrack(std::nullopt);
        if (auto* f = game::AdsController::Instance()) engine::Destroy(f->gameObject());
        Frames(1);
        ads.reset();
        engine::Network::UseReal();
        modules::Storvik::ClearConfiguration();
        UiFixture::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(1.0f / 60);
    }
    // Time advances in whole frames, so a run may overshoot by up to a frame. Tests keep a tenth
    // of a second of margin around a deadline, such as 1.9 and 2.1 around two seconds.
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) world.Frame(1.0f / 60);
    }
    void Stat(int value, GameStatType type) { stats->OnChangeGameStatData(value, type); }
    // The character of the accuracy rule: `fired` bullets at `enemies` enemies.
    void Shots(int fired, int enemies) {
        // Fired bullets are what is missing from the total: 5 fired is stored as 7 in total with 2
        // left. Each call creates a new character and points the statistics at it, replacing the
        // one before.
        auto* c = engine::GameObject::Create("Player")->AddComponent<game::Character>();
        c->totalBulletCount = fired + 2;
        c->leftBulletCount = 2;
        c->totalEnemyCount = enemies;
        stats->character = engine::Ref<game::Character>(c);
    }
    void Win() {
        gm->isGameOver = true;
        ui->BeforeGameOver(true, 1, 0, GameOverFailType::None);
    }
    void Lose(GameOverFailType type) {
        gm->isGameOver = true;
        ui->BeforeGameOver(false, 1, 0, type);
    }
    static bool Shown(const engine::Ref<engine::UiButton>& b) { return b && b->gameObject()->ActiveInHierarchy(); }
    // Raises the click directly, without pointer input, so the two checks stand in for what a real
    // tap would need. A failed ASSERT leaves this helper and not the calling test, which runs on.
    static void Press(const engine::Ref<engine::UiButton>& b) {
        ASSERT_TRUE(Shown(b)) << "pressing a button that is not on screen";
        ASSERT_TRUE(b->IsInteractable());
        b->onClick.Raise();
    }
    // Continue at once and let the money animation run out.
    void TakePlainPrize() {
        // The continue button comes after two seconds, hence 2.1 before the press; the further 2.0
        // seconds cover the counting of the money.
        Run(2.1f);
        Press(over->continueButton);
        Run(2.0f);
    }
};

// Both passes use the same statistics: 150 for the level, 2 headshots at 20, one explosion at 20
// and 15 for accuracy make 225, and a watched video pays 450.
TEST_F(GameOverFixture, EarningsOfTheStatisticsAreCreditedOnceAndDoubledForAVideo) {
    struct Case {
        bool doubled;
        int expected;
    };
    for (Case c : {Case{false, 225}, Case{true, 450}}) {
        SCOPED_TRACE(c.doubled ? "doubled" : "plain");
        const int before = gm->TotalMoney();
        // The same panel serves both passes, so it is reset and the collected statistics are
        // cleared; leftovers of the first pass would raise the second sum.
        over->Init();
        stats->gameStatData.clear();
        Stat(150, GameStatType::LevelCompletion);
        Stat(2, GameStatType::Headshot);
        Stat(1, GameStatType::Explosion);
        Shots(5, 3);  // 60 % accuracy
        track.exists = false;
        Win();
        EXPECT_EQ(over->CalculateScore(), 225);
        EXPECT_EQ(over->totalEarningTextMesh->text, "+ 225");
        EXPECT_EQ(over->levelCompleteMoneyTextMesh->text, "150");
        EXPECT_EQ(over->headshotMoneyTextMesh->text, "+ 40");
        // 3 enemies for 5 bullets, in single precision as the rule says.
        EXPECT_EQ(over->accuracyRateValueTextMesh->text, std::to_string(game::GameStatController::Accuracy(7, 2, 3)) + "%");
        EXPECT_EQ(over->accuracyRateMoneyTextMesh->text, "+ 15");
        if (c.doubled) {
            service->Fill(F::Rewarded);
            Run(0.5f);
            Press(over->rewardedButton);
            EXPECT_FALSE(Shown(over->continueButton));
            service->CloseFull(F::Rewarded, true);
            Run(1.6f);  // the total counts up to twice
        } else {
            Run(2.1f);
            Press(over->continueButton);
        }
        Run(0.3f);
        EXPECT_TRUE(over->EarningsCredited());
        // Late presses and a stray video close change nothing.
        over->rewardedButton->onClick.Raise();
        over->continueButton->onClick.Raise();
        service->CloseFull(F::Rewarded, true);
        Run(1.5f);
        EXPECT_TRUE(over->MoneyAnimationDone());
        // The total has to agree in memory and in the saved preferences after the late clicks, so
        // a second credit would show in either.
        EXPECT_EQ(gm->TotalMoney(), before + c.expected);
        EXPECT_EQ(engine::Prefs::GetInt("Money", 0), before + c.expected);
        EXPECT_EQ(over->moneyTextMesh->text, game::Utils::NumberToNumeric(static_cast<float>(before + c.expected)));
        EXPECT_EQ(over->totalEarningTextMesh->text, "+ 0");
        Run(0.2f);
        EXPECT_TRUE(over->Leaving()) << "off to the menu";
        EXPECT_FALSE(engine::Prefs::HasKey("AutoStart"));
    }
}

TEST_F(GameOverFixture, AContractWinListsItsPriceAsThePrizePaysItOnceAndLeavesTheTrack) {
    for (bool doubled : {false, true}) {
        SCOPED_TRACE(doubled ? "doubled" : "plain");
        over->Init();
        // The vehicle level has paid the price before its game over.
        const int before = gm->TotalMoney();
        // `before` is read ahead of this payment. The expectations below take the call as adding
        // to the balance: the price is already in, and the panel has just the statistics left to
        // credit.
        gm->SetTotalMoney(1500);
        stats->gameStatData.clear();
        Stat(1, GameStatType::Explosion);
        Shots(0, 2);  // the convoy falls to the vehicle's gun, not to a rifle bullet
        ui->isNormalLevel = false;
        gm->isGameOver = true;
        ui->BeforeGameOver(true, 1, 1500, GameOverFailType::None);
        EXPECT_EQ(over->levelCompleteMoneyTextMesh->text, "1500");
        // No bullet was fired, so the accuracy has nothing to divide by; the bonus must come out
        // as 0 although two enemies are counted.
        EXPECT_EQ(over->accuracyRateMoneyTextMesh->text, "+ 0");
        EXPECT_EQ(over->CalculateScore(), 1520);
        // The panel starts its count from the balance before the price, so the player sees the
        // 1500 arrive with the rest.
        EXPECT_EQ(over->moneyTextMesh->text, game::Utils::NumberToNumeric(static_cast<float>(before)));
        if (doubled) {
            service->Fill(F::Rewarded);
            Run(0.5f);
            Press(over->rewardedButton);
            service->CloseFull(F::Rewarded, true);
            Run(4.0f);
        } else {
            TakePlainPrize();
        }
        // Plain is 1500 + 20. With a video just the 20 for the explosion is doubled, which gives
        // 1500 + 40.
        const int expected = before + (doubled ? 1540 : 1520);  // the price once, the statistics doubled
        EXPECT_TRUE(over->MoneyAnimationDone());
        EXPECT_EQ(gm->TotalMoney(), expected);
        EXPECT_EQ(over->moneyTextMesh->text, game::Utils::NumberToNumeric(static_cast<float>(expected)));
        EXPECT_EQ(track.stored, 0) << "the track counts won story levels only";
        EXPECT_EQ(track.pending, 0);
        EXPECT_FALSE(over->RedirectToProgressPanel());
        gm->isGameOver = false;
    }
}

TEST_F(GameOverFixture, ProgressBarFillsTowardTheItemAndOpensTheProgressViewWhenFull) {
    struct Case {
        int count;
        std::vector<int> shown;  // percentages after each win
    };
    // The shares are 33 for three wins and 14 for seven. The last sum is 99 or 98, both above 90,
    // and is shown as 100.
    for (const Case& c : {Case{3, {33, 66, 100}}, Case{7, {14, 28, 42, 56, 70, 84, 100}}}) {
        SCOPED_TRACE(c.count);
        track = FakeTrack{};
        track.count = c.count;
        GameOverPanel::SetProgressTrack(track.Track());
        for (std::size_t win = 0; win < c.shown.size(); ++win) {
            over->Init();
            over->gameObject()->SetActive(true);
            stats->gameStatData.clear();
            Stat(100, GameStatType::LevelCompletion);
            Win();
            // Long enough for the bar to finish moving, still short of the two seconds at which
            // the continue button comes.
            Run(1.1f);
            EXPECT_EQ(over->ProgressShown(), c.shown[win]) << "win " << win + 1;
            const bool last = win + 1 == c.shown.size();
            EXPECT_EQ(over->RedirectToProgressPanel(), last);
            EXPECT_EQ(over->progressBlackLens->ActiveSelf(), !last);
            // The fill image covers the part still missing: at 33 percent it is filled to 0.67, at
            // 100 to nothing.
            EXPECT_NEAR(over->progressFillBar->fillAmount, 1.0f - c.shown[win] / 100.0f, 1e-4f);
            if (last) {
                EXPECT_EQ(track.pending, c.count == 3 ? 99 : 98) << "the store keeps the full bar unstored";
                // The money is paid out first; with the bar full, continuing then leads to the
                // item view in place of the menu.
                TakePlainPrize();
                ASSERT_TRUE(over->progressContent->ActiveSelf());
                EXPECT_EQ(over->progressContentItemNameTextMesh->text, "Falcon");
                EXPECT_TRUE(Shown(over->progressContentRewardedButton));
                EXPECT_FALSE(Shown(over->progressContentContinueButton));
                Run(2.1f);
                Press(over->progressContentContinueButton);
                EXPECT_EQ(track.halfUnlocks, 1);
                EXPECT_EQ(track.unlocks, 0);
                // The button is switched on and raised by hand to get past Press, so the handler
                // itself must ignore the second click.
                over->progressContentContinueButton->gameObject()->SetActive(true);
                over->progressContentContinueButton->onClick.Raise();  // pressed again while leaving
                EXPECT_EQ(track.halfUnlocks, 1);
            } else {
                EXPECT_EQ(track.stored, c.shown[win]);
                TakePlainPrize();
            }
        }
    }
}

TEST_F(GameOverFixture, UnlockForAVideoPaysOnlyAWatchedVideo) {
    // With one win per item the first win adds 100 and fills the bar at once, which opens the item
    // view after the prize.
    track.count = 1;
    GameOverPanel::SetProgressTrack(track.Track());
    Stat(100, GameStatType::LevelCompletion);
    Win();
    Run(1.1f);
    TakePlainPrize();
    ASSERT_TRUE(over->progressContent->ActiveSelf());
    Press(over->progressContentRewardedButton);  // nothing loaded: refused at once
    EXPECT_TRUE(Shown(over->progressContentRewardedButton));
    EXPECT_TRUE(Shown(over->progressContentContinueButton)) << "a failed video brings both buttons back";
    service->Fill(F::Rewarded);
    Press(over->progressContentRewardedButton);
    service->CloseFull(F::Rewarded, false);  // closed early
    EXPECT_EQ(track.unlocks, 0);
    service->Fill(F::Rewarded);
    Press(over->progressContentRewardedButton);
    service->CloseFull(F::Rewarded, true);
    EXPECT_EQ(track.unlocks, 1);
    EXPECT_TRUE(over->Leaving());
}

TEST_F(GameOverFixture, FailedDoubleVideoBringsBothButtonsBack) {
    track.exists = false;
    Stat(100, GameStatType::LevelCompletion);
    Win();
    Run(2.1f);
    Press(over->rewardedButton);  // no video loaded
    EXPECT_TRUE(Shown(over->rewardedButton));
    EXPECT_TRUE(Shown(over->continueButton));
    // The refusal must leave the sum unpaid, because either button can still be pressed to collect
    // it.
    EXPECT_FALSE(over->EarningsCredited());
}

TEST_F(GameOverFixture, ContinueButtonsComeTwoSecondsAfterTheirRewardedButtons) {
    track.exists = false;
    Stat(100, GameStatType::LevelCompletion);
    Win();
    EXPECT_TRUE(Shown(over->rewardedButton));
    EXPECT_FALSE(Shown(over->continueButton));
    // 1.9 and 2.1 seconds enclose the two-second delay from both sides.
    Run(1.9f);
    EXPECT_FALSE(Shown(over->continueButton));
    Run(0.2f);
    EXPECT_TRUE(Shown(over->continueButton));

    over->Init();
    over->gameObject()->SetActive(true);
    Lose(GameOverFailType::OutOfAmmo);
    EXPECT_TRUE(Shown(over->rewardedFailButton));
    EXPECT_FALSE(Shown(over->continueFailButton));
    Run(1.9f);
    EXPECT_FALSE(Shown(over->continueFailButton));
    Run(0.2f);
    EXPECT_TRUE(Shown(over->continueFailButton));
}

TEST_F(GameOverFixture, OutOfAmmoOffersTheContinueOnceThenOnlyTheRestart) {
    Lose(GameOverFailType::OutOfAmmo);
    EXPECT_TRUE(over->failedContent->ActiveSelf());
    EXPECT_EQ(over->gameOverFailTextMesh->text, over->failTexts[0]);
    EXPECT_FALSE(Shown(over->restartFailButton));
    Run(2.1f);
    service->Fill(F::Rewarded);
    Press(over->rewardedFailButton);
    EXPECT_FALSE(over->rewardedFailButton->IsInteractable()) << "no second press while the video plays";
    service->CloseFull(F::Rewarded, true);
    EXPECT_TRUE(gm->isExtraLives);
    EXPECT_EQ(Current(), "Game");

    // The second loss of the level: the restart alone, wired once.
    ui->OpenPanel("GameOver");
    Lose(GameOverFailType::OutOfAmmo);
    EXPECT_FALSE(Shown(over->rewardedFailButton));
    EXPECT_FALSE(Shown(over->continueFailButton));
    ASSERT_TRUE(Shown(over->restartFailButton));
    // A second listener on the button would restart twice. The count of one shows that two losses
    // in a row did not wire it twice.
    EXPECT_EQ(over->restartFailButton->onClick.Count(), 1u);
    tracked.clear();
    Press(over->restartFailButton);
    Run(0.3f);
    EXPECT_EQ(reloads, 1) << "one reload for one restart";
    // The default of -1 separates a missing key from a stored 0; a restart writes the key, a
    // return to the menu leaves it out.
    EXPECT_EQ(engine::Prefs::GetInt("AutoStart", -1), 0);
    // The milestone is expected only when the list has a token for the level, and the fixture
    // plays level 5; with fewer than five keys nothing may be tracked.
    const bool level5HasToken = gm->adjustLevelRestartKeys.size() >= 5;
    EXPECT_EQ(tracked.size(), level5HasToken ? 1u : 0u) << "one restart milestone";
}

TEST_F(GameOverFixture, ACivilianKillNeverOffersTheContinue) {
    Lose(GameOverFailType::CivilianKilled);
    EXPECT_EQ(over->gameOverFailTextMesh->text, over->failTexts[1]);
    EXPECT_FALSE(over->extraLivesContent->ActiveSelf());
    EXPECT_FALSE(Shown(over->rewardedFailButton));
    // Three seconds is past the usual delay, so a continue button that was merely late would be on
    // screen by now.
    Run(3);
    EXPECT_FALSE(Shown(over->continueFailButton));
    EXPECT_TRUE(Shown(over->restartFailButton));
}

TEST_F(GameOverFixture, AFailedContinueVideoMakesTheButtonsPressableAgain) {
    Lose(GameOverFailType::OutOfAmmo);
    Run(2.1f);
    service->loaded[F::Rewarded] = true;
    Press(over->rewardedFailButton);
    service->FailShow(F::Rewarded);  // the failure action runs twice: still just pressable buttons
    EXPECT_TRUE(over->rewardedFailButton->IsInteractable());
    EXPECT_TRUE(over->continueFailButton->IsInteractable());
    EXPECT_FALSE(gm->isExtraLives);
    Press(over->continueFailButton);  // give up
    Run(0.3f);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(engine::Prefs::HasKey("AutoStart")) << "to the menu, not straight into the level";
}

}  // namespace
