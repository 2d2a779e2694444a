#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Task.h"

namespace engine {

// The process-wide pool of worker threads for blocking or heavy work.
class Workers {
public:
    // Thread-safe. Jobs run in posting order as threads come free; a job
    // still queued when the process ends is dropped.
    static void Enqueue(std::function<void()> job);

    static std::size_t ThreadCount();

private:
    Workers();
    ~Workers();
    static Workers& Pool();
    void Work();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

// Runs fn on the worker pool; the returned task completes with its result (or
// its exception) and its awaiters resume on the main thread.
template <typename F>
auto RunOnWorker(F fn) -> Task<std::invoke_result_t<F&>> {
    using R = std::invoke_result_t<F&>;
    TaskCompletionSource<R> source;
    Workers::Enqueue([source, fn = std::move(fn)]() mutable {
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
                source.SetResult();
            } else {
                source.SetResult(fn());
            }
        } catch (...) {
            source.SetException(std::current_exception());
        }
    });
    return source.GetTask();
}

}  // namespace engine
