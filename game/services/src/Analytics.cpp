/*
 * Records analytics and attribution events as JSON lines in a local file and, when a collector URL
 * is set, also posts them in batches from a worker thread. Install opens the log and routes
 * attribution tokens into it; Shutdown undoes both. Events from the game and the ads module end in
 * Append, which writes the line at once and queues a copy for the worker. One mutex guards the
 * file, the queue and the stop flag, and it is released during the network post so that logging
 * does not wait for it.
 */
#include "game_services/Analytics.hpp"

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "engine_platform/Clock.h"
#include "engine_platform/Http.h"
#include "engine_platform/Log.h"
#include "engine_platform/Paths.h"
#include "game_flow/Attribution.hpp"
#include "game_flow/GameLogger.hpp"

namespace game {

// Accepts 1 to 40 characters: an ASCII letter first, then letters, digits or underscores.
// "level_1" passes; "1_level" and "level-1" do not.
bool IsValidAnalyticsName(const std::string& name) {
    if (name.empty() || name.size() > 40) return false;
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(name[0])) return false;
    for (char c : name)
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

namespace {

class EventLog {
public:
    void Open(const EventServices::Options& options) {
        // Joins an earlier worker before its options are replaced. It must come before the lock,
        // because Close takes the same non-recursive mutex.
        Close();
        std::lock_guard<std::mutex> lock(_mutex);
        _options = options;
        try {
            _path = (engine::Paths::DataDirectory() / "events.jsonl").string();
            _out.open(_path, std::ios::app);
            if (!_out) engine::Log::Error("Can't open the event log " + _path);
        } catch (const std::exception& e) {
            // No data folder: the game plays on without its event log.
            engine::Log::Error(std::string("Can't open the event log: ") + e.what());
        }
        // Has to be reset before the thread starts, as Close has just set it and the new worker
        // would otherwise quit at once.
        _stop = false;
        if (!_options.collectorUrl.empty()) _worker = std::thread([this] { Upload(); });
    }

    void Close() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        // Joined without holding the mutex, since the worker needs it to finish. Events still
        // queued go out first, so this can block for the length of a post.
        if (_worker.joinable()) _worker.join();
        std::lock_guard<std::mutex> lock(_mutex);
        if (_out.is_open()) _out.close();
    }

    void Append(nlohmann::json line) {
        line["time"] = engine::Clock::Format(engine::Clock::Now());
        // The text is made before the line is moved into the queue, and outside the lock to keep
        // the locked part short.
        std::string text = line.dump();
        std::lock_guard<std::mutex> lock(_mutex);
        if (_out.is_open()) {
            _out << text << '\n';
            _out.flush();  // a crash must not eat reported events
        }
        if (!_options.collectorUrl.empty()) {
            _pending.push_back(std::move(line));
            if (static_cast<int>(_pending.size()) >= _options.batchSize) _wake.notify_all();
        }
    }

    std::string Path() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _path;
    }

    // Destroying a std::thread that is still joinable ends the program, so the worker has to be
    // joined here.
    ~EventLog() { Close(); }

private:
    void Upload() {
        std::unique_lock<std::mutex> lock(_mutex);
        while (true) {
            // Wakes for a full batch, for a stop, or after ten seconds. With a batchSize of 20,
            // three waiting events go out when the time runs out.
            _wake.wait_for(lock, std::chrono::seconds(10), [this] {
                return _stop || static_cast<int>(_pending.size()) >= _options.batchSize;
            });
            if (_pending.empty()) {
                if (_stop) return;
                continue;
            }
            nlohmann::json batch = nlohmann::json::array();
            for (auto& e : _pending) batch.push_back(std::move(e));
            _pending.clear();
            std::string url = _options.collectorUrl;
            double timeout = _options.postTimeoutSeconds;
            // Read under the same lock as the batch. If Close arrives during the post, this is
            // still false, so the loop runs once more and sends what was queued meanwhile.
            bool stopping = _stop;
            lock.unlock();
            auto result = engine::Http::PostJson(url, batch.dump(), timeout);
            // A batch is posted once: a failure is logged and its events are not put back in the
            // queue.
            if (!result.ok) engine::Log::Warning("Event upload failed: " + result.error);
            lock.lock();
            if (stopping) return;
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    std::ofstream _out;
    std::string _path;
    EventServices::Options _options;
    std::vector<nlohmann::json> _pending;
    std::thread _worker;
    bool _stop = false;
};

EventLog& TheLog() {
    static EventLog log;
    return log;
}

}  // namespace

void EventServices::Install(const Options& options) {
    TheLog().Open(options);
    Attribution::SetService([](const std::string& token) { TrackAttribution(token); });
}

void EventServices::Install() { Install(Options{}); }

void EventServices::Shutdown() {
    // Detached before the log closes, so that attribution calls no longer lead to it.
    Attribution::SetService(nullptr);
    TheLog().Close();
}

void EventServices::TrackAttribution(const std::string& token) {
    TheLog().Append({{"service", "attribution"}, {"token", token}});
}

// An event with an invalid name is reported as an error and dropped, and does not reach the file
// or the collector.
void EventServices::LogAnalytics(const std::string& name, const std::map<std::string, std::string>& parameters) {
    if (!IsValidAnalyticsName(name)) {
        GameLogger::LogError("Analytics event name breaks the service's rules: \"" + name + "\"");
        return;
    }
    nlohmann::json params = nlohmann::json::object();
    for (const auto& [k, v] : parameters) params[k] = v;
    TheLog().Append({{"service", "analytics"}, {"name", name}, {"parameters", params}});
}

// Takes the service name as given and makes no name check. A field called "service" would replace
// it.
void EventServices::LogLine(const std::string& service, const std::map<std::string, std::string>& fields) {
    nlohmann::json line = {{"service", service}};
    for (const auto& [k, v] : fields) line[k] = v;
    TheLog().Append(std::move(line));
}

std::string EventServices::LogPath() { return TheLog().Path(); }

void AnalyticEventController::SendEvent(const std::string& adjustKey, const std::string& firebaseKey) {
    GameLogger::LogEvent(firebaseKey);
    // An empty token skips only the attribution call; the analytics event still goes out.
    if (!adjustKey.empty()) Attribution::TrackEvent(adjustKey);
    EventServices::LogAnalytics(firebaseKey);
}

}  // namespace game
