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

// When `panel` is the store, decides one tap (through `tap`) and returns true.
// It buys the centred item when its buy button shows a price within the
// balance, else moves the list on, else turns to the next tab; once every
// page has been walked it only waits.
bool StoreBotStep(game::BasePanel* panel, const std::function<void(engine::UiRect*)>& tap);

}  // namespace longshot
