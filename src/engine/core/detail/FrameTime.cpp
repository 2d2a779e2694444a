/*
 * Advances the frame's times and derives from scaled time how many fixed steps are owed.
 */
#include "engine/core/detail/FrameTime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine::detail {

void FrameTime::Begin(std::int64_t nowNanoseconds) {
    constexpr double NANOSECONDS = 1e9;
    const auto maximum = static_cast<std::int64_t>(std::llround(Time::MAXIMUM_DELTA_TIME * NANOSECONDS));
    std::int64_t elapsed = std::max<std::int64_t>(0, nowNanoseconds - _lastFrameStart);
    _lastFrameStart = nowNanoseconds;
    // Only scaled time is capped, so after a long stall it lags behind while unscaled time counts
    // the stall in full.
    auto scaled = static_cast<std::int64_t>(std::llround(static_cast<double>(std::min(elapsed, maximum)) * _timeScale));
    _unscaledNanoseconds += elapsed;
    _scaledNanoseconds += scaled;
    _unscaledDeltaTime = static_cast<float>(elapsed / NANOSECONDS);
    _deltaTime = static_cast<float>(scaled / NANOSECONDS);
    ++_frameCount;
}

int FrameTime::TakeFixedSteps(std::int64_t stepNanoseconds, int maximum) {
    std::int64_t due = (_scaledNanoseconds - _fixedNanoseconds) / stepNanoseconds;
    if (due > maximum) {
        // Keeps just the part of a step: with 130 ms of backlog, 20 ms steps and a maximum of 5,
        // six are due, five are returned and 10 ms stay owed.
        _fixedNanoseconds = _scaledNanoseconds - (_scaledNanoseconds - _fixedNanoseconds) % stepNanoseconds;
        return maximum;
    }
    _fixedNanoseconds += due * stepNanoseconds;
    return static_cast<int>(due);
}

}  // namespace engine::detail
