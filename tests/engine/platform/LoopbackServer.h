/*
 * Gives tests a real HTTP server whose lifetime is that of the object: the constructor returns
 * once it accepts requests, and the destructor ends its thread. Tests add routes through the
 * public server member and build addresses with Url.
 */
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

// An httplib server on 127.0.0.1 and a free port, running on its own thread.
// "/slow" holds its answer until the server is being torn down.
class LoopbackServer {
public:
    LoopbackServer() {
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            // The predicate guards against spurious wakeups and a release that came before the
            // wait; the 10 seconds bound the wait if no release comes.
            _released.wait_for(lock, std::chrono::seconds(10), [this] { return _release; });
            res.set_content("late", "text/plain");
        });
        // Binding before the thread starts makes the port known to Url as soon as the constructor
        // is done.
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("can't bind a loopback port");
        _thread = std::thread([this] { server.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server.is_running()) {
            if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("server didn't start");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~LoopbackServer() {
        {
            std::lock_guard lock(_mutex);
            _release = true;
        }
        // Waiting handlers are released before the stop and the join, which would otherwise be
        // held up by a "/slow" request for up to 10 seconds.
        _released.notify_all();
        server.stop();
        _thread.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    int port = 0;

private:
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _released;
    bool _release = false;
};
