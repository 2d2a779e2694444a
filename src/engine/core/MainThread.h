#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace engine {

// The queue of work that must run on the main thread. Any thread may post;
// the frame loop runs what was posted at the start of each frame.
class MainThread {
public:
    // Makes the calling thread the main thread (the application does this when it starts).
    static void BindToCurrentThread();
    static bool IsMainThread();

    // Thread-safe. The work runs at the next RunPending, in posting order.
    static void Post(std::function<void()> work);

    // Runs the work posted before this call; work posted while it runs waits
    // for the next call. A throwing item is logged and the rest still run.
    static void RunPending();

    static std::size_t PendingCount();

    // Blocks until work is pending or the timeout passes; true when work is pending.
    static bool WaitForWork(std::chrono::milliseconds timeout);
    // The same until a point in time.
    static bool WaitForWorkUntil(std::chrono::steady_clock::time_point deadline);
};

}  // namespace engine
