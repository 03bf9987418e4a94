#pragma once
// The game application: options, set-up of the engine and the game, the loop.
#include <filesystem>
#include <functional>
#include <string>

namespace longshot {

struct Options {
    bool headless = false;
    std::filesystem::path dataDir;      // empty: the player's data directory
    std::filesystem::path contentDir;   // an overlay laid over the shipped content
    int level = 0;                      // > 0: start this level at once
    float dt = 1.0f / 60.0f;            // headless frame time
    float maxSeconds = 0;               // > 0: stop after this much game time
    std::string screenshot;             // PNG written after `screenshotFrames` frames
    int screenshotFrames = 120;
    float shotsEvery = 0;               // > 0: also write <screenshot>-NNN.png every this many real seconds
    int width = 1280;
    int height = 720;
    unsigned seed = 1;
    bool verbose = false;               // keep log lines on stderr even when the game mutes the log
    bool bot = false;                   // the aiming bot plays
    std::string script;                 // replay this pointer script instead
    std::string record;                 // write the session's pointer events here
    bool debugView = false;             // start with the debug view open
    float clockOffsetHours = 0;         // shifts the wall clock (daily gift, contract locks)
    std::string panel;                  // open this screen instead of starting a level
    int mission = 0;                    // > 0: play this contract (its vehicle level) at once
    std::function<void(double)> frameProbe;  // benchmarks: wall seconds of each simulated and drawn frame
    bool noAds = false;                 // run with the ads module's NoAds set
    bool botRewarded = false;           // the bot takes the rewarded offers (doubled prize, continue, unlock)
    int levels = 1;                     // levels played in a row by a playing run
    bool printSave = false;             // print the stored progress as JSON and exit
    std::string consent;                // "yes" / "no": answers the data-usage question for this run
};

// Parses the command line; returns an exit code >= 0 when the program should stop
// (help, bad flags), or -1 to go on.
int ParseOptions(int argc, char** argv, Options& out);

// Runs the game until the window closes or a stop condition of the options holds.
int Run(const Options& options);

// Registers every component and asset type of the engine and the game.
void RegisterAllTypes();

}  // namespace longshot
