#pragma once

#include <cstdint>

namespace engine::detail {

// The process-wide application clock: steady real time from the first
// reading, or a manual time that only Advance moves (tests). Thread-safe.
class Clock {
public:
    static std::int64_t NowNanoseconds();

    // Switches to manual time, starting at zero.
    static void UseManual();
    static void Advance(std::int64_t nanoseconds);
};

}  // namespace engine::detail
