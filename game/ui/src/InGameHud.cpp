/*
 * Draws the state of the fight over the level: a label with the number of living enemies and a
 * fixed pool of arrows pointing at enemies outside the view. The widgets are built once, hidden,
 * and then refreshed each frame after the camera and character have been read. An enemy's position
 * is projected to the canvas, then either dropped as visible or turned into a border position and
 * an angle, for which a ready-turned picture is fetched. Arrows the frame did not use are hidden
 * at the end, so none lingers from the frame before.
 */
#include "game_ui/InGameHud.hpp"

#include <algorithm>
#include <cmath>

#include "engine_camera/Camera.hpp"
#include "engine_core/GameObject.hpp"
#include "engine_core/World.hpp"
#include "engine_ui/Layout.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_player/Character.hpp"
#include "game_player/PointController.hpp"
#include "game_player/ScopeView.hpp"

namespace game {

using engine::Vec2;

// Works in canvas units measured from the bottom left corner. An empty result means the target is
// in view and needs no arrow.
std::optional<InGameHud::Placement> InGameHud::ArrowFor(Vec2 target, bool behind, Vec2 size, bool scope, Margins keep) {
    const Vec2 centre = size * 0.5f;
    Vec2 d = target - centre;
    // A point behind the camera projects mirrored through the centre, so the offset is negated to
    // point to the side the target is really on.
    if (behind) d = -d;
    // Normalizing a zero vector divides by zero. A target exactly behind the view gets an arrow
    // pointing down instead.
    if (glm::length(d) < 1e-3f) d = Vec2(0, -1);
    Vec2 dir = glm::normalize(d);
    Placement p;
    p.angleDegrees = std::atan2(dir.y, dir.x) * engine::Math::Rad2Deg;
    if (scope) {
        const float r = ScopeOverlay::LensDiameter(size) * 0.5f;
        // With a lens 1000 wide, r is 500: a target in front and nearer than 450 to the centre
        // gets no arrow, any other gets one at 420, inside the rim.
        if (!behind && glm::length(d) < r * 0.9f) return std::nullopt;
        p.position = centre + dir * (r * 0.84f);
        return p;
    }
    const Vec2 inset = size * 0.06f;
    const bool inside = target.x > inset.x && target.x < size.x - inset.x && target.y > inset.y && target.y < size.y - inset.y;
    if (!behind && inside) return std::nullopt;
    // Along the direction from the ring's centre to its border: the ring is the screen less
    // the corner widgets' band, so no arrow lies over them.
    const Vec2 low(std::max(inset.x, keep.left), std::max(inset.y, keep.bottom));
    const Vec2 high(size.x - std::max(inset.x, keep.right), size.y - std::max(inset.y, keep.top));
    const Vec2 ringCentre = (low + high) * 0.5f;
    // Margins that together exceed the screen would give a negative half size and flip the arrow
    // to the opposite side. At zero it rests on the ring's centre.
    const Vec2 half = glm::max((high - low) * 0.5f, Vec2(0.0f));
    Vec2 fromRing = target - ringCentre;
    if (behind) fromRing = -(target - centre);
    if (glm::length(fromRing) < 1e-3f) fromRing = d;
    const Vec2 ringDir = glm::normalize(fromRing);
    // The nearer border wins. With half (800, 400) and direction (0.6, 0.8) the distances are 1333
    // and 500, so k is 500 and the arrow sits at (300, 400) from the ring's centre, on the top
    // edge. The 1e9 stands in for a border the direction runs parallel to.
    float k = std::min(std::abs(ringDir.x) > 1e-4f ? half.x / std::abs(ringDir.x) : 1e9f,
                       std::abs(ringDir.y) > 1e-4f ? half.y / std::abs(ringDir.y) : 1e9f);
    p.position = ringCentre + ringDir * k;
    p.angleDegrees = std::atan2(ringDir.y, ringDir.x) * engine::Math::Rad2Deg;
    return p;
}

// One picture per sixteenth of a turn, made once: the arrow is drawn turned, not rotated.
std::shared_ptr<engine::Image> InGameHud::ArrowPicture(float degrees) {
    static std::vector<std::shared_ptr<engine::Image>> pictures(16);
    float turns = degrees / 22.5f;
    // The remainder keeps its sign in C++, hence the correction below: -90 degrees gives -4, then
    // 12, which is the picture for 270. An angle of 350 rounds to 16 and wraps to 0.
    int i = static_cast<int>(std::lround(turns)) % 16;
    if (i < 0) i += 16;
    if (!pictures[i]) pictures[i] = OverlayPictures::Arrow(64, i * 22.5f);
    return pictures[i];
}

int InGameHud::ArrowsShown() const {
    int n = 0;
    for (auto& a : _arrows) n += (a && a->gameObject()->ActiveSelf()) ? 1 : 0;
    return n;
}

const std::string& InGameHud::LabelText() const {
    // The result is a reference, so the empty case needs a string that outlives the call.
    static const std::string none;
    return _label ? _label->text : none;
}

void InGameHud::Start() { Build(); }

void InGameHud::Build() {
    // Both Start and LateUpdate come here, and a second run would double the label and the arrows.
    if (_built) return;
    _built = true;
    engine::GameObject* labelObject = engine::GameObject::Create("EnemiesLeft", transform());
    auto* rect = labelObject->AddComponent<engine::UiRect>();
    // Under the bullet counter: both read as the state of the fight, away from the aim.
    rect->anchorMin = rect->anchorMax = Vec2(1.0f, 1.0f);
    rect->pivot = Vec2(1.0f, 1.0f);
    rect->anchoredPosition = Vec2(-40, -142);
    rect->sizeDelta = Vec2(460, 56);
    auto* text = labelObject->AddComponent<engine::UiText>();
    text->fontSize = 36;
    text->bold = true;
    text->alignment = engine::TextAnchor::MiddleRight;
    text->color = engine::Color(1, 1, 1, 0.95f);
    labelObject->SetActive(false);
    _label = engine::Ref<engine::UiText>(text);
    auto arrow = ArrowPicture(0);
    for (int i = 0; i < maxArrows; ++i) {
        engine::GameObject* go = engine::GameObject::Create("EnemyArrow", transform());
        auto* r = go->AddComponent<engine::UiRect>();
        // Anchored to the bottom left corner, the arrow can take the position from ArrowFor
        // unchanged.
        r->anchorMin = r->anchorMax = Vec2(0, 0);
        r->sizeDelta = Vec2(arrowSize, arrowSize);
        auto* img = go->AddComponent<engine::UiImage>();
        img->sprite.image = arrow;
        img->sprite.name = "EdgeArrow";
        img->color = engine::Color(1.0f, 0.32f, 0.2f, 0.95f);
        img->raycastTarget = false;
        go->SetActive(false);
        _arrows.emplace_back(img);
    }
}

void InGameHud::LateUpdate() {
    Build();
    if (!_character) _character = engine::Ref<Character>(engine::World::Current().FindObjectOfType<Character>());
    Character* c = _character.Get();
    engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
    std::size_t used = 0;
    const bool playing = c && !c->GameIsOver() && !c->characterStatusData.isBulletCamera && canvas;
    if (playing) {
        int left = 0;
        for (auto& point : c->points)
            if (PointController* p = point.Get())
                for (auto& e : p->enemyControllers)
                    if (e && !e->IsDead()) ++left;
        // The text is rebuilt only when the count changes, not each frame.
        if (left != _enemiesLeft) {
            _enemiesLeft = left;
            if (_label) _label->SetText(left == 1 ? "1 ENEMY LEFT" : std::to_string(left) + " ENEMIES LEFT");
        }
        const bool scope = c->firstPersonParent && c->firstPersonParent->ActiveInHierarchy();
        engine::Camera* cam = scope ? c->firstPersonCamera.Get() : engine::Camera::Main();
        const Vec2 size = canvas->Size();
        // Through the scope arrows are always wanted. Otherwise they wait until the character
        // stands at its current point.
        if (cam && cam->IsActiveAndEnabled() && (scope || c->AtCurrentPoint())) {
            for (auto& ref : c->EnemyList()) {
                EnemyController* e = ref.Get();
                if (!e || e->IsDead() || !e->gameObject()->ActiveInHierarchy() || used >= _arrows.size()) continue;
                // Aims 1.2 units above the enemy's origin. A negative z marks a point behind the
                // camera.
                engine::Vec3 vp = cam->WorldToViewportPoint(e->transform()->Position() + engine::Vec3(0, 1.2f, 0));
                auto place = ArrowFor(Vec2(vp.x * size.x, vp.y * size.y), vp.z < 0, size, scope, keepClear);
                if (!place) continue;
                engine::UiImage* img = _arrows[used++].Get();
                if (!img) continue;
                img->gameObject()->SetActive(true);
                if (auto* r = img->GetComponent<engine::UiRect>()) r->anchoredPosition = place->position;
                img->sprite.image = ArrowPicture(place->angleDegrees);
            }
        }
    }
    if (_label) _label->gameObject()->SetActive(playing && _enemiesLeft > 0);
    for (std::size_t i = used; i < _arrows.size(); ++i)
        if (engine::UiImage* img = _arrows[i].Get()) img->gameObject()->SetActive(false);
}

}  // namespace game
