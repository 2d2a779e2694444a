#pragma once

#include <cstdint>

namespace engine::detail {

// The times of the current frame, taken from the clock when it begins.
// Scaled time is kept in whole nanoseconds so that waits compare exactly.
class FrameTime {
public:
    explicit FrameTime(std::int64_t nowNanoseconds) : _lastFrameStart(nowNanoseconds) {}

    void Begin(std::int64_t nowNanoseconds);

    float deltaTime() const { return _deltaTime; }
    float unscaledDeltaTime() const { return _unscaledDeltaTime; }
    std::int64_t ScaledNanoseconds() const { return _scaledNanoseconds; }
    std::int64_t UnscaledNanoseconds() const { return _unscaledNanoseconds; }
    int frameCount() const { return _frameCount; }

    // The fixed steps due in this frame: whole steps of scaled time not yet
    // stepped, at most maximum; a longer backlog is dropped so a slow frame
    // does not make the next one slower still.
    int TakeFixedSteps(std::int64_t stepNanoseconds, int maximum);

    float timeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }

private:
    std::int64_t _lastFrameStart;
    std::int64_t _scaledNanoseconds = 0;
    std::int64_t _unscaledNanoseconds = 0;
    std::int64_t _fixedNanoseconds = 0;  // scaled time covered by fixed steps
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    float _timeScale = 1;
    int _frameCount = 0;
};

}  // namespace engine::detail
