/*
 * Fills the boot bar while the next scene loads in the background, and finds templates, images and
 * sprites by name. MainLoader holds the scene back until the bar has run its time. The two
 * controllers keep one live instance each, set in Awake, and their lookups return an empty result
 * on failure, so callers must check it. SpriteAtlasHandler needs neither controller: it loads its
 * own atlas.
 */
#include "game_flow/Boot.hpp"

#include <algorithm>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "game_flow/GameLogger.hpp"

namespace game {

void MainLoader::Awake() {
    if (auto* bar = loaderFillBar.Get()) bar->fillAmount = 0;
}

void MainLoader::Start() { StartRoutine(Load()); }

engine::Routine MainLoader::Load() {
    auto op = engine::World::Current().LoadSceneAsync(sceneName);
    // Holds the loaded scene back, so that it can't replace this screen before the bar is done.
    op->allowSceneActivation = false;
    // 101 steps of 0.01 s, read off the elapsed time: a wait per step would round
    // each one up to a whole frame and stretch the bar well past its second.
    constexpr int kSteps = 100;
    constexpr float kStepSeconds = 0.01f;
    const float start = engine::Time::time;
    for (;;) {
        float elapsed = engine::Time::time - start;
        // The small addition saves a step when rounding leaves the quotient just under a whole
        // number. At 0.5 s the step is 50, which with barShare 1 fills half the bar; the cap holds
        // step 100.
        int step = std::min(kSteps, static_cast<int>(elapsed / kStepSeconds + 1e-4f));
        if (auto* bar = loaderFillBar.Get()) bar->fillAmount = barShare * step / static_cast<float>(kSteps);
        // Ends at about 1.01 s, one step length after the bar reaches its share.
        if (elapsed + 1e-4f >= (kSteps + 1) * kStepSeconds) break;
        co_await engine::NextFrame();
    }
    while (!op->isDone) {
        op->allowSceneActivation = true;
        co_await engine::NextFrame();
    }
}

namespace {
std::string JoinedPath(const std::string& folder, const std::string& name) { return folder + "/" + name; }
}  // namespace

void AssetController::Awake() {
    AssetController* live = _instance.Get();
    // A second instance removes its whole game object and leaves the first one registered.
    if (live && live != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<AssetController>(this);
}

std::shared_ptr<const engine::Template> AssetController::GetResource(const std::string& folder, const std::string& objectName) {
    std::string path = JoinedPath(folder, objectName);
    // Names come from data that remote settings can change: never let one leave the content folder.
    std::shared_ptr<const engine::Template> t;
    // A name that fails the check is never loaded; it ends in the same "not found" log and null
    // result as a missing asset.
    if (engine::Assets::IsSafePath(folder) && engine::Assets::IsSafeName(objectName)) {
        try {
            t = engine::Assets::LoadTemplate(path);
        } catch (const std::exception& e) {
            // A load that throws logs its own reason first, then the path below.
            GameLogger::LogError(e.what());
        }
    }
    if (!t) GameLogger::LogError("Resource not found : " + path);
    return t;
}

std::shared_ptr<const engine::Template> AssetController::GetWeaponObject(const std::string& weaponName) {
    return GetResource(weaponsPath, weaponName);
}

std::shared_ptr<engine::Image> AssetController::GetResourceSprite(const std::string& folder, const std::string& objectName) {
    std::string path = JoinedPath(folder, objectName);
    std::shared_ptr<engine::Image> img;
    if (engine::Assets::IsSafePath(folder) && engine::Assets::IsSafeName(objectName)) {
        try {
            img = engine::Assets::LoadImage(path);
        } catch (const std::exception& e) {
            GameLogger::LogError(e.what());
        }
    }
    if (!img) GameLogger::LogError("Resource not found : " + path);
    return img;
}

std::shared_ptr<engine::Image> AssetController::GetResourceSprite(const std::string& scopeName) {
    return GetResourceSprite(scopesPath, scopeName);
}

void SpriteAtlasController::Awake() {
    SpriteAtlasController* live = _instance.Get();
    if (live && live != this) {
        engine::Destroy(gameObject());
        return;
    }
    _instance = engine::Ref<SpriteAtlasController>(this);
    // With an empty or rejected path the atlas stays null, and GetSprite then returns nothing for
    // every name.
    if (!spriteAtlas.empty() && engine::Assets::IsSafePath(spriteAtlas)) _atlas = engine::SpriteAtlas::Load(spriteAtlas);
}

std::optional<engine::Sprite> SpriteAtlasController::GetSprite(const std::string& spriteName) const {
    if (!_atlas) return std::nullopt;
    return _atlas->GetSprite(spriteName);
}

void SpriteAtlasHandler::Awake() {
    auto* image = GetComponent<engine::UiImage>();
    // On any failure here or below, the image keeps the sprite it already has.
    if (!image || atlas.empty() || !engine::Assets::IsSafePath(atlas)) return;
    if (auto a = engine::SpriteAtlas::Load(atlas))
        if (auto s = a->GetSprite(spriteName)) image->SetSprite(*s);
}

}  // namespace game
