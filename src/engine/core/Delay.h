#pragma once

#include <cstdint>

#include "engine/core/Task.h"

namespace engine {

// Completes after ms milliseconds of the application clock (real time in the
// app, the manual clock in tests), in step 2 of the first frame at or after
// that time. Zero or less completes at once.
Task<void> Delay(std::int64_t ms);

}  // namespace engine
