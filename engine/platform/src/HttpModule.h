#pragma once

// Between Http.cpp and the HTTP module it opens (HttpModule.cpp, built with the same
// compiler and library, so plain C++ types cross).
#include <atomic>
#include <string_view>

#include "engine_platform/Http.h"

namespace engine {

struct HttpRequest {
    std::string_view url;
    const char* method = "GET";
    bool hasBody = false;
    std::string_view body;
    double timeoutSeconds = 10.0;
    const std::atomic<bool>* cancel = nullptr;
};

// The module's one entry point: sends the request, fills *out.
using HttpSendFn = void (*)(const HttpRequest* request, HttpResult* out);
inline constexpr const char* kHttpSendSymbol = "longshot_http_send";

}  // namespace engine
