#pragma once
// The game's analytics report: every game event is one attribution token and
// one analytics name, sent to both services and written to the game log.
#include <functional>
#include <map>
#include <string>

namespace game {

struct AnalyticEventController {
    static void SendEvent(const std::string& adjustKey, const std::string& firebaseKey);
};

// The analytics service's rule for names: 1..40 characters of letters, digits
// and underscores, starting with a letter.
bool IsValidAnalyticsName(const std::string& name);

// The stand-ins of the outside services: each event becomes one JSON line in
// events.jsonl in the data directory, and, when a collector URL is set, is
// also posted in batches (a JSON array) from a background thread.
struct EventServices {
    struct Options {
        std::string collectorUrl;  // empty: no upload
        int batchSize = 20;
        double postTimeoutSeconds = 5;
    };
    // Opens the log in the data directory and plugs the attribution stand-in
    // into the game flow's milestone reports.
    static void Install(const Options& options);
    static void Install();
    static void Shutdown();  // flushes and stops the uploader

    static void TrackAttribution(const std::string& token);
    static void LogAnalytics(const std::string& name, const std::map<std::string, std::string>& parameters = {});
    // One line of any other kind (the ads module's attribution revenue events).
    static void LogLine(const std::string& service, const std::map<std::string, std::string>& fields);
    static std::string LogPath();
};

}  // namespace game
