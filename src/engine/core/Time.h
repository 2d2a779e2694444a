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
};

}  // namespace engine
