/*
 * Plays the story screen in frames of 0.01 s, so a frame count reads as hundredths of a second. A
 * test builds pages of text blocks, opens the story and lets it run: 0.75 s of opening, typing at
 * one character a frame, a wait of three seconds or a tap, then the next page or the menu. Checks
 * fall a few frames after each expected change to leave room for rounding.
 */
#include "MissionsFixture.hpp"

using namespace game;

namespace {

struct StoryScene : MissionsFixture {
    StoryPanel* story = nullptr;

    // Needs the story panel to exist, as the block is made under it. The picture is a child of the
    // frame, so hiding the frame hides both, and tests reach the frame as the picture's parent.
    engine::GameObject* Block(const char* name, bool withFrame) {
        auto* go = engine::GameObject::Create(name, story->transform());
        go->AddComponent<engine::UiRect>();
        auto* item = go->AddComponent<StoryItem>();
        auto* frame = Child<engine::UiImage>(go, "Frame");
        item->storyImage = engine::Ref<engine::UiImage>(Child<engine::UiImage>(frame->gameObject(), "Picture"));
        item->storyTextMesh = engine::Ref<engine::UiText>(Child<engine::UiText>(go, "Text"));
        (void)withFrame;
        return go;
    }

    void Build(std::vector<StoryPage> pages) {
        BuildScene(2);
        engine::Prefs::SetInt("LoadingPanel", 1);
        story = AddPanel<StoryPanel>("Story", ui->transform());
        story->storyPageHolder = engine::Ref<engine::UiRect>(Child<engine::UiRect>(story->gameObject(), "Pages"));
        story->storyItemLandscape = engine::Ref<engine::GameObject>(Block("Landscape", true));
        story->storyItemPortrait = engine::Ref<engine::GameObject>(Block("Portrait", true));
        story->storyPages = std::move(pages);
        gm->InitLevel();
        ui->OpenUIPanel("Story");
        story->OpenStory();
    }

    // The image is empty but not null, which is enough to count as a picture. A default sprite,
    // written {} in the tests, counts as none.
    static engine::Sprite Picture() {
        engine::Sprite s;
        s.image = std::make_shared<engine::Image>();
        return s;
    }
    // The two template blocks are also children of the story and carry a StoryItem, yet tests
    // expect a size of 1 with one block on show, so the templates must stay out of this result.
    std::vector<StoryItem*> Items() const { return story->GetComponentsInChildren<StoryItem>(); }
    // One frame passes between press and release. The release is only queued here; the test's next
    // frame handles it.
    void Tap() {
        engine::Input::InjectPointerDownViewport({0.5f, 0.5f});
        Frames(1, 0.01f);
        engine::Input::InjectPointerUpViewport({0.5f, 0.5f});
    }
    // Frames of 0.01 s until the menu is back; the seconds it took.
    float SecondsUntilMenu(float limit) {
        float t = 0;
        while (Current() != "Menu" && t < limit) {
            Frames(1, 0.01f);
            t += 0.01f;
        }
        return t;
    }
};

TEST_F(StoryScene, BlocksTypeLetterByLetterThenWaitThreeSecondsEach) {
    const std::string text(200, 'x');
    Build({StoryPage{0, {StoryData{Picture(), text, false}}}});
    Frames(77, 0.01f);  // the first 0.75 s
    ASSERT_EQ(Items().size(), 1u);
    StoryItem* item = Items()[0];
    // Typing has already begun by frame 77, so the test measures growth from here instead of an
    // absolute length.
    const std::size_t before = item->storyTextMesh->text.size();
    Frames(50, 0.01f);
    EXPECT_EQ(item->storyTextMesh->text.size() - before, 50u) << "one character per frame at most";
    EXPECT_NEAR(item->CurrentAlpha(), 0.5f, 0.02f) << "the picture fades in meanwhile";
    // 277 frames in all, 2.77 s, just past the 0.75 s of opening and 2 s for 200 characters.
    Frames(150, 0.01f);
    EXPECT_EQ(item->storyTextMesh->text, text);
    // Typing ended after 2 s; the block holds 3 s, then 0.15 + 0.25 + 0.5 + 1.75 s to the menu.
    float t = SecondsUntilMenu(10);
    EXPECT_NEAR(t, 3.0f + 0.15f + 0.25f + 0.5f + 1.75f, 0.1f);
}

TEST_F(StoryScene, TheTapHintShowsOnlyWhileATypedBlockWaits) {
    Build({StoryPage{0, {StoryData{{}, std::string(100, 'x'), false}}}, StoryPage{0, {StoryData{{}, "Second.", true}}}});
    auto shown = [this] { return story->TapHint() && story->TapHint()->gameObject()->ActiveInHierarchy(); };
    // 1.17 s in, about 42 of the 100 characters are typed. The 70 frames further down reach 1.87
    // s, past the end of typing at 1.75 s.
    Frames(77 + 40, 0.01f);  // typing
    ASSERT_EQ(Items().size(), 1u);
    ASSERT_FALSE(Items()[0]->TextComplete());
    EXPECT_FALSE(shown()) << "no hint while the text is typed";
    Frames(70, 0.01f);
    ASSERT_TRUE(Items()[0]->TextComplete());
    EXPECT_TRUE(shown());
    EXPECT_EQ(story->TapHint()->text, "TAP TO CONTINUE");
    Tap();
    Frames(2, 0.01f);
    EXPECT_FALSE(shown()) << "the tap has been taken";
}

TEST_F(StoryScene, ATapAfterTypingMovesOnAndPagesHideBehindTheNext) {
    Build({StoryPage{0, {StoryData{{}, "First page.", false}}}, StoryPage{0, {StoryData{Picture(), "Second.", true}}}});
    Frames(75 + 30, 0.01f);  // typed
    ASSERT_EQ(story->PagesShown(), 1);
    StoryItem* first = Items()[0];
    EXPECT_FALSE(first->storyImage->transform()->Parent()->gameObject()->ActiveSelf()) << "no picture: its frame is hidden";
    Tap();
    // The change of page takes 0.15 + 0.25 + 0.5 s, plus five frames to spare.
    Frames(15 + 25 + 50 + 5, 0.01f);
    ASSERT_EQ(story->PagesShown(), 2);
    EXPECT_FALSE(story->pages[0]->ActiveSelf());
    EXPECT_TRUE(story->pages[1]->ActiveSelf());
    EXPECT_TRUE(Items().back()->storyImage->transform()->Parent()->gameObject()->ActiveSelf());
    float t = SecondsUntilMenu(10);
    EXPECT_GT(t, 3.0f) << "no tap: the last block waits its three seconds";
    // Needed beside the time check, because a wait that ran into its limit would also be longer
    // than 3 s.
    EXPECT_EQ(Current(), "Menu");
}

TEST_F(StoryScene, ATapWhileTypingDoesNotShortenTheBlock) {
    Build({StoryPage{0, {StoryData{{}, std::string(100, 'y'), false}}}});
    Frames(75 + 10, 0.01f);
    Tap();
    // With the frame inside Tap this makes 181 frames, so the 100 characters are complete at 1.75
    // s and the wait has just begun. The early tap must not be remembered and cut that wait short.
    Frames(95, 0.01f);
    EXPECT_EQ(Items()[0]->storyTextMesh->text.size(), 100u);
    EXPECT_FALSE(Items()[0]->IsClick());
    EXPECT_GT(SecondsUntilMenu(10), 3.0f);
}

}  // namespace
