/*
 * Drives the application by hand: construction drops the previous context and sets up a new one,
 * and each step moves the manual clock before the frame runs.
 */
#include "engine/core/testing/Loop.h"

#include <cmath>

#include "engine/core/Application.h"
#include "engine/core/MainThread.h"
#include "engine/core/detail/Clock.h"
#include "engine/core/detail/EngineContext.h"

namespace engine::testing {

Loop::Loop() {
    Application::Shutdown();
    MainThread::BindToCurrentThread();
    detail::Clock::UseManual();
    detail::Context();
}

Loop::~Loop() { Application::Shutdown(); }

void Loop::Step(int frames, double deltaSeconds) {
    for (int i = 0; i < frames; ++i) {
        AdvanceClock(deltaSeconds);
        Application::Step();
    }
}

bool Loop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wallLimit, double deltaSeconds) {
    // Real time sets the limit because the manual clock stands still when deltaSeconds is 0.
    const auto deadline = std::chrono::steady_clock::now() + wallLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        Step(1, deltaSeconds);
        if (!done()) {
            MainThread::WaitForWork(std::chrono::milliseconds(1));
        }
    }
    return true;
}

// Rounded to whole nanoseconds: 1.0 / 30.0 gives 33333333, so 30 frames add up to 999999990.
void Loop::AdvanceClock(double seconds) { detail::Clock::Advance(std::llround(seconds * 1e9)); }

}  // namespace engine::testing
