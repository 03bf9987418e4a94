#include "game_player/ScopeView.hpp"

#include <algorithm>
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "game_flow/EventController.hpp"
#include "game_services/AdsController.hpp"
#include "game_combat/BaseShootable.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/KillText.hpp"
#include "game_player/Character.hpp"

namespace game {

using engine::Vec2;

namespace {
const engine::Color kWarningColor(1.0f, 0.62f, 0.12f, 1);  // amber: apart from the red dot and the blood
}  // namespace

void ScopeReloadGauge::Start() {
    if (!gauge) gauge = engine::Ref<engine::UiImage>(GetComponent<engine::UiImage>());
    if (_subscribed) return;
    if (EventController* hub = EventController::Instance()) {
        _subscribed = true;
        hub->OnReloadTimerEvent.Add(this, [this](float v) {
            _value = v;
            if (gauge) {
                gauge->fillAmount = v;
                // A gauge, not a button: it shows only while the weapon reloads.
                gauge->SetEnabled(v < 1.0f);
            }
        });
    }
    if (gauge) gauge->SetEnabled(_value < 1.0f);
}

void ScopeReloadGauge::Awake() {
    // Hidden from the first drawn frame, before Start has run.
    if (auto* img = gauge ? gauge.Get() : GetComponent<engine::UiImage>()) img->SetEnabled(_value < 1.0f);
}

// ---- pictures

namespace OverlayPictures {
namespace {
std::vector<unsigned char> Paint(int size, const auto& alphaAt) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // -1..1 across the picture, y up
            float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            auto [rgb, a] = alphaAt(u, v);
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = static_cast<unsigned char>(std::clamp(rgb, 0.0f, 1.0f) * 255);
            p[3] = static_cast<unsigned char>(std::clamp(a, 0.0f, 1.0f) * 255);
        }
    return pixels;
}
// Painted when first drawn: a headless run never pays for the pictures.
std::shared_ptr<engine::Image> Make(int size, const char* name, auto alphaAt) {
    return engine::Assets::Painted(size, size, name, [size, alphaAt] { return Paint(size, alphaAt); });
}
float Smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
}  // namespace

float VignetteAlpha(float r) {
    // Soft inside the glass, solid black from the rim outwards (the square's corners).
    return std::max(0.8f * Smooth(0.74f, 0.97f, r), Smooth(0.965f, 0.985f, r));
}

std::shared_ptr<engine::Image> Vignette(int size) {
    return Make(size, "ScopeVignette", [](float u, float v) { return std::pair{0.0f, VignetteAlpha(std::sqrt(u * u + v * v))}; });
}

std::shared_ptr<engine::Image> VignetteBeyond(int size, float from) {
    return Make(size, "ScopeVignetteBeyond", [from](float u, float v) {
        const float r = std::sqrt(u * u + v * v);
        return std::pair{0.0f, r >= from ? VignetteAlpha(r) : 0.0f};
    });
}

std::shared_ptr<engine::Image> UnderVignette(std::shared_ptr<const engine::Image> lens, float scale) {
    const int w = lens ? lens->width : 0, h = lens ? lens->height : 0;
    return engine::Assets::Painted(w, h, "ScopeUnderVignette", [lens, w, h, scale] {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4, 0);
        if (!lens || !engine::Assets::EnsurePixels(*lens) || lens->pixels.size() < pixels.size()) return pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h * 2 - 1;
                // The vignette's cover here as its own picture holds it (a byte).
                const float cover = std::floor(std::clamp(VignetteAlpha(std::sqrt(u * u + v * v) / scale), 0.0f, 1.0f) * 255) / 255;
                const std::size_t k = (static_cast<std::size_t>(y) * w + x) * 4;
                const float a = lens->pixels[k + 3] / 255.0f;
                // Black over the lens picture: what shows of the lens, and of what lies under both.
                const float through = (1 - a) * (1 - cover), alpha = 1 - through;
                for (int c = 0; c < 3; ++c)
                    pixels[k + c] = alpha > 0 ? static_cast<unsigned char>(std::lround(lens->pixels[k + c] * a * (1 - cover) / alpha)) : 0;
                pixels[k + 3] = static_cast<unsigned char>(std::lround(alpha * 255));
            }
        return pixels;
    });
}

std::shared_ptr<engine::Image> HitMarker(int size) {
    return Make(size, "HitMarker", [](float u, float v) {
        // Distance to the two diagonals, strokes only between 35% and 85% of the radius.
        float d = std::min(std::abs(u - v), std::abs(u + v)) * 0.7071f;
        float r = std::sqrt(u * u + v * v);
        float stroke = 1 - Smooth(0.04f, 0.07f, d);
        float span = Smooth(0.33f, 0.38f, r) * (1 - Smooth(0.82f, 0.87f, r));
        float outline = (1 - Smooth(0.08f, 0.12f, d)) * Smooth(0.28f, 0.33f, r) * (1 - Smooth(0.87f, 0.92f, r));
        return std::pair{stroke, std::max(stroke * span, 0.6f * outline)};
    });
}

std::shared_ptr<engine::Image> Arrow(int size, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    return Make(size, "EdgeArrow", [c, s](float x, float y) {
        const float u = x * c + y * s, v = -x * s + y * c;  // into the arrow's own frame
        // A long arrow head with a notched back, pointing to +u, inside the unit circle whichever
        // way it turns (a squat triangle reads as pointing anywhere): tip at (0.85, 0), back
        // corners at (-0.6, +-0.42), the notch reaching u = -0.25.
        float side = std::abs(v) - (0.85f - u) * 0.29f;
        float notch = (u + 0.25f) + std::abs(v) * 0.83f;  // < 0 inside the notch
        float inside = std::max({side, -(u + 0.6f), -notch});
        float fill = 1 - Smooth(-0.04f, 0.0f, inside);
        float edge = 1 - Smooth(0.0f, 0.08f, inside);
        return std::pair{fill, std::max(fill, 0.7f * edge)};
    });
}

std::shared_ptr<engine::Image> Glow(int size) {
    return Make(size, "SoftGlow", [](float u, float v) {
        float r = std::sqrt(u * u + v * v);
        float a = 1 - Smooth(0.0f, 1.0f, r);
        return std::pair{1.0f, a * a};
    });
}

std::shared_ptr<engine::Image> Shell(int size) {
    return engine::Assets::Painted(size, size, "ShellCase", [size] {
        auto pixels = Paint(size, [](float u, float v) {
            // Body from u = -0.8 to 0.35, a narrower neck to 0.8, rounded shading across.
            float half = u < 0.35f ? 0.26f : 0.14f;
            float inside = std::max(std::abs(v) - half, std::max(-0.8f - u, u - 0.8f));
            float a = 1 - Smooth(-0.03f, 0.02f, inside);
            float shade = 0.75f + 0.25f * (1 - std::abs(v) / 0.26f);
            return std::pair{shade, a};
        });
        // Brass: tint the grey.
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            float g = pixels[i] / 255.0f;
            pixels[i] = static_cast<unsigned char>(std::min(255.0f, 235 * g));
            pixels[i + 1] = static_cast<unsigned char>(std::min(255.0f, 180 * g));
            pixels[i + 2] = static_cast<unsigned char>(std::min(255.0f, 80 * g));
        }
        return pixels;
    });
}

std::shared_ptr<engine::Image> Disc(int size) {
    return Make(size, "SoftDisc", [](float u, float v) {
        float r = std::sqrt(u * u + v * v);
        return std::pair{1.0f, 1 - Smooth(0.8f, 1.0f, r)};
    });
}
}  // namespace OverlayPictures

// ---- the overlay

namespace {
engine::UiImage* AddImage(engine::Transform* parent, const char* name, std::shared_ptr<engine::Image> picture, Vec2 size,
                          engine::Color color) {
    engine::GameObject* go = engine::GameObject::Create(name, parent);
    auto* rect = go->AddComponent<engine::UiRect>();
    rect->sizeDelta = size;
    auto* img = go->AddComponent<engine::UiImage>();
    img->sprite.image = std::move(picture);
    img->sprite.name = name;
    img->color = color;
    img->raycastTarget = false;
    return img;
}
}  // namespace

void ScopeOverlay::Start() {
    Build();
    // The overlay wakes with the first scope: the count so far comes from the character.
    if (auto* c = engine::World::Current().FindObjectOfType<Character>(true)) _lastBullets = c->leftBulletCount;
    if (EventController* hub = EventController::Instance()) {
        hub->OnChangeGameStatData.Add(this, [this](int, GameStatType stat) {
            if (stat == GameStatType::KillCount) ShowHitMarker();
        });
        hub->OnBulletCountEvent.Add(this, [this](int left, int) {
            if (_lastBullets >= 0 && left < _lastBullets) ShowShotKick();
            _lastBullets = left;
        });
    }
}

void ScopeOverlay::ShowShotKick() {
    _kickTime = 0;
    for (auto* img : {_flash.Get(), _shell.Get()})
        if (img) img->gameObject()->SetActive(true);
}

void ScopeOverlay::Build() {
    if (_built || !lens) return;
    _built = true;
    engine::Transform* lt = lens->transform();
    engine::Transform* ct = lt->Parent();
    // Beside the lens (not under its round mask): the soft dark edge of the glass and the black
    // corners of the lens square; then rims above and below for portrait screens.
    _vignetteWhole = OverlayPictures::Vignette(512);
    engine::UiImage* vignette = AddImage(ct, "Vignette", std::const_pointer_cast<engine::Image>(_vignetteWhole), Vec2(0), engine::Color(0, 0, 0, 1));
    vignette->transform()->SetSiblingIndex(lt->GetSiblingIndex() + 1);
    _vignette = engine::Ref<engine::UiImage>(vignette);
    if (engine::Transform* p = lt->Find("ScopePicture"))
        if (auto* picture = p->GetComponent<engine::UiImage>()) {
            _picture = engine::Ref<engine::UiImage>(picture);
            engine::UiImage* joined = AddImage(lt, "LensUnderVignette", nullptr, Vec2(0), engine::Color::White);
            auto* r = joined->GetComponent<engine::UiRect>();
            r->anchorMin = Vec2(0, 0);
            r->anchorMax = Vec2(1, 1);
            joined->transform()->SetSiblingIndex(p->GetSiblingIndex() + 1);
            joined->SetEnabled(false);
            _joined = engine::Ref<engine::UiImage>(joined);
        }
    engine::Color rim = rimLeft && rimLeft->GetComponent<engine::UiImage>() ? rimLeft->GetComponent<engine::UiImage>()->color
                                                                           : engine::Color(0, 0, 0, 1);
    for (int i = 0; i < 2; ++i) {
        engine::UiImage* band = AddImage(ct, i ? "ScopeRimBottom" : "ScopeRimTop", nullptr, Vec2(0), rim);
        auto* r = band->GetComponent<engine::UiRect>();
        r->anchorMin = i ? Vec2(0, 0) : Vec2(0, 0.5f);
        r->anchorMax = i ? Vec2(1, 0.5f) : Vec2(1, 1);
        band->transform()->SetSiblingIndex(lt->GetSiblingIndex() + 2);
        (i ? _rimBottom : _rimTop) = engine::Ref<engine::UiRect>(r);
    }
    if (engine::UiImage* cross = crosshair.Get()) {
        // A dark ring under the red dot keeps it readable on night scenes and bright sky alike.
        engine::UiImage* shadow = AddImage(lt, "CrosshairShadow", OverlayPictures::Disc(32), Vec2(22), engine::Color(0, 0, 0, 0.75f));
        shadow->transform()->SetSiblingIndex(cross->transform()->GetSiblingIndex());
        _crosshairShadow = engine::Ref<engine::UiImage>(shadow);
        cross->sprite.image = OverlayPictures::Disc(32);
        cross->color = engine::Color(1.0f, 0.16f, 0.12f, 1);
        if (auto* cr = cross->GetComponent<engine::UiRect>()) cr->sizeDelta = Vec2(12);
    }
    // Over the lens and rims: the flash at the lens's foot and the spent case.
    engine::UiImage* flash = AddImage(ct, "MuzzleGlow", OverlayPictures::Glow(128), Vec2(520, 300), engine::Color(1.0f, 0.72f, 0.32f, 0));
    flash->gameObject()->SetActive(false);
    _flash = engine::Ref<engine::UiImage>(flash);
    engine::UiImage* shell = AddImage(ct, "SpentCase", OverlayPictures::Shell(64), Vec2(70, 70), engine::Color::White);
    shell->gameObject()->SetActive(false);
    _shell = engine::Ref<engine::UiImage>(shell);
    // Under the crosshair, clear of the reload gauge lower down.
    // On a dark plate, so the crosshair's lines running through it don't break the words up.
    engine::UiImage* plate = AddImage(lt, "CivilianWarning", nullptr, Vec2(470, 54), engine::Color(0.05f, 0.05f, 0.05f, 0.85f));
    engine::GameObject* warning = plate->gameObject();
    plate->GetComponent<engine::UiRect>()->anchoredPosition = Vec2(0, -78);
    engine::GameObject* label = engine::GameObject::Create("Label", plate->transform());
    auto* lr = label->AddComponent<engine::UiRect>();
    lr->anchorMin = Vec2(0, 0);
    lr->anchorMax = Vec2(1, 1);
    lr->sizeDelta = Vec2(-16, -8);
    auto* text = label->AddComponent<engine::UiText>();
    text->text = kCivilianWarning;
    text->fontSize = 34;
    text->bold = true;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->bestFit = true;
    text->minFontSize = 14;
    text->color = kWarningColor;
    warning->SetActive(false);
    _civilianWarning = engine::Ref<engine::UiText>(text);
    engine::UiImage* marker = AddImage(lt, "HitMarker", OverlayPictures::HitMarker(96), Vec2(84), engine::Color::White);
    marker->gameObject()->SetActive(false);
    _hitMarker = engine::Ref<engine::UiImage>(marker);
}

void ScopeOverlay::ShowHitMarker() {
    _hitMarkerLeft = hitMarkerSeconds;
    if (engine::UiImage* m = _hitMarker.Get()) m->gameObject()->SetActive(true);
}

bool ScopeOverlay::HitMarkerShown() const { return _hitMarker && _hitMarker->gameObject()->ActiveSelf(); }

bool ScopeOverlay::CivilianWarningShown() const {
    return _civilianWarning && _civilianWarning->gameObject()->ActiveInHierarchy();
}

void ScopeOverlay::UpdateCivilianWarning() {
    if (!_character) _character = engine::Ref<Character>(engine::World::Current().FindObjectOfType<Character>(true));
    bool civilian = false;
    if (Character* c = _character.Get())
        if (engine::Camera* cam = c->firstPersonCamera.Get(); cam && cam->gameObject()->ActiveInHierarchy()) {
            // The very ray a shot would take now; cast only when it passes near a civilian
            // (most frames, and every level without one, it passes nowhere near).
            engine::Ray ray = cam->ViewportPointToRay(engine::Vec3(0.5f, 0.5f, 0));
            bool near = false;
            for (CivilianController* p : CivilianController::All())
                if (!p->IsTrigger() && p->gameObject()->ActiveInHierarchy() &&
                    ShotMayStrike(ray.origin, ray.direction, p->Colliders())) {
                    near = true;
                    break;
                }
            if (near) {
                for (const engine::RaycastHit& hit : CastShot(ray.origin, ray.direction))
                    if (auto* person = dynamic_cast<CivilianController*>(BaseShootable::Find(hit.gameObject()));
                        person && !person->IsTrigger()) {
                        civilian = true;
                        break;
                    }
            } else if (glm::length(ray.direction) > 1e-12f) {
                // The physics world catches up as the cast would have made it.
                engine::Physics::SyncAsQueryWould();
            }
        }
    if (engine::UiText* w = _civilianWarning.Get()) {
        engine::GameObject* plate = w->transform()->Parent()->gameObject();
        if (plate->ActiveSelf() != civilian) plate->SetActive(civilian);
    }
    if (engine::UiImage* ring = _crosshairShadow.Get()) {
        ring->color = civilian ? engine::Color(kWarningColor.r, kWarningColor.g, kWarningColor.b, 0.95f) : engine::Color(0, 0, 0, 0.75f);
        if (auto* r = ring->GetComponent<engine::UiRect>()) r->sizeDelta = Vec2(civilian ? 30.0f : 22.0f);
    }
}

void ScopeOverlay::JoinLensAndVignette(float d) {
    engine::UiImage* picture = _picture.Get();
    engine::UiImage* joined = _joined.Get();
    engine::UiImage* vignette = _vignette.Get();
    if (!picture || !joined || !vignette) return;
    // The vignette is two units wider than the lens: its solid black begins this far inside the
    // lens's rim, and beyond the rim it stays its own picture, solid black. Drawn apart as they
    // always were while the civilian warning shows (its plate reaches under the vignette's dark
    // edge), or on a lens too small for that margin.
    const bool mine = _pictureHidden || picture->Enabled();
    const bool join = mine && d >= 400 && picture->sprite.image && picture->sprite.image->width > 0 && !CivilianWarningShown();
    if (join) {
        const float scale = (d + 2) / d;
        if (_joinedFrom != picture->sprite.image || _joinedScale != scale) {
            _joinedFrom = picture->sprite.image;
            _joinedScale = scale;
            joined->sprite.image = OverlayPictures::UnderVignette(_joinedFrom, scale);
            joined->sprite.name = picture->sprite.name;
        }
        if (!_vignetteBeyond) _vignetteBeyond = OverlayPictures::VignetteBeyond(512, 0.985f);
        joined->color = picture->color;
        vignette->sprite.image = _vignetteBeyond;
        if (picture->Enabled()) picture->SetEnabled(false);
        _pictureHidden = true;
    } else {
        vignette->sprite.image = _vignetteWhole;
        if (_pictureHidden) picture->SetEnabled(true);
        _pictureHidden = false;
    }
    if (joined->Enabled() != join) joined->SetEnabled(join);
}

void ScopeOverlay::LateUpdate() {
    Build();
    UpdateCivilianWarning();
    engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
    engine::UiRect* l = lens.Get();
    if (canvas && l) {
        const float scale = canvas->ScaleFactor();
        const float banner = AdsController::BannerHeightPixels() / (scale > 0 ? scale : 1.0f);
        const float d = LensDiameter(canvas->Size(), banner);
        _lensDiameter = d;
        l->sizeDelta = Vec2(d);
        if (engine::UiRect* r = rimLeft.Get()) r->anchoredPosition.x = -d * 0.5f + 1;
        if (engine::UiRect* r = rimRight.Get()) r->anchoredPosition.x = d * 0.5f - 1;
        if (engine::UiRect* r = _rimTop.Get()) r->anchoredPosition.y = d * 0.5f - 1;
        if (engine::UiRect* r = _rimBottom.Get()) r->anchoredPosition.y = -d * 0.5f + 1;
        if (engine::UiImage* v = _vignette.Get())
            if (auto* r = v->GetComponent<engine::UiRect>()) r->sizeDelta = Vec2(d + 2);
        JoinLensAndVignette(d);
        if (engine::UiRect* g = reloadGauge.Get()) {
            g->anchoredPosition.y = -0.25f * d;
            g->sizeDelta.x = 0.27f * d;
        }
    }
    if (_kickTime < kKickSeconds) {
        _kickTime += engine::Time::unscaledDeltaTime;
        const float t = std::min(_kickTime, kKickSeconds), d = _lensDiameter;
        if (engine::UiImage* f = _flash.Get()) {
            f->color.a = 0.85f * std::max(0.0f, 1 - t / 0.09f);
            if (auto* r = f->GetComponent<engine::UiRect>()) r->anchoredPosition = Vec2(0, -0.42f * d);
        }
        if (engine::UiImage* s = _shell.Get()) {
            // Thrown up and to the right, then falling, spinning as it goes.
            if (auto* r = s->GetComponent<engine::UiRect>())
                r->anchoredPosition = Vec2(0.18f * d + 0.55f * d * t, -0.38f * d + 0.9f * d * t - 2.6f * d * t * t);
            s->transform()->SetLocalEulerAngles(engine::Vec3(0, 0, -1100.0f * t));
        }
        if (_kickTime >= kKickSeconds)
            for (auto* img : {_flash.Get(), _shell.Get()})
                if (img) img->gameObject()->SetActive(false);
    }
    if (_hitMarkerLeft > 0) {
        _hitMarkerLeft -= engine::Time::unscaledDeltaTime;
        if (engine::UiImage* m = _hitMarker.Get()) {
            float t = std::clamp(_hitMarkerLeft / hitMarkerSeconds, 0.0f, 1.0f);
            m->color.a = t;
            m->transform()->SetLocalScale(engine::Vec3(1.25f - 0.25f * t));
            if (_hitMarkerLeft <= 0) m->gameObject()->SetActive(false);
        }
    }
}

}  // namespace game
