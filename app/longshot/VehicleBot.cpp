/*
 * Aims the vehicle's gun by holding one long pointer drag. While the character is in its driving
 * state, each Step picks a target car, turns its position into pitch and yaw, and works out where
 * the pointer must be for the camera to reach those angles. The press position and the camera
 * angles at that moment are the base of every later move, so the three must be set together. Game
 * over or leaving the driving state releases the pointer.
 */
#include "VehicleBot.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/Transform.hpp"
#include "engine_core/World.hpp"
#include "engine_input/Input.hpp"
#include "engine_math/Math.hpp"
#include "engine_physics/Collider.hpp"
#include "engine_render/ParticleSystem.hpp"
#include "game_flow/GameManager.hpp"
#include "game_player/Character.hpp"
#include "game_player/Vehicle.hpp"

namespace longshot {

using namespace engine;

bool VehicleBot::Step() {
    auto* gm = game::GameManager::Instance();
    // Looked up once, not every frame (a scan of every object): the same one while it is alive and shown.
    game::Character* c = _character.Get();
    if (!c || !c->gameObject()->ActiveInHierarchy()) {
        c = World::Current().FindObjectOfType<game::Character>();
        _character = engine::Ref<game::Character>(c);
    }
    // Off the vehicle, a pointer still held is released before false hands the turn to the other
    // bots; otherwise their first press would come on top of this one.
    if (!gm || !c || !c->CharacterStateMachine || c->CharacterStateMachine->CurrentState != &c->VehicleDrivingState) {
        if (_pressed) {
            Input::InjectPointerUpViewport(_pointer);
            _pressed = false;
        }
        return false;
    }
    if (gm->isGameOver) {
        if (_pressed) Input::InjectPointerUpViewport(_pointer);
        _pressed = false;
        return true;
    }
    auto* cam = World::Current().FindObjectOfType<game::VehicleCameraController>();
    Camera* eye = c->vehicleCamera.Get();
    Transform* parent = cam ? cam->transform() : nullptr;
    // The character is still driving, so the turn is kept and a held pointer stays where it is.
    if (!cam || !eye || !parent || !parent->Parent()) return true;
    // The nearest live car ahead that the gun's turn and reach take in.
    Vec3 from = eye->transform()->Position();
    // The camera controller's own transform turns with the aim, so directions are measured in its
    // parent's frame, which the drag leaves alone.
    Transform* frame = parent->Parent();
    std::optional<Vec2> want;  // (pitch, yaw)
    game::EnemyVehicleController* chosen = nullptr;
    float best = std::numeric_limits<float>::max();
    for (auto* car : World::Current().FindObjectsOfType<game::EnemyVehicleController>()) {
        if (car->IsDying() || car->IsDestroyed()) continue;
        Vec3 centre = car->transform()->Position();
        if (auto* col = car->GetComponent<Collider>()) centre = car->transform()->TransformPoint(col->center);
        Vec3 d = frame->InverseTransformDirection(centre - from);
        float dist = glm::length(d);
        if (d.z <= 0.5f || dist > 14.5f) continue;
        // Degrees, with pitch positive downwards. A car at d = (2, -1, 10) is 10.2 away, with yaw
        // 11.3 and pitch 5.6, so it passes the limits below.
        float yaw = std::atan2(d.x, d.z) * Math::Rad2Deg;
        float pitch = -std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * Math::Rad2Deg;
        if (std::abs(yaw) > 15.0f || pitch < 0 || pitch > 17.0f) continue;
        // The car being shot at stays the target while the gun can reach it: every hit counts.
        float score = car == _target.Get() ? dist - 100 : dist;
        if (score < best) {
            best = score;
            want = Vec2{pitch, yaw};
            chosen = car;
        }
    }
    if (std::getenv("LONGSHOT_BOT_TRACE")) {
        // Static, so the trace keeps its pace of one line per half second of game time across
        // calls.
        static float next = 0;
        if (Time::time >= next) {
            next = Time::time + 0.5f;
            std::fprintf(stderr, "vehicle bot t=%.1f z=%.1f shots=%d target=%d active=%d aim=(%.1f, %.1f)", Time::time,
                         c->transform()->Position().z, c->VehicleDrivingState.ShotsFired(), c->VehicleDrivingState.IsTargetEnemy(),
                         c->VehicleDrivingState.IsWeaponActive(), cam->AimAngles().x, cam->AimAngles().y);
            for (auto* car : World::Current().FindObjectsOfType<game::EnemyVehicleController>()) {
                Vec3 d = frame->InverseTransformDirection(car->transform()->Position() - from);
                std::fprintf(stderr, " car(%.1f, %.1f, %.1f hp %d v %.0f)", d.x, d.y, d.z, car->health, car->speed);
            }
            int systems = 0, live = 0;
            for (auto* ps : World::Current().FindObjectsOfType<engine::ParticleSystem>()) {
                ++systems;
                live += static_cast<int>(ps->Particles().size());
            }
            std::fprintf(stderr, " particles %d in %d systems\n", live, systems);
        }
    }
    // With no car in reach this clears the target, so a car that comes back later gets no head
    // start.
    _target = Ref<game::EnemyVehicleController>(chosen);
    if (!want) want = Vec2{6.0f, 0.0f};  // wait looking down the road
    // The press and the first move fall in different calls: this one only notes the angles the
    // drag begins with.
    if (!_pressed) {
        _pressAt = {0.5f, 0.5f};
        _pointer = _pressAt;
        _startAngles = parent->LocalEulerAngles();
        Input::InjectPointerDownViewport(_pressAt);
        _pressed = true;
        return true;
    }
    // The inverse of the camera's drag rule from the angles the drag began with.
    const float w = static_cast<float>(Input::ScreenWidth()), h = static_cast<float>(Input::ScreenHeight());
    // A drag across the full width turns the view by width / 10 degrees. At 1280 wide that is 128,
    // so a yaw 12.8 to the right puts x at 0.6. Pitch runs the other way: at 720 high, aiming 7.2
    // further down puts y at 0.4. DeltaAngle takes the short way round, so 350 to 5 is 15.
    Vec2 target{_pressAt.x + Math::DeltaAngle(_startAngles.y, want->y) / (w / 10),
                _pressAt.y + Math::DeltaAngle(want->x, _startAngles.x) / (h / 10)};
    target = glm::clamp(target, Vec2(0.02f), Vec2(0.98f));
    // The target is worked out from the start of the drag, not from the last move, so errors don't
    // add up and a steady aim sends no events.
    if (glm::length(target - _pointer) > 1e-5f) {
        Input::InjectPointerMoveViewport(target);
        _pointer = target;
    }
    return true;
}

}  // namespace longshot
