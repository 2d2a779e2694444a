/*
 * Turns a wait into an absolute due time: Delay(250) at clock 1000 is added for 1250.
 */
#include "engine/core/Delay.h"

#include "engine/core/Application.h"
#include "engine/core/detail/EngineContext.h"

namespace engine {

Task<void> Delay(std::int64_t ms) {
    if (ms <= 0) {
        return CompletedTask();
    }
    return detail::Context().delays.Add(Application::NowMilliseconds() + ms);
}

}  // namespace engine
