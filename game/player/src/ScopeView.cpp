#include "game_player/ScopeView.hpp"

#include "game_flow/EventController.hpp"

namespace game {

void ScopeReloadGauge::Start() {
    if (!gauge) gauge = engine::Ref<engine::UiImage>(GetComponent<engine::UiImage>());
    if (_subscribed) return;
    if (EventController* hub = EventController::Instance()) {
        _subscribed = true;
        hub->OnReloadTimerEvent.Add(this, [this](float v) {
            _value = v;
            if (gauge) gauge->fillAmount = v;
        });
    }
}

}  // namespace game
