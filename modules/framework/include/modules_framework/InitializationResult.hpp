#pragma once

namespace modules {

// How a module's (or service's) initialisation ended. Stored as integers.
enum class InitializationResult { Initialized = 0, FailedToInitialize = 1 };

inline const char* ToString(InitializationResult result) {
    return result == InitializationResult::Initialized ? "Initialized" : "FailedToInitialize";
}

}  // namespace modules
