#pragma once
// The story screen: pages of illustrated text blocks. Each block's picture
// fades in while its text is typed letter by letter; a tap or a pause moves on;
// after the last page the menu comes back.
#include <string>
#include <vector>

#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_ui/Controls.hpp"
#include "engine_ui/Graphics.hpp"
#include "game_ui/BasePanel.hpp"

namespace game {

class StoryData {
public:
    engine::Sprite storeSprite;  // may be empty
    std::string storyText;
    bool portrait = false;  // the portrait block instead of the landscape one
};

class StoryPage {
public:
    int alignment = 0;  // not used by the sequence
    std::vector<StoryData> storyData;
};

class StoryItem : public engine::Component {
public:
    engine::Ref<engine::UiImage> storyImage;
    engine::Ref<engine::UiText> storyTextMesh;

    // Shows one block; the routine ends when the block is done.
    engine::Routine InitStoryPart(std::string storyText, engine::Sprite storeSprite, bool portrait);

    float CurrentAlpha() const { return _currentAlpha; }
    bool TextComplete() const { return _typed; }
    bool IsClick() const { return _isClick; }
    const char* TypeName() const override { return "StoryItem"; }

private:
    engine::Routine Fade();
    float _currentAlpha = 0;
    bool _isClick = false;
    bool _typed = false;
    float _timer = 0;
    float _delay = 3;
};

class StoryPanel : public BasePanel {
public:
    engine::Ref<engine::UiRect> storyPageHolder;
    engine::Ref<engine::GameObject> storyItemLandscape;  // hidden block templates
    engine::Ref<engine::GameObject> storyItemPortrait;
    engine::Ref<engine::GameObject> storyPageTemplate;   // hidden page template
    std::vector<engine::Ref<engine::GameObject>> pages;
    std::vector<StoryPage> storyPages;
    float blockGap = 30;  // between the blocks of a page

    void Init() override;
    void OpenStory();

    bool IsPlaying() const { return _playing; }
    int PagesShown() const { return static_cast<int>(pages.size()); }
    // "TAP TO CONTINUE" at the foot of the screen while a typed block waits for a tap.
    engine::UiText* TapHint() const { return _tapHint.Get(); }
    void Update() override;
    const char* TypeName() const override { return "StoryPanel"; }

private:
    engine::Routine ShowStories();
    bool _playing = false;
    engine::Ref<StoryItem> _current;
    engine::Ref<engine::UiText> _tapHint;
};

}  // namespace game

namespace game {

// The menu's story button: opens the story screen and starts the story.
class StoryButton : public engine::Component {
public:
    void Start() override;
    void Run();
    const char* TypeName() const override { return "StoryButton"; }

private:
    bool _wired = false;
};

}  // namespace game
