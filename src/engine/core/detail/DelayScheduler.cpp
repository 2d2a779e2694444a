/*
 * Keeps delays in a binary heap under a mutex and completes or abandons them outside it, so
 * awaiters that run at once can use the scheduler again.
 */
#include "engine/core/detail/DelayScheduler.h"

#include <algorithm>
#include <optional>

namespace engine::detail {

bool DelayScheduler::Later(const Pending& a, const Pending& b) {
    // The standard heap puts the greatest element first, so the comparison is reversed: of dues
    // 50, 20 and 20, the 20 with the lower order comes out first.
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}

Task<void> DelayScheduler::Add(std::int64_t dueMilliseconds) {
    TaskCompletionSource<void> source;
    std::lock_guard lock(_mutex);
    _heap.push_back({dueMilliseconds, _nextOrder++, source});
    std::push_heap(_heap.begin(), _heap.end(), Later);
    return source.GetTask();
}

void DelayScheduler::FireDue(std::int64_t nowMilliseconds) {
    while (true) {
        std::optional<TaskCompletionSource<void>> due;
        {
            std::lock_guard lock(_mutex);
            if (_heap.empty() || _heap.front().due > nowMilliseconds) {
                return;
            }
            // pop_heap only moves the earliest delay to the back, from where it is taken.
            std::pop_heap(_heap.begin(), _heap.end(), Later);
            due = std::move(_heap.back().source);
            _heap.pop_back();
        }
        due->SetResult();  // outside the lock: the awaiters may add delays
    }
}

void DelayScheduler::AbandonAll() {
    std::vector<Pending> pending;
    {
        std::lock_guard lock(_mutex);
        pending.swap(_heap);
    }
    for (const auto& delay : pending) {
        delay.source.Abandon();
    }
}

std::size_t DelayScheduler::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _heap.size();
}

}  // namespace engine::detail
