#pragma once
// The debug view: the debug key (backquote, or F1 in a window) shows a small panel with
// the frame rate, the scene, the level and the character's state. Kept across
// scene loads so it stays open while levels reload.
#include <functional>
#include <string>

#include "engine_core/World.hpp"

namespace longshot {

class DebugViewSystem : public engine::System {
public:
    // Extra lines (the renderer's statistics in a window).
    explicit DebugViewSystem(std::function<std::string()> extra = {}) : _extra(std::move(extra)) {}
    int Order() const override { return 50; }  // after the input latch, before the UI builds its list
    void BeforeUpdate() override;
    bool Visible() const { return _visible; }
    void Toggle() { Show(!_visible); }
    // The panel's text as last shown (for tests).
    const std::string& Text() const { return _text; }

private:
    void Show(bool visible);
    std::string Compose() const;

    std::function<std::string()> _extra;
    engine::Ref<engine::GameObject> _panel;
    bool _visible = false;
    float _sinceRefresh = 0;
    float _frameTimeAverage = 1.0f / 60.0f;
    std::string _text;
};

}  // namespace longshot
