#include "Bot.hpp"
#include "ScreenBot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine_camera/Camera.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_physics/Physics.hpp"
#include "game_combat/CivilianController.hpp"
#include "game_combat/EnemyController.hpp"
#include "game_combat/Gadgets.hpp"
#include "game_combat/KillText.hpp"
#include "game_combat/Props.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/Cameras.hpp"
#include "game_player/Character.hpp"
#include "game_services/LocalAdNetwork.hpp"
#include "game_ui/Panels.hpp"
#include "game_ui/UIController.hpp"
#include "engine_ui/Controls.hpp"

namespace longshot {

using namespace engine;
using game::BaseShootable;

namespace {

constexpr float kRange = 200.0f;
// Stay out of the scope's edge bands (x or y beyond 0.1 / 0.9), where the aim drifts.
constexpr float kEdge = 0.12f;

// The first shootable on the ray to `point`, or none when scenery blocks it first.
BaseShootable* FirstShootableTowards(const Vec3& from, const Vec3& point) {
    Vec3 dir = point - from;
    float dist = glm::length(dir);
    if (dist < 1e-4f) return nullptr;
    dir /= dist;
    // Only the nearest hit counts: a shootable, or scenery in the way.
    RaycastHit hit;
    if (!Physics::Raycast(from, dir, hit, std::min(kRange, dist + 1.0f))) return nullptr;
    return BaseShootable::Find(hit.gameObject());
}

bool IsCivilian(const BaseShootable* s) { return s && engine::CachedCast<const game::CivilianController>(s); }

// A shot goes through every body on its ray, not only the first: a civilian anywhere along
// the line from `from` through `point` (behind the target too) would be hit.
bool CivilianOnLine(const Vec3& from, const Vec3& direction) {
    // Most lines pass nowhere near a civilian: no cast then (the world catches up as the
    // cast would have made it).
    bool near = false;
    for (game::CivilianController* person : game::CivilianController::All())
        if (game::ShotMayStrike(from, direction, person->Colliders())) {
            near = true;
            break;
        }
    if (!near) {
        if (glm::length(direction) > 1e-12f) Physics::SyncAsQueryWould();
        return false;
    }
    for (const auto& h : Physics::RaycastAll(from, direction, kRange))
        if (IsCivilian(BaseShootable::Find(h.gameObject()))) return true;
    return false;
}

game::EnemyController* EnemyOf(BaseShootable* s) {
    if (auto* hit = engine::CachedCast<game::EnemyHit>(s)) return hit->enemyController.Get();
    return nullptr;
}

int LiveCount(const std::vector<Ref<game::EnemyController>>& list) {
    int n = 0;
    for (const auto& e : list)
        if (e && !e->IsDead()) ++n;
    return n;
}

Vec3 ColliderCenter(game::EnemyHit* part) {
    if (auto* col = part->GetComponent<Collider>()) return part->transform()->TransformPoint(col->center);
    return part->transform()->Position();
}

// Local yaw and pitch (degrees) the scope camera needs to look at a point.
Vec2 LocalAngles(Camera& cam, const Vec3& point) {
    Transform* ct = cam.transform();
    Vec3 d = point - ct->Position();
    if (Transform* parent = ct->Parent()) d = parent->InverseTransformDirection(d);
    float yaw = std::atan2(d.x, d.z) * Math::Rad2Deg;
    float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * Math::Rad2Deg;
    return {yaw, pitch};
}

}  // namespace

void AimBot::Press(Vec2 v) {
    Input::InjectPointerDownViewport(v);
    _pressed = true;
    _pointer = v;
}

void AimBot::Move(Vec2 v) {
    if (glm::length(v - _pointer) < 1e-5f) return;
    Input::InjectPointerMoveViewport(v);
    _pointer = v;
}

void AimBot::Release() {
    Input::InjectPointerUpViewport(_pointer);
    _pressed = false;
}

void AimBot::Tap() {
    // Down now, up on the next frame: the game sees a whole tap.
    _pointer = {0.5f, 0.35f + _random.Range(0.0f, 0.1f)};
    Input::InjectPointerDownViewport(_pointer);
    _pressed = true;
    _tapFrames = 1;
}

bool AimBot::RayIsSafe(Camera& cam) const {
    Ray ray = cam.ViewportPointToRay(Vec3(0.5f, 0.5f, 0.0f));
    return !CivilianOnLine(ray.origin, ray.direction);
}

const std::vector<Ref<game::EnemyHit>>& AimBot::PartsOf(game::EnemyController* enemy, int point) {
    if (_partsPoint != point) {
        _partsPoint = point;
        _parts.clear();
    }
    for (const EnemyParts& e : _parts)
        if (e.enemy.Get() == enemy) return e.parts;
    EnemyParts& e = _parts.emplace_back();
    e.enemy = Ref<game::EnemyController>(enemy);
    for (game::EnemyHit* part : enemy->GetComponentsInChildren<game::EnemyHit>(true)) e.parts.emplace_back(part);
    return e.parts;
}

std::optional<AimBot::Target> AimBot::ChooseTarget(game::Character& c, Camera& cam, float rotateLimit) {
    Physics::QueryBatch batch;  // only looks: nothing moves between these rays
    Vec3 eye = cam.transform()->Position();
    std::optional<Target> best;
    auto consider = [&](const Vec3& point, float score) {
        // The scope only turns so far from the point's rest direction.
        Vec2 a = LocalAngles(cam, point);
        if (std::abs(a.x) > rotateLimit - 0.5f || std::abs(a.y) > rotateLimit - 0.5f) return;
        if (!best || score > best->score) best = Target{point, score};
    };
    auto& enemies = c.EnemyList();
    for (const auto& ref : enemies) {
        game::EnemyController* enemy = ref.Get();
        if (!enemy || enemy->IsDead()) continue;
        for (const Ref<game::EnemyHit>& ref : PartsOf(enemy, c.DestinationIndex())) {
            game::EnemyHit* part = ref.Get();
            if (!part || !part->gameObject()->ActiveInHierarchy()) continue;
            Vec3 p = ColliderCenter(part);
            const float partScore = part->bodyPart == game::BodyPart::Head ? 2.0f : part->bodyPart == game::BodyPart::Body ? 1.5f : 1.0f;
            const float away = glm::length(p - eye) * 0.001f;
            // The most this part can score (it is struck itself): no better than the best
            // so far, and its ray is not worth casting.
            if (best && partScore - away <= best->score) continue;
            BaseShootable* first = FirstShootableTowards(eye, p);
            if (!first || IsCivilian(first)) continue;
            game::EnemyController* struck = EnemyOf(first);
            if (!struck || struck->IsDead()) continue;
            float score = partScore;
            if (struck != enemy) score -= 0.5f;  // still a kill, just not the one aimed at
            score -= away;
            if (best && score <= best->score) continue;
            if (CivilianOnLine(eye, p - eye)) continue;
            consider(p, score);
        }
    }
    // Props that take two or more of this point's enemies with them (listed once per point).
    if (_propsPoint != c.DestinationIndex()) {
        _propsPoint = c.DestinationIndex();
        _props.clear();
        for (BaseShootable* s : World::Current().FindObjectsOfType<BaseShootable>())
            if (engine::CachedCast<game::ExplosionTrigger>(s) || engine::CachedCast<game::Container>(s) ||
                engine::CachedCast<game::SwatterShootable>(s) || engine::CachedCast<game::Helicopter>(s))
                _props.emplace_back(s);
    }
    for (const auto& ref : _props) {
        BaseShootable* s = ref.Get();
        if (!s || !s->gameObject()->ActiveInHierarchy()) continue;
        const std::vector<Ref<game::EnemyController>>* list = nullptr;
        if (auto* e = engine::CachedCast<game::ExplosionTrigger>(s)) list = &e->enemyControllers;
        else if (auto* k = engine::CachedCast<game::Container>(s)) list = &k->enemyControllers;
        else if (auto* w = engine::CachedCast<game::SwatterShootable>(s)) list = &w->affectedEnemies;
        // A helicopter takes even one rider with it (it may hide them from a direct shot),
        // but not while it is still flying in.
        auto* heli = engine::CachedCast<game::Helicopter>(s);
        if (heli && !heli->IsTrigger() && !heli->isSpecialMove) list = &heli->enemyControllers;
        if (!list || LiveCount(*list) < (heli ? 1 : 2)) continue;
        bool ofThisPoint = false;
        for (const auto& e : *list)
            for (const auto& mine : enemies)
                if (e && e.Get() == mine.Get() && !e->IsDead()) ofThisPoint = true;
        if (!ofThisPoint) continue;
        Vec3 p = s->transform()->Position();
        Collider* col = s->GetComponent<Collider>();
        if (!col) col = s->GetComponentInChildren<Collider>();  // a helicopter's hull
        if (col) p = col->transform()->TransformPoint(col->center);
        if (FirstShootableTowards(eye, p) != s || CivilianOnLine(eye, p - eye)) continue;
        consider(p, 3.0f + LiveCount(*list));
    }
    return best;
}

bool AimBot::TapButton(UiButton* button) {
    if (!button || !button->gameObject()->ActiveInHierarchy() || !button->IsInteractable()) return false;
    auto* rect = button->GetComponent<UiRect>();
    if (!rect) return false;
    Vec2 at = rect->ScreenRect().Center();
    _pointer = Input::PixelsToViewport(at);
    Input::InjectPointerDown(at);
    _pressed = true;
    _tapFrames = 1;
    return true;
}

bool AimBot::StepScreens() {
    if (auto* ads = game::LocalAdNetwork::Instance(); ads && ads->FullScreenOpen()) {
        if (_pressed) Release();
        // A player's pause before reaching for the close button; a rewarded video is watched to the end.
        _screenWait += Time::unscaledDeltaTime;
        bool closeNow = ads->FullScreenKind() == game::LocalAdNetwork::Kind::Rewarded ? ads->RewardEarned()
                                                                                        : ads->CloseButtonVisible();
        if (closeNow && _screenWait > 0.4f && TapButton(ads->CloseButton())) _screenWait = 0;
        return true;
    }
    auto* ui = game::BaseUIController::Instance();
    game::BasePanel* current = ui ? ui->CurrentPanel() : nullptr;
    if (auto* over = engine::CachedCast<game::GameOverPanel>(current); over && over->gameObject()->ActiveInHierarchy()) {
        if (_pressed) Release();  // a drag left held when the level ended would swallow the tap
        _screenWait += Time::unscaledDeltaTime;
        if (_screenWait < 0.6f) return true;
        auto visible = [](const Ref<UiButton>& b) {
            return b && b->gameObject()->ActiveInHierarchy() && b->IsInteractable();
        };
        if (_askedOn.Get() != over) {
            _askedOn = Ref<engine::Object>(over);
            _tried.clear();
        }
        // One rewarded try per offer; when the video is refused, the plain way on.
        auto rewardedOr = [&](const Ref<UiButton>& rewarded, const Ref<UiButton>& plain) {
            bool tried = std::any_of(_tried.begin(), _tried.end(), [&](const Ref<UiButton>& t) { return t.Get() == rewarded.Get(); });
            if (_rewarded && !tried && visible(rewarded)) {
                _tried.push_back(rewarded);
                return TapButton(rewarded.Get());
            }
            return visible(plain) && TapButton(plain.Get());
        };
        bool tapped = false;
        if (over->progressContent && over->progressContent->ActiveInHierarchy())
            tapped = rewardedOr(over->progressContentRewardedButton, over->progressContentContinueButton);
        else if (over->successContent && over->successContent->ActiveInHierarchy())
            tapped = rewardedOr(over->rewardedButton, over->continueButton);
        else if (over->failedContent && over->failedContent->ActiveInHierarchy()) {
            tapped = rewardedOr(over->rewardedFailButton, over->continueFailButton);
            if (!tapped && visible(over->restartFailButton)) tapped = TapButton(over->restartFailButton.Get());
        }
        if (tapped) _screenWait = 0;
        return true;
    }
    _screenWait = 0;
    return false;
}

void AimBot::Step() {
    if (_vehicle.Step()) return;
    _phaseTime += Time::unscaledDeltaTime;
    if (_tapFrames > 0) {
        if (--_tapFrames == 0) Release();
        return;
    }
    if (StepScreens()) return;
    auto* gm = game::GameManager::Instance();
    if (!gm) return;
    if (!gm->isGameStart) {
        // The screens before a level: press what a player presses, one tap at a time.
        if (_phaseTime > 0.4f)
            if (auto target = ScreenTapTarget()) {
                _pointer = *target;
                Input::InjectPointerDownViewport(_pointer);
                _pressed = true;
                _tapFrames = 1;
                _phaseTime = 0;
                return;
            }
    }
    if (gm->isTutorial) {  // the tutorial panel waits for a tap
        if (_phaseTime > 0.3f) {
            Tap();
            _phaseTime = 0;
        }
        return;
    }
    if (!_character) {
        _character = Ref<game::Character>(World::Current().FindObjectOfType<game::Character>());
        _propsPoint = -1;
    }
    game::Character* c = _character.Get();
    if (!c || !c->CharacterStateMachine || gm->isGameOver || !gm->isGameStart) {
        if (_pressed) Release();
        return;
    }
    game::State* state = c->CharacterStateMachine->CurrentState;
    if (state == &c->FirstPersonState) {
        game::FirstPersonState& fp = c->FirstPersonState;
        Camera* cam = c->firstPersonCamera.Get();
        auto* controller = fp.firstPersonCameraController.Get();
        bool busy = fp.clearAllEnemies || fp.IsShowingBullet() || c->characterStatusData.isBulletCamera || fp.IsEmpty();
        if (busy || !cam || !controller || fp.isExiting) {
            if (_pressed && _phase == Phase::Aiming) Release();  // never happens mid-aim: the game reloads after a shot
            _phase = Phase::Waiting;
            return;
        }
        auto target = ChooseTarget(*c, *cam, controller->RotateLimit());
        if (!target) {
            if (std::getenv("LONGSHOT_BOT_TRACE") && _phaseTime > 2.0f) {
                std::fprintf(stderr, "bot: no target at point %d (%d alive) at (%.1f, %.1f, %.1f)\n", c->DestinationIndex(), LiveCount(c->EnemyList()), c->transform()->Position().x, c->transform()->Position().y, c->transform()->Position().z);
                _phaseTime = 0;
            }
            return;
        }
        // Where the drag must go for the scope to look at the target: the inverse of
        // the scope's drag-to-angle rule, from the rotation it had when the drag began.
        float k = controller->EffectiveLookSpeed() * controller->BaseFov() / 70.0f;
        float w = static_cast<float>(Input::ScreenWidth()), h = static_cast<float>(Input::ScreenHeight());
        auto offsetFor = [&](const Vec3& euler) {
            Vec2 angles = LocalAngles(*cam, target->point);
            return Vec2{Math::DeltaAngle(euler.y, angles.x) / (w * 0.5f * k),
                        Math::DeltaAngle(euler.x, angles.y) / (-h * 0.5f * k)};
        };
        if (!_pressed) {
            // Start the drag where the whole move fits inside the screen's calm middle.
            _pressEuler = cam->transform()->LocalEulerAngles();
            Vec2 o = offsetFor(_pressEuler);
            _pressAt = glm::clamp(Vec2(0.5f) - o * 0.5f, Vec2(kEdge), Vec2(1.0f - kEdge));
            Press(_pressAt);
            _phase = Phase::Aiming;
            _phaseTime = 0;
            _steadyFrames = 0;
            return;
        }
        Vec2 want = glm::clamp(_pressAt + offsetFor(_pressEuler), Vec2(kEdge), Vec2(1.0f - kEdge));
        Move(want);

        Vec3 vp = cam->WorldToViewportPoint(target->point);
        float err = glm::length(Vec2(vp.x, vp.y) - Vec2(0.5f));
        _steadyFrames = (vp.z > 0 && err < 0.004f) ? _steadyFrames + 1 : 0;
        bool settled = _steadyFrames >= 3 || (_phaseTime > 2.5f && err < 0.02f);
        if ((settled || _phaseTime > 4.0f) && RayIsSafe(*cam)) {
            if (std::getenv("LONGSHOT_BOT_TRACE"))
                std::fprintf(stderr, "bot: shot %d err %.4f vp (%.3f, %.3f, %.1f) pointer (%.3f, %.3f) from (%.1f, %.1f) fov %.1f limit %.1f\n",
                             _shots + 1, err, vp.x, vp.y, vp.z, _pointer.x, _pointer.y, _pressEuler.y, _pressEuler.x,
                             controller->BaseFov(), controller->RotateLimit());
            Release();
            ++_shots;
            _phase = Phase::Waiting;
            _phaseTime = 0;
        }
        return;
    }
    if (_pressed) Release();
    // Run state: at a point with enemies left, a tap opens the scope.
    if (c->AtCurrentPoint() && !c->isMovingToPoint && LiveCount(c->EnemyList()) > 0) {
        if (_phase != Phase::WaitScope || _phaseTime > 1.5f) {
            Tap();
            _phase = Phase::WaitScope;
            _phaseTime = 0;
        }
    }
}

}  // namespace longshot
