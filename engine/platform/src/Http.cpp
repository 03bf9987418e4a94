#include "engine_platform/Http.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "HttpModule.h"

namespace engine {

namespace {

// cpp-httplib links OpenSSL, zlib and brotli, and OpenSSL sets itself up when it is
// mapped: a few milliseconds of every start, for a client most runs never use (no
// remote-settings address, no analytics endpoint). The client lives in a module of its
// own, opened at the first request: beside the executable, else where the build put it.
struct Module {
    HttpSendFn send = nullptr;
    std::string error;
};

const Module& Opened() {
    static Module module;
    static std::once_flag once;
    std::call_once(once, [] {
        std::vector<std::string> candidates;
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) candidates.push_back((exe.parent_path() / LS_HTTP_MODULE_NAME).string());
        candidates.push_back(LS_HTTP_MODULE_BUILT);
        std::string errors;
        for (const auto& path : candidates) {
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = dlerror();
                errors += (errors.empty() ? "" : "; ") + std::string(why ? why : path);
                continue;
            }
            module.send = reinterpret_cast<HttpSendFn>(dlsym(handle, kHttpSendSymbol));
            if (module.send) return;
            errors += (errors.empty() ? "" : "; ") + path + " has no " + kHttpSendSymbol;
        }
        module.error = "no HTTP client (" + errors + ")";
    });
    return module;
}

HttpResult Send(std::string_view url, const char* method, const std::string_view* jsonBody, double timeoutSeconds,
                const std::atomic<bool>* cancel) {
    HttpResult result;
    const Module& module = Opened();
    if (!module.send) {
        result.error = module.error;
        return result;
    }
    HttpRequest request;
    request.url = url;
    request.method = method;
    if (jsonBody) {
        request.hasBody = true;
        request.body = *jsonBody;
    }
    request.timeoutSeconds = timeoutSeconds;
    request.cancel = cancel;
    module.send(&request, &result);
    return result;
}

}  // namespace

HttpResult Http::Get(std::string_view url, double timeoutSeconds, const std::atomic<bool>* cancel) {
    return Send(url, "GET", nullptr, timeoutSeconds, cancel);
}

HttpResult Http::PostJson(std::string_view url, std::string_view jsonBody, double timeoutSeconds,
                          const std::atomic<bool>* cancel) {
    return Send(url, "POST", &jsonBody, timeoutSeconds, cancel);
}

}  // namespace engine
