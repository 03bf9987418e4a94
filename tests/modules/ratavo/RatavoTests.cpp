/*
 * Checks the rating prompt: when it opens, what an answer stores and reports, and when the
 * caller's dismissed callback runs. A request opens the prompt through the view that is set, and
 * an answer or the loss of that view closes it and runs the waiting callbacks. Whatever happens on
 * screen, a request must end in its callback, so that the caller isn't left waiting. Prefs starts
 * empty in memory for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_core/World.hpp"
#include "engine_platform/Log.h"
#include "engine_platform/SettingsStore.h"
#include "modules_ratavo/Ratavo.hpp"

using namespace modules;

namespace {

struct RatavoTest : ::testing::Test {
    engine::World world;
    engine::LogCapture log{engine::LogCapture::Mode::Tap};
    Ratavo rating;
    std::vector<std::string> reports;
    int shows = 0;
    void SetUp() override {
        engine::Prefs::Use(engine::SettingsStore::InMemory());
        rating.SetReporter([this](const std::string& name) { reports.push_back(name); });
    }
    // Sets a view that opens successfully and returns its id, which ClearView needs to tell one
    // view from another.
    int View() {
        return rating.SetView([this] {
            ++shows;
            return true;
        });
    }
};

TEST_F(RatavoTest, EachRequestShowsThePromptOnce) {
    View();
    int dismissed = 0;
    rating.RequestJudgement([&] { ++dismissed; });
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(rating.IsPromptOpen());
    rating.RequestJudgement([&] { ++dismissed; });  // while it is open: nothing more on screen
    EXPECT_EQ(shows, 1);
    rating.OnDontWantToRate();
    // The second request joined the open prompt, so a single answer runs both callbacks.
    EXPECT_EQ(dismissed, 2);
    EXPECT_FALSE(rating.IsPromptOpen());
    rating.RequestJudgement([&] { ++dismissed; });
    EXPECT_EQ(shows, 2);
    // Counts prompts that opened, not requests: three requests, two prompts.
    EXPECT_EQ(rating.PromptsShown(), 2);
}

TEST_F(RatavoTest, BothAnswersAreStoredAndReported) {
    struct Case {
        bool want;
        RatavoAnswer stored;
        const char* report;
    } cases[] = {{true, RatavoAnswer::WantToRate, "rate_prompt_want"},
                 {false, RatavoAnswer::DontWantToRate, "rate_prompt_not_now"}};
    View();
    // Not reset between the cases, because the stored count must go on from 1 to 2.
    int count = 0;
    for (const auto& c : cases) {
        reports.clear();
        // A null callback is allowed: the caller need not wait for the end.
        rating.RequestJudgement(nullptr);
        if (c.want)
            rating.OnWantToRate();
        else
            rating.OnDontWantToRate();
        EXPECT_EQ(rating.LastAnswer(), c.stored);
        EXPECT_EQ(engine::Prefs::GetInt(Ratavo::kAnswerCountKey), ++count);
        EXPECT_EQ(reports, (std::vector<std::string>{"rate_prompt_shown", c.report}));
    }
}

TEST_F(RatavoTest, AnAnswerWithoutAPromptChangesNothing) {
    View();
    // A view is set but nothing was requested, so there is no prompt for this answer to belong to.
    rating.OnWantToRate();
    EXPECT_EQ(rating.LastAnswer(), RatavoAnswer::None);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(engine::Prefs::HasKey(Ratavo::kAnswerKey));
}

TEST_F(RatavoTest, WithoutAViewTheRequestIsDismissedAtOnce) {
    int dismissed = 0;
    rating.RequestJudgement([&] { ++dismissed; });
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(rating.IsPromptOpen());
    EXPECT_TRUE(reports.empty());
    // A view that can't open is no prompt either.
    rating.SetView([] { return false; });
    rating.RequestJudgement([&] { ++dismissed; });
    EXPECT_EQ(dismissed, 2);
    EXPECT_FALSE(rating.IsPromptOpen());
}

TEST_F(RatavoTest, AViewThatGoesWithItsSceneDismissesItsOpenPrompt) {
    int first = View();
    int dismissed = 0;
    rating.RequestJudgement([&] { ++dismissed; });
    int second = View();  // the next scene's view takes over
    // Ids matter here: the old view is cleared after the new one took over, and clearing by the
    // old id must leave the open prompt alone.
    rating.ClearView(first);  // the old scene's view goes: not the new one's
    EXPECT_TRUE(rating.IsPromptOpen());
    rating.ClearView(second);
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(rating.IsPromptOpen());
    rating.RequestJudgement([&] { ++dismissed; });
    EXPECT_EQ(dismissed, 2) << "no view left";
}

}  // namespace
