/*
 * Plays pointer scripts into the input module, records pointer events in the same form, and
 * gathers the result of a level. ScriptPlayer and ScriptRecorder both use seconds since the start
 * of the run and viewport positions, so a recording doesn't depend on the window's pixel size.
 * RunReporter counts through event subscriptions while the level runs, then GameOver fills in the
 * outcome and the stored values. LevelReport::ToJson prints the finished report.
 */
#include "Runner.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine_core/GameObject.hpp"
#include "engine_core/Time.hpp"
#include "engine_input/Input.hpp"
#include "engine_platform/SettingsStore.h"
#include "game_flow/BaseLevelController.hpp"
#include "game_combat/BulletTime.hpp"
#include "game_combat/KillText.hpp"
#include "game_flow/EventController.hpp"
#include "game_player/Character.hpp"
#include "game_player/CharacterModel.hpp"
#include "engine_core/World.hpp"

namespace longshot {

// Takes the last entry of the list, which is the latest time only if the events are in time order.
float ScriptPlayer::LastEventTime() const { return _events.empty() ? 0.0f : _events.back().t; }

void ScriptPlayer::Pump(float runSeconds) {
    using engine::Input;
    // Events go out in list order, and several may be due in one call. The loop stops at the first
    // one still ahead, so an entry out of time order holds back those behind it. The small
    // tolerance absorbs rounding in the run's time: an event at 0.5 still goes out at 0.4999995.
    while (_next < _events.size() && _events[_next].t <= runSeconds + 1e-6f) {
        const ScriptEvent& e = _events[_next++];
        engine::Vec2 v{e.x, e.y};
        switch (e.type) {
            case ScriptEvent::Type::Down: Input::InjectPointerDownViewport(v); break;
            case ScriptEvent::Type::Move: Input::InjectPointerMoveViewport(v); break;
            case ScriptEvent::Type::Up: Input::InjectPointerUpViewport(v); break;
        }
    }
}

void ScriptRecorder::Start(float runStartUnscaled) {
    _start = runStartUnscaled;
    _events.clear();
    // The callback holds `this`, so the recorder must stay in place and alive until Stop is
    // called.
    engine::Input::SetRecorder([this](const engine::PointerEvent& p) {
        ScriptEvent e;
        // Times count from the start of the run: with a start of 12.0, an event at 12.3 is stored
        // as 0.3. Anything earlier is stored as 0.
        e.t = std::max(0.0f, p.time - _start);
        e.type = p.type == engine::PointerEventType::Down ? ScriptEvent::Type::Down
                 : p.type == engine::PointerEventType::Up ? ScriptEvent::Type::Up
                                                          : ScriptEvent::Type::Move;
        engine::Vec2 v = engine::Input::PixelsToViewport(p.position);
        e.x = std::clamp(v.x, 0.0f, 1.0f);
        e.y = std::clamp(v.y, 0.0f, 1.0f);
        _events.push_back(e);
    });
}

// The collected events stay available through Events() until the next Start clears them.
void ScriptRecorder::Stop() { engine::Input::SetRecorder(nullptr); }

// Each part that can't be found leaves its field as it was; ToJson leaves out empty names and an
// outfit of 0.
void RunReporter::NoteCarried(LevelReport& report) {
    if (!engine::World::Exists()) return;
    auto* character = engine::World::Current().FindObjectOfType<game::Character>(true);
    if (!character) return;
    if (engine::Transform* holder = character->firstPersonWeaponHolder.Get(); holder && holder->ChildCount() > 0)
        report.weaponModel = holder->GetChild(0)->gameObject()->Name();
    if (engine::UiImage* scope = character->scopeImage.Get()) report.scopePicture = scope->sprite.name;
    if (auto* look = character->characterCustomization.Get()) report.outfit = look->OpenedSkin();
}

std::string LevelReport::ToJson() const {
    // Seconds are rounded to milliseconds in double precision, so 12.34567 prints as 12.346
    // without the stray digits of a widened float.
    nlohmann::ordered_json j = {{"level", level},
                        {"result", result},
                        {"failType", game::ToString(failType)},
                        {"bulletsFired", bulletsFired},
                        {"kills", kills},
                        {"headshots", headshots},
                        {"explosionKills", explosionKills},
                        {"bulletTimeShots", bulletTimeShots},
                        {"badges", badges},
                        {"gameSeconds", std::round(static_cast<double>(gameSeconds) * 1000.0) / 1000.0},
                        {"earned", earned},
                        {"storedLevel", storedLevel},
                        {"money", money}};
    if (!weaponModel.empty()) j["weaponModel"] = weaponModel;
    if (!scopePicture.empty()) j["scopePicture"] = scopePicture;
    if (outfit > 0) j["outfit"] = outfit;
    return j.dump();
}

RunReporter* RunReporter::Attach() {
    auto* go = engine::GameObject::Create("RunReporter");
    auto* r = go->AddComponent<RunReporter>();
    // Last in every broadcast, and awake after game over to keep counting.
    r->priority = 1 << 20;
    r->isEnabledOnGameOver = true;
    r->Subscribe();
    return r;
}

// Called from Attach, Init and StartGame because the hub may not exist yet at the earlier ones.
// Without a hub the flag stays false and the next call tries again; once set, it prevents a second
// subscription.
void RunReporter::Subscribe() {
    if (_subscribed) return;
    auto* hub = game::EventController::Instance();
    if (!hub) return;
    _subscribed = true;
    hub->OnChangeGameStatData.Add(this, [this](int value, game::GameStatType stat) {
        switch (stat) {
            case game::GameStatType::KillCount: report.kills += value; break;
            case game::GameStatType::Headshot: report.headshots += value; break;
            case game::GameStatType::Explosion: report.explosionKills += value; break;
            default: break;
        }
    });
    game::BulletTimeController::OnSequenceStarted.Add(this, [this] { ++report.bulletTimeShots; });
    game::KillTextController::OnBadgeShown.Add(this, [this](game::KillTextType) { ++report.badges; });
    hub->OnBulletCountEvent.Add(this, [this](int current, int) {
        // Only drops count as shots. The first value merely sets the baseline, and a rise moves
        // it: 5, 4, 7, 6 gives 1 + 1 = 2 bullets.
        if (_lastBullets >= 0 && current < _lastBullets) report.bulletsFired += _lastBullets - current;
        _lastBullets = current;
    });
}

void RunReporter::Init() { Subscribe(); }

void RunReporter::StartGame() {
    started = true;
    Subscribe();
    if (auto* lc = game::BaseLevelController::Instance()) report.level = lc->CurrentLevel();
}

// Reopens the report after a continue, so the next GameOver overwrites the earlier outcome while
// the counters carry on.
void RunReporter::OnExtraLives() { finished = false; }

void RunReporter::GameOver(bool isSuccess, int, int, game::GameOverFailType failType) {
    // Until extra lives are granted, the first game-over broadcast stands and repeats are ignored.
    if (finished) return;
    finished = true;
    report.result = isSuccess ? "won" : "lost";
    report.failType = failType;
    report.gameSeconds = engine::Time::time;
    report.storedLevel = engine::Prefs::GetInt("Level", 0);
    report.money = engine::Prefs::GetInt("Money", 0);
    NoteCarried(report);
}

}  // namespace longshot
