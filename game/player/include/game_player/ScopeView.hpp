#pragma once
// The scope overlay: its reload gauge, and the lens fitted to the screen's short side with a soft
// vignette, a crosshair that reads on dark scenes and a hit marker.
#include "engine_core/Component.hpp"
#include "engine_core/Object.hpp"
#include "engine_ui/Graphics.hpp"
#include "engine_ui/Layout.hpp"

namespace game {

class Character;

class ScopeReloadGauge : public engine::Component {
public:
    engine::Ref<engine::UiImage> gauge;  // the object's own image when empty

    void Awake() override;
    void Start() override;
    float Value() const { return _value; }
    const char* TypeName() const override { return "ScopeReloadGauge"; }

private:
    float _value = 1;
    bool _subscribed = false;
};

// Sits on the scope canvas. The lens is a circle as wide as the screen's short side (landscape
// and portrait alike); the rims cover the rest of the screen.
class ScopeOverlay : public engine::Component {
public:
    engine::Ref<engine::UiRect> lens;
    engine::Ref<engine::UiRect> rimLeft, rimRight;
    engine::Ref<engine::UiImage> crosshair;
    engine::Ref<engine::UiRect> reloadGauge;
    float hitMarkerSeconds = 0.3f;

    // Lens diameter in canvas units for a canvas of this size. The lens stays centred on the aim,
    // so a banner along the bottom (its height in canvas units) takes the same strip at the top.
    static float LensDiameter(engine::Vec2 canvasSize, float bannerHeight = 0) {
        return std::max(0.0f, std::min(canvasSize.x, canvasSize.y - 2 * std::max(0.0f, bannerHeight)));
    }
    // Shows the hit marker (a kill under the crosshair) for hitMarkerSeconds of real time.
    void ShowHitMarker();
    bool HitMarkerShown() const;
    // The shot seen from behind the scope: a flash at the lens's foot and a spent case thrown clear.
    void ShowShotKick();
    bool ShotKickShown() const { return _kickTime < kKickSeconds; }
    static constexpr float kKickSeconds = 0.5f;
    // A shot goes on through every body on its line: while a civilian stands anywhere on it the
    // crosshair's ring turns amber and a label says so.
    bool CivilianWarningShown() const;
    static constexpr const char* kCivilianWarning = "CIVILIAN IN LINE OF FIRE";

    void Start() override;
    void LateUpdate() override;
    const char* TypeName() const override { return "ScopeOverlay"; }

private:
    void Build();
    void UpdateCivilianWarning();
    void JoinLensAndVignette(float diameter);
    bool _built = false;
    float _hitMarkerLeft = 0;
    engine::Ref<engine::UiImage> _vignette, _hitMarker, _crosshairShadow;
    // The lens picture and the vignette drawn as one (`_joined`, under the lens's mask, in place of
    // the scope's own picture) while nothing of the lens between them reaches the vignette.
    engine::Ref<engine::UiImage> _picture, _joined;
    std::shared_ptr<const engine::Image> _joinedFrom, _vignetteWhole, _vignetteBeyond;
    float _joinedScale = 0;
    bool _pictureHidden = false;  // the scope's own picture, hidden for the joined one
    engine::Ref<engine::UiRect> _rimTop, _rimBottom;
    engine::Ref<engine::UiImage> _flash, _shell;
    engine::Ref<engine::UiText> _civilianWarning;
    engine::Ref<Character> _character;
    float _kickTime = kKickSeconds;
    int _lastBullets = -1;
    float _lensDiameter = 720;
};

// Procedural pictures of the overlays (RGBA, straight alpha).
namespace OverlayPictures {
std::shared_ptr<engine::Image> Vignette(int size);        // clear middle, dark soft edge
float VignetteAlpha(float radius);                        // the vignette's cover at a radius (1: its edge)
// The vignette from `from` of its radius outwards, clear within: what a lens picture with the
// vignette over it (below) leaves of it beyond the lens's round mask.
std::shared_ptr<engine::Image> VignetteBeyond(int size, float from);
// A lens picture with the vignette drawn over it as the overlay draws it (the vignette `scale`
// times the lens's size, both centred): one blended picture for two. Painted from the lens
// picture's texels when first drawn.
std::shared_ptr<engine::Image> UnderVignette(std::shared_ptr<const engine::Image> lens, float scale);
std::shared_ptr<engine::Image> HitMarker(int size);       // four short white strokes around the centre
// A white arrow head pointing at `degrees` (0 right, counter-clockwise), drawn turned in the
// picture itself.
std::shared_ptr<engine::Image> Arrow(int size, float degrees = 0);
std::shared_ptr<engine::Image> Disc(int size);            // a soft-edged white disc
std::shared_ptr<engine::Image> Glow(int size);            // a white glow fading from the middle
std::shared_ptr<engine::Image> Shell(int size);           // a brass rifle case on its side
}  // namespace OverlayPictures

}  // namespace game
