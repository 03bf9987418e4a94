/*
 * Applies a level's look and its enemy car count when the level starts. LevelSkybox finds the
 * tagged light in Awake, then Start copies its settings into the global render settings and that
 * light.
 */
#include "game_levels/LevelObjects.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Transform.hpp"

namespace game {

void LevelSkybox::Awake() {
    if (engine::GameObject* sun = engine::GameObject::FindWithTag("DirectionalLight"))
        _directionalLight = engine::Ref<engine::Light>(sun->GetComponent<engine::Light>());
}

void LevelSkybox::Start() {
    using engine::RenderSettings;
    RenderSettings::ambientMode = ambientMode;
    RenderSettings::ambientLight = ambientColor;
    RenderSettings::fog = isFog;
    RenderSettings::fogDensity = fogIntensity;
    // An alpha of 0 means the colour is not set: the current render setting stays. The same holds
    // for the two sky colours below.
    if (fogColor.a > 0) RenderSettings::fogColor = fogColor;
    if (skyColor.a > 0) RenderSettings::skyColor = skyColor;
    if (skyHorizonColor.a > 0) RenderSettings::skyHorizonColor = skyHorizonColor;
    if (engine::Light* sun = _directionalLight.Get()) {
        sun->color = sunColor;
        sun->intensity = sunIntensity;
        sun->transform()->SetRotation(engine::Math::Euler(sunRotation));
        RenderSettings::sun = engine::Ref<engine::Light>(sun);
    }
}

void VehicleLevelProperty::Start() {
    // Does nothing unless both the callback and the spawner are set.
    if (applyEnemyCarsCount && spawner) applyEnemyCarsCount(spawner.Get(), enemyCarsCount);
}

}  // namespace game
