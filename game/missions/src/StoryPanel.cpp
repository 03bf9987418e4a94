/*
 * Plays an illustrated story inside a UI panel, page by page, then returns to the menu. The button
 * handler opens the panel and calls OpenStory, which starts the ShowStories routine; that lays out
 * and scales a page, and awaits InitStoryPart for one block before building the next. A block
 * types its text, then waits for a tap or a timeout. Meanwhile Update reads _playing and the block
 * held in _current to decide whether the tap hint shows. Init hides the templates that get cloned
 * and creates that hint.
 */
#include "game_missions/StoryPanel.hpp"

#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "game_ui/UIController.hpp"

namespace game {

// Adds frame time to the alpha, so the picture takes about a second to appear at any frame rate.
// The sum can pass 1 on the last step, hence the clamp, and the image is fetched again each frame
// because it may go away between frames.
engine::Routine StoryItem::Fade() {
    engine::UiImage* image = storyImage.Get();
    engine::Ref<engine::UiImage> ref(image);
    while (_currentAlpha < 1) {
        _currentAlpha += engine::Time::deltaTime;
        if (engine::UiImage* i = ref.Get()) i->color.a = std::min(_currentAlpha, 1.0f);
        co_await engine::NextFrame();
    }
}

// Text and sprite come by value so that the routine owns them across its waits.
engine::Routine StoryItem::InitStoryPart(std::string storyText, engine::Sprite storeSprite, bool /*portrait*/) {
    engine::UiText* text = storyTextMesh.Get();
    if (text) text->SetText("");
    engine::UiImage* image = storyImage.Get();
    if (storeSprite && image) {
        image->SetSprite(storeSprite);
        image->color.a = 0;
        _currentAlpha = 0;
        // Started but not awaited, so the picture fades in while the text is being typed.
        StartRoutine(Fade());
    } else {
        if (image)
            if (engine::Transform* frame = image->transform()->Parent()) frame->gameObject()->SetActive(false);
        _currentAlpha = 1;
    }
    // Typed one character (a whole UTF-8 sequence) per step.
    std::string shown;
    for (std::size_t i = 0; i < storyText.size();) {
        // The lead byte gives the sequence length: 0xC3 starts a two-byte character, so both bytes
        // are added in one step. If the text is cut off inside a sequence, substr returns what is
        // left and i passes the end.
        std::size_t len = 1;
        unsigned char c = static_cast<unsigned char>(storyText[i]);
        if (c >= 0xF0) len = 4;
        else if (c >= 0xE0) len = 3;
        else if (c >= 0xC0) len = 2;
        shown += storyText.substr(i, len);
        i += len;
        if (engine::UiText* t = storyTextMesh.Get()) t->SetText(shown);
        co_await engine::Seconds(0.005f);
    }
    _typed = true;
    // Taps are polled only in this loop. The flag is tested at the top, so a tap ends the block on
    // the next frame, after a further 0.15 seconds.
    while (true) {
        if (_isClick) {
            co_await engine::Seconds(0.15f);
            co_return;
        }
        _timer += engine::Time::deltaTime;
        if (_timer >= _delay) _isClick = true;
        if (engine::Input::GetPointerDown()) _isClick = true;
        co_await engine::NextFrame();
    }
}

void StoryPanel::Init() {
    BasePanel::Init();
    for (engine::GameObject* proto : {storyItemLandscape.Get(), storyItemPortrait.Get(), storyPageTemplate.Get()})
        if (proto) proto->SetActive(false);
    if (!_tapHint) {
        engine::GameObject* go = engine::GameObject::Create("TapHint", transform());
        auto* r = go->AddComponent<engine::UiRect>();
        r->anchorMin = {0.5f, 0};
        r->anchorMax = {0.5f, 0};
        r->anchoredPosition = {0, 260};  // above the banner's strip
        r->sizeDelta = {700, 60};
        auto* text = go->AddComponent<engine::UiText>();
        text->SetText("TAP TO CONTINUE");
        text->fontSize = 34;
        text->bold = true;
        text->alignment = engine::TextAnchor::MiddleCenter;
        text->color = engine::Color{0.68f, 0.72f, 0.78f, 1};
        text->raycastTarget = false;
        _tapHint = engine::Ref<engine::UiText>(text);
    }
    _tapHint->gameObject()->SetActive(false);
}

void StoryPanel::Update() {
    // Only once the text is all there: a tap while typing does nothing.
    const StoryItem* item = _current.Get();
    const bool waiting = _playing && item && item->TextComplete() && !item->IsClick();
    if (engine::UiText* hint = _tapHint.Get(); hint && hint->gameObject()->ActiveSelf() != waiting) hint->gameObject()->SetActive(waiting);
}

void StoryPanel::OpenStory() {
    // An earlier run is stopped first, or two ShowStories routines would add pages and move
    // _current at the same time.
    StopAllRoutines();
    _playing = true;
    StartRoutine(ShowStories());
}

engine::Routine StoryPanel::ShowStories() {
    co_await engine::Seconds(0.75f);
    for (std::size_t p = 0; p < storyPages.size(); ++p) {
        // This reference lives across the waits, so storyPages must not be resized while a story
        // plays.
        const StoryPage& page = storyPages[p];
        engine::GameObject* pageObject = nullptr;
        engine::Transform* holder = storyPageHolder ? storyPageHolder->transform() : transform();
        if (engine::GameObject* proto = storyPageTemplate.Get()) pageObject = engine::SceneLoader::Clone(proto, holder);
        if (!pageObject) pageObject = engine::GameObject::Create("StoryPage", holder);
        pageObject->SetName("StoryPage" + std::to_string(p + 1));
        pageObject->SetActive(true);
        pages.emplace_back(pageObject);
        engine::Ref<engine::GameObject> pageRef(pageObject);
        // Blocks go in a column, or side by side when that shows them bigger; the page is
        // centred and shrunk to fit its holder.
        auto sizeOf = [](engine::GameObject* proto) {
            auto* r = proto ? proto->GetComponent<engine::UiRect>() : nullptr;
            return r ? r->sizeDelta : engine::Vec2{0, 0};
        };
        engine::Vec2 sum{0, 0}, most{0, 0};
        for (const StoryData& data : page.storyData) {
            engine::Vec2 sz = sizeOf(data.portrait ? storyItemPortrait.Get() : storyItemLandscape.Get());
            sum += sz;
            most = glm::max(most, sz);
        }
        const float gaps = blockGap * std::max(0, static_cast<int>(page.storyData.size()) - 1);
        engine::Vec2 room{0, 0};
        if (auto* r = pageObject->GetComponent<engine::UiRect>()) room = {r->LocalRect().width, r->LocalRect().height};
        // Gives the largest scale, at most 1, at which w by h fits. A 400 by 900 column in a 1000
        // by 600 room gives min(1, 2.5, 0.67) = 0.67; a room without size gives 1.
        auto fit = [&](float w, float h) { return room.x > 0 && room.y > 0 ? std::min({1.0f, room.x / w, room.y / h}) : 1.0f; };
        const float columnScale = fit(most.x, sum.y + gaps), rowScale = fit(sum.x + gaps, most.y);
        // The row must win by more than 5 percent: against a column at 0.60, a row at 0.62 loses
        // and one at 0.64 wins.
        const bool sideBySide = rowScale > columnScale * 1.05f;
        const float scale = sideBySide ? rowScale : columnScale;
        pageObject->transform()->SetLocalScale({scale, scale, 1});
        // The extent is in unscaled units, so the room is divided by the scale before centring.
        const engine::Vec2 extent = sideBySide ? engine::Vec2{sum.x + gaps, most.y} : engine::Vec2{most.x, sum.y + gaps};
        // Block rectangles hang from the page's top centre.
        float x = -extent.x / 2, y = -std::max(0.0f, (room.y / scale - extent.y) / 2);
        for (const StoryData& data : page.storyData) {
            engine::GameObject* proto = data.portrait ? storyItemPortrait.Get() : storyItemLandscape.Get();
            engine::GameObject* parent = pageRef.Get();
            if (!proto || !parent) break;
            engine::GameObject* block = engine::SceneLoader::Clone(proto, parent->transform());
            if (!block) continue;
            if (auto* r = block->GetComponent<engine::UiRect>()) {
                if (sideBySide) {
                    // Centres a shorter block in the row: in a row 400 high, a block of 300 starts
                    // 50 lower.
                    r->anchoredPosition = {x + r->sizeDelta.x / 2, y - (extent.y - r->sizeDelta.y) / 2};
                    x += r->sizeDelta.x + blockGap;
                } else {
                    r->anchoredPosition = {0, y};
                    y -= r->sizeDelta.y + blockGap;
                }
            }
            block->SetActive(true);
            auto* item = block->GetComponent<StoryItem>();
            if (!item) continue;
            _current = engine::Ref<StoryItem>(item);
            co_await item->InitStoryPart(data.storyText, data.storeSprite, data.portrait);
            co_await engine::Seconds(0.25f);
        }
        co_await engine::Seconds(0.5f);
        if (p + 1 == storyPages.size()) {
            co_await engine::Seconds(1.75f);
            _playing = false;
            if (BaseUIController* ui = BaseUIController::Instance()) ui->OpenUIPanel("Menu");
        } else if (engine::GameObject* g = pageRef.Get()) {
            g->SetActive(false);
        }
    }
    // With no pages the loop is skipped, and this line alone clears the flag set in OpenStory.
    _playing = false;
}

}  // namespace game

namespace game {

void StoryButton::Start() {
    // Keeps a second Start from adding the handler again, which would call Run twice per click.
    if (_wired) return;
    if (auto* button = GetComponent<engine::UiButton>()) {
        button->onClick.Add(this, [this] { Run(); });
        _wired = true;
    }
}

void StoryButton::Run() {
    BaseUIController* ui = BaseUIController::Instance();
    if (!ui) return;
    ui->OpenUIPanel("Story");
    // The panel has to be opened before CurrentPanel is asked. The cast gives null when another
    // panel is current, and then no story starts.
    if (auto* story = dynamic_cast<StoryPanel*>(ui->CurrentPanel())) story->OpenStory();
}

}  // namespace game
