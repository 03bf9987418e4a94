/*
 * Reads the command line and runs one whole session of the game, in a window or headless. Run sets
 * up content and settings first, then the engine systems, the modules and the scenes, and then
 * loops over frames until a level count, a time limit, a screenshot, a closed window or an error
 * ends it. A bot, a script or a screen opener may drive the frames. Reporters attached to each
 * game scene hear the game over, and the loop prints their results as JSON on standard output,
 * while messages go to standard error. Stores are written and services shut down after the loop.
 */
#include "Game.hpp"
#include "LoadingWarmUp.hpp"

#include "Bot.hpp"
#include "DebugView.hpp"
#include "NoticeView.hpp"
#include "PrintSave.hpp"
#include "Runner.hpp"
#include "Screens.hpp"
#include "ToolTypes.hpp"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <optional>
#include <thread>

#include "engine_anim/Animator.hpp"
#include "engine_audio/Audio.hpp"
#include "engine_camera/Camera.hpp"
#include "engine_core/Time.hpp"
#include "engine_core/World.hpp"
#include "engine_data/Assets.hpp"
#include "engine_input/Input.hpp"
#include "engine_math/Random.hpp"
#include "engine_nav/Nav.hpp"
#include "engine_physics/Physics.hpp"
#include "engine_platform/Clock.h"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "engine_platform/SettingsRecovery.h"
#include "engine_platform/SettingsStore.h"
#include "engine_render/Renderer.hpp"
#include "engine_tween/Tween.hpp"
#include "engine_ui/Ui.hpp"
#include "game_economy/DatabaseConfig.hpp"
#include "game_levels/Levels.hpp"
#include "game_ui/GameOverPanel.hpp"
#include "game_ui/UIController.hpp"
#include "game_services/AdsController.hpp"
#include "game_services/AdsModule.hpp"
#include "game_services/Analytics.hpp"
#include "game_services/Audio.hpp"
#include "game_services/Modules.hpp"
#include "modules_framework/GlobalEventsManager.hpp"
#include "modules_consent/Agreva.hpp"
#include "modules_remote_settings/Confivo.hpp"

namespace longshot {

// Returns -1 when the game should go on, otherwise the process's exit code. CLI11 throws for
// --help as well as for bad input; exit() prints the fitting text and gives 0 for help, so a
// caller must test for -1 and not for zero.
int ParseOptions(int argc, char** argv, Options& out) {
    CLI::App app{"Longshot: a sniper game. Run from point to point, take cover, aim, fire."};
    app.add_flag("--headless", out.headless, "No window: null renderer and audio, fixed frame time");
    app.add_option("--data-dir", out.dataDir, "Where stored settings and events.jsonl live");
    app.add_option("--content", out.contentDir, "A content folder laid over the shipped content")->check(CLI::ExistingDirectory);
    app.add_option("--level", out.level, "Start level N at once")->check(CLI::PositiveNumber);
    app.add_option("--dt", out.dt, "Headless frame time in seconds")->check(CLI::Range(0.001f, 0.5f));
    app.add_option("--max-seconds", out.maxSeconds, "Stop after this much game time")->check(CLI::NonNegativeNumber);
    app.add_option("--screenshot", out.screenshot, "Write a PNG of the window after --screenshot-frames frames, then quit");
    app.add_option("--screenshot-frames", out.screenshotFrames, "Frames to run before the screenshot")->check(CLI::PositiveNumber);
    app.add_option("--shots-every", out.shotsEvery, "With --screenshot: also write numbered frames every S seconds of the run")
        ->check(CLI::Range(0.01f, 60.0f));
    app.add_option("--width", out.width, "Window width")->check(CLI::Range(160, 7680));
    app.add_option("--height", out.height, "Window height")->check(CLI::Range(160, 4320));
    app.add_option("--seed", out.seed, "Seed of the game's random numbers");
    app.add_flag("--verbose", out.verbose, "Print every log line on standard error");
    app.add_flag("--bot", out.bot, "An aiming bot plays the level");
    app.add_flag("--debug-view", out.debugView, "Start with the debug view open (the ` key or F1 toggles it)");
    app.add_flag("--bot-rewarded", out.botRewarded, "With --bot: take the doubled prize, the continue and the unlock for a rewarded video")
        ->needs("--bot");
    app.add_flag("--no-ads", out.noAds, "No banner, interstitial or app-open ads (rewarded videos still play)");
    app.add_option("--levels", out.levels, "Play this many levels in a row (one report line each)")->check(CLI::Range(1, 100));
    app.add_option("--script", out.script, "Replay a JSON list of pointer events")->check(CLI::ExistingFile);
    app.add_option("--record", out.record, "Write the session's pointer events as a script");
    app.add_flag("--print-save", out.printSave, "Print the stored progress (level, money, owned items, progress track, every stored key) as JSON and exit");
    app.add_option("--consent", out.consent, "Answer the data-usage question (personalised ads): yes or no")
        ->check(CLI::IsMember({"yes", "no"}));
    app.add_option("--clock-offset-hours", out.clockOffsetHours, "Shift the wall clock by H hours (daily gift, contract locks)")
        ->check(CLI::Range(-24.0f * 365, 24.0f * 365));
    app.add_option("--panel", out.panel, "Open a screen (Mission, DailyReward, Story, ...) instead of starting a level");
    app.add_option("--mission", out.mission, "Play contract N (its vehicle level) at once")->check(CLI::PositiveNumber);
    app.get_option("--mission")->excludes("--level");
    // Both would send pointer events in the same frames and disturb each other's presses.
    app.get_option("--bot")->excludes("--script");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return -1;
}

// One list of every registration, shared with the content tools.
void RegisterAllTypes() { longshot_tools::RegisterContentTypes(); }

namespace {

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

void RegisterScenes(engine::World& world) {
    // Build indices: the boot scene first, then the game scene that LoadLevel reloads.
    const char* scenes[] = {"Boot", "GameScene"};
    for (int i = 0; i < 2; ++i) {
        std::string name = scenes[i];
        // The name is captured by value, because the loader runs long after this loop's variable
        // is gone.
        world.RegisterScene({name, i, [name] { engine::SceneLoader::LoadSceneFile("Scenes/" + name); }});
    }
}

// "out.png", 7 -> "out-007.png"
std::string NumberedShot(const std::string& path, int index) {
    // Only the file name changes; folder and extension stay. Three digits are a minimum, so shot
    // 1000 becomes "-1000", and 16 characters hold any int.
    std::filesystem::path p(path);
    char num[16];
    std::snprintf(num, sizeof num, "-%03d", index);
    return (p.parent_path() / (p.stem().string() + num + p.extension().string())).string();
}

// The scene's game-over screen, or null.
game::GameOverPanel* GameOverScreen() {
    // The cast gives null both for a missing panel and for one of another type, so callers need a
    // single null test.
    auto* ui = game::BaseUIController::Instance();
    return ui ? dynamic_cast<game::GameOverPanel*>(ui->GetPanel("GameOver")) : nullptr;
}

// Whether a finished level can be reported: once the game-over screen has paid
// out or chosen its way out. A script that has played out (and a run with no
// input at all) reports half a second after the game over, unless its last
// taps set the money animation going: then once the animation ends.
bool GameOverSettled(bool inputLeft, float sinceGameOver) {
    if (sinceGameOver < 0.5f) return false;
    game::GameOverPanel* over = GameOverScreen();
    // With no screen, or one still hidden after the half second, there is no payout to wait for.
    if (!over || !over->gameObject()->ActiveInHierarchy()) return true;
    if (over->MoneyAnimationDone() || over->Leaving()) return true;
    if (!inputLeft && !over->MoneyAnimationRunning()) return true;
    return sinceGameOver > 120.0f;  // a screen that waits for ever still gets its report
}

}  // namespace

int Run(const Options& options) {
    using namespace engine;
    // Declared outside the try block because the notice view takes them much later.
    std::string saveNotice, saveWarning;
    try {
        std::vector<std::filesystem::path> roots;
        if (!options.contentDir.empty()) roots.push_back(options.contentDir);
        const char* env = std::getenv("LONGSHOT_CONTENT");
        // The environment variable replaces the built-in folder; an empty value counts as unset. A
        // --content folder stays ahead of either one in the list.
        roots.push_back(env && *env ? std::filesystem::path(env) : std::filesystem::path(LS_CONTENT_DIR));
        Paths::SetContentRoots(roots);
        // Must come before the settings are opened, since opening them asks for this directory.
        if (!options.dataDir.empty()) Paths::SetDataDirectory(options.dataDir);
        // Leaves before the settings are opened for play and before any world or window exists.
        if (options.printSave) {
            RegisterAllTypes();
            return PrintSave(options.dataDir, std::cout, std::cerr);
        }
        // Never stops the game: a damaged save is set aside, no writable place means playing in memory.
        SettingsStartup settings = OpenSettingsForPlay([] { return Paths::DataDirectory(); });
        Prefs::Use(std::move(settings.store));
        saveNotice = settings.notice;
        saveWarning = settings.warning;
        for (const std::string& text : {saveNotice, saveWarning})
            if (!text.empty()) std::cerr << "longshot: " << text << "\n";
        // The ratio makes the unit hours: 1.5 becomes 5400 seconds, and negative values move the
        // clock back.
        Clock::SetOffset(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double, std::ratio<3600>>(options.clockOffsetHours)));
    } catch (const std::exception& e) {
        std::cerr << "longshot: " << e.what() << "\n";
        return 2;
    }
    // The log's own standard error output goes off here, or lines would appear twice beside those
    // of the tap.
    if (options.verbose) {
        // A tap sees every line, also after the game switches the log off.
        Log::SetStderr(false);
        Log::AddTap([](LogLevel level, std::string_view line) {
            std::cerr << "[" << ToString(level) << " t=" << Time::unscaledTime << "] " << line << "\n";
        });
    }
    Random::InitState(options.seed);

    bool headless = options.headless;
    // A set SDL_VIDEODRIVER lets SDL use a driver that needs no display, so the window is still
    // tried then.
    if (!headless && !HasDisplay() && std::getenv("SDL_VIDEODRIVER") == nullptr) {
        std::cerr << "longshot: no display found, running headless (use --headless to say so, or run under xvfb-run)\n";
        headless = true;
    }

    // Declared ahead of the bots and references below, so it is destroyed after them.
    World world;
    RegisterAllTypes();
    Input::Install(world);
    Tweens::Install(world);
    Ui::Install(world);
    Physics::Install(world);
    Nav::Install(world);
    Audio::Install(world, headless);
    RenderSystem* render = nullptr;
    if (!headless) {
        WindowOptions wo;
        wo.width = options.width;
        wo.height = options.height;
        render = Render::Install(world, wo);
        // Losing the window doesn't end the run. headless turns true from here on, which also
        // selects fixed frame times and the headless start scene, so code that depends on it, such
        // as the pixel decoding below, has to follow this block. render stays null and marks the
        // missing window.
        if (!render) {
            std::cerr << "longshot: no OpenGL ES 3.0 context, running headless\n";
            headless = true;
        } else {
            render->GetRenderer().SetUiSource([] { return &Ui::DrawList(); });
            InstallLoadingWarmUp(world);
        }
    }
    // Nothing draws a headless run's pictures; a window decodes each one when first drawn.
    Assets::SetPixelDecoding(headless ? Assets::PixelDecoding::Never : Assets::PixelDecoding::OnFirstUse);
    game::HapticController::SetHeadless(headless);
    // Stays an empty function without a window; the debug view tests it before calling.
    std::function<std::string()> renderStats;
    if (render)
        renderStats = [render] {
            const auto& st = render->GetRenderer().Stats();
            return std::to_string(st.drawCalls) + " draw calls, " + std::to_string(st.triangles) + " triangles, " +
                   std::to_string(st.uiQuads) + " UI quads";
        };
    auto debugView = std::make_shared<DebugViewSystem>(renderStats);
    world.AddSystem(debugView);
    world.AddSystem(std::make_shared<NoticeViewSystem>(saveNotice, saveWarning));
    // The view starts hidden, so one toggle opens it. Its objects are built before the first scene
    // loads and survive that load.
    if (options.debugView) debugView->Toggle();
    game::EventServices::Install();
    // Start-up hooks: the modules first, then the configuration assets that
    // register with them, then the modules start.
    game::Modules::Create();
    game::AdsModule::Create({options.seed, options.noAds, headless});
    game::LevelConfig::Inject();
    game::DatabaseConfig::Inject();
    game::Modules::Start();
    if (!options.consent.empty()) {
        // After the game's one-time wipe of an old install's settings, or the wipe takes the answer too.
        if (!Prefs::HasKey("RemoveAllPrefs2")) {
            // The mark is set after the wipe, because DeleteAll would remove it too and the wipe
            // would then run again.
            Prefs::DeleteAll();
            Prefs::SetInt("RemoveAllPrefs2", 1);
        }
        if (modules::Agreva* consent = game::Modules::Consent())
            consent->SetUserConsent(options.consent == "yes" ? modules::UserConsent::Yes : modules::UserConsent::No);
    }
    SceneLoader::InstallSceneLoader();
    RegisterScenes(world);
    // The controller is looked up for each alert, not captured, because a scene load can replace
    // it. An alert without a controller is dropped.
    game::AdsController::SetAlertSink([](const std::string& text, float seconds) {
        if (auto* ui = game::BaseUIController::Instance()) ui->SendAlert(text, seconds);
    });
    game::AdsController* adsFacade = game::AdsController::Create();

    int exitCode = 0;
    // Empty means no script was asked for. A loaded script without events still counts as one and
    // makes the run a playing one.
    std::optional<std::vector<ScriptEvent>> script;
    if (!options.script.empty()) {
        std::string error;
        script = LoadScript(options.script, error);
        if (!script) {
            std::cerr << "longshot: " << error << "\n";
            return 2;
        }
    }
    // Without a script the player gets an empty list, so the loop can pump it unconditionally.
    ScriptPlayer player(script ? *script : std::vector<ScriptEvent>{});
    ScriptRecorder recorder;
    if (!options.record.empty()) recorder.Start(0);
    Input::SetScreenSize(options.width, options.height);

    // Every game scene gets a reporter that hears the level's game over.
    Ref<RunReporter> reporter;
    // Each load of the game scene replaces the reporter, which is how the loop tells a new level
    // from one already reported. The handler captures locals of Run by reference, so it must not
    // be called after Run returns.
    world.SceneLoaded().Add([&](const std::string& name) {
        if (name == "GameScene") reporter = Ref<RunReporter>(RunReporter::Attach());
    });
    // A screen of its own (--panel without --level): the bot and scripts play that screen.
    const bool contract = options.mission > 0;
    const bool screens = (!options.panel.empty() || contract) && options.level <= 0;
    // Whether levels are played and reported. --level 3 gives playing without screens, even with
    // --panel; --panel Story alone gives screens without playing; --mission 2 gives both.
    bool playing = contract || (!screens && (options.level > 0 || options.bot || script.has_value()));
    std::optional<AimBot> bot;
    // This condition and the one for the screen bot exclude each other, so at most one bot drives
    // a run.
    if (options.bot && (!screens || contract)) bot.emplace(options.seed, options.botRewarded);
    std::optional<ScreenBot> screenBot;
    if (options.bot && screens && !contract) screenBot.emplace();
    std::optional<ScreenOpener> opener;
    if (!options.panel.empty() || contract) opener.emplace(options.panel, options.mission);
    if (screens) {
        // The one-time wipe is done here if it is still due; otherwise it would later delete the
        // values set below.
        if (!Prefs::HasKey("RemoveAllPrefs2")) {
            Prefs::DeleteAll();
            Prefs::SetInt("RemoveAllPrefs2", 1);
        }
        // Drops a request for an immediate start that an earlier run may have left.
        Prefs::DeleteKey("AutoStart");
        game::BaseUIController::BeginAppRun();
        Prefs::SetInt("LoadingPanel", 1);
    }
    int startLevel = options.level;
    // The bot and scripts without a level start where a player does: the first screen of the app.
    if (startLevel <= 0 && playing && !contract && !options.bot && !script) startLevel = std::max(1, Prefs::GetInt("Level", 1));
    if (startLevel > 0) {
        // As a scene that asked for an immediate start: the stored level, and AutoStart = 0.
        if (!Prefs::HasKey("RemoveAllPrefs2")) {
            Prefs::DeleteAll();
            Prefs::SetInt("RemoveAllPrefs2", 1);
        }
        // This overwrites the stored progress: after --level 5 the settings hold level 5, whatever
        // was there before.
        Prefs::SetInt("Level", startLevel);
        Prefs::SetInt("AutoStart", 0);
        // This run has shown its loading screen already: start at once.
        game::BaseUIController::BeginAppRun();
        Prefs::SetInt("LoadingPanel", 1);
    }

    // The first banner and interstitial ride on a run that starts at the boot screen.
    if (startLevel <= 0 && adsFacade) adsFacade->gameObject()->AddComponent<game::OrvManager>();

    // One line per played level; a level that never ended reports a timeout.
    Ref<RunReporter> reported;
    int levelsDone = 0;
    // Takes null when there is no unreported reporter. Null or an unfinished reporter gives a
    // timeout line, filled from the clock and the stored settings.
    auto printReport = [&](RunReporter* from) {
        LevelReport r = from ? from->report : LevelReport{};
        if (!from || !from->finished) {
            r.result = "timeout";
            r.gameSeconds = Time::time;
            r.storedLevel = Prefs::GetInt("Level", 0);
            if (r.weaponModel.empty()) RunReporter::NoteCarried(r);
        }
        // Zero means the reporter noted no level. With --level 5 the first line then says 5; later
        // lines, and contracts, take the stored level.
        if (r.level == 0) r.level = levelsDone == 0 && !contract ? startLevel : Prefs::GetInt("Level", startLevel);
        // Only a won level takes its earnings from the screen; otherwise the report's own figure
        // stays.
        if (const game::GameOverPanel* over = GameOverScreen(); over && over->IsSuccess()) r.earned = over->CalculateScore();
        r.money = Prefs::GetInt("Money", 0);
        // endl flushes, so a program reading the output gets each level's line at once.
        std::cout << r.ToJson() << std::endl;
    };

    try {
        // Only a headless run with a level or screen to open skips the boot scene; a window goes
        // through it every time.
        world.LoadSceneNow((startLevel > 0 || screens) && headless ? "GameScene" : "Boot");
        // Taken after the scene load, so the loading time is not part of the first frame's dt.
        auto last = std::chrono::steady_clock::now();
        int frames = 0;
        bool announcedGame = false;
        float finishedAt = -1;
        float nextShotAt = options.shotsEvery;
        int shotIndex = 0;
        while (true) {
            // Headless frames all last the same, so game time depends on the frame count and not
            // on the machine's speed.
            float dt = options.dt;
            if (!headless) {
                auto now = std::chrono::steady_clock::now();
                dt = std::chrono::duration<float>(now - last).count();
                last = now;
            }
            // The player and the bots act before the frame, so that frame already sees their
            // pointer events.
            player.Pump(Time::unscaledTime);
            if (bot) bot->Step();
            if (screenBot) screenBot->Step();
            if (options.frameProbe) {
                auto t0 = std::chrono::steady_clock::now();
                world.Frame(dt);
                options.frameProbe(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            } else {
                world.Frame(dt);
            }
            ++frames;
            if (opener) opener->Step();
            if (render && render->GetWindow().QuitRequested()) break;
            if (!announcedGame && world.ActiveSceneName() == "GameScene") {
                announcedGame = true;
                if (!playing) std::cerr << "longshot: game scene ready after " << frames << " frames\n";
            }
            if (render && !options.screenshot.empty() && options.shotsEvery > 0 &&
                Time::unscaledTime >= nextShotAt) {
                // Counts on from the planned time, not from now, so late frames don't shift the
                // schedule. With an interval of 0.5 the shots are due at 0.5, 1.0 and 1.5; after a
                // long frame the overdue ones follow one per frame.
                nextShotAt += options.shotsEvery;
                render->Screenshot(NumberedShot(options.screenshot, shotIndex++));
            }
            // Reaching this frame ends the run even without a window, then with exit code 1.
            if (!options.screenshot.empty() && frames == options.screenshotFrames) {
                if (!render || !render->Screenshot(options.screenshot)) {
                    std::cerr << "longshot: can't take a screenshot without a window\n";
                    exitCode = 1;
                }
                break;
            }
            // Applies to the first level only. The non-zero exit code also keeps the timeout line
            // after the loop from being printed.
            if (playing && levelsDone == 0 && Time::unscaledTime > 20 && !(reporter && reporter->started)) {
                std::cerr << "longshot: level " << startLevel
                          << " did not start (a missing or broken level asset? run with --verbose to see why)\n";
                exitCode = 3;
                break;
            }
            // A script that has played out and left its level unfinished ends the run as a timeout.
            if (script && !bot && player.Finished() && !(reporter && reporter->finished) &&
                Time::unscaledTime > player.LastEventTime() + kScriptGraceSeconds)
                break;
            if (playing && reporter && !reporter->finished) finishedAt = -1;  // a continue reopened the level
            // A reporter stays finished until the next scene replaces it, so comparing it with the
            // last one reported keeps a level from being printed twice.
            if (playing && reporter && reporter->finished && reporter.Get() != reported.Get()) {
                // Let the game-over steps that follow the broadcast settle, then report.
                if (finishedAt < 0) finishedAt = Time::unscaledTime;
                // A bot counts as having input left for the whole run, a script only until its
                // last event.
                if (GameOverSettled(bot.has_value() || (script && !player.Finished()), Time::unscaledTime - finishedAt)) {
                    printReport(reporter.Get());
                    reported = reporter;
                    finishedAt = -1;
                    if (++levelsDone >= options.levels) break;
                }
            }
            // Game time can stand still (a panel waiting for a tap): real time caps the run too.
            if (options.maxSeconds > 0 && (Time::time >= options.maxSeconds || Time::unscaledTime >= 3 * options.maxSeconds + 10))
                break;
            // With no level to play and no time limit nothing else may end a headless run, so it
            // stops soon after frame 600.
            if (headless && !playing && options.maxSeconds <= 0 && announcedGame && frames > 600) break;
            if (!headless) {
                // The desktop target is 60 Hz unless the scene asks for another rate.
                int fps = Time::targetFrameRate > 0 ? Time::targetFrameRate : 60;
                std::this_thread::sleep_until(last + std::chrono::duration<float>(1.0f / fps));
            }
        }
        // A run cut short prints one more line for the level it was in. If the latest reporter was
        // already reported, null is passed and the line is a plain timeout. With an error code set
        // nothing is added.
        if (playing) {
            if (exitCode == 0 && levelsDone < options.levels)
                printReport(reporter && reporter.Get() != reported.Get() ? reporter.Get() : nullptr);
        } else if (headless) {
            // A headless run that plays no level describes where it ended instead; the panel name
            // is empty when no panel is open.
            game::BaseUIController* ui = game::BaseUIController::Instance();
            game::BasePanel* panel = ui ? ui->CurrentPanel() : nullptr;
            std::cout << "{\"scene\":\"" << world.ActiveSceneName() << "\",\"panel\":\"" << (panel ? panel->panelName : "")
                      << "\",\"frames\":" << frames
                      << ",\"gameSeconds\":" << Time::time;
            if (screens) std::cout << ",\"money\":" << Prefs::GetInt("Money", 0);
            std::cout << "}" << std::endl;
        }
    } catch (const std::exception& e) {
        // Only the loop is abandoned: the recording, the stores and the shutdown below are still
        // dealt with.
        std::cerr << "longshot: " << e.what() << "\n";
        exitCode = 1;
    }
    if (!options.record.empty()) {
        recorder.Stop();
        std::string error;
        if (!SaveScript(options.record, recorder.Events(), error)) {
            std::cerr << "longshot: " << error << "\n";
            exitCode = 1;
        }
    }
    // Comes before the retry, so that writes which fail while the modules store their data get
    // another attempt too.
    modules::GlobalEventsManager::ApplicationQuit();  // the modules write their stores
    if (!Prefs::RetryUnsaved())
        std::cerr << "longshot: " << Prefs::Status().unsavedWrites << " stored settings could not be saved: "
                  << Prefs::Status().lastError << "\n";
    game::BaseUIController::EndAppRun();
    game::EventServices::Shutdown();
    // The ads module was created after the modules and goes down before them.
    game::AdsModule::Shutdown();
    game::Modules::Shutdown();
    return exitCode;
}

}  // namespace longshot
