#pragma once
// Headless play support: the end-of-level report, pointer scripts and their
// recording. Everything goes through the game's own input and broadcasts.
#include <optional>
#include <string>
#include <vector>

#include "Script.hpp"
#include "engine_core/World.hpp"
#include "game_flow/BaseController.hpp"

namespace longshot {

// Feeds a script into the input module as the run's time passes.
class ScriptPlayer {
public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events) : _events(std::move(events)) {}
    // Injects every event whose time has come; call once per frame before World::Frame.
    void Pump(float runSeconds);
    bool Finished() const { return _next >= _events.size(); }
    float LastEventTime() const;

private:
    std::vector<ScriptEvent> _events;
    std::size_t _next = 0;
};

// Collects every pointer event the input module receives (window, script or bot).
class ScriptRecorder {
public:
    void Start(float runStartUnscaled);
    void Stop();
    const std::vector<ScriptEvent>& Events() const { return _events; }

private:
    std::vector<ScriptEvent> _events;
    float _start = 0;
};

// The result of one level, as the runner prints it.
struct LevelReport {
    int level = 0;
    std::string result = "timeout";  // "won" | "lost" | "timeout"
    game::GameOverFailType failType = game::GameOverFailType::None;
    int bulletsFired = 0;
    int kills = 0;
    int headshots = 0;
    int explosionKills = 0;
    int bulletTimeShots = 0;  // slow-motion camera sequences shown
    int badges = 0;           // head-shot and multi-kill badges shown
    float gameSeconds = 0;
    int earned = 0;  // this level's earnings, as the game-over screen counts them
    int storedLevel = 0;
    int money = 0;
    // What the character carried and wore: the weapon model, the scope picture, the outfit id.
    std::string weaponModel, scopePicture;
    int outfit = 0;
    std::string ToJson() const;
};

// A lifecycle controller added to the game scene: it hears the game-over
// broadcast like every other controller and counts shots and kills from the
// event hub.
class RunReporter : public game::BaseController {
public:
    bool finished = false;
    bool started = false;
    LevelReport report;

    void Init() override;
    void StartGame() override;
    void GameOver(bool isSuccess, int multiple, int score, game::GameOverFailType failType) override;
    void OnExtraLives() override;

    // What the scene's character carries and wears, into the report.
    static void NoteCarried(LevelReport& report);

    // Adds a reporter to the current scene (call right after the scene is built).
    static RunReporter* Attach();

private:
    void Subscribe();
    bool _subscribed = false;
    int _lastBullets = -1;
};

}  // namespace longshot
