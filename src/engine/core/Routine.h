#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/core/Task.h"

namespace engine {

class Routine;

namespace detail {

class RoutineState;
class RoutineScheduler;

enum class WaitKind { NextFrame, Seconds, SecondsRealtime, Until, While, EndOfFrame };

// What a routine waits for; made by NextFrame(), Seconds() and the others.
struct Wait {
    WaitKind kind = WaitKind::NextFrame;
    float seconds = 0;
    std::function<bool()> predicate;
};

// The awaiters a routine body may use; anything else does not compile, so a
// routine is only ever resumed by the frame loop.
struct WaitAwaiter {
    RoutineState* state;
    Wait wait;
    bool await_ready() const;
    bool await_suspend(std::coroutine_handle<>);
    void await_resume() const noexcept {}
};

struct RoutineAwaiter {
    RoutineState* state;
    std::shared_ptr<RoutineState> awaited;
    bool await_ready() const noexcept;
    bool await_suspend(std::coroutine_handle<>);
    void await_resume() const noexcept {}
};

struct NestedRoutineAwaiter {
    RoutineState* state;
    std::coroutine_handle<> routine;
    NestedRoutineAwaiter(RoutineState* state, std::coroutine_handle<> routine) : state(state), routine(routine) {}
    NestedRoutineAwaiter(NestedRoutineAwaiter&& other) noexcept
        : state(other.state), routine(std::exchange(other.routine, {})) {}
    ~NestedRoutineAwaiter();
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<>);
    void await_resume() const noexcept {}
};

// A task awaited inside a routine is polled by the frame loop, so the routine
// still stops with its component.
template <typename T>
struct TaskInRoutineAwaiter {
    WaitAwaiter waiting;
    Task<T> task;
    bool await_ready() const { return task.IsCompleted(); }
    bool await_suspend(std::coroutine_handle<> frame) { return waiting.await_suspend(frame); }
    T await_resume() const {
        if constexpr (std::is_void_v<T>) {
            task.Result();
        } else {
            return task.Result();
        }
    }
};

}  // namespace detail

// A running routine, or nothing. Awaiting a handle inside a routine waits
// until that routine ends (finishes or is stopped).
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : _state(std::move(state)) {}

    bool IsRunning() const;
    // The routine runs no more code. Stopping an ended routine does nothing.
    void Stop();

private:
    friend class Routine;
    std::shared_ptr<detail::RoutineState> _state;
};

// A stepped routine: a coroutine returning Routine, started with
// Component::StartRoutine. It runs at once up to its first wait and is then
// resumed by the frame loop. Inside it, co_await one of the waits below, a
// RoutineHandle, another Routine (run nested: started at once for the same
// component and stopped with this one) or a Task (polled each frame).
class Routine {
public:
    class promise_type {
    public:
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception();

        detail::WaitAwaiter await_transform(detail::Wait wait) { return {_state, std::move(wait)}; }
        detail::RoutineAwaiter await_transform(const RoutineHandle& handle) { return {_state, handle._state}; }
        detail::NestedRoutineAwaiter await_transform(Routine&& routine) { return {_state, routine.Release()}; }
        template <typename T>
        detail::TaskInRoutineAwaiter<T> await_transform(Task<T> task) {
            auto completed = [task] { return task.IsCompleted(); };
            return {{_state, {detail::WaitKind::Until, 0, std::move(completed)}}, std::move(task)};
        }

    private:
        friend class detail::RoutineScheduler;
        detail::RoutineState* _state = nullptr;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (_handle) {
            _handle.destroy();
        }
    }

private:
    friend class detail::RoutineScheduler;
    explicit Routine(Handle handle) : _handle(handle) {}
    // Takes the coroutine frame out; the caller owns it.
    Handle Release() { return std::exchange(_handle, {}); }

    Handle _handle;
};

// Resumes in the next frame.
detail::Wait NextFrame();
// Resumes in the first frame at least this much scaled time later (never this frame).
detail::Wait Seconds(float seconds);
// The same on the unscaled real clock.
detail::Wait SecondsRealtime(float seconds);
// Goes on at once when the predicate holds already; otherwise resumes in the
// first frame in which it holds.
detail::Wait Until(std::function<bool()> predicate);
// Goes on at once when the predicate does not hold; otherwise resumes in the
// first frame in which it no longer holds.
detail::Wait While(std::function<bool()> predicate);
// Resumes at the end of this frame, after LateUpdate.
detail::Wait EndOfFrame();

}  // namespace engine
