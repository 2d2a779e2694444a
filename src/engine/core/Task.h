#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {

template <typename T = void>
class Task;

namespace detail {

// What a task shares with its awaiters and its completion source: the
// outcome, who waits for it, and (for coroutine tasks) the frame and the
// owner the task is bound to.
class TaskStateBase : public std::enable_shared_from_this<TaskStateBase> {
public:
    virtual ~TaskStateBase() {
        if (_exception && !_exceptionObserved) {
            Log::Exception(_exception);
        }
    }

    bool IsCompleted() const {
        std::lock_guard lock(_mutex);
        return _completed;
    }

    // A bound task whose owner is gone must not run again.
    bool IsOwnerGone() const { return _bound && _owner.expired(); }

    void BindTo(std::weak_ptr<const void> owner) {
        _owner = std::move(owner);
        _bound = true;
    }

    void SetFrame(std::coroutine_handle<> frame) { _frame = frame; }

    // Destroys the suspended frame of a task whose owner is gone.
    void DropFrame() {
        if (auto frame = std::exchange(_frame, {})) {
            frame.destroy();
        }
    }

    // For a task that will never complete: the coroutines waiting for it,
    // and in turn those waiting for them, are destroyed where they wait
    // instead of staying suspended for ever. Awaiters that are not tasks
    // are let go.
    void Abandon() {
        std::vector<Continuation> continuations;
        {
            std::lock_guard lock(_mutex);
            continuations.swap(_continuations);
        }
        for (auto& continuation : continuations) {
            if (continuation.awaiter) {
                continuation.awaiter->DropFrame();
                continuation.awaiter->Abandon();
            }
        }
    }

    bool HasException() const { return _exception != nullptr; }

    // Task handles (and the awaiters they became) that may still read the
    // result; a source that completes the task is not one of them.
    void AddReader() { _readers.fetch_add(1, std::memory_order_relaxed); }
    void RemoveReader() { _readers.fetch_sub(1, std::memory_order_acq_rel); }
    bool IsSoleReader() const { return _readers.load(std::memory_order_acquire) == 1; }

    std::exception_ptr TakeException() {
        _exceptionObserved = true;
        return _exception;
    }

    // Returns false when the task had already completed, so the caller
    // continues at once.
    bool AddContinuation(std::coroutine_handle<> continuation, std::shared_ptr<TaskStateBase> awaiter) {
        std::lock_guard lock(_mutex);
        if (_completed) {
            return false;
        }
        _continuations.push_back({continuation, std::move(awaiter)});
        return true;
    }

protected:
    // Marks the task completed and resumes whoever awaits it: at once on the
    // main thread, through the main-thread queue from any other thread.
    void CompleteAndResume() {
        std::vector<Continuation> continuations;
        {
            std::lock_guard lock(_mutex);
            if (_completed) {
                return;
            }
            _completed = true;
            continuations.swap(_continuations);
        }
        for (auto& continuation : continuations) {
            if (MainThread::IsMainThread()) {
                Resume(continuation);
            } else {
                MainThread::Post([self = shared_from_this(), continuation] { self->Resume(continuation); });
            }
        }
    }

    std::exception_ptr _exception;
    bool _exceptionObserved = false;

private:
    struct Continuation {
        std::coroutine_handle<> handle;
        std::shared_ptr<TaskStateBase> awaiter;  // null when the awaiter is not a task
    };

    void Resume(const Continuation& continuation) {
        if (continuation.awaiter && continuation.awaiter->IsOwnerGone()) {
            TakeException();  // the awaiter that would have seen it is gone with its owner
            continuation.awaiter->DropFrame();
            continuation.awaiter->Abandon();
            return;
        }
        continuation.handle.resume();
    }

    mutable std::mutex _mutex;
    bool _completed = false;
    std::vector<Continuation> _continuations;
    std::coroutine_handle<> _frame;
    std::weak_ptr<const void> _owner;
    bool _bound = false;
    std::atomic<int> _readers{0};
};

template <typename T>
class TaskState : public TaskStateBase {
public:
    void SetValue(T value) {
        _value.emplace(std::move(value));
        CompleteAndResume();
    }
    void SetException(std::exception_ptr error) {
        _exception = error;
        CompleteAndResume();
    }
    const T& Value() {
        if (auto error = TakeException()) {
            std::rethrow_exception(error);
        }
        if (_valueTaken) {
            throw std::logic_error("the task's result was moved to its only awaiter");
        }
        return *_value;
    }
    // Moves the result out; for the only reader left.
    T TakeValue() {
        if (auto error = TakeException()) {
            std::rethrow_exception(error);
        }
        _valueTaken = true;
        return std::move(*_value);
    }

private:
    std::optional<T> _value;
    bool _valueTaken = false;
};

// A shared task state that counts itself among the state's readers.
template <typename T>
class ReaderHandle {
public:
    ReaderHandle() = default;
    explicit ReaderHandle(std::shared_ptr<TaskState<T>> state) : _state(std::move(state)) {
        if (_state) {
            _state->AddReader();
        }
    }
    ReaderHandle(const ReaderHandle& other) : ReaderHandle(other._state) {}
    ReaderHandle(ReaderHandle&& other) noexcept : _state(std::move(other._state)) {}
    ReaderHandle& operator=(ReaderHandle other) noexcept {
        std::swap(_state, other._state);
        return *this;
    }
    ~ReaderHandle() {
        if (_state) {
            _state->RemoveReader();
        }
    }

    TaskState<T>* operator->() const { return _state.get(); }
    explicit operator bool() const { return _state != nullptr; }

private:
    std::shared_ptr<TaskState<T>> _state;
};

template <>
class TaskState<void> : public TaskStateBase {
public:
    void SetValue() { CompleteAndResume(); }
    void SetException(std::exception_ptr error) {
        _exception = error;
        CompleteAndResume();
    }
    void Value() {
        if (auto error = TakeException()) {
            std::rethrow_exception(error);
        }
    }
};

// Finds the task state of the coroutine that awaits, when it is a task.
template <typename Promise>
std::shared_ptr<TaskStateBase> AwaiterState(std::coroutine_handle<Promise> handle) {
    if constexpr (requires { handle.promise().SharedState(); }) {
        return handle.promise().SharedState();
    } else {
        return nullptr;
    }
}

template <typename T>
struct PromiseValue {
    std::optional<T> value;
};
template <>
struct PromiseValue<void> {};

template <typename T>
class TaskPromiseBase : protected PromiseValue<T> {
public:
    std::suspend_never initial_suspend() noexcept { return {}; }

    // The frame frees itself when the body ends; awaiters hold the state.
    // Completing waits for this point so awaiters resume only once the body
    // has really ended.
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        void await_suspend(std::coroutine_handle<Promise> frame) noexcept {
            auto& promise = static_cast<TaskPromiseBase&>(frame.promise());
            auto state = promise._state;
            auto error = promise._error;
            state->SetFrame({});
            if constexpr (std::is_void_v<T>) {
                frame.destroy();
                error ? state->SetException(error) : state->SetValue();
            } else if (error) {
                frame.destroy();
                state->SetException(error);
            } else {
                T value = std::move(*promise.value);
                frame.destroy();
                state->SetValue(std::move(value));
            }
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() { _error = std::current_exception(); }

    std::shared_ptr<TaskStateBase> SharedState() const { return _state; }

protected:
    std::shared_ptr<TaskState<T>> _state = std::make_shared<TaskState<T>>();
    std::exception_ptr _error;
};

template <typename T>
class TaskPromise : public TaskPromiseBase<T> {
public:
    Task<T> get_return_object();
    template <typename U>
    void return_value(U&& value) {
        this->value.emplace(std::forward<U>(value));
    }
};

template <>
class TaskPromise<void> : public TaskPromiseBase<void> {
public:
    Task<void> get_return_object();
    void return_void() {}
};

}  // namespace detail

// An asynchronous operation. A coroutine returning Task starts at once and
// runs to its first suspension; it can be awaited (by any number of
// awaiters, each receiving a copy of the result, except that awaiting the
// only remaining task of a result as an rvalue moves the result out: write
// `co_await std::move(task)` for large results), carries its exception to
// its awaiters, and may be dropped: it goes on, and a failure nobody
// observed is reported to the platform log. Continuations run on the main
// thread.
//
// GCC 12 may destroy a temporary in a co_await operand twice (a lambda with
// captures passed straight to RunOnWorker, say): name such a task in a local
// variable first and await the variable.
template <typename T>
class Task {
public:
    using promise_type = detail::TaskPromise<T>;
    using State = detail::TaskState<T>;

    Task() = default;
    explicit Task(std::shared_ptr<State> state) : _state(std::move(state)) {}

    bool IsValid() const { return static_cast<bool>(_state); }
    bool IsCompleted() const { return _state && _state->IsCompleted(); }

    // Completed with an exception. Asking does not count as observing it.
    bool IsFaulted() const { return IsCompleted() && _state->HasException(); }

    // The result of a completed task; rethrows its exception.
    decltype(auto) Result() const {
        if (!IsCompleted()) {
            throw std::logic_error("task has not completed");
        }
        return _state->Value();
    }

    // The exception of a completed task (null when it succeeded); observes it.
    std::exception_ptr Exception() const { return IsCompleted() ? _state->TakeException() : nullptr; }

    // Once the owner is gone the task is not resumed again; its frame is destroyed.
    void BindTo(std::weak_ptr<const void> owner) const {
        if (_state) {
            _state->BindTo(std::move(owner));
        }
    }

    struct Awaiter {
        detail::ReaderHandle<T> state;
        bool await_ready() const { return state->IsCompleted(); }
        template <typename Promise>
        bool await_suspend(std::coroutine_handle<Promise> awaiting) {
            return state->AddContinuation(awaiting, detail::AwaiterState(awaiting));
        }
        T await_resume() {
            if constexpr (std::is_void_v<T>) {
                state->Value();
            } else if (state->IsSoleReader()) {
                return state->TakeValue();
            } else {
                return state->Value();
            }
        }
    };

    Awaiter operator co_await() const& { return Awaiter{Checked(_state)}; }
    Awaiter operator co_await() && { return Awaiter{Checked(std::move(_state))}; }

    static Task FromException(std::exception_ptr error) {
        auto state = std::make_shared<State>();
        state->SetException(error);
        return Task(state);
    }

private:
    static detail::ReaderHandle<T> Checked(detail::ReaderHandle<T> state) {
        if (!state) {
            throw std::logic_error("awaiting an empty task");
        }
        return state;
    }

    detail::ReaderHandle<T> _state;
};

namespace detail {
template <typename T>
Task<T> TaskPromise<T>::get_return_object() {
    this->_state->SetFrame(std::coroutine_handle<TaskPromise>::from_promise(*this));
    return Task<T>(this->_state);
}
inline Task<void> TaskPromise<void>::get_return_object() {
    _state->SetFrame(std::coroutine_handle<TaskPromise>::from_promise(*this));
    return Task<void>(_state);
}
}  // namespace detail

// Completes a task from outside a coroutine, from any thread; the awaiters
// resume on the main thread. Only the first outcome counts.
template <typename T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : _state(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return Task<T>(_state); }

    template <typename U = T>
        requires(!std::is_void_v<U>)
    void SetResult(U value) const {
        if (!_state->IsCompleted()) {
            _state->SetValue(std::move(value));
        }
    }

    template <typename U = T>
        requires std::is_void_v<U>
    void SetResult() const {
        if (!_state->IsCompleted()) {
            _state->SetValue();
        }
    }

    void SetException(std::exception_ptr error) const {
        if (!_state->IsCompleted()) {
            _state->SetException(error);
        }
    }

    bool IsCompleted() const { return _state->IsCompleted(); }

    // The task will never complete: see TaskStateBase::Abandon.
    void Abandon() const {
        if (!_state->IsCompleted()) {
            _state->Abandon();
        }
    }

private:
    std::shared_ptr<detail::TaskState<T>> _state;
};

template <typename T>
Task<T> FromResult(T value) {
    TaskCompletionSource<T> source;
    source.SetResult(std::move(value));
    return source.GetTask();
}

inline Task<void> CompletedTask() {
    TaskCompletionSource<void> source;
    source.SetResult();
    return source.GetTask();
}

}  // namespace engine
