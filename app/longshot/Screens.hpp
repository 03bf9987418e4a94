#pragma once
// Headless play of the screens around the levels: open one screen at start
// (--panel) and a bot that plays it through the same taps a player makes
// (claims the daily gift, closes its popup, taps through the story, takes the
// first open contract).
#include <string>

#include "StoreBot.hpp"
#include "engine_math/Glm.hpp"

namespace engine {
class UiRect;
}

namespace longshot {

// Opens a panel by name once the game scene's interface is up, as its menu button would.
class ScreenOpener {
public:
    explicit ScreenOpener(std::string panel, int mission = 0) : _panel(std::move(panel)), _mission(mission) {}
    // Call once per frame after World::Frame; true once the panel was opened.
    bool Step();
    bool Opened() const { return _opened; }

private:
    std::string _panel;
    int _mission = 0;  // > 0: then start this contract, as a tap on its card
    bool _opened = false;
};

class ScreenBot {
public:
    // Decides this frame's pointer events; call before World::Frame.
    void Step();
    int Taps() const { return _taps; }

private:
    void TapAt(engine::UiRect* rect);
    StoreBot _store;
    bool _down = false;
    float _wait = 0;
    int _taps = 0;
    engine::Vec2 _at{0, 0};
};

}  // namespace longshot
