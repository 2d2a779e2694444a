/*
 * Connects co_await in a routine body to the scheduler. An awaiter's await_ready lets the body go
 * on without suspending; otherwise await_suspend passes the wait to the scheduler, whose false
 * answer resumes the body at once. The functions at the end only describe a wait, which takes
 * effect when awaited.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/detail/EngineContext.h"
#include "engine/core/detail/RoutineScheduler.h"

namespace engine {
namespace detail {

bool WaitAwaiter::await_ready() const {
    switch (wait.kind) {
        case WaitKind::Until: return wait.predicate();
        case WaitKind::While: return !wait.predicate();
        // Timed and frame waits always go to the scheduler, even Seconds(0).
        default: return false;
    }
}

bool WaitAwaiter::await_suspend(std::coroutine_handle<>) { return Context().routines.Suspend(*state, std::move(wait)); }

// An empty handle counts as finished, so awaiting it does not block.
bool RoutineAwaiter::await_ready() const noexcept { return !awaited || awaited->finished; }

bool RoutineAwaiter::await_suspend(std::coroutine_handle<>) {
    return Context().routines.AwaitRoutine(*state, awaited, false);
}

NestedRoutineAwaiter::~NestedRoutineAwaiter() {
    // Set only if the nested routine was never handed over; await_suspend empties the member, so
    // the frame has one owner.
    if (routine) {
        routine.destroy();
    }
}

bool NestedRoutineAwaiter::await_suspend(std::coroutine_handle<>) {
    return Context().routines.StartNested(*state, std::exchange(routine, {}));
}

}  // namespace detail

// The exception is logged and not rethrown, so it ends this routine without reaching whoever
// resumed it.
void Routine::promise_type::unhandled_exception() {
    Log::Exception(std::current_exception(), "routine of " + _state->owner->Describe());
}

bool RoutineHandle::IsRunning() const { return _state && !_state->finished; }

void RoutineHandle::Stop() {
    if (_state) {
        detail::Context().routines.Stop(*_state);
    }
}

detail::Wait NextFrame() { return {detail::WaitKind::NextFrame, 0, nullptr}; }
detail::Wait Seconds(float seconds) { return {detail::WaitKind::Seconds, seconds, nullptr}; }
detail::Wait SecondsRealtime(float seconds) { return {detail::WaitKind::SecondsRealtime, seconds, nullptr}; }
detail::Wait Until(std::function<bool()> predicate) { return {detail::WaitKind::Until, 0, std::move(predicate)}; }
detail::Wait While(std::function<bool()> predicate) { return {detail::WaitKind::While, 0, std::move(predicate)}; }
detail::Wait EndOfFrame() { return {detail::WaitKind::EndOfFrame, 0, nullptr}; }

}  // namespace engine
