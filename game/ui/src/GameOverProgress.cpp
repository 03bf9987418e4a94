#include "game_ui/GameOverPanel.hpp"

namespace game {

// No store in this build: no progress item.
GameOverProgressTrack DefaultProgressTrack() { return {}; }

}  // namespace game
