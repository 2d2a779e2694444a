#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

// Counts changes to anything a frame shows (graphics, rect transforms,
// transforms, active flags, canvas groups, texture contents), so the renderer
// and layout can skip a frame in which nothing changed. Any thread.
class ChangeCounter {
public:
    static void Bump() noexcept { Counter().fetch_add(1, std::memory_order_relaxed); }
    static std::uint64_t Value() noexcept { return Counter().load(std::memory_order_relaxed); }

private:
    static std::atomic<std::uint64_t>& Counter() noexcept {
        static std::atomic<std::uint64_t> counter{0};
        return counter;
    }
};

}  // namespace engine
