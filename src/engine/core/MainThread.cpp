/*
 * A mutex-guarded queue carries work from any thread to the main thread. Post appends and wakes
 * waiters, the wait calls only report that work is there, and RunPending takes and runs it.
 */
#include "engine/core/MainThread.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

std::mutex queueMutex;
std::condition_variable posted;
std::vector<std::function<void()>> queue;
// Until BindToCurrentThread is called, this is the thread that ran static initialisation.
std::thread::id mainThreadId = std::this_thread::get_id();

}  // namespace

void MainThread::BindToCurrentThread() { mainThreadId = std::this_thread::get_id(); }

bool MainThread::IsMainThread() { return std::this_thread::get_id() == mainThreadId; }

void MainThread::Post(std::function<void()> work) {
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(work));
    }
    posted.notify_all();
}

void MainThread::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(queueMutex);
        // Taking the whole batch and releasing the lock before running it lets work call Post
        // without deadlock; such work lands in the emptied queue.
        batch.swap(queue);
    }
    for (auto& work : batch) {
        try {
            work();
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
}

std::size_t MainThread::PendingCount() {
    std::lock_guard lock(queueMutex);
    return queue.size();
}

bool MainThread::WaitForWork(std::chrono::milliseconds timeout) {
    return WaitForWorkUntil(std::chrono::steady_clock::now() + timeout);
}

bool MainThread::WaitForWorkUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(queueMutex);
    // The predicate covers work posted before the wait began and spurious wake-ups. With a
    // deadline already past, it just reports the queue's state.
    return posted.wait_until(lock, deadline, [] { return !queue.empty(); });
}

}  // namespace engine
