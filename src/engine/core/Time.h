#pragma once

namespace engine {

// The frame's time, fixed at the start of each frame (realtimeSinceStartup
// excepted, which reads the clock).
class Time {
public:
    // Scaled seconds of the last frame; the unscaled frame time is capped at
    // MAXIMUM_DELTA_TIME first, so a stall does not leap the game ahead.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Scaled seconds since the application context started, at frame start.
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    // Frames begun so far; 1 during the first frame.
    static int frameCount();

    // 1 by default; 0 pauses scaled time.
    static float timeScale();
    static void SetTimeScale(float scale);

    static constexpr float MAXIMUM_DELTA_TIME = 1.0f / 3.0f;

    // Scaled seconds of one fixed step (Application's frame order).
    static constexpr float fixedDeltaTime() { return FIXED_STEP_NANOSECONDS / 1e9f; }
    static constexpr long long FIXED_STEP_NANOSECONDS = 20'000'000;
    // The most fixed steps one frame runs.
    static constexpr int MAXIMUM_FIXED_STEPS = 17;
};

}  // namespace engine
