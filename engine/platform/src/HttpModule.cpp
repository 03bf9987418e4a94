// The HTTP client proper, built as a module of its own (see Http.cpp): cpp-httplib and
// OpenSSL with it are mapped only by a run that sends a request.
#include "engine_platform/Http.h"
#include "HttpModule.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace engine {

namespace {

struct ParsedUrl {
    std::string schemeHostPort;  // "https://host:port", what httplib::Client takes
    std::string path;            // "/path?query", never empty
    bool https = false;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Splits an absolute URL at the first '/', '?' or '#' after the scheme. On failure it returns
// nullopt and leaves the reason in error, which Send hands straight to its caller.
std::optional<ParsedUrl> ParseUrl(std::string_view url, std::string& error) {
    // Control characters and spaces would end up raw in the request line.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            error = "invalid URL: contains spaces or control characters";
            return std::nullopt;
        }
    }
    ParsedUrl parsed;
    std::string_view rest;
    if (StartsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else if (StartsWithNoCase(url, "https://")) {
        rest = url.substr(8);
        parsed.https = true;
    } else {
        error = "unsupported URL (only http:// and https://): " + std::string(url);
        return std::nullopt;
    }
    const std::size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    // A '@' before the path means the URL carries user information, which isn't supported. A '@'
    // in the path or query isn't in host and passes.
    if (host.empty() || host.find('@') != std::string_view::npos) {
        error = "invalid URL host: " + std::string(url);
        return std::nullopt;
    }
    // The npos test is needed because substr(npos) throws when the URL ends with its host.
    std::string_view path = hostEnd == std::string_view::npos ? std::string_view() : rest.substr(hostEnd);
    // A fragment is for the client alone and is not sent to a server.
    if (const std::size_t hash = path.find('#'); hash != std::string_view::npos) path = path.substr(0, hash);
    parsed.path = path.empty() || path[0] != '/' ? "/" + std::string(path) : std::string(path);
    parsed.schemeHostPort = (parsed.https ? "https://" : "http://") + std::string(host);
    return parsed;
}

std::string DescribeError(httplib::Error error) {
    switch (error) {
    case httplib::Error::Connection: return "can't connect";
    case httplib::Error::Read: return "no response in time or connection closed";
    case httplib::Error::Write: return "can't send the request";
    case httplib::Error::ConnectionTimeout: return "timed out connecting";
    case httplib::Error::SSLConnection: return "TLS connection failed";
    case httplib::Error::SSLServerVerification: return "server certificate not trusted";
    default: return "request failed (" + httplib::to_string(error) + ")";
    }
}

// Runs one blocking request on the calling thread, with a second thread that enforces the deadline
// and the cancel flag. jsonBody is nullopt for a request without a body, and cancel may be null.
HttpResult Send(std::string_view url, const char* method, std::optional<std::string_view> jsonBody,
                double timeoutSeconds, const std::atomic<bool>* cancel) {
    HttpResult result;
    const auto parsed = ParseUrl(url, result.error);
    if (!parsed) return result;
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    if (parsed->https) {
        result.error = "https is not available in this build";
        return result;
    }
#endif
    // The negated comparison also catches NaN, which would pass a plain "<= 0" test. Zero,
    // negative and infinite values likewise become 10 s.
    if (!(timeoutSeconds > 0.0) || !std::isfinite(timeoutSeconds)) timeoutSeconds = 10.0;
    const double wholeSeconds = std::floor(timeoutSeconds);
    const auto sec = static_cast<time_t>(wholeSeconds);
    // httplib takes seconds and microseconds apart: 2.5 s becomes sec 2 and usec 500000.
    const auto usec = static_cast<time_t>((timeoutSeconds - wholeSeconds) * 1e6);

    httplib::Client client(parsed->schemeHostPort);
    if (!client.is_valid()) {
        result.error = "invalid URL: " + std::string(url);
        return result;
    }
    client.set_connection_timeout(sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    client.enable_server_certificate_verification(true);
#endif

    // The steady clock keeps the deadline right when the system time is changed during the
    // request.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(timeoutSeconds));
    bool tooLarge = false;
    bool tooSlow = false;
    int status = 0;
    std::string body;

    httplib::Request request;
    request.method = method;
    request.path = parsed->path;
    if (jsonBody) {
        request.body = std::string(*jsonBody);
        request.set_header("Content-Type", "application/json");
    }
    // The status is saved as soon as the headers are in, because a request stopped later ends
    // without a usable response object, and the error results below still report it.
    request.response_handler = [&](const httplib::Response& response) {
        status = response.status;
        // Refuse early when the server announces an oversize body.
        const std::string length = response.get_header_value("Content-Length");
        if (!length.empty()) {
            try {
                // stoull throws on text that isn't a number and on one too big for its type. Both
                // fall through to the byte count in content_receiver.
                if (std::stoull(length) > Http::MaxBodyBytes) {
                    tooLarge = true;
                    return false;
                }
            } catch (const std::exception&) {
                // A malformed length is httplib's to reject.
            }
        }
        return true;
    };
    request.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
        // Checked before the append, so body never grows past the limit. This also covers replies
        // that announce no length, such as chunked ones.
        if (body.size() + size > Http::MaxBodyBytes) {
            tooLarge = true;
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            tooSlow = true;
            return false;
        }
        body.append(data, size);
        return true;
    };

    // httplib's timeouts cover each read: a server that drips a header line a
    // second would hold the request for ever. One deadline covers the whole
    // request; past it (or when the caller cancels) the socket is shut down.
    std::mutex watchMutex;
    // Lets the end of the request wake the watchdog at once, so a fast reply doesn't wait out the
    // 20 ms poll.
    std::condition_variable watchWake;
    bool finished = false;
    std::atomic<bool> expired{false}, cancelled{false};
    // Captures the locals by reference, so it has to be joined before Send returns.
    std::thread watchdog([&] {
        std::unique_lock lock(watchMutex);
        while (!finished) {
            const auto now = std::chrono::steady_clock::now();
            const bool cancelNow = cancel && cancel->load();
            // When both hold in the same pass, the cancel wins and the result says "cancelled".
            if (now >= deadline || cancelNow) {
                (cancelNow ? cancelled : expired) = true;
                client.stop();  // again until the request ends: it may not have been in flight yet
            }
            // Nothing notifies when the caller sets cancel, so before the deadline the flag is
            // polled at least about every 20 ms.
            watchWake.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(20)));
        }
    });
    const httplib::Result response = client.send(request);
    {
        // Set under the mutex, so the change can't slip in between the watchdog's test of finished
        // and its wait, where the wake-up would be lost.
        std::lock_guard lock(watchMutex);
        finished = true;
    }
    watchWake.notify_all();
    // After the join the watchdog can no longer touch client, and both of its flags are final.
    watchdog.join();
    // The watchdog's flags are tested before response, because stopping the client makes httplib
    // report a failed read or connection, which would hide the real cause.
    if (cancelled) {
        result.error = "cancelled";
        return result;
    }
    if (expired) {
        // Still 0 when the time ran out before the headers arrived.
        result.status = status;
        result.error = "timed out (the whole request has " + std::to_string(timeoutSeconds) + " s)";
        return result;
    }
    // A handler that returns false makes httplib end with a generic cancel error, so this and
    // tooSlow also come before the test of response.
    if (tooLarge) {
        result.status = status;
        result.error = "response too large (over " + std::to_string(Http::MaxBodyBytes) + " bytes)";
        return result;
    }
    if (tooSlow) {
        result.status = status;
        result.error = "timed out reading the response";
        return result;
    }
    if (!response) {
        result.error = DescribeError(response.error());
        return result;
    }
    result.status = response->status;
    // With a content_receiver set, httplib passes the data there and doesn't fill response->body.
    result.body = std::move(body);
    // Only 2xx counts as ok. A 404 keeps its status and body and adds the error "HTTP status 404".
    result.ok = result.status >= 200 && result.status < 300;
    if (!result.ok) result.error = "HTTP status " + std::to_string(result.status);
    return result;
}

} // namespace

} // namespace engine

// C linkage keeps the exported name unmangled, so it must stay equal to kHttpSendSymbol. hasBody
// tells an empty body from none at all.
extern "C" void longshot_http_send(const engine::HttpRequest* request, engine::HttpResult* out) {
    *out = engine::Send(request->url, request->method,
                        request->hasBody ? std::optional<std::string_view>(request->body) : std::nullopt,
                        request->timeoutSeconds, request->cancel);
}
