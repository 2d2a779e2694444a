#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace engine::testing {

// Drives the application in a test: a fresh application context on a
// manual clock that moves only when the loop says so. Every frame first
// advances the clock by its delta, then runs one Application::Step. The
// destructor shuts the context down; a task still waiting on a delay then
// is never resumed, so drive operations to their end.
class Loop {
public:
    static constexpr double DEFAULT_DELTA = 1.0 / 30.0;

    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    void Step(int frames = 1, double deltaSeconds = DEFAULT_DELTA);

    // Pumps frames until done() holds (checked before the first frame and
    // after each) or wallLimit of real time passes; false on the time-out.
    // Between frames it waits (briefly) for work posted by other threads, so
    // replies from real threads arrive without the clock racing ahead; pass
    // a delta of 0 to keep the application clock still while waiting.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds wallLimit = std::chrono::seconds(10),
                  double deltaSeconds = DEFAULT_DELTA);

    // Moves the manual clock without running a frame.
    static void AdvanceClock(double seconds);
};

}  // namespace engine::testing
