/*
 * Reacts to the player entering or leaving trigger volumes: camera value, sliding animation and
 * tutorial pause. PlayerOf turns a collider into its Character for the camera and state triggers,
 * while the tutorial trigger checks only the tag.
 */
#include "game_player/Triggers.hpp"

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_physics/Collider.hpp"
#include "game_flow/BaseLevelController.hpp"
#include "game_flow/GameLogger.hpp"
#include "game_player/Character.hpp"
#include "game_services/Audio.hpp"

namespace game {

namespace {
// Gives null for a collider without the tag and for a tagged one with no Character found, so
// callers test the result.
Character* PlayerOf(engine::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return nullptr;
    return other.gameObject()->GetComponentInParent<Character>();
}
}  // namespace

void CameraTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Character* c = PlayerOf(other)) c->SetThirdPersonCameraValue(multiple);
}

void CameraTrigger::OnTriggerExit(engine::Collider& other) {
    // Leaving passes the reciprocal, so 2 becomes 0.5; zero is skipped because it has none.
    if (Character* c = PlayerOf(other))
        if (multiple != 0) c->SetThirdPersonCameraValue(1.0f / multiple);
}

void PlayerStateTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Character* c = PlayerOf(other)) {
        HapticController::TriggerLight();
        c->SetAnimBool("Sliding", true);
    }
}

void PlayerStateTrigger::OnTriggerExit(engine::Collider& other) {
    if (Character* c = PlayerOf(other)) c->SetAnimBool("Sliding", false);
}

void TutorialTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    BaseLevelController* lc = BaseLevelController::Instance();
    int level = lc ? lc->CurrentLevel() : 1;
    // From level 20 on the trigger only removes itself.
    if (level < 20) {
        if (!HasTutorial || !HasTutorial(tutorialKey)) {
            GameLogger::LogWarning("Tutorial data not defined! : " + tutorialKey);
            return;
        }
        // Set before the event is raised, so listeners can already read it.
        lastFocus = useFocus ? std::optional<engine::Vec3>(focusPosition) : std::nullopt;
        OnTutorialRequested.Raise(tutorialKey);
        engine::Time::timeScale = 0;
    }
    engine::Destroy(gameObject());
}

}  // namespace game
