#pragma once
// Frame time, written by the engine loop once per frame and read by everyone.
// Static on purpose: time scale, fixed step, maximum step and target frame rate
// survive scene loads.
namespace engine {

struct Time {
    static inline float time = 0;                 // scaled seconds since start
    static inline float deltaTime = 0;            // scaled, capped by maximumDeltaTime; the fixed step inside fixed calls
    static inline float unscaledTime = 0;
    static inline float unscaledDeltaTime = 0;
    static inline float realtimeSinceStartup = 0;
    static inline float timeScale = 1;
    static inline float fixedDeltaTime = 0.02f;
    static inline float fixedTime = 0;
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline int frameCount = 0;
    static inline int targetFrameRate = -1;
    static inline bool inFixedTimeStep = false;

    // Back to start-up values (used when an engine is created).
    static void Reset() {
        time = deltaTime = unscaledTime = unscaledDeltaTime = realtimeSinceStartup = fixedTime = 0;
        timeScale = 1;
        fixedDeltaTime = 0.02f;
        maximumDeltaTime = 1.0f / 3.0f;
        frameCount = 0;
        targetFrameRate = -1;
        inFixedTimeStep = false;
    }
};

}  // namespace engine
