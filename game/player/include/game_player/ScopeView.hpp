#pragma once
// The scope overlay's reload gauge: a filled image that follows the reload.
#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_ui/Graphics.hpp"

namespace game {

class ScopeReloadGauge : public engine::Component {
public:
    engine::Ref<engine::UiImage> gauge;  // the object's own image when empty

    void Start() override;
    float Value() const { return _value; }
    const char* TypeName() const override { return "ScopeReloadGauge"; }

private:
    float _value = 1;
    bool _subscribed = false;
};

}  // namespace game
