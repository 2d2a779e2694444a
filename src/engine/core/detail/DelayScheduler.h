#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/Task.h"

namespace engine::detail {

// Pending delays, fired in order of due time (then of creation) by the frame loop.
class DelayScheduler {
public:
    Task<void> Add(std::int64_t dueMilliseconds);

    // Completes every delay due at nowMilliseconds; their awaiters resume
    // here. Delays added meanwhile that are already due fire too.
    void FireDue(std::int64_t nowMilliseconds);

    std::size_t PendingCount() const;

    // The application is going away: no pending delay will fire, so the
    // coroutines waiting for them are destroyed.
    void AbandonAll();

private:
    struct Pending {
        std::int64_t due;
        std::uint64_t order;
        TaskCompletionSource<void> source;
    };
    // Makes the vector a heap with the earliest delay on top.
    static bool Later(const Pending& a, const Pending& b);

    mutable std::mutex _mutex;
    std::vector<Pending> _heap;
    std::uint64_t _nextOrder = 0;
};

}  // namespace engine::detail
