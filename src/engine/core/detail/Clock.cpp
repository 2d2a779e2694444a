#include "engine/core/detail/Clock.h"

#include <atomic>
#include <chrono>

namespace engine::detail {
namespace {

std::atomic<bool> manual{false};
std::atomic<std::int64_t> manualNanoseconds{0};

}  // namespace

std::int64_t Clock::NowNanoseconds() {
    if (manual.load()) {
        return manualNanoseconds.load();
    }
    // A local, so a reading during static initialisation still has its start.
    static const auto realStart = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - realStart).count();
}

void Clock::UseManual() {
    manualNanoseconds.store(0);
    manual.store(true);
}

void Clock::Advance(std::int64_t nanoseconds) { manualNanoseconds.fetch_add(nanoseconds); }

}  // namespace engine::detail
