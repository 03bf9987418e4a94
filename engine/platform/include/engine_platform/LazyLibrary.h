#pragma once
// A system library opened at the first call that needs it instead of at start-up, so a
// run that never calls into it (a headless run never opens a window) never maps it nor
// the libraries it brings.
#include <dlfcn.h>

#include <mutex>
#include <string>

namespace engine {

class LazyLibrary {
public:
    explicit LazyLibrary(const char* file) : _file(file) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library the first time; later calls give the same answer.
    bool Open() {
        std::call_once(_once, [this] {
            _handle = dlopen(_file, RTLD_NOW | RTLD_GLOBAL);
            if (!_handle) {
                const char* why = dlerror();
                _error = std::string("can't open ") + _file + ": " + (why ? why : "unknown error");
            }
        });
        return _handle != nullptr;
    }
    // Null when the library or the symbol isn't there.
    void* Symbol(const char* name) { return Open() ? dlsym(_handle, name) : nullptr; }
    // Why the library couldn't be opened (empty when it could).
    const std::string& Error() {
        Open();
        return _error;
    }

private:
    const char* _file;
    void* _handle = nullptr;
    std::string _error;
    std::once_flag _once;
};

}  // namespace engine
