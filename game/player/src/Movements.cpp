// The scripted movements between points: the jump onto a wall, crawling
// through a low passage and climbing a ladder. Each takes the character off
// the navigation agent for a while and then hands it back to the run.
#include <cmath>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_physics/Collider.hpp"
#include "engine_tween/Tween.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_player/Character.hpp"
#include "game_player/Triggers.hpp"

namespace game {

using engine::Vec3;

namespace {
// The tag is checked on the collider's own object, while the Character is looked for upwards from
// there, so the collider may sit on a child. Anything else gives null.
Character* PlayerOf(engine::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return nullptr;
    return other.gameObject()->GetComponentInParent<Character>();
}
}  // namespace

// ---- jump

void JumpState::Enter() {
    State::Enter();
    Character* c = character;
    c->SetAnimBool("Aiming", false);
    if (c->thirdPersonParent) c->thirdPersonParent->SetActive(true);
    if (c->thirdPersonCameraObject) c->thirdPersonCameraObject->SetActive(true);
    c->StartRoutine(StartJump());
}

// Times the jump in fixed steps. The agent is off until 0.25 seconds, moves at the first speed
// until 0.75 and at the last speed until 1.0, then stays off until 1.25, when the run takes over.
// After each wait a changed level serial abandons the jump, and the agent is fetched anew because
// it may have changed.
engine::Routine JumpState::StartJump() {
    Character* c = character;
    const int serial = c->LevelSerial();
    c->SetAnimTrigger("JumpOnWall");
    engine::NavMeshAgent* agent = c->Agent();
    // The run state turns the character itself: give the agent back the turning it had.
    const bool turned = agent && agent->updateRotation;
    if (agent) {
        agent->updateRotation = false;
        agent->speed = data.m_firstJumpSpeed;
        agent->SetEnabled(false);
    }
    co_await engine::Seconds(0.25f);
    if (serial != c->LevelSerial()) co_return;
    if ((agent = c->Agent())) agent->SetEnabled(true);
    // Set only after the agent has been enabled, since it is the agent that has to follow the
    // path.
    c->SetDestination();
    co_await engine::Seconds(0.5f);
    if (serial != c->LevelSerial()) co_return;
    if ((agent = c->Agent())) agent->speed = data.m_lastJumpSpeed;
    co_await engine::Seconds(0.25f);
    if (serial != c->LevelSerial()) co_return;
    if ((agent = c->Agent())) agent->SetEnabled(false);
    co_await engine::Seconds(0.25f);
    if (serial != c->LevelSerial()) co_return;
    if ((agent = c->Agent())) {
        agent->updateRotation = turned;
        agent->SetEnabled(true);
    }
    c->ChangeState(&c->ThirdPersonState);
}

// ---- crawl

void Character::StartCrawling() {
    if (_agent) _agent->SetEnabled(false);
    SetAnimBool("Crawling", true);
    StartRoutine(CrawlRoutine());
}

// Keeps isAnimation set through the 1.1 seconds of getting down and the two frames after it.
// LadderTrigger reads that flag, so no climb can start in this time.
engine::Routine Character::CrawlRoutine() {
    const int serial = _levelSerial;
    characterStatusData.isAnimation = true;
    characterStatusData.isCrawling = true;
    co_await engine::Seconds(1.1f);
    // The level has changed meanwhile: the flag is released, but agent and destination are left to
    // the new level.
    if (serial != _levelSerial) {
        characterStatusData.isAnimation = false;
        co_return;
    }
    if (_agent) {
        _agent->speed = 1;
        _agent->SetEnabled(true);
    }
    // Gives the enabled agent a frame before it receives its destination.
    co_await engine::NextFrame();
    SetDestination();
    co_await engine::NextFrame();
    characterStatusData.isAnimation = false;
}

void Character::EndCrawling() { SetAnimBool("Crawling", false); }

void CrawlingTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Character* c = PlayerOf(other)) c->StartCrawling();
}

void CrawlingTrigger::OnTriggerExit(engine::Collider& other) {
    if (Character* c = PlayerOf(other)) c->EndCrawling();
}

// ---- ladder

void Character::StartClimbing(engine::Transform*, engine::Transform* targetPoint, engine::Transform* targetLanding,
                              engine::Transform* targetTolerancePoint) {
    // Checked before agent and flags are touched, so a ladder with a missing point leaves the
    // character walking as before.
    if (!targetPoint || !targetLanding || !targetTolerancePoint) {
        GameLogger::LogError("Ladder points not defined!");
        return;
    }
    if (_agent) _agent->SetEnabled(false);
    characterStatusData.isAnimation = true;
    characterStatusData.isClimbing = true;
    engine::Transform* t = transform();
    const Vec3 top = targetPoint->Position(), landing = targetLanding->Position(), walkTo = targetTolerancePoint->Position();
    // u is the height still to climb, w the way from the landing to the walk-off point and v the
    // direct way from the top to that point. All three are turned into times below.
    const float u = glm::length(top - t->Position());
    const float w = glm::length(walkTo - landing);
    const float v = glm::length(walkTo - top);
    Vec3 forward = targetPoint->Forward();
    // Flattened so that the character stays upright. If almost nothing remains, the turn is
    // skipped, because a zero vector can't be normalised.
    forward.y = 0;
    if (glm::length(forward) > 1e-4f) t->SetRotation(engine::Math::LookRotation(glm::normalize(forward)));
    SetAnimBool("Climbing", true);

    // 1.25 seconds per unit: a climb of 4 units takes 5 seconds.
    const float climbTime = u * 1.25f;
    engine::Ref<Character> self(this);
    // Climb, landing and walk-off follow one another through OnComplete. Each step tests the
    // handle first, because the character may be gone by the time it is called.
    engine::Tween::Move(t, top, climbTime).SetTarget(this).OnComplete([self, landing, walkTo, w] {
        Character* c = self.Get();
        if (!c) return;
        c->SetAnimBool("Climbing", false);
        c->SetAnimBool("ClimbingLanding", true);
        engine::Tween::Move(c->transform(), landing, 0.5f).SetTarget(c).OnComplete([self, walkTo, w] {
            Character* c2 = self.Get();
            if (!c2) return;
            c2->SetAnimTrigger("ClimbingTolerance");
            // The distance w is used as the duration, so the walk-off goes at one unit per second.
            engine::Tween::Move(c2->transform(), walkTo, w).SetTarget(c2);
        });
    });
    // Not tied to the tweens: with a long walk-off the agent takes over before the last one ends.
    StartRoutine(ClimbHandOver(climbTime + v * 0.5f * 1.25f, _levelSerial));
}

// Returns the character to the agent after a wait worked out beforehand. With u = 4 and v = 2 it
// is 5 + 2 * 0.5 * 1.25 = 6.25 seconds, whereas the tweens with w = 2 end at 5 + 0.5 + 2 = 7.5.
// The serial is handed in from the start of the climb, so a level change during the wait is
// noticed.
engine::Routine Character::ClimbHandOver(float wait, int serial) {
    co_await engine::Seconds(wait);
    if (serial != _levelSerial) {
        characterStatusData.isAnimation = false;
        co_return;
    }
    if (_agent) _agent->SetEnabled(true);
    co_await engine::NextFrame();
    SetDestination();
    co_await engine::NextFrame();
    characterStatusData.isAnimation = false;
    SetAnimBool("Climbing", false);
}

void LadderTrigger::OnTriggerEnter(engine::Collider& other) {
    Character* c = PlayerOf(other);
    // A character already busy with a climb or with getting down to crawl is ignored, so touching
    // the trigger again can't start a second set of tweens.
    if (!c || c->characterStatusData.isAnimation) return;
    c->StartClimbing(transform(), targetPoint.Get(), targetLandingPoint.Get(), targetTolerancePoint.Get());
}

}  // namespace game
