#pragma once
// The boot screen and the art lookups by name.
#include <memory>
#include <optional>
#include <string>

#include "engine_core/Object.hpp"
#include "engine_core/Routine.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_ui/Graphics.hpp"

namespace game {

// Loads "GameScene" behind a bar that fills in 101 steps of 0.01 s (by elapsed time).
class MainLoader : public engine::Component {
public:
    engine::Ref<engine::UiImage> loaderFillBar;
    std::string sceneName = "GameScene";
    // How much of the start's bar this screen fills: the game scene's loading
    // screen, in the same look, runs the bar on from there to full.
    float barShare = 1;

    void Awake() override;
    void Start() override;
    const char* TypeName() const override { return "MainLoader"; }

private:
    engine::Routine Load();
};

// Weapon models and scope pictures by skin name.
class AssetController : public engine::Component {
public:
    static AssetController* Instance() { return _instance.Get(); }
    std::string weaponsPath = "Weapons";
    std::string scopesPath = "Scopes";

    // The template at folder + "/" + objectName, or none ("Resource not found : " + path).
    std::shared_ptr<const engine::Template> GetResource(const std::string& folder, const std::string& objectName);
    std::shared_ptr<const engine::Template> GetWeaponObject(const std::string& weaponName);
    std::shared_ptr<engine::Image> GetResourceSprite(const std::string& folder, const std::string& objectName);
    std::shared_ptr<engine::Image> GetResourceSprite(const std::string& scopeName);

    void Awake() override;
    const char* TypeName() const override { return "AssetController"; }

private:
    static inline engine::Ref<AssetController> _instance;
};

// Pictures from one sprite atlas by name.
class SpriteAtlasController : public engine::Component {
public:
    static SpriteAtlasController* Instance() { return _instance.Get(); }
    std::string spriteAtlas;  // content path of the atlas

    std::optional<engine::Sprite> GetSprite(const std::string& spriteName) const;

    void Awake() override;
    const char* TypeName() const override { return "SpriteAtlasController"; }

private:
    static inline engine::Ref<SpriteAtlasController> _instance;
    std::shared_ptr<engine::SpriteAtlas> _atlas;
};

// Sets its object's image from an atlas by name when created.
class SpriteAtlasHandler : public engine::Component {
public:
    std::string atlas;
    std::string spriteName;
    void Awake() override;
    const char* TypeName() const override { return "SpriteAtlasHandler"; }
};

}  // namespace game
