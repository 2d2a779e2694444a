/*
 * Forwards the static time queries to the time state held in the engine context;
 * realtimeSinceStartup goes to the clock instead, so it can advance within a frame.
 */
#include "engine/core/Time.h"

#include "engine/core/detail/Clock.h"
#include "engine/core/detail/EngineContext.h"

namespace engine {
namespace {

// Divides in double and narrows once, at the end, to keep rounding small: 1,500,000,000 gives 1.5.
float Seconds(std::int64_t nanoseconds) { return static_cast<float>(static_cast<double>(nanoseconds) / 1e9); }

}  // namespace

float Time::deltaTime() { return detail::Context().time.deltaTime(); }
float Time::unscaledDeltaTime() { return detail::Context().time.unscaledDeltaTime(); }
float Time::time() { return Seconds(detail::Context().time.ScaledNanoseconds()); }
float Time::unscaledTime() { return Seconds(detail::Context().time.UnscaledNanoseconds()); }
float Time::realtimeSinceStartup() { return Seconds(detail::Clock::NowNanoseconds()); }
int Time::frameCount() { return detail::Context().time.frameCount(); }
float Time::timeScale() { return detail::Context().time.timeScale(); }
void Time::SetTimeScale(float scale) { detail::Context().time.SetTimeScale(scale); }

}  // namespace engine
