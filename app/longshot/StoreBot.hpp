#pragma once
// The screen bot's turn on the store: buys what it can afford, page by page.
#include <functional>

namespace engine {
class UiRect;
}
namespace game {
class BasePanel;
}

namespace longshot {

// The screen bot's turns on the store. It buys the centred item when its buy
// button shows a price within the balance, else moves the list on, else turns
// to the next tab. Once every page has been walked it goes back to the weapons
// and upgrades the one in use while the balance covers the next upgrade; then
// it only waits.
class StoreBot {
public:
    // When `panel` is the store, decides one tap (through `tap`) and returns true.
    bool Step(game::BasePanel* panel, const std::function<void(engine::UiRect*)>& tap);

private:
    bool _upgrading = false;
};

}  // namespace longshot
