/*
 * Runs coroutines owned by components, step by step, as the frame loop calls in. StartFrame runs a
 * routine up to its first wait; Suspend or AwaitRoutine records what it waits for, and ResumeDue,
 * ResumeEndOfFrame or the end of an awaited routine resumes it. Stopping does not destroy a frame
 * that is executing: the routine is marked finished and Resume destroys it once control returns.
 * Finished states stay in _active until Compact, so ResumeDue can walk it by index.
 */
#include "engine/core/detail/RoutineScheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/detail/Clock.h"

namespace engine::detail {
namespace {

// Rounds to whole nanoseconds: 0.5 gives 500000000, while 0.1 gives 100000001 because the nearest
// float lies slightly above it.
std::int64_t Nanoseconds(float seconds) { return std::llround(static_cast<double>(seconds) * 1e9); }

}  // namespace

RoutineScheduler::~RoutineScheduler() { StopAll(); }

std::shared_ptr<RoutineState> RoutineScheduler::Start(Component& owner, Routine routine) {
    return StartFrame(owner, routine.Release());
}

// Takes ownership of the frame, even when it refuses to start it. The routine runs at once, so the
// returned state may already be finished.
std::shared_ptr<RoutineState> RoutineScheduler::StartFrame(Component& owner, Routine::Handle routine) {
    if (owner.IsDestroyed() || !owner.node().activeInHierarchy()) {
        routine.destroy();
        Log::Error("Routine not started: " + owner.Describe() + " is not active");
        return nullptr;
    }
    auto state = std::make_shared<RoutineState>();
    state->frame = routine;
    state->owner = &owner;
    routine.promise()._state = state.get();
    _active.push_back(state);
    std::erase_if(owner._routines, [](const auto& started) { return started->finished; });
    owner._routines.push_back(state);
    Resume(*state);
    return state;
}

void RoutineScheduler::ResumeDue() {
    // Routines started during this pass are appended beyond count and wait for the next one;
    // indexing is needed because an append may reallocate the vector.
    const std::size_t count = _active.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineState* state = _active[i].get();
        if (!state->finished && !state->running && Check(*state)) {
            Resume(*state);
        }
    }
    Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
    // A routine that waits for the end of the frame again goes into the other list, so this loop
    // does not resume it a second time.
    _endOfFrameBatch.swap(_endOfFrame);
    for (const auto& state : _endOfFrameBatch) {
        if (!state->finished && !state->running && state->waiting == Waiting::EndOfFrame) {
            Resume(*state);
        }
    }
    _endOfFrameBatch.clear();
    Compact();
}

void RoutineScheduler::Stop(RoutineState& state) {
    if (state.finished) {
        return;
    }
    auto keep = state.shared_from_this();
    // A nested routine stops with its awaiter, innermost first; one that was merely awaited goes
    // on.
    if (state.awaited && state.awaitedIsNested) {
        auto nested = state.awaited;
        Stop(*nested);
    }
    if (state.running) {
        // Its frame is on the stack; Resume destroys it once it suspends.
        state.finished = true;
        ++_finished;
        return;
    }
    Finish(state);
}

void RoutineScheduler::StopAll() {
    auto all = _active;
    for (const auto& state : all) {
        Stop(*state);
    }
    _endOfFrame.clear();
    Compact();
}

bool RoutineScheduler::Suspend(RoutineState& state, Wait wait) {
    if (state.finished) {
        return true;
    }
    // Even a wait of zero seconds or a predicate already true lasts to the next frame: suspended
    // in frame 7, it is not checked before frame 8.
    state.fromFrame = _time.frameCount() + 1;
    switch (wait.kind) {
        case WaitKind::NextFrame:
            state.waiting = Waiting::Frame;
            break;
        case WaitKind::Seconds:
            state.waiting = Waiting::ScaledTime;
            state.dueNanoseconds = _time.ScaledNanoseconds() + Nanoseconds(wait.seconds);
            break;
        case WaitKind::SecondsRealtime:
            state.waiting = Waiting::RealTime;
            state.dueNanoseconds = Clock::NowNanoseconds() + Nanoseconds(wait.seconds);
            break;
        case WaitKind::Until:
            state.waiting = Waiting::Until;
            state.predicate = std::move(wait.predicate);
            break;
        case WaitKind::While:
            state.waiting = Waiting::While;
            state.predicate = std::move(wait.predicate);
            break;
        case WaitKind::EndOfFrame:
            state.waiting = Waiting::EndOfFrame;
            _endOfFrame.push_back(state.shared_from_this());
            break;
    }
    return true;
}

bool RoutineScheduler::AwaitRoutine(RoutineState& state, std::shared_ptr<RoutineState> awaited, bool nested) {
    if (state.finished) {
        return true;
    }
    // There is nothing to wait for when a nested routine was refused or ended without suspending,
    // so false lets the caller run on.
    if (!awaited || awaited->finished) {
        return false;
    }
    state.waiting = Waiting::Routine;
    state.fromFrame = 0;
    state.awaitedIsNested = nested;
    // Weak, since the awaiter already holds the awaited state and two strong links would form a
    // cycle.
    awaited->awaiters.push_back(state.weak_from_this());
    state.awaited = std::move(awaited);
    return true;
}

bool RoutineScheduler::StartNested(RoutineState& state, std::coroutine_handle<> routine) {
    auto handle = Routine::Handle::from_address(routine.address());
    // The awaiter was stopped while running, so the new frame is freed here instead of being
    // started.
    if (state.finished) {
        handle.destroy();
        return true;
    }
    auto nested = StartFrame(*state.owner, handle);
    return AwaitRoutine(state, std::move(nested), true);
}

// The state stays alive throughout: it is in _active, which never drops a running routine.
void RoutineScheduler::Resume(RoutineState& state) {
    state.waiting = Waiting::Nothing;
    state.predicate = nullptr;
    state.awaited.reset();
    state.running = true;
    state.frame.resume();
    state.running = false;
    if (!state.finished && !state.frame.done()) {
        return;
    }
    // Read before Finish sets the flag. A routine that ended by itself wakes its awaiters below;
    // those of a stopped one become due through IsDue.
    bool completed = !state.finished;
    Finish(state);
    if (!completed) {
        return;
    }
    // Whoever awaits a routine goes on as soon as it ends.
    auto awaiters = std::move(state.awaiters);
    for (const auto& weak : awaiters) {
        auto awaiter = weak.lock();
        // The awaiter may have been stopped or have moved on to another wait since it registered.
        if (awaiter && !awaiter->finished && awaiter->waiting == Waiting::Routine && awaiter->awaited.get() == &state) {
            Resume(*awaiter);
        }
    }
}

bool RoutineScheduler::IsDue(const RoutineState& state) const {
    if (_time.frameCount() < state.fromFrame) {
        return false;
    }
    switch (state.waiting) {
        case Waiting::Frame: return true;
        case Waiting::ScaledTime: return _time.ScaledNanoseconds() >= state.dueNanoseconds;
        case Waiting::RealTime: return Clock::NowNanoseconds() >= state.dueNanoseconds;
        case Waiting::Until: return state.predicate();
        case Waiting::While: return !state.predicate();
        case Waiting::Routine: return !state.awaited || state.awaited->finished;
        case Waiting::Nothing:
        case Waiting::EndOfFrame: return false;
    }
    return false;
}

bool RoutineScheduler::Check(RoutineState& state) {
    try {
        return IsDue(state);
    } catch (...) {
        Log::Exception(std::current_exception(), "wait of a routine of " + state.owner->Describe());
        Stop(state);
        return false;
    }
}

void RoutineScheduler::Finish(RoutineState& state) {
    if (!state.finished) {
        state.finished = true;
        ++_finished;
    }
    // Emptied before the destroy, so code run by the destructors of the frame's locals finds no
    // handle to destroy again.
    if (auto frame = std::exchange(state.frame, {})) {
        frame.destroy();
    }
    state.predicate = nullptr;
    state.awaited.reset();
}

void RoutineScheduler::Compact() {
    if (_finished == 0) {
        return;
    }
    // A stopped routine still on the stack must remain, since Resume goes on using its state; the
    // recount leaves it for a later Compact.
    std::erase_if(_active, [](const auto& state) { return state->finished && !state->running; });
    _finished = std::count_if(_active.begin(), _active.end(), [](const auto& state) { return state->finished; });
}

}  // namespace engine::detail
