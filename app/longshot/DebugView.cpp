/*
 * Keeps a text panel over the game that can be switched on and off during play. BeforeUpdate feeds
 * the frame-time average, reads the debug key and, while the panel is shown, has Compose rebuild
 * the text about four times a second. Show builds the panel's objects when they are missing and
 * otherwise only switches them on or off. Since _panel can turn empty when its object is
 * destroyed, it is tested before use.
 */
#include "DebugView.hpp"

#include <cstdio>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_input/Input.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/Character.hpp"

namespace longshot {

using namespace engine;

void DebugViewSystem::BeforeUpdate() {
    float dt = Time::unscaledDeltaTime;
    // Each frame moves the average a tenth of the way: a jump from 16 ms to 36 ms shows as 18 ms
    // at first. It runs while hidden too, so the figure has settled when the panel opens.
    if (dt > 0) _frameTimeAverage += (dt - _frameTimeAverage) * 0.1f;
    if (Input::GetDebugKeyDown()) Show(!_visible);
    if (!_visible) return;
    if (!_panel) Show(true);  // recreated if something destroyed it
    _sinceRefresh += dt;
    // Show clears _text, so a panel just opened is filled at once instead of after a quarter
    // second.
    if (_sinceRefresh < 0.25f && !_text.empty()) return;
    _sinceRefresh = 0;
    _text = Compose();
    if (GameObject* p = _panel.Get())
        if (auto* label = p->GetComponentInChildren<UiText>(true)) label->text = _text;
}

void DebugViewSystem::Show(bool visible) {
    _visible = visible;
    if (!visible) {
        if (GameObject* p = _panel.Get()) p->SetActive(false);
        return;
    }
    if (!_panel) {
        GameObject* root = GameObject::Create("DebugView");
        root->DontDestroyOnLoad();
        auto* canvas = root->AddComponent<Canvas>();
        canvas->sortOrder = 1000;
        GameObject* box = GameObject::Create("Panel", root->transform());
        auto* rect = box->AddComponent<UiRect>();
        rect->anchorMin = rect->anchorMax = Vec2(0, 1);
        rect->pivot = Vec2(0, 1);
        rect->anchoredPosition = Vec2(20, -20);
        rect->sizeDelta = Vec2(520, 330);
        auto* bg = box->AddComponent<UiImage>();
        bg->color = Color{0.05f, 0.07f, 0.09f, 0.78f};
        // The background must not catch pointer rays, or it would take taps meant for the game
        // below.
        bg->raycastTarget = false;
        GameObject* labelObject = GameObject::Create("Text", box->transform());
        auto* labelRect = labelObject->AddComponent<UiRect>();
        labelRect->anchorMin = Vec2(0, 0);
        labelRect->anchorMax = Vec2(1, 1);
        // The anchors stretch over the whole box, so this is a difference from its size: 520 - 28
        // by 330 - 24 gives 492 by 306.
        labelRect->sizeDelta = Vec2(-28, -24);
        auto* label = labelObject->AddComponent<UiText>();
        label->fontSize = 30;
        label->color = Color{0.95f, 0.91f, 0.84f, 1};
        label->alignment = TextAnchor::UpperLeft;
        label->bestFit = true;
        label->minFontSize = 12;
        _panel = Ref<GameObject>(root);
    }
    _panel->SetActive(true);
    _text.clear();
}

std::string DebugViewSystem::Compose() const {
    char buf[512];
    float ms = _frameTimeAverage * 1000.0f;
    // snprintf cuts the text at the buffer's end, so a long scene name can't overflow it.
    std::snprintf(buf, sizeof buf, "<b>DEBUG</b>\n%.0f fps (%.1f ms)\nscene %s, %zu objects\ntime scale %.2f, game %.1f s",
                  ms > 0 ? 1000.0f / ms : 0.0f, ms, World::Current().ActiveSceneName().c_str(), World::Current().ObjectCount(),
                  Time::timeScale, Time::time);
    std::string out = buf;
    if (auto* lc = game::BaseLevelController::Instance()) out += "\nlevel " + std::to_string(lc->CurrentLevel());
    if (auto* gm = game::GameManager::Instance())
        out += std::string(gm->isGameOver ? ", over" : gm->isGameStart ? ", playing" : ", waiting") +
               ", money " + std::to_string(gm->TotalMoney());
    if (auto* c = World::Current().FindObjectOfType<game::Character>()) {
        const char* state = c->CharacterStateMachine && c->CharacterStateMachine->CurrentState
                                ? c->CharacterStateMachine->CurrentState->Name()
                                : "none";
        // The destination index counts from zero; the panel shows it from one.
        out += "\n" + std::string(state) + ", point " + std::to_string(c->DestinationIndex() + 1) + ", bullets " +
               std::to_string(c->leftBulletCount) + "/" + std::to_string(c->totalBulletCount);
    }
    if (_extra) out += "\n" + _extra();
    return out;
}

}  // namespace longshot
