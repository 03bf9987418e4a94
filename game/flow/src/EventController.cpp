/*
 * Registers the first hub to wake as the shared instance; a later one destroys its own game
 * object.
 */
#include "game_flow/EventController.hpp"

#include "engine_core/GameObject.hpp"

namespace game {

void BaseEventController::Awake() {
    BaseEventController* live = _instance.Get();
    if (live && live != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<BaseEventController>(this);
}

}  // namespace game
