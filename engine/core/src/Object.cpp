/*
 * Draws instance ids from one atomic counter starting at 1, so objects built on different threads
 * get distinct ids.
 */
#include "engine_core/Object.hpp"

#include <atomic>

namespace engine {

namespace {
std::atomic<std::uint64_t> g_nextInstanceId{1};
}

Object::Object() : Object(std::string()) {}

Object::Object(std::string name)
    : _cell(std::make_shared<Object*>(this)), _name(std::move(name)), _instanceId(g_nextInstanceId++) {}

Object::~Object() { *_cell = nullptr; }

}  // namespace engine
