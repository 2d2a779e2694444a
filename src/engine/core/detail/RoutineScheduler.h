#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/detail/FrameTime.h"

namespace engine {
class Component;
}

namespace engine::detail {

enum class Waiting { Nothing, Frame, ScaledTime, RealTime, Until, While, EndOfFrame, Routine };

// One started routine: its coroutine frame (owned), its component and what
// it waits for.
class RoutineState : public std::enable_shared_from_this<RoutineState> {
public:
    std::coroutine_handle<> frame;
    Component* owner = nullptr;
    Waiting waiting = Waiting::Nothing;
    int fromFrame = 0;                // not resumed before this frame
    std::int64_t dueNanoseconds = 0;  // for the timed waits
    std::function<bool()> predicate;
    std::shared_ptr<RoutineState> awaited;
    bool awaitedIsNested = false;  // a nested routine stops with its awaiter
    std::vector<std::weak_ptr<RoutineState>> awaiters;
    bool running = false;
    bool finished = false;
};

// Starts, resumes and stops routines. Every resumption goes through here, so
// a routine stopped while it runs has its frame destroyed as soon as it
// suspends, and no routine is ever resumed after it stopped.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameTime& time) : _time(time) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait. Null when refused (inactive
    // node or destroyed component; logged).
    std::shared_ptr<RoutineState> Start(Component& owner, Routine routine);

    // Frame step 5.
    void ResumeDue();
    // Frame step 7; waits made meanwhile are for the next frame.
    void ResumeEndOfFrame();

    void Stop(RoutineState& state);
    void StopAll();

    // The awaiters' side. Each returns whether the routine stays suspended.
    bool Suspend(RoutineState& state, Wait wait);
    bool AwaitRoutine(RoutineState& state, std::shared_ptr<RoutineState> awaited, bool nested);
    bool StartNested(RoutineState& state, std::coroutine_handle<> routine);

private:
    std::shared_ptr<RoutineState> StartFrame(Component& owner, Routine::Handle routine);
    void Resume(RoutineState& state);
    bool IsDue(const RoutineState& state) const;
    bool Check(RoutineState& state);
    void Finish(RoutineState& state);
    void Compact();

    const FrameTime& _time;
    std::vector<std::shared_ptr<RoutineState>> _active;  // in start order
    std::vector<std::shared_ptr<RoutineState>> _endOfFrame;
    std::vector<std::shared_ptr<RoutineState>> _endOfFrameBatch;
    std::size_t _finished = 0;
};

}  // namespace engine::detail
