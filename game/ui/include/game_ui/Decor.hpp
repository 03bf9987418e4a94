#pragma once
// Small decorative motions and the button actions of the scene description.
#include <string>

#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_tween/Ease.hpp"
#include "engine_ui/Layout.hpp"

namespace game {

// Scale pulse on unscaled time (keeps moving while the game is frozen).
class UIAnimation : public engine::Component {
public:
    engine::Ref<engine::UiRect> animationObject;  // the object's own rectangle when empty
    float scaleFactor = 0.75f;
    engine::Ease tweenType = engine::Ease::InOutSine;
    float delayTime = 0;
    float time = 0.5f;
    bool isPingPongLoop = true;
    int loopTimes = 1;

    void Start() override;
    void OnDestroy() override;
    int TweenId() const { return _tweenId; }
    const char* TypeName() const override { return "UIAnimation"; }

private:
    int _tweenId = -1;
};

// A badge that turns and breathes between two scales.
class UIRotater : public engine::Component {
public:
    float rotationSpeed = 2.5f;
    float minScale = 0.95f;
    float maxScale = 1.95f;
    float scaleSpeed = 0.1f;

    void Start() override;
    void Update() override;
    float CurrentScale() const { return _currentScale; }
    const char* TypeName() const override { return "UIRotater"; }

private:
    bool _toBig = true;
    float _currentScale = 1;
};

enum class UiActionType { OpenPanel = 0, BackPanel = 1, OpenPopup = 2, ClosePopups = 3, StartStoryLevel = 4 };

// Binds the button on its object to a UI action set in the scene description.
class UiAction : public engine::Component {
public:
    UiActionType action = UiActionType::OpenPanel;
    std::string argument;  // panel or popup name

    void Start() override;
    void Run() const;
    const char* TypeName() const override { return "UiAction"; }

private:
    bool _wired = false;
};

}  // namespace game
