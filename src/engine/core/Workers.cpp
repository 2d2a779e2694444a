/*
 * Worker threads take jobs in turn from one queue guarded by a mutex and sleep on a condition
 * variable while it is empty.
 */
#include "engine/core/Workers.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Workers::Workers() {
    // At least two, so one long job (a blocking wait) does not starve the others.
    auto count = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
        _threads.emplace_back([this] { Work(); });
    }
}

Workers::~Workers() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock, so a worker cannot test the wait condition, miss the change and then
        // sleep through the notify.
        _stopping = true;
        _jobs.clear();
    }
    _wake.notify_all();
    for (auto& thread : _threads) {
        thread.join();
    }
}

Workers& Workers::Pool() {
    static Workers pool;
    return pool;
}

void Workers::Enqueue(std::function<void()> job) {
    auto& pool = Pool();
    {
        std::lock_guard lock(pool._mutex);
        pool._jobs.push_back(std::move(job));
    }
    pool._wake.notify_one();
}

std::size_t Workers::ThreadCount() { return Pool()._threads.size(); }

void Workers::Work() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping) {
                return;
            }
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        // An exception leaving a thread's function would end the process, so it is logged and the
        // worker goes on. The lock is already released, so the job may itself enqueue.
        try {
            job();
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
}

}  // namespace engine
