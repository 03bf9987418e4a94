/*
 * Builds a banner across the top of the screen and keeps its text up to date. Each BeforeUpdate
 * puts together the lines that apply now, from the timed notice, the lasting warning and the state
 * of the unsaved writes, and calls Show only when the result differs from `_text`. Show creates
 * the panel on the first non-empty text, reuses it afterwards, and hides it when no line is left.
 */
#include "NoticeView.hpp"

#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/Time.hpp"
#include "engine_platform/SettingsStore.h"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"

namespace longshot {

using namespace engine;

void NoticeViewSystem::BeforeUpdate() {
    // Unscaled time, so slow motion neither stretches the notice nor delays the retries.
    _elapsed += Time::unscaledDeltaTime;
    _sinceCheck += Time::unscaledDeltaTime;
    // `_sinceCheck` starts at 1, so the first call checks at once and later ones about once a
    // second; in between, `_unsaved` keeps its last answer.
    if (_sinceCheck >= 1.0f) {
        _sinceCheck = 0;
        // A write the store refused is tried again here even when the game writes nothing new.
        _unsaved = Prefs::Status().unsavedWrites > 0 && !Prefs::RetryUnsaved();
    }
    std::string text;
    auto line = [&](const std::string& s) {
        if (!s.empty()) text += (text.empty() ? "" : "\n") + s;
    };
    if (_elapsed < kNoticeSeconds) line(_notice);
    line(_warning);
    if (_unsaved) line("Progress isn't saved yet: the device refused the last save. Trying again...");
    if (text != _text) Show(text);
}

void NoticeViewSystem::Show(const std::string& text) {
    _text = text;
    if (text.empty()) {
        if (GameObject* p = _panel.Get()) p->SetActive(false);
        return;
    }
    if (!_panel) {
        GameObject* root = GameObject::Create("SaveNotice");
        root->DontDestroyOnLoad();
        auto* canvas = root->AddComponent<Canvas>();
        canvas->sortOrder = 1100;  // over every panel and the debug view
        GameObject* box = GameObject::Create("Panel", root->transform());
        auto* rect = box->AddComponent<UiRect>();
        rect->anchorMin = Vec2(0.1f, 1);
        rect->anchorMax = Vec2(0.9f, 1);
        rect->pivot = Vec2(0.5f, 1);
        rect->anchoredPosition = Vec2(0, -24);
        rect->sizeDelta = Vec2(0, 150);
        auto* bg = box->AddComponent<UiImage>();
        bg->color = Color{0.45f, 0.08f, 0.06f, 0.9f};
        bg->raycastTarget = false;
        GameObject* labelObject = GameObject::Create("Text", box->transform());
        auto* labelRect = labelObject->AddComponent<UiRect>();
        labelRect->anchorMin = Vec2(0, 0);
        labelRect->anchorMax = Vec2(1, 1);
        labelRect->sizeDelta = Vec2(-40, -24);
        auto* label = labelObject->AddComponent<UiText>();
        label->fontSize = 30;
        label->color = Color{1, 0.96f, 0.9f, 1};
        label->alignment = TextAnchor::MiddleCenter;
        label->bestFit = true;
        label->minFontSize = 14;
        label->richText = false;
        _panel = Ref<GameObject>(root);
    }
    _panel->SetActive(true);
    // As tall as its lines: the lasting warning alone stays a thin strip over play.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // One line gives 36 + 56 = 92, two give 148, and three would give 204 but stop at 200. Zero
    // width leaves the box at the span of its anchors, 80% of the canvas.
    for (Transform* box : _panel->transform()->Children())
        if (auto* rect = box->gameObject()->GetComponent<UiRect>()) rect->sizeDelta = Vec2(0, std::min(200.0f, 36.0f + 56.0f * lines));
    if (auto* label = _panel->GetComponentInChildren<UiText>(true)) label->text = text;
}

}  // namespace longshot
