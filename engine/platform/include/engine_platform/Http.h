#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

struct HttpResult {
    bool ok = false;       // a response arrived with a 2xx status and a body within the cap
    int status = 0;        // the HTTP status; 0 when no response arrived
    std::string body;      // the response body (empty when it was too large)
    std::string error;     // why ok is false; empty when ok
};

// A small blocking HTTP client for http:// and https:// URLs. Certificates are
// verified against the system store. Safe to call from any thread.
class Http {
public:
    // Bodies larger than this are an error ("response too large").
    static constexpr std::size_t MaxBodyBytes = 1024 * 1024;

    // timeoutSeconds bounds the whole request, from connecting to the last byte.
    // Setting *cancel (from any thread) ends the request within a few
    // milliseconds with the error "cancelled".
    static HttpResult Get(std::string_view url, double timeoutSeconds = 10.0, const std::atomic<bool>* cancel = nullptr);
    static HttpResult PostJson(std::string_view url, std::string_view jsonBody, double timeoutSeconds = 10.0,
                               const std::atomic<bool>* cancel = nullptr);
};

} // namespace engine
