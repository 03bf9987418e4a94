#pragma once
// A hostile HTTP server on 127.0.0.1: it answers one request with a status line
// and then one header line every `gap`, `lines` times, before an empty JSON body.
// Every single read is quick, the whole answer is slow. `CutShort()` tells
// whether the client went away before the answer was complete.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

class DripServer {
public:
    DripServer(int lines, std::chrono::milliseconds gap) : _lines(lines), _gap(gap) {
        _listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_listen, 4) != 0)
            throw std::runtime_error("can't listen on a loopback port");
        socklen_t len = sizeof addr;
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        _port = ntohs(addr.sin_port);
        _thread = std::thread([this] { Serve(); });
    }
    ~DripServer() {
        _stop = true;
        ::shutdown(_listen, SHUT_RDWR);
        ::close(_listen);
        _thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/config"; }
    // Waits (at most `limit`) for the one answer to end, then says whether the client cut it short.
    bool WaitCutShort(std::chrono::seconds limit) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!_ended && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return _cutShort;
    }
    bool Ended() const { return _ended; }

private:
    bool Send(int fd, const std::string& text) {
        return ::send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    void Serve() {
        int fd = ::accept(_listen, nullptr, nullptr);
        if (fd < 0) return;
        char buf[4096];
        (void)::recv(fd, buf, sizeof buf, 0);
        bool ok = Send(fd, "HTTP/1.1 200 OK\r\n");
        for (int i = 0; ok && i < _lines && !_stop; ++i) {
            std::this_thread::sleep_for(_gap);
            ok = Send(fd, "X-Drip-" + std::to_string(i) + ": 1\r\n");
        }
        if (ok) ok = Send(fd, "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
        _cutShort = !ok;
        _ended = true;
        ::close(fd);
    }

    int _lines;
    std::chrono::milliseconds _gap;
    int _listen = -1;
    int _port = 0;
    std::atomic<bool> _stop{false}, _cutShort{false}, _ended{false};
    std::thread _thread;
};
